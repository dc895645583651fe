// The game-object tree: construction, deletion, inherited queries, interaction animation and frame wrappers.
#include "graphics/game_object.h"

#include "app/game_application.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/shaders.h"

#include <cmath>
#include <cstdint>

namespace InteractionStates {

// Keeps a tree of objects in which opacity, layer, size scale, pause flags and interaction state
// are worked out by walking up the parents at the time of asking. Deleting only marks a subtree;
// PurgeDeletedChildren later drops the marked children from a list. RunProcess picks the master
// pulses, sets targets from the interaction state, advances the amounts and pulses, and then calls
// Process. The numeric order of the states matters, because a child takes the larger of its own
// and its parent's.
bool IsInteractive(int32_t state) {
    return state == 0 || state == 1 || state == 8;
}

bool IsHighlighted(int32_t state) {
    return state == 1 || state == 2 || state == 4;
}

bool IsActive(int32_t state) {
    return state == 5 || state == 7 || state == 8 || state == 9;
}

// Maps the three interactive states to ones that aren't, keeping their look: 1 and 2 are both
// highlighted, 8 and 9 both active, 0 and 3 neither. Other states pass through, so a second
// application changes nothing.
int32_t DisabledTwin(int32_t state) {
    switch (state) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 8:
        return 9;
    default:
        return state;
    }
}

} // namespace InteractionStates

