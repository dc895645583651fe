// The application's services to game objects: object queue, state queries, pixel snapping and shape drawing.
#include "app/game_application.h"

#include "app/game_mode.h"
#include "app/sound_effect_player.h"
#include "graphics/game_object.h"
#include "graphics/math_helpers.h"
#include "kos_window.h"
#include "simulation/common_controls_extension.h"

#include <algorithm>
#include <cmath>

namespace {

// (v - offset) / size rounded half away from zero, back in world units; the offset itself for a zero size.
float SnapCoordinate(float v, float offset, float pixelSize, bool degenerate) {
    // The caller's flag skips the division, so no infinity or NaN reaches the result. With v 10.3,
    // offset 0.25 and pixel size 0.5 the quotient is 20.1, rounded to 20, and the result is 20 *
    // 0.5 + 0.25 = 10.25.
    const float pixels = degenerate ? 0.0f : std::round((v - offset) / pixelSize);
    return pixels * pixelSize + offset;
}

} // namespace

// The paused pair gets the same frequencies as the normal pair because the two are stepped
// separately. The light palette is copied in so that GetColor has colours to return before any
// blending has run.
GameApplication::GameApplication() {
    pulses[kActivePulse].SetFrequency(2.0f);
    pulses[kActivePulse].sharpness = 0.9f;
    pulses[kHighlightPulse].SetFrequency(1.0f);
    pulses[kPausedActivePulse].SetFrequency(2.0f);
    pulses[kPausedHighlightPulse].SetFrequency(1.0f);
    activePalette = lightPalette;
}

// Both lists own their objects, so an object may stand in only one of them, and only once, or it
// would be deleted twice. Objects go straight to delete here, without the OnDestroy call that
// RemoveDeletedObjects makes.
GameApplication::~GameApplication() {
    for (GameObject* object : activeObjects) {
        delete object;
    }
    for (GameObject* object : pendingObjects) {
        delete object;
    }
}

// ---- Objects ----

void GameApplication::AddObject(GameObject* object) {
    // Ownership passes to the application with this push: the object must come from new, and the
    // caller must not delete it.
    pendingObjects.push_back(object);
}

// ---- Sound ----

bool GameApplication::PlaySound(int32_t group, float volume, bool usesSimulationVolume) {
    // An unknown group is turned away before the listener, which therefore hears only requests
    // with a valid group.
    if (group < 0 || group >= UiSounds::kGroupCount) {
        return false;
    }
    // Told before the player is checked, so a request is heard even when there is no player and
    // the result is false.
    if (feedbackListener != nullptr) {
        feedbackListener->SoundRequested(group, volume, usesSimulationVolume);
    }
    // The null test must come first, since the player is passed on by reference.
    return soundEffects != nullptr && uiSounds.Play(group, volume, usesSimulationVolume, *soundEffects);
}

// ---- Mode and state ----

bool GameApplication::IsModePaused() const {
    return currentMode != nullptr && currentMode->IsPaused();
}

CommonControlsExtension* GameApplication::GetModeControls() const {
    return currentMode != nullptr ? currentMode->GetControls() : nullptr;
}

float GameApplication::GetDemonModeFactor() const {
    return currentMode != nullptr ? static_cast<float>(currentMode->GetDemonModeFactor()) : 0.0f;
}

CommonControlsState* GameApplication::GetAchievementControls() {
    // A missing mode and a mode without controls both arrive here as null, and the caller gets
    // null for either.
    CommonControlsExtension* controls = GetModeControls();
    return controls != nullptr ? &controls->StateQueue().InterpolatedRecord() : nullptr;
}

// ---- Screen and pixels ----

int32_t GameApplication::MarginFor(int32_t width, int32_t height) {
    // The cast drops the fraction. A 1280 x 720 window gives 18; 1920 x 1080 gives 27, which the
    // cap brings down to 25. Without an open window both sizes are 0, and so is the margin.
    const auto m = static_cast<int32_t>(static_cast<float>(std::min(width, height)) * 0.025f);
    return std::min(m, 25);
}

int32_t GameApplication::GetMargin() const {
    return MarginFor(GetScaledWidth(), GetScaledHeight());
}

int GameApplication::GetScaledWidth() const {
    return engine.window != nullptr && engine.window->IsOpen() ? engine.window->GetScaledWidth() : 0;
}

int GameApplication::GetScaledHeight() const {
    return engine.window != nullptr && engine.window->IsOpen() ? engine.window->GetScaledHeight() : 0;
}

koMath::Vector GameApplication::GetSnappedViewCenter(bool useUiScale) const {
    // With an even size the middle falls on the border between two pixels (960 of 1920), and half
    // a pixel more reaches a pixel's centre. An odd size has its middle on a pixel's centre
    // already (540.5 of 1081).
    const float s = useUiScale ? uiScale : cameraScale;
    const koMath::Vector c = GetViewCenter();
    return {c.x + (GetScreenWidth() % 2 == 0 ? s * 0.5f : 0.0f), c.y + (GetScreenHeight() % 2 == 0 ? s * 0.5f : 0.0f),
            0.0f, 0.0f};
}

