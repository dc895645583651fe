// The PAUSED page of the pause menu: a framed translucent panel with its title and six buttons (RESUME, MAIN
// MENU, SETTINGS, CONTROLS, RESET, EXIT). The pause menu sizes, places and scales it and reads its buttons; the
// side screens hang from it. Main thread only.
#pragma once

#include "graphics/game_object.h"

class LabelButton;
class TextLabel;

class PauseMainScreen : public GameObject {
public:
    // RESUME's press plays no sound of its own: resuming plays the resume sound.
    static constexpr int32_t kSilentSoundGroup = 10;

    void OnInitialize() override; // the buttons and the title
    void Update(float dt) override;
    void Render() override;

    float Width = 0.0f; // px, written by the pause menu
    float Height = 0.0f;
    LabelButton* ResumeButton = nullptr; // children
    LabelButton* MainMenuButton = nullptr;
    LabelButton* SettingsButton = nullptr;
    LabelButton* ControlsButton = nullptr;
    LabelButton* ResetButton = nullptr;
    LabelButton* ExitButton = nullptr;
    TextLabel* Title = nullptr;
};
