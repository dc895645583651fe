// The play/pause button of the control panels: a captionless label button whose icon morphs between the play
// and the pause symbol in four frames. A click on it, or the J key, pauses or resumes the running game mode's
// simulation (not the application's pause menu). Main thread only.
#pragma once

#include "graphics/game_object.h"

#include <array>
#include <cstdint>

class LabelButton;
class ModelIcon;
namespace obasic {
class ModelAsset;
}

class PauseButton : public GameObject {
public:
    static constexpr int32_t kPlayFrame = 0;          // the mode is paused
    static constexpr int32_t kPauseFrame = 3;         // the mode runs
    static constexpr float kFrameStep = 1.0f / 60.0f; // s per morph step
    static constexpr int32_t kToggleKey = 48;         // J

    void OnInitialize() override; // the button and its icon
    void Process(float dt) override;

    // Snaps the icon frame and the highlight to the mode's paused state at once.
    void SyncToPauseState();

    LabelButton* Button = nullptr;                          // child; owners lay it out and style it
    int32_t IconFrame = 0;                                  // 0..3
    float FrameTimer = 0.0f;                                // s toward the next morph step
    ModelIcon* Icon = nullptr;                              // the button's child
    std::array<const obasic::ModelAsset*, 4> FrameModels{}; // null where the packs lack the frame
};
