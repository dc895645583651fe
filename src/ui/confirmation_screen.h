// The side screen that asks before a drastic step (resetting the game mode, leaving the game): a title, a
// wrapped message, CANCEL and an action button. Main thread only.
#pragma once

#include "ui/side_screen.h"

#include <string>

class LabelButton;
class TextLabel;

class ConfirmationScreen : public SideScreen {
public:
    ConfirmationScreen() : SideScreen(false) {}

    void OnInitialize() override; // title "ARE YOU SURE?", the two buttons and the message
    void Update(float dt) override;
    void Render() override;
    // This frame, and not disabled.
    bool WasCancelClicked() override;
    bool WasConfirmClicked() override;

    TextLabel* Message = nullptr;        // child, word-wrapped
    LabelButton* ActionButton = nullptr; // child, right
    LabelButton* CancelButton = nullptr; // child, left of the action button
    std::string ActionCaption = "EXIT";  // written onto the action button at every Render
};