namespace {

constexpr float kHiddenOpacity = 0.001f; // below this effective opacity an object is hidden
constexpr float kPulseHoldTime = 0.5f;   // s

void ResetAmount(SmoothedValue* amount) {
    amount->Init(0.0f, 0.1f, 0.0f, 1.0f);
}

// Expects x in 0..1; the slope is zero at both ends and 0.5 maps to 0.5. Outside that range the
// curve runs away, hence the clamp before the call.
float Smootherstep(float x) {
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

float Clamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

} // namespace

GameObject::GameObject() = default;

GameObject::~GameObject() = default;

// ---- Tree ----

void GameObject::Initialize(GameApplication* application) {
    app = application;
    OnInitialize();
    // Runs after OnInitialize, so whatever an override puts into the two amounts is overwritten.
    ResetAmount(&HighlightAmount);
    ResetAmount(&ActiveAmount);
    HighlightPulse.SetHoldTime(kPulseHoldTime);
    ActivePulse.SetHoldTime(kPulseHoldTime);
}

// Needs this object's app, so call it after Initialize has stored that. It doesn't link the child;
// LinkChild does.
void GameObject::QueueAndInitialize(GameObject* child) {
    app->AddObject(child);
    child->Initialize(app);
}

// Sets two parent links: the transform's for positions, the object's for the inherited queries.
// The list isn't searched for duplicates, so link a child once.
void GameObject::LinkChild(GameObject* child) {
    child->transform.parent = &transform;
    child->transform.dirty = true;
    children.push_back(child);
    child->parent = this;
}

// Frees nothing. The parent's flag makes its next PurgeDeletedChildren drop this object from the
// list.
void GameObject::Delete() {
    Deleted = true;
    DestroyChildren();
    if (parent != nullptr) {
        parent->PurgeChildren = true;
    }
}

// Marks all descendants but leaves the lists whole, so a walk over the children in progress stays
// valid.
void GameObject::DestroyChildren() {
    for (GameObject* child : children) {
        child->Deleted = true;
        child->DestroyChildren();
        PurgeChildren = true;
    }
}

void GameObject::PurgeDeletedChildren() {
    if (!PurgeChildren) {
        return;
    }
    // Drops pointers only, keeping the order of the remaining children; the objects themselves
    // aren't freed here.
    std::erase_if(children, [](const GameObject* child) { return child->Deleted; });
}

// ---- Inherited queries ----

float GameObject::GetEffectiveOpacity() const {
    return (parent != nullptr) ? Opacity * parent->GetEffectiveOpacity() : Opacity;
}

bool GameObject::IsHidden() const {
    if (Hidden) {
        return true;
    }
    if (parent == nullptr) {
        return Opacity < kHiddenOpacity;
    }
    // The product counts, not the single values: 0.03 under 0.03 gives 0.0009, which is hidden
    // though neither is alone. The second test is needed for an ancestor's Hidden flag, which
    // opacity doesn't show.
    return parent->GetEffectiveOpacity() * Opacity < kHiddenOpacity || parent->IsHidden();
}

// A flag on an ancestor covers its whole subtree; a descendant can't opt out.
bool GameObject::IsRunningWhilePaused() const {
    return RunsWhilePaused || (parent != nullptr && parent->IsRunningWhilePaused());
}

bool GameObject::IsDisabledWhenPaused() const {
    return DisableWhenPaused || (parent != nullptr && parent->IsDisabledWhenPaused());
}

bool GameObject::IsScreenSpace() const {
    return ScreenSpace || (parent != nullptr && parent->IsScreenSpace());
}

int32_t GameObject::GetEffectiveLayer() const {
    int64_t sum = 0;
    for (const GameObject* object = this; object != nullptr; object = object->parent) {
        sum += object->Layer;
        // Clamped at each level, not once at the end, so order can matter: INT32_MAX, then 5, then
        // -5 gives INT32_MAX - 5. The 64-bit sum keeps the addition itself from overflowing.
        if (sum > INT32_MAX) {
            sum = INT32_MAX;
        } else if (sum < INT32_MIN) {
            sum = INT32_MIN;
        }
    }
    return static_cast<int32_t>(sum);
}

float GameObject::GetEffectiveSizeScale() const {
    return (parent != nullptr) ? SizeScale * parent->GetEffectiveSizeScale() : SizeScale;
}

int32_t GameObject::GetInteractionState() const {
    int32_t state = InteractionState;
    if (parent != nullptr) {
        const int32_t inherited = parent->GetInteractionState();
        // The parent's state has already been through the pause mapping. With a pausing parent in
        // state 0, the parent reports 3, so a child in state 1 becomes 3 and loses its highlight
        // rather than becoming 2.
        if (inherited > state) {
            state = inherited;
        }
    }
    if (app == nullptr || !app->IsModePaused() || !IsDisabledWhenPaused()) {
        return state;
    }
    return InteractionStates::DisabledTwin(state);
}

// Counts the object itself as contained. Null gives false, so the two queries below are false when
// nothing is captured or hovered.
bool GameObject::Contains(const GameObject* target) const {
    if (target == nullptr) {
        return false;
    }
    if (target == this) {
        return true;
    }
    for (const GameObject* child : children) {
        if (child->Contains(target)) {
            return true;
        }
    }
    return false;
}

bool GameObject::ContainsCapturedObject() const {
    return app != nullptr && Contains(app->GetCapturedObject());
}

bool GameObject::ContainsHoveredObject() const {
    return app != nullptr && Contains(app->GetHoveredObject());
}

// ---- Interaction animation ----

// lo and hi are the lit levels (0.35 / 0.55 in light mode, 0.55 / 0.75 in dark mode); A and H the active and
// highlight amounts after suppression; the pulses modulate them.
float GameObject::GetHighlightBrightness(float lit, float presence, float activeSuppression) const {
    const float s = Smootherstep(Clamp01(app->GetDarkModeBlend()));
    const float lo = 0.35f + 0.20f * s;
    const float hi = 0.55f + 0.20f * s;
    // A suppression of 1 removes the active look, and a lit of 1 removes the highlight.
    const float a = (1.0f - activeSuppression) * ActiveAmount.value;
    const float h = (1.0f - lit) * HighlightAmount.value;
    // At full presence an unlit object goes from lo to hi as it becomes active, and a lit one sits
    // at hi. At zero presence only the lit part remains, at lo.
    const float x = presence * ((1.0f - lit) * (lo + (hi - lo) * a) + lit * hi) + (1.0f - presence) * lit * lo;
    // With a at 0 the factor is 1 and the pulse has no effect; with a at 1 a pulse of 0..1 swings
    // it over 0.2..1.5, so 0.55 ranges from 0.11 to 0.825.
    const float f = (1.0f - a) + a * (0.2f + 1.3f * GetActivePulse());
    const float g = (1.0f - h) + h * (0.1f + 1.4f * GetHighlightPulse());
    // Both factors can reach 1.5, and 0.75 x 1.5 x 1.5 is about 1.69, so the product needs the
    // clamp.
    return Clamp01(x * f * g);
}

// Normally sets only targets, which RunProcess then approaches over time; immediate also puts the
// amounts there at once.
void GameObject::UpdateInteractionAnimation(bool immediate) {
    const int32_t state = GetInteractionState();
    const bool highlighted = InteractionStates::IsHighlighted(state);
    const bool active = InteractionStates::IsActive(state);
    HighlightAmount.target = HighlightAmount.ClampTarget(highlighted ? 1.0f : 0.0f);
    ActiveAmount.target = ActiveAmount.ClampTarget(active ? 1.0f : 0.0f);
    if (immediate) {
        HighlightAmount.value = HighlightAmount.target;
        ActiveAmount.value = ActiveAmount.target;
    }
    HighlightPulse.SetActive(highlighted, immediate);
    // At a pulse of 0.5 the highlight factor in GetHighlightBrightness is 0.8, against 0.1 at 0,
    // so state 4 dips far less.
    HighlightPulse.lowLevel = (state == 4) ? 0.5f : 0.0f;
    ActivePulse.SetActive(active, immediate);
    // Children inherit the state, so a jump must reach them too. In the gradual case their own
    // RunProcess handles them.
    if (immediate) {
        for (GameObject* child : children) {
            child->UpdateInteractionAnimation(true);
        }
    }
}

// ---- Frame wrappers ----

void GameObject::RunUpdate(float dt) {
    Update(dt);
}

void GameObject::RunProcess(float dt) {
    // Chosen anew on each call, since the flag may change on this object or an ancestor.
    const bool whilePaused = IsRunningWhilePaused();
    HighlightPulse.Follow(
        &app->GetPulse(whilePaused ? GameApplication::kPausedHighlightPulse : GameApplication::kHighlightPulse));
    ActivePulse.Follow(
        &app->GetPulse(whilePaused ? GameApplication::kPausedActivePulse : GameApplication::kActivePulse));
    // Must precede the updates below, or the amounts would move toward the previous call's
    // targets.
    UpdateInteractionAnimation(false);
    HighlightAmount.Update(dt, HighlightAmount.target);
    ActiveAmount.Update(dt, ActiveAmount.target);
    HighlightPulse.Update(dt);
    ActivePulse.Update(dt);
    Process(dt);
}

void GameObject::RunRender() {
    if (IsHidden()) {
        return;
    }
    // The shaders are shared, so settings left by an object drawn earlier would otherwise carry
    // over into this one.
    app->shaders.ResetObjectState();
    Render();
}

// Unlike RunRender, this doesn't test IsHidden, so an override that must stay invisible has to
// check for itself.
void GameObject::RunLateRender() {
    LateRender();
}

// ---- Drawing and positions ----

GeometryGenerator* GameObject::GetGeometryGenerator() const {
    return app->GetGeometryGenerator();
}

void GameObject::ApplyObjectTransform() {
    app->shaders.SetObjectTransform(transform.GetWorldMatrix());
}

GeometryTextRenderer* GameObject::GetTextRenderer() const {
    return app->GetTextRenderer();
}

GeometryTextRenderer* GameObject::GetUiTextRenderer() const {
    return app->GetUiTextRenderer();
}

// Takes a world position. Null selects the default text renderer, and if that is null too the
// result is null and callers draw nothing. Size and cursor stay changed on the renderer
// afterwards.
GeometryTextRenderer* GameObject::PlaceText(GeometryTextRenderer* renderer, float size, koMath::Vector point) const {
    if (renderer == nullptr) {
        renderer = GetTextRenderer();
    }
    if (renderer != nullptr) {
        renderer->Size = size;
        renderer->CursorX = point.x;
        renderer->CursorY = point.y;
    }
    return renderer;
}

// The rectangle is two local corners, (x, y) and (z, w). Text is centred vertically by its size: y
// 10, w 50 and size 20 start it at 20. The world point is returned even when nothing was drawn.
koMath::Vector GameObject::DrawTextInBox(std::string_view text, koMath::Vector rect, float size, float xOffset,
                                         GeometryTextRenderer* renderer) {
    const koMath::Vector point =
        transform.LocalToWorld({rect.x + xOffset, rect.y + (rect.w - rect.y) * 0.5f - size * 0.5f, 0.0f, 1.0f});
    if (GeometryTextRenderer* placed = PlaceText(renderer, size, point)) {
        placed->DrawString(text);
    }
    return point;
}

// Unlike the box variants, this uses the point as it is, without the object's transform.
void GameObject::DrawTextAt(std::string_view text, koMath::Vector point, float size, GeometryTextRenderer* renderer,
                            TextInstanceList* list) {
    if (GeometryTextRenderer* placed = PlaceText(renderer, size, point)) {
        GeometryTextRenderer::StringOptions options;
        options.list = list;
        placed->DrawString(text, options);
    }
}

void GameObject::DrawTextLinesInBox(std::string_view text, koMath::Vector rect, float size,
                                    GeometryTextRenderer* renderer) {
    const koMath::Vector point = transform.LocalToWorld(
        {rect.x + (rect.z - rect.x) * 0.5f, rect.y + (rect.w - rect.y) * 0.5f - size * 0.5f, 0.0f, 1.0f});
    if (GeometryTextRenderer* placed = PlaceText(renderer, size, point)) {
        placed->DrawLinesCentered(text);
    }
}

void GameObject::DrawTextLinesAt(std::string_view text, koMath::Vector point, float size,
                                 GeometryTextRenderer* renderer) {
    if (GeometryTextRenderer* placed = PlaceText(renderer, size, point)) {
        placed->DrawLinesCentered(text);
    }
}

void GameObject::DrawTextLinesRightAligned(std::string_view text, koMath::Vector point, float size,
                                           GeometryTextRenderer* renderer) {
    if (GeometryTextRenderer* placed = PlaceText(renderer, size, point)) {
        placed->DrawLinesRightAligned(text);
    }
}

koMath::Vector GameObject::GetLocalMousePosition() {
    // The source must match the space the object's transform lives in, or the inverse below would
    // give a meaningless point.
    const koMath::Vector source = IsScreenSpace() ? app->GetMouseOffsetFromCenter() : app->GetMouseWorldPosition(1.0f);
    return transform.WorldToLocal({source.x, source.y, 0.0f, 1.0f});
}

// The parent's world matrix applied to the position, or the position itself without a parent.
koMath::Vector GameObject::GetOriginInWorld() {
    if (transform.parent == nullptr) {
        return transform.position;
    }
    return koMath::MatMultVec(transform.parent->GetWorldMatrix(), transform.position);
}

// Snapping needs absolute coordinates, so the origin is added first and taken off again. Only an
// offset is applied: rotation or scale of this object isn't accounted for.
koMath::Vector GameObject::SnapRectToPixels(koMath::Vector rect) {
    const koMath::Vector o = GetOriginInWorld();
    const koMath::Vector snapped = app->SnapRectToPixels({rect.x + o.x, rect.y + o.y, rect.z + o.x, rect.w + o.y});
    return {snapped.x - o.x, snapped.y - o.y, snapped.z - o.x, snapped.w - o.y};
}

koMath::Vector GameObject::SnapPointToPixels(koMath::Vector point) {
    const koMath::Vector o = GetOriginInWorld();
    const koMath::Vector snapped = app->SnapPointToPixels({point.x + o.x, point.y + o.y, 0.0f, 0.0f});
    return {snapped.x - o.x, snapped.y - o.y, point.z, point.w};
}

koMath::Vector GameObject::SnapToPixelCenter(koMath::Vector point) {
    const koMath::Vector o = GetOriginInWorld();
    float x = std::round(o.x + point.x);
    float y = std::round(o.y + point.y);
    // Assumes one unit per pixel measured from the screen centre. With an even width the centre
    // lies between two pixels, so pixel centres are at halves: origin 100.3 and point 0 round to
    // 100, become 100.5 and return 0.2. An odd width needs no shift.
    if (app->GetScreenWidth() % 2 == 0) {
        x += 0.5f;
    }
    if (app->GetScreenHeight() % 2 == 0) {
        y += 0.5f;
    }
    return {x - o.x, y - o.y, point.z, point.w};
}