koMath::Vector GameApplication::GetPixelRect(koMath::Vector point, float fraction) const {
    // cameraScale includes the zoom, so dividing by it gives the size at zoom 1. Half of a 1920 px
    // window at camera scale 0.2 and zoom 2 is 0.5 * 1920 * 0.2 / 2 = 96 units, 48 to each side of
    // the point.
    const float z = zoom != 0.0f ? zoom : 1.0f; // no zoom before the first frame: the unzoomed view
    const float w = fraction * static_cast<float>(GetScaledWidth()) * cameraScale / z;
    const float h = fraction * static_cast<float>(GetScaledHeight()) * cameraScale / z;
    const float x0 = point.x - w / 2;
    const float y0 = point.y - h / 2;
    return {x0, y0, x0 + w, y0 + h};
}

float GameApplication::SnapSize(float size, int32_t minPixels) const {
    // At a camera scale of 0 the size counts as 0 pixels, but minPixels still applies below. With
    // uiScale 0.5, a size of 1.3 is 2.6 pixels, rounded to 3, which gives 1.5 units.
    const float n = cameraScale == 0.0f ? 0.0f : std::round(size / uiScale);
    return uiScale * std::max(n, static_cast<float>(minPixels));
}

float GameApplication::SnapSizeEven(float size, int32_t minPixels) const {
    int32_t n = cameraScale == 0.0f ? 0 : static_cast<int32_t>(std::round(size / uiScale));
    // Integer division drops the odd pixel: 7 becomes 6. The minimum is cut the same way, so a
    // minimum of 1 turns into 0 and no longer keeps a tiny size from vanishing; 2 is the smallest
    // that does.
    n = (n / 2) * 2;
    const int32_t m = (minPixels / 2) * 2;
    return uiScale * static_cast<float>(m <= n ? n : m);
}

koMath::Vector GameApplication::GetMouseWorldPosition(float factor) const {
    int mx = 0;
    int my = 0;
    engine.GetMousePos(&mx, &my);
    const float halfWidth = static_cast<float>(engine.GetScreenWidth()) * 0.5f;
    const float halfHeight = static_cast<float>(engine.GetScreenHeight()) * 0.5f;
    // The factor scales only the distance from the screen centre, not the camera position. With
    // the mouse 200 px right of centre, scale 0.1, factor 1 and the camera at x = 5, x is 25.
    return {cameraScale * (static_cast<float>(mx) - halfWidth) * factor + cameraPosition.x,
            cameraScale * (static_cast<float>(my) - halfHeight) * factor + cameraPosition.y, 0.0f, 0.0f};
}

koMath::Vector GameApplication::GetMouseOffsetFromCenter() const {
    int mx = 0;
    int my = 0;
    engine.GetMousePos(&mx, &my);
    return {static_cast<float>(mx) - static_cast<float>(engine.GetScreenWidth()) * 0.5f,
            static_cast<float>(my) - static_cast<float>(engine.GetScreenHeight()) * 0.5f, 0.0f, 0.0f};
}

koMath::Vector GameApplication::SnapPointToPixels(koMath::Vector point) const {
    const bool degenerate = cameraScale == 0.0f;
    return {SnapCoordinate(point.x, pixelOffset.x, uiScale, degenerate),
            SnapCoordinate(point.y, pixelOffset.y, uiScale, degenerate), point.z, point.w};
}

// Each edge is rounded on its own, so the width and height can change: with a pixel size of 1 and
// no offset, edges at 0.4 and 2.6 land on 0 and 3, while 0.6 and 2.4 land on 1 and 2.
koMath::Vector GameApplication::SnapRectToPixels(koMath::Vector rect) const {
    const bool degenerate = cameraScale == 0.0f;
    return {SnapCoordinate(rect.x, pixelOffset.x, uiScale, degenerate),
            SnapCoordinate(rect.y, pixelOffset.y, uiScale, degenerate),
            SnapCoordinate(rect.z, pixelOffset.x, uiScale, degenerate),
            SnapCoordinate(rect.w, pixelOffset.y, uiScale, degenerate)};
}

koMath::Vector GameApplication::GetViewCenter() const {
    // viewCenter may still hold an earlier mode's value, so it is not returned without a mode.
    if (currentMode == nullptr) {
        return {};
    }
    return {viewCenter.x, viewCenter.y, 0.0f, 0.0f};
}

// ---- Colours ----

koMath::Vector GameApplication::BlendWithBackground(const koMath::Vector& color, float t) const {
    return LerpColor(color, activePalette.colors[1], t);
}

// ---- Drawing ----

int GameApplication::DrawModelWithStage(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer,
                                        uint64_t stageMask, int32_t blendMode) {
    // The engine takes a count of triangles; indices beyond a multiple of three are dropped by the
    // division.
    return engine.DrawGeneric(stageMask, indexBuffer, vertexBuffer, shaders.standardProgram, shaders.standardLayout,
                              kVertexStride, baseIndex, baseVertex, indexCount / 3, false, layer, blendMode);
}

int GameApplication::DrawModel(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer) {
    return DrawModelWithStage(baseIndex, baseVertex, indexCount, layer, shaders.GetMainStageFlags());
}

int GameApplication::DrawCover(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer) {
    return engine.DrawCover(shaders.GetMainStageFlags(), indexBuffer, vertexBuffer, shaders.standardProgram,
                            shaders.standardLayout, kVertexStride, baseIndex, baseVertex, indexCount / 3, layer);
}

int GameApplication::DrawModelLines(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer,
                                    uint64_t stageMask, uint64_t contentKey) {
    // Two indices make a line, so an odd last index is dropped.
    return engine.DrawLines(stageMask, indexBuffer, vertexBuffer, kVertexStride, baseIndex, baseVertex, indexCount / 2,
                            false, layer, contentKey);
}
