// The panels that slide in beside the pause menu's PAUSED page (settings, controls and the confirmations): a
// framed translucent panel with a title that fades with its open flag. The pause menu writes the open flag, size
// and place every frame and talks to the open screen through three virtual operations. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/bounds.h"

#include <string_view>

class TextLabel;

class SideScreen : public GameObject {
public:
    // staysOpen: the screen survives the pause menu fading out (settings, controls); confirmations do not.
    explicit SideScreen(bool staysOpen);

    void OnInitialize() override; // the open fade and an empty title
    void Update(float dt) override;
    void Render() override;

    // Polled by the pause menu on the open screen once per frame.
    virtual bool WasCancelClicked() { return false; }
    virtual bool WasConfirmClicked() { return false; }
    // The screen has just become the open one.
    virtual void OnOpen() {}

    // 0.05 x Height: half the height of the panel's top tenth; the texts of the screens are sized from it.
    float GetTitleHeight() const { return 0.05f * Height; }

    SmoothedValue OpenAmount; // follows IsOpen; the screen's opacity
    bool IsOpen = false;      // written by the pause menu
    bool StaysOpen = false;
    float Width = 0.0f; // px, written by the pause menu
    float Height = 0.0f;
    TextLabel* Title = nullptr; // child
    Bounds ContentRect;         // the lower 90 % of the panel, origin at its centre

protected:
    // What every screen's initialisation starts with: the open fade and the title label.
    void InitializeScreen(std::string_view title);
};
