// The background grid and the logo button with the demon-mode requests.
#include "scene/grid_object.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "scene/static_object.h"
#include "simulation/demon_mode_messages.h"
#include "ui/button.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr float kLogoShade = 0.85f;
constexpr float kLogoHitSize = 0.01f;     // world units, both sides of the hit rectangle
constexpr float kHeldSwell = 1.05f;       // logo scale while held
constexpr float kWobbleToOffset = 0.001f; // world units of sideways shake per unit of spring position
constexpr float kCornerPixels = 25.0f;    // the logo's distance from the view's edges: this many pixels ...
constexpr float kCornerExtra = 0.005f;    // ... plus this many world units

// Grid line alphas: the fine, medium and coarse grids in the main stage.
constexpr float kFineAlpha = 0.015f;
constexpr float kMediumAlpha = 0.02f;
constexpr float kCoarseAlpha = 0.05f;
constexpr int32_t kGridLayer = 1;
constexpr int32_t kFrameLayer = 20;

// The exit code. Its letters are bound to nothing else (the game's keys include A, C, D, E, F, J, R, S, W and X),
// and the closing letter is not among the first four, so only its key ends an attempt.
constexpr char kExitCode[DemonModeButton::kCodeLength + 1] = "GHOUL";

// Sends a request to the simulation with the next input publish; dropped when there is no simulation host.
void PostRequest(GameApplication* app, Message* message) {
    if (app->host == nullptr) {
        delete message;
        return;
    }
    app->PostToSimulation(message);
}

} // namespace

void RequestDemonModeEntry(GameApplication* app) {
    PostRequest(app, new EnterDemonModeMessage());
}

void RequestDemonModeExit(GameApplication* app) {
    PostRequest(app, new ExitDemonModeMessage());
}

// ---- DemonModeButton ----

void DemonModeButton::OnInitialize() {
    logo = AddStaticObject(this, {"Logo", kLogoShade, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f});
    hitButton = AddChild<Button>();
    hitButton->HitShape = Button::kRectangle;
    hitButton->Width = kLogoHitSize;
    hitButton->Height = kLogoHitSize;
    wobble.Configure({0.0, 0.0, 5.0, 3.0, -1.0, 1.0, 0.0, DBL_MAX});
}

void DemonModeButton::UpdateEnabled() {
    const GameMode* mode = app->GetCurrentMode();
    enabled = mode != nullptr && mode->demonModeAllowed;
}

void DemonModeButton::Process(float dt) {
    wobble.Update(dt);
    if (hitButton->Pressed) {
        ++pressCount;
        ++kickCount;
        wobble.velocity += (kickCount % 2 != 0) ? kKickVelocity : -kKickVelocity;
    }
    if (pressCount >= kPressesToEnter && enabled) {
        RequestDemonModeEntry(app);
        pressCount = 0;
    }
    ReadExitCode();
}

void DemonModeButton::ReadExitCode() {
    for (int32_t i = 0; i < kCodeLength; ++i) {
        const char letter = kExitCode[i];
        if (!app->engine.IsKeyPressed(KeyCodeForCharacter(letter))) {
            continue;
        }
        keyRing[ringPosition] = static_cast<uint8_t>(letter);
        ringPosition = (ringPosition + 1) % kCodeLength;
        if (i == kCodeLength - 1) {
            // The closing letter ends the attempt: compare the ring oldest letter first, then start afresh.
            bool matches = true;
            for (int32_t k = 0; k < kCodeLength; ++k) {
                matches = matches && keyRing[(ringPosition + k) % kCodeLength] == static_cast<uint8_t>(kExitCode[k]);
            }
            if (matches) {
                RequestDemonModeExit(app);
            }
            keyRing.fill(0);
        }
    }
}

void DemonModeButton::Render() {
    const float d = enabled ? app->GetDemonModeFactor() : 1.0f;
    const float b = hitButton->HeldAmount.value;
    const float scale = (kHeldSwell * b + (1.0f - b)) * (1.0f - d) + d;
    if (logo->transform.scale.x != scale) {
        logo->transform.scale = {scale, scale, scale, scale};
        logo->transform.dirty = true;
    }
    logo->transform.SetPosition({kWobbleToOffset * static_cast<float>(wobble.position) * d, 0.0f, 0.0f, 1.0f});
}

// ---- GridObject ----

void GridObject::OnInitialize() {
    demonModeButton = AddChild<DemonModeButton>();
}

koMath::Vector GridObject::GetViewRect() {
    const koMath::Vector centre = app->GetViewCenter();
    const auto margin = static_cast<float>(app->GetMargin());
    const float p = app->cameraScale;
    const float w = std::max(0.0f, (static_cast<float>(app->GetScaledWidth()) - 1.0f - 2.0f * margin) * p);
    const float h = std::max(0.0f, (static_cast<float>(app->GetScaledHeight()) - 1.0f - 2.0f * margin) * p);
    const float x0 = centre.x - 0.5f * w;
    const float y0 = centre.y - 0.5f * h;
    const koMath::Vector origin = transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    return SnapRectToPixels({x0 - origin.x, y0 - origin.y, x0 + w - origin.x, y0 + h - origin.y});
}

void GridObject::Update(float dt) {
    const koMath::Vector view = GetViewRect();
    const float inset = kCornerPixels * app->cameraScale + kCornerExtra;
    demonModeButton->transform.SetPosition({view.z - inset, view.y + inset, 0.0f, 1.0f});
}

void GridObject::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const koMath::Vector view = GetViewRect();
    const float w = view.z - view.x;
    const float h = view.w - view.y;
    const float cx = view.x + 0.5f * w;
    const float cy = view.y + 0.5f * h;
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};

    geometry->StartShape();
    geometry->GenerateGrid({cx, cy, w, h, 0.1f, 0.1f, 0.0f, 0});
    const ShapeRange coarse = geometry->EndShape();
    geometry->StartShape();
    geometry->GenerateFrame({cx, cy, w, h, app->cameraScale, white});
    const ShapeRange frame = geometry->EndShape();
    geometry->StartShape();
    geometry->GenerateGrid({cx, cy, w, h, 0.01f, 0.01f, 0.0f, 10});
    const ShapeRange medium = geometry->EndShape();
    geometry->StartShape();
    geometry->GenerateGrid({cx, cy, w, h, 0.005f, 0.005f, 0.0f, 2});
    const ShapeRange fine = geometry->EndShape();

    Shaders& shaders = app->shaders;
    ApplyObjectTransform();
    const koMath::Vector line = app->GetColor(2);
    const uint64_t stage = shaders.GetMainStageFlags();
    auto drawLines = [&](const ShapeRange& shape, float alpha) {
        shaders.SetBaseColor(line.x, line.y, line.z, line.w * alpha);
        app->DrawModelLines(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                            static_cast<uint32_t>(shape.indexCount), kGridLayer, stage, geometry->ContentKey(shape));
    };
    drawLines(fine, kFineAlpha);
    drawLines(medium, kMediumAlpha);
    drawLines(coarse, kCoarseAlpha);
    shaders.SetBaseColor(line.x, line.y, line.z, line.w);
    app->DrawModelWithStage(static_cast<uint32_t>(frame.firstIndex), static_cast<uint32_t>(frame.baseVertex),
                            static_cast<uint32_t>(frame.indexCount), kFrameLayer, stage);
}
