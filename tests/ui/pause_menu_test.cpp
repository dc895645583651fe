// The pause menu: the page's fit to the window, ESC through credits, main menu and pause, the side screens
// opening, switching and closing, the game reset and exit confirmations, and blocked input while the game runs.
#include "menu_test_support.h"

#include "app/change_mode_message.h"
#include "app/game_mode_manager.h"
#include "kos_key_codes.h"
#include "simulation/simulation_host.h"
#include "ui/confirmation_screen.h"
#include "ui/controls_screen.h"
#include "ui/credits_screen.h"
#include "ui/pause_main_screen.h"
#include "ui/pause_menu.h"
#include "ui/settings_screen.h"
#include "ui/toggle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using uitest::UiHarness;

// A fresh mode that notes whether its save was asked for.
class CountingMode : public GameMode {
public:
    // The list is borrowed from the rig and must live for as long as Load can be called.
    CountingMode(int32_t id, std::vector<bool>* loads) : GameMode(id, false), loads(loads) {}
    void Attach(SimulationHost*) override {}
    void Detach(SimulationHost*) override {}
    bool Load(Serializer&) override {
        // The factory adds an entry just before it makes a mode, so the last entry belongs to the
        // newest mode. Loading an older mode after a newer one was made would mark the wrong
        // entry.
        loads->back() = true;
        return false;
    }
    std::vector<bool>* loads;
};

// The application with a settings record, a mode manager whose factories note every mode made, and an idle host
// that collects the posted mode changes; the pause menu as start-up makes it, the game paused with the main menu.
struct PauseMenuRig {
    PauseMenuRig() {
        ui.app.settings = std::make_unique<Settings>();
        // Nothing takes messages from this host, so what the menu posts stays in the queue until
        // the rig's destructor empties it.
        ui.app.host = std::make_unique<SimulationHost>();
        ui.app.gameModes = std::make_unique<GameModeManager>();
        ui.app.gameModes->Bind(&ui.app);
        for (int32_t id = 0; id < GameModeManager::kModeCount; ++id) {
            // The factories hold the rig's address, so a rig must stay where it was built and not
            // be copied or moved. The two lists grow together: entry i of loads belongs to entry i
            // of createdIds.
            ui.app.gameModes->SetFactory(id, [this, id] {
                createdIds.push_back(id);
                loads.push_back(false);
                return std::make_unique<CountingMode>(id, &loads);
            });
        }
        // The application is paused before the menu is made, so the menu's first frame already
        // finds the state that start-up gives it.
        ui.SetPaused(true);
        menu = ui.Create<PauseMenu>();
        menu->RunsWhilePaused = true;
        Park();
        Frames(2);
    }
    // A posted mode change still carries its mode as a plain pointer, so mode and message are both
    // deleted. The cast assumes that every queued message is a mode change; a test that posts
    // another kind has to adapt this loop. The body runs before the members go, so the host still
    // exists here.
    ~PauseMenuRig() {
        while (Message* message = ui.app.host->GetChannel().PendingInput().messages.Pop()) {
            delete static_cast<ChangeModeMessage*>(message)->mode;
            delete message;
        }
    }

    // Frames as the frame loop runs them: the menu's visibility follows the paused flag.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Set before the step, so a pause or resume that happens inside a step reaches the
            // menu's visibility one frame later.
            menu->VisibleTarget = ui.app.IsPaused();
            ui.Step();
        }
    }
    // One frame down and one frame up, so that two calls in a row are two separate presses. A call
    // therefore always advances the menu by two frames.
    void PressEscape() {
        ui.HoldKey(koKey::kEscape);
        Frames(1);
        ui.ReleaseKey(koKey::kEscape);
        Frames(1);
    }
    void Park() { ui.MoveMouse(-UiHarness::kScreenWidth / 2 + 2, -UiHarness::kScreenHeight / 2 + 2); }
    // Used in place of the harness helper of the same name so that the click's frames go through
    // Frames and the visibility keeps following the paused flag. The pointer is parked afterwards
    // so that no button stays hovered.
    void ClickOn(GameObject* object) {
        uitest::PointAt(ui, object);
        ui.PressMouse();
        Frames(1);
        ui.ReleaseMouse();
        Frames(1);
        Park();
    }
    // The PAUSED page, the main menu gone.
    void ShowPausedPage() {
        // The first ESC leaves the main menu; the 120 frames let it fade out before a test clicks
        // on the page behind.
        PressEscape();
        Frames(120);
    }
    PauseMainScreen* page() { return menu->MainScreen; }
    // The cast is unchecked: the slot's index alone says which class of screen is in it. The same
    // holds for confirmation(), which is meant for the reset and exit slots.
    SettingsScreen* settings() { return static_cast<SettingsScreen*>(menu->SideScreens[PauseMenu::kSettings]); }
    ConfirmationScreen* confirmation(int32_t index) {
        return static_cast<ConfirmationScreen*>(menu->SideScreens[static_cast<size_t>(index)]);
    }

    UiHarness ui;
    PauseMenu* menu = nullptr;
    std::vector<int32_t> createdIds;
    std::vector<bool> loads;
};

