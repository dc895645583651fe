// The pause menu: the one screen-space overlay above the scene for the whole run. It holds the PAUSED page with
// its side screens (settings, controls, the game-reset and exit confirmations), the main menu and the credits,
// decides which of them shows, lays them out for the window, turns ESC into closing the credits, the main menu
// or toggling the pause, and carries out what their buttons ask for. The frame loop writes VisibleTarget from
// the application's paused flag every frame. Main thread only.
#pragma once

#include "graphics/fader.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <cstdint>
#include <vector>

class CreditsScreen;
class LabelButton;
class ModeSelector;
class PauseMainScreen;
class SideScreen;

class PauseMenu : public GameObject {
public:
    enum SideScreenIndex : int32_t { kSettings = 0, kControls = 1, kGameReset = 2, kExit = 3, kNoSideScreen = 4 };
    static constexpr float kPanelMinimum = 400.0f;   // px, both sides of the PAUSED page at least
    static constexpr float kPanelMaxHeight = 500.0f; // px
    static constexpr float kGroupWidth = 3.125f;     // page, gap and the side screen twice as wide, in pages
    static constexpr float kScreenMargin = 20.0f;    // px kept free around the group

    struct SideScreenButton {
        LabelButton* button;
        int32_t index;
    };

    PauseMenu();

    void OnInitialize() override; // the page, the main menu, the credits and the four side screens
    void Update(float dt) override;
    void Render() override; // the full-screen backdrop

    // The screen at OpenSideScreen, or null when none is open.
    SideScreen* GetOpenSideScreen() const;
    // The PAUSED page's rectangle for a screen of w x h px before fitting: the middle fifth of the width and two
    // fifths of the height, widened to 400 x 400 and at most 500 high, centred.
    static Bounds PanelRect(float screenWidth, float screenHeight);
    // The scale that fits the page and the open side screen beside it into the screen less a 20 px margin; 1 when
    // they fit, never above 1.
    static float FitScale(float screenWidth, float screenHeight);

    SmoothedValue Visibility; // follows VisibleTarget; the menu's opacity
    bool VisibleTarget = false;
    std::vector<SideScreenButton> SideScreenButtons; // SETTINGS, CONTROLS, RESET, EXIT
    std::vector<SideScreen*> SideScreens;            // by SideScreenIndex
    ModeSelector* MainMenu = nullptr;                // children
    CreditsScreen* Credits = nullptr;
    PauseMainScreen* MainScreen = nullptr;                             // parent of the side screens
    Fader MainMenuFade;                                                // target MainMenuShown, 1.5 s
    Fader CreditsFade;                                                 // target CreditsShown, 2 s
    SpringFollower StackScroll;                                        // px: vertical offset of the side-screen stack
    SpringFollower SlideOpen;                                          // 0 with no side screen open, 1 with one
    koMath::Vector OverlayTopColor{0.0f, 0.0f, 0.0f, 160.0f / 255.0f}; // linear; black keeps its components
    koMath::Vector OverlayBottomColor{0.0f, 0.0f, 0.0f, 153.0f / 255.0f};
    int32_t OpenSideScreen = kNoSideScreen;
    bool MainMenuShown = true;
    bool CreditsShown = false;

private:
    // What the buttons of the page, the open side screen and the main menu ask for, and ESC.
    void HandleRequests();
    // A side-screen button: opens its screen, or closes it when it is the open one.
    void OpenOrClose(int32_t index, float stackStep);
};
