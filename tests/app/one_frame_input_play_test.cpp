// The whole game on a display (run under xvfb-run): a key tap and a click whose press and release both arrive
// inside one frame each act exactly once. Esc steps from the mode menu to the pause page, a one-frame click on
// RESUME lets the game run, and a one-frame Esc tap opens the pause menu again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_application.h"
#include "game_session.h"
#include "player_input.h"
#include "ui/label_button.h"
#include "ui/pause_main_screen.h"
#include "ui/pause_menu.h"
#include "window_readback.h"

namespace {

constexpr int kDeadlineFrames = 600; // generous: each step waits for its state, never for a time
constexpr int kSteadyFrames = 6;     // a step's result must hold this long: a second action would undo it

// Plays the steps in order. Each step acts once, then waits until the game shows the step's result, then checks
// that the result holds for a few more frames.
class TapScript : public GameObject {
public:
    enum Stage { kWaitForMenu, kLeaveModeMenu, kClickResume, kOpenPauseMenu, kDone };

    void Process(float) override {
        PauseMenu* menu = app->pauseMenu;
        if (menu == nullptr || menu->MainScreen == nullptr || app->engine.window == nullptr) {
            Tick();
            return;
        }
        if (!app->engine.window->IsActive()) {
            if (frames % 30 == 0) {
                player::FocusWindow();
            }
            Tick();
            return;
        }
        Button* resume = menu->MainScreen->ResumeButton->HitButton;
        if (resume->Clicked) {
            ++resumeClicks;
        }
        switch (stage) {
        case kWaitForMenu:
            if (app->IsPaused() && menu->MainMenuShown) {
                Next();
            }
            break;
        case kLeaveModeMenu:
            Step([] { player::TapKey(SDL_SCANCODE_ESCAPE); }, [&] { return app->IsPaused() && !menu->MainMenuShown; });
            break;
        case kClickResume:
            // Over the button first; the click once the dispatch has the button under the pointer.
            if (!acted) {
                player::MoveTo(app, menu->MainScreen->ResumeButton, 0.0f, 0.0f);
                if (app->GetHoveredObject() != resume) {
                    Tick();
                    break;
                }
            }
            Step([] { player::Click(); }, [&] { return !app->IsPaused(); });
            break;
        case kOpenPauseMenu:
            Step([] { player::TapKey(SDL_SCANCODE_ESCAPE); }, [&] { return app->IsPaused(); });
            break;
        case kDone:
            app->RequestClose();
            break;
        }
    }

    // Acts once, then waits for done() and checks it holds.
    template <class Act, class Done> void Step(Act act, Done done) {
        if (!acted) {
            act();
            acted = true;
            frames = 0;
            return;
        }
        if (!done()) {
            if (steady > 0) {
                failure = "stage " + std::to_string(stage) + " was undone after " + std::to_string(steady) + " frames";
                app->RequestClose();
            }
            Tick();
            return;
        }
        if (++steady >= kSteadyFrames) {
            Next();
        }
    }

    void Next() {
        stage = static_cast<Stage>(stage + 1);
        acted = false;
        steady = 0;
        frames = 0;
    }

    void Tick() {
        if (++frames > kDeadlineFrames) {
            failure = "stage " + std::to_string(stage) + " never reached its state";
            app->RequestClose();
        }
    }

    Stage stage = kWaitForMenu;
    bool acted = false;
    int frames = 0;
    int steady = 0;
    int resumeClicks = 0;
    std::string failure;
};

TEST(OneFrameInputPlay, ATapAndAClickInsideOneFrameEachActExactlyOnce) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    const FreshDataDirectory data;

    auto* script = new TapScript();
    auto app = StartGameWithScript(script);
    ASSERT_NE(app, nullptr);
    // The window cannot be made smaller than the layouts hold at.
    EXPECT_EQ(app->engine.window->GetMinimumWidth(), GameApplication::kMinimumWindowWidth);
    EXPECT_EQ(app->engine.window->GetMinimumHeight(), GameApplication::kMinimumWindowHeight);
    app->Run();
    const TapScript::Stage stage = script->stage;
    const int resumeClicks = script->resumeClicks;
    const std::string failure = script->failure;
    app->Shutdown();

    EXPECT_EQ(failure, "");
    EXPECT_EQ(stage, TapScript::kDone);
    EXPECT_EQ(resumeClicks, 1);
}

} // namespace