TEST(PauseMenu, FitScaleKeepsPageAndSideScreenOnScreen) {
    struct Case {
        float width, height;
        Bounds panel;
        float scale;
    };
    // The panel is 0.2 of the width, at least 400, and 0.4 of the height, from 400 to 500. The
    // scale is the room between margins of 20 px over the group's width, at most 1: (800 - 40) /
    // 1250 = 0.608. An empty window still counts as 20 px of room, which gives 20 / 1250 = 0.016.
    const Case cases[] = {
        {800, 600, {-200, -200, 200, 200}, 0.608f},  // group 1250 wide in 760
        {1920, 1080, {-200, -216, 200, 216}, 1.0f},  // 0.2 x 1920 < 400; 0.4 x 1080 = 432
        {2560, 1440, {-256, -250, 256, 250}, 1.0f},  // at most 500 high
        {1280, 800, {-200, -200, 200, 200}, 0.992f}, // 1250 wide in 1240
        {0, 0, {-200, -200, 200, 200}, 0.016f},      // a minimised window: no division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Bounds panel = PauseMenu::PanelRect(c.width, c.height);
        EXPECT_NEAR(panel.x0, c.panel.x0, 1e-3f);
        EXPECT_NEAR(panel.y0, c.panel.y0, 1e-3f);
        EXPECT_NEAR(panel.x1, c.panel.x1, 1e-3f);
        EXPECT_NEAR(panel.y1, c.panel.y1, 1e-3f);
        EXPECT_NEAR(PauseMenu::FitScale(c.width, c.height), c.scale, 1e-5f);
    }
}

TEST(PauseMenu, StartsOnTheMainMenuAndEscapeWalksBackToTheGame) {
    PauseMenuRig rig;
    EXPECT_TRUE(rig.menu->MainMenuShown);
    EXPECT_TRUE(rig.ui.app.mainMenuShown);
    // Set directly, so that three layers are open at once: credits, main menu and pause. Each ESC
    // may take away one of them, and the checks after it make sure that the others stay.
    rig.menu->CreditsShown = true;
    rig.PressEscape();
    EXPECT_FALSE(rig.menu->CreditsShown) << "the first ESC closes only the credits";
    EXPECT_TRUE(rig.menu->MainMenuShown);
    EXPECT_TRUE(rig.ui.app.IsPaused());
    rig.PressEscape();
    EXPECT_FALSE(rig.menu->MainMenuShown);
    EXPECT_FALSE(rig.ui.app.mainMenuShown);
    EXPECT_TRUE(rig.ui.app.IsPaused());
    rig.PressEscape();
    EXPECT_FALSE(rig.ui.app.IsPaused());
    rig.Frames(60);
    EXPECT_LT(rig.menu->GetEffectiveOpacity(), 0.001f) << "the menu fades out while the game runs";

    rig.PressEscape();
    EXPECT_TRUE(rig.ui.app.IsPaused()) << "ESC while playing pauses";
    EXPECT_FALSE(rig.menu->MainMenuShown) << "on the PAUSED page, not the main menu";
    rig.Frames(60);
    EXPECT_GT(rig.page()->GetEffectiveOpacity(), 0.99f);
}

TEST(PauseMenu, PausingAndResumingAreHeard) {
    PauseMenuRig rig;
    rig.PressEscape(); // the main menu's first ESC: to the PAUSED page
    rig.PressEscape(); // and back to the game
    ASSERT_FALSE(rig.ui.app.IsPaused());
    rig.Frames(10);
    struct Case {
        bool paused;
        int32_t group;
        float volume;
    };
    // The order counts: the game is running here, so the first ESC pauses it and the second
    // resumes it.
    for (const Case c : {Case{true, UiSoundGroup::kPauseMenuOpen, 1.0f}, Case{false, UiSoundGroup::kConfirm, 0.5f}}) {
        // Cleared right before the press, so the count covers the two frames of this ESC and would
        // also catch a second sound on the key's release.
        rig.ui.recorder.Clear();
        rig.PressEscape();
        ASSERT_EQ(rig.ui.app.IsPaused(), c.paused);
        ASSERT_EQ(rig.ui.recorder.CountSounds(c.group), 1) << (c.paused ? "pause" : "resume");
        for (const uitest::SoundRequest& sound : rig.ui.recorder.sounds) {
            // Other groups may sound in the same frames; the volume is checked for the expected
            // group alone.
            if (sound.group == c.group) {
                EXPECT_EQ(sound.volume, c.volume);
            }
        }
        rig.Frames(10);
    }
}

