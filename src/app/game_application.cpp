// The application's services to game objects: object queue, state queries, pixel snapping and shape drawing.
#include "app/game_application.h"

#include "app/game_mode.h"
#include "app/sound_effect_player.h"
#include "graphics/game_object.h"

#include <cmath>

namespace {

// (v - offset) / size rounded half away from zero, back in world units; the offset itself for a zero size.
float SnapCoordinate(float v, float offset, float pixelSize, bool degenerate) {
    const float pixels = degenerate ? 0.0f : std::round((v - offset) / pixelSize);
    return pixels * pixelSize + offset;
}

} // namespace

GameApplication::GameApplication() {
    pulses[kActivePulse].SetFrequency(2.0f);
    pulses[kActivePulse].sharpness = 0.9f;
    pulses[kHighlightPulse].SetFrequency(1.0f);
    pulses[kPausedActivePulse].SetFrequency(2.0f);
    pulses[kPausedHighlightPulse].SetFrequency(1.0f);
    activePalette = lightPalette;
}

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
    pendingObjects.push_back(object);
}

// ---- Mode and state ----

bool GameApplication::IsModePaused() const {
    return currentMode != nullptr && currentMode->IsPaused();
}

// ---- Screen and pixels ----

koMath::Vector GameApplication::GetMouseWorldPosition(float factor) const {
    int mx = 0;
    int my = 0;
    engine.GetMousePos(&mx, &my);
    const float halfWidth = static_cast<float>(engine.GetScreenWidth()) * 0.5f;
    const float halfHeight = static_cast<float>(engine.GetScreenHeight()) * 0.5f;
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

koMath::Vector GameApplication::SnapRectToPixels(koMath::Vector rect) const {
    const bool degenerate = cameraScale == 0.0f;
    return {SnapCoordinate(rect.x, pixelOffset.x, uiScale, degenerate),
            SnapCoordinate(rect.y, pixelOffset.y, uiScale, degenerate),
            SnapCoordinate(rect.z, pixelOffset.x, uiScale, degenerate),
            SnapCoordinate(rect.w, pixelOffset.y, uiScale, degenerate)};
}

koMath::Vector GameApplication::GetViewCenter() const {
    if (currentMode == nullptr) {
        return {};
    }
    return {viewCenter.x, viewCenter.y, 0.0f, 0.0f};
}

// ---- Drawing ----

int GameApplication::DrawModelWithStage(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer,
                                        uint64_t stageMask) {
    return engine.DrawGeneric(stageMask, indexBuffer, vertexBuffer, engine.standardProgram, engine.standardInputLayout,
                              kVertexStride, baseIndex, baseVertex, indexCount / 3, false, layer);
}

int GameApplication::DrawModel(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer) {
    return DrawModelWithStage(baseIndex, baseVertex, indexCount, layer, mainStageFlags);
}

int GameApplication::DrawModelLines(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer,
                                    uint64_t stageMask) {
    return engine.DrawLines(stageMask, indexBuffer, vertexBuffer, kVertexStride, baseIndex, baseVertex, indexCount / 2,
                            false, layer);
}
