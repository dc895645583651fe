// The boiler: boiler and insulation sprites showing one of three animation frames of their upgrade level, and
// three crack overlays that appear as the integrity falls; a rupture plays the frames once. Main thread only.
#pragma once

#include "graphics/game_object.h"

#include <cstdint>

namespace obasic {
class SceneObjectAsset;
}
class StaticObject;

class TankObject : public GameObject {
public:
    static constexpr int32_t kLevels = 4; // boiler and insulation levels 0..3
    static constexpr int32_t kFrames = 3;

    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // Loads the three frames of that level (clamped to 0..3) when it differs from the stored one.
    void SetBoilerLevel(int32_t level);
    void SetInsulationLevel(int32_t level);
    void SetInsulationHighlight(bool on);
    // The crack overlay shown for an integrity (0..2 for "Cracks25", "Cracks50", "Cracks75"), -1 for none.
    static int32_t CrackIndex(float integrity);
    // The animation frame shown for a frame time: truncated and clamped to 0..2.
    static int32_t FrameIndex(float frameTime);

    const obasic::SceneObjectAsset* boilerFrames[kFrames] = {};
    StaticObject* boiler = nullptr;
    const obasic::SceneObjectAsset* insulationFrames[kFrames] = {};
    StaticObject* insulation = nullptr;
    StaticObject* cracks[3] = {};
    float integrity = 1.0f;  // 1 intact .. 0 destroyed, written by the owner
    float frameTime = 0.0f;  // frames into the rupture animation
    float frameRate = 60.0f; // frames per second
    int32_t boilerLevel = -1;
    int32_t insulationLevel = -1;
    bool ruptured = false; // written by the owner
    bool wasRuptured = false;

private:
    void LoadFrames(const char* prefix, int32_t level, const obasic::SceneObjectAsset** frames);
};