TEST(PauseMenu, SideScreensOpenSwitchAndCloseFromThePage) {
    PauseMenuRig rig;
    rig.ShowPausedPage();
    PauseMainScreen* page = rig.page();
    // Taken while no side screen is open; the slides below are measured against it, so the test
    // does not depend on the page's exact place.
    const float centredX = page->transform.position.x;

    rig.ClickOn(page->SettingsButton);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kSettings);
    rig.Frames(60);
    EXPECT_LT(page->transform.position.x, centredX - 100.0f) << "the page slides left";
    EXPECT_GT(rig.settings()->GetEffectiveOpacity(), 0.99f);

    // An unapplied edit on the settings screen; switching away and back reopens it from the record.
    rig.settings()->DarkModeToggle->On = true;
    rig.ClickOn(page->ControlsButton);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kControls);
    rig.Frames(90);
    // The target is tested besides the position, because a page that had started back to the
    // centre could still be far to the left.
    EXPECT_DOUBLE_EQ(rig.menu->SlideOpen.target, 1.0) << "switching keeps the page shifted";
    EXPECT_LT(page->transform.position.x, centredX - 100.0f);
    EXPECT_LT(rig.settings()->GetEffectiveOpacity(), 0.01f);
    rig.ClickOn(page->SettingsButton);
    // No frames are run in between: the record has dark mode off, and the edit must be gone as
    // soon as the screen opens again.
    EXPECT_FALSE(rig.settings()->DarkModeToggle->On) << "OnOpen reverted the controls";

    rig.ClickOn(page->SettingsButton);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kNoSideScreen) << "the same button closes its screen";
    rig.Frames(60);
    EXPECT_NEAR(page->transform.position.x, centredX, 1.0f);

    // Settings stay open through a resume and are there again at the next pause.
    rig.ClickOn(page->SettingsButton);
    rig.PressEscape();
    EXPECT_FALSE(rig.ui.app.IsPaused());
    rig.Frames(60);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kSettings);
    rig.PressEscape();
    rig.Frames(60);
    EXPECT_GT(rig.settings()->GetEffectiveOpacity(), 0.99f);
}

TEST(PauseMenu, ConfirmedResetRestartsTheModeFreshAndClosesAfterTheFade) {
    PauseMenuRig rig;
    rig.ShowPausedPage();
    rig.ClickOn(rig.page()->ResetButton);
    // Gives the side screen time to come in before one of its buttons is clicked.
    rig.Frames(30);
    ConfirmationScreen* reset = rig.confirmation(PauseMenu::kGameReset);
    EXPECT_EQ(reset->Title->Text, "GAME RESET");
    EXPECT_EQ(reset->ActionButton->Caption, "RESET");

    rig.ClickOn(reset->CancelButton);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kNoSideScreen);
    EXPECT_TRUE(rig.createdIds.empty()) << "CANCEL does nothing else";
    EXPECT_TRUE(rig.ui.app.IsPaused());

    rig.ClickOn(rig.page()->ResetButton);
    rig.Frames(30);
    rig.ClickOn(reset->ActionButton);
    // Comparing the whole list also shows that the earlier CANCEL and the opening of the screen
    // made no mode.
    EXPECT_EQ(rig.createdIds, std::vector<int32_t>{0}) << "the current mode's id";
    EXPECT_EQ(rig.loads, std::vector<bool>{false}) << "created anew, its save not loaded";
    EXPECT_FALSE(rig.ui.app.IsPaused());
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kGameReset) << "open until the menu has faded";
    // The screen is closed only once the menu is no longer seen, so the page does not slide back
    // in view while it fades. The last check tells the reset's action from the exit's, which uses
    // the same class of screen.
    rig.Frames(60);
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kNoSideScreen);
    EXPECT_FALSE(rig.ui.app.IsCloseRequested());
}

TEST(PauseMenu, ConfirmedExitClosesTheWindowAfterTheFrame) {
    PauseMenuRig rig;
    rig.ShowPausedPage();
    rig.ClickOn(rig.page()->ExitButton);
    rig.Frames(30);
    EXPECT_EQ(rig.confirmation(PauseMenu::kExit)->Title->Text, "EXIT");
    rig.ClickOn(rig.confirmation(PauseMenu::kExit)->ActionButton);
    EXPECT_TRUE(rig.ui.app.IsCloseRequested());
    // The exit must not go through the reset's path, so no mode may have been made.
    EXPECT_TRUE(rig.createdIds.empty());
}

TEST(PauseMenu, ResumeUnpausesAndNothingReactsWhileTheGameRuns) {
    PauseMenuRig rig;
    rig.ShowPausedPage();
    rig.ClickOn(rig.page()->ResumeButton);
    EXPECT_FALSE(rig.ui.app.IsPaused());
    EXPECT_TRUE(rig.menu->InputBlocked);
    // The page is still partly visible and its buttons are still there to be hit, so it is the
    // blocked input that has to stop these clicks, not the fade.
    rig.ClickOn(rig.page()->SettingsButton); // still fading out
    EXPECT_EQ(rig.menu->OpenSideScreen, PauseMenu::kNoSideScreen);
    rig.ClickOn(rig.page()->MainMenuButton);
    EXPECT_FALSE(rig.menu->MainMenuShown);
}

} // namespace
