// A player for whole-game tests on a display: a script object in the game's tree that works through a list of
// steps with the mouse and the keys (through SDL's event queue, see player_input.h), one call per frame, each step
// waiting for the state it needs. A session can be slowed to a few frames per second, as on a slow machine. Main
// thread.
#pragma once

#include <gtest/gtest.h>

#include "../engine/image_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_application.h"
#include "app/startup_config.h"
#include "game_session.h"
#include "player_input.h"
#include "scene/steam_engine_visualization.h"
#include "scene/water_pump_visualization.h"
#include "simulation/varnholt.h"
#include "step_player.h"
#include "temp_directory.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/mode_selector.h"
#include "ui/pause_main_screen.h"
#include "ui/pause_menu.h"
#include "ui/radial_slider.h"
#include "window_readback.h"

// `Mode` is the game mode the steps play (it offers GetEngine and GetVisualization); steps before it is current
// (the main menu) may still act.
template <class Mode> class ScriptedPlayer : public StepPlayer<player::SdlHands> {
public:
    void Update(float) override {
        if (finished) {
            return;
        }
        if (frameSeconds > 0.0) {
            std::this_thread::sleep_until(lastFrame + std::chrono::duration<double>(frameSeconds));
            lastFrame = std::chrono::steady_clock::now();
        }
        if (SimulatedSeconds() > giveUpSeconds || std::chrono::steady_clock::now() > wallDeadline) {
            GiveUp();
            return;
        }
        if (describe && SimulatedSeconds() >= describedAt + 10.0) {
            describedAt = SimulatedSeconds();
            std::fprintf(stderr, "at %.0f s: %s\n", describedAt, describe().c_str());
        }
        if (PlayStep()) {
            finished = true;
            app->RequestClose();
        }
    }

    // ---- Player actions (Add, Tap and Drag come with the step list) ----

    // The pointer over the object; once the dispatch has `hit` under it, a click, and again every ten frames until
    // `done` holds, as a player clicks once more when nothing happened.
    void ClickOn(const std::string& name, std::function<GameObject*()> object, std::function<GameObject*()> hit,
                 std::function<bool()> done) {
        Add(name, [this, object, hit, done] {
            if (frame == 0) {
                clickedAt = -1;
                if (done()) {
                    return true;
                }
            }
            player::MoveTo(app, object(), 0.0f, 0.0f);
            if (frame > clickedAt + 10 && app->GetHoveredObject() == hit()) {
                player::Click();
                clickedAt = frame;
                return false;
            }
            return clickedAt >= 0 && done();
        });
    }
    void Release(const std::string& name) {
        Add(name, [] {
            player::PushButton(false);
            return true;
        });
    }
    void WaitFor(const std::string& name, std::function<bool()> done) { Add(name, std::move(done)); }
    // A look at the window, kept in `shot`.
    void Look(const std::string& name, Screenshot* shot) {
        Add(name, [this, shot] {
            *shot = ReadFrontBuffer(app);
            return true;
        });
    }
    // Waits until `holds` has been true without a break for `seconds` of simulated time.
    void WaitWhileHolding(const std::string& name, double seconds, std::function<bool()> holds) {
        Add(name, [this, seconds, holds] {
            if (!holds()) {
                heldSince = -1.0;
                return false;
            }
            if (heldSince < 0.0) {
                heldSince = SimulatedSeconds();
            }
            return SimulatedSeconds() - heldSince >= seconds;
        });
    }
    // Until `Mode` runs with its engine scene.
    void WaitForTheMode() {
        WaitFor("the mode is running", [this] { return GetMode() != nullptr && Scene() != nullptr; });
    }
    // Esc twice: the first start's main menu gives way to the PAUSED page, and that to the running game.
    void LeaveTheMenu() {
        WaitForTheMode();
        Tap("ESC: the main menu gives way to the PAUSED page", SDL_SCANCODE_ESCAPE);
        WaitFor("the PAUSED page", [this] { return frame > 2; });
        Tap("ESC: back to the game", SDL_SCANCODE_ESCAPE);
        WaitFor("running", [this] { return !app->IsPaused() && frame > 2; });
    }

    // WATER opened until the level gauge shows about 10 CC, then turned down to `setting` (0..1), dragged down by
    // that part of its drag length: the README's first step with about 0.67, where the feed keeps up with the burner
    // at full heat (lower, the boiler boils dry; higher, the cold feed floods it).
    void FeedWater(double setting) {
        constexpr float kTravel = 0.05f; // world units: the WATER control's drag from OFF to MAX
        Drag("WATER dragged up", [this] { return Scene()->WaterPump->waterControl; }, 0.0f, kTravel);
        WaitFor("water flows in", [this] { return Input().waterInlet > 0.5 && State().pumpWaterFlow > 0.0; });
        WaitFor("the level gauge at about 10 CC", [this] { return State().waterVolume > 9e-6; });
        const float down = static_cast<float>(1.0 - setting) * kTravel;
        Drag("WATER turned down", [this] { return Scene()->WaterPump->waterControl; }, 0.0f, -down);
        WaitFor("WATER at the setting", [this, setting] { return std::abs(Input().waterInlet - setting) < 0.03; });
    }
    // The README's second step: PRV SET POINT dragged from DISABLED to about 150 psi. Without it the burner drives
    // the boiler past 700 psi, far above what the feed pump delivers against.
    void ArmTheSafetyValve() {
        Drag("PRV SET POINT dragged left", [this] { return Scene()->ReliefSetPoint; }, -0.01f, 0.0f);
        WaitFor("the valve is armed", [this] { return Input().reliefSetting > 0.3 && Input().reliefSetting < 0.7; });
    }
    // A radial control taken a little off its pivot, at `fromRadians`, and carried around the pivot to `toRadians`
    // (counter-clockwise from +x; a smaller end angle turns clockwise) in eight equal moves, one a frame; the button
    // stays down until a Release step.
    void TurnAndHold(const std::string& name, std::function<RadialSlider*()> control, float fromRadians,
                     float toRadians) {
        Add(name, [this, control, fromRadians, toRadians] {
            constexpr int kMoves = 8;
            RadialSlider* dial = control();
            const float r = 0.6f * dial->Radius;
            const float f = static_cast<float>(std::clamp(frame - 1, 0, kMoves)) / kMoves;
            const float angle = fromRadians + f * (toRadians - fromRadians);
            player::MoveTo(app, dial, r * std::cos(angle), r * std::sin(angle));
            if (frame == 1) {
                player::PushButton(true);
            }
            return frame > kMoves;
        });
    }
    // On the first start's main menu: the mode's tab clicked, and once its page has scrolled into view, its START.
    void StartFromTheMainMenu(int32_t modeId) {
        WaitFor("the main menu", [this] {
            return MainMenu() != nullptr && app->pauseMenu->MainMenuShown && app->pauseMenu->Visibility.value > 0.999f &&
                   frame > 2;
        });
        ClickOn("the mode's tab", [this, modeId] { return OfMode(MainMenu()->Tabs, modeId)->Label; },
                [this, modeId] { return OfMode(MainMenu()->Tabs, modeId)->Label->HitButton; },
                [this, modeId] { return MainMenu()->SelectedModeId == modeId; });
        WaitFor("its page in view", [this, modeId] {
            return std::abs(MainMenu()->ScrollPosition.position - static_cast<double>(modeId)) < 0.01;
        });
        ClickOn("START", [this, modeId] { return OfMode(MainMenu()->Pages, modeId)->ActionButton; },
                [this, modeId] { return OfMode(MainMenu()->Pages, modeId)->ActionButton->HitButton; },
                [this] { return !app->pauseMenu->MainMenuShown; });
        ClickOn("RESUME on the PAUSED page", [this] { return app->pauseMenu->MainScreen->ResumeButton; },
                [this] { return app->pauseMenu->MainScreen->ResumeButton->HitButton; },
                [this] { return !app->IsPaused(); });
    }

    // ---- What the player sees ----

    Mode* GetMode() const { return dynamic_cast<Mode*>(app->GetCurrentMode()); }
    const EngineState& State() const { return GetMode()->GetEngine()->stateChannel.InterpolatedRecord(); }
    EngineInput& Input() const { return GetMode()->GetEngine()->inputChannel.PendingRecord(); }
    SteamEngineVisualization* Scene() const { return GetMode()->GetVisualization(); }

    double giveUpSeconds = 240.0; // simulated s for the whole session
    std::chrono::steady_clock::time_point wallDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(15);
    double frameSeconds = 0.0; // s: each frame lasts at least this long (0: as fast as the game draws)
    Screenshot lastLook; // the window when the player gave up
    std::function<std::string()> describe; // what the log shows every 10 s of simulated time; none when empty

private:
    void GiveUp() {
        char where[160] = "";
        if (GetMode() != nullptr && GetMode()->GetEngine() != nullptr) {
            std::snprintf(where, sizeof where, " with the crank at %.1f rpm, the starter at %.2f, %.1f psi",
                          State().engineSpeed / 0.104719755, Input().starter,
                          (State().boilerPressure - 101325.0) / 6894.757);
        }
        const std::string paused = std::string(app->IsPaused() ? ", the game paused" : "") +
                                   (GetMode() != nullptr && GetMode()->IsPaused() ? ", the mode paused" : "");
        failure = "gave up at " + StepName() + where + paused;
        lastLook = ReadFrontBuffer(app);
        finished = true;
        app->RequestClose();
    }

    ModeSelector* MainMenu() const { return app->pauseMenu != nullptr ? app->pauseMenu->MainMenu : nullptr; }
    // The tab or page of a mode.
    template <class T> static T* OfMode(const std::vector<T*>& items, int32_t modeId) {
        for (T* item : items) {
            if (item->ModeId == modeId) {
                return item;
            }
        }
        return nullptr;
    }

    double describedAt = 0.0; // simulated s
    double heldSince = -1.0;  // simulated s
    int clickedAt = -1;      // frame of the current step's last click
    std::chrono::steady_clock::time_point lastFrame = std::chrono::steady_clock::now();
};

// A first start of the game in a fresh data directory, played by `player` until its steps are done.
template <class Mode> class FirstStart {
public:
    FirstStart() {
        setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app = std::make_unique<GameApplication>();
        initialized = app->Initialize(StartupOptions{});
        player = new ScriptedPlayer<Mode>();
        player->RunsWhilePaused = true;
        app->AddObject(player);
        player->Initialize(app.get());
    }
    ~FirstStart() {
        app->Shutdown();
        app.reset();
    }
    void Play() { app->Run(); }
    // A look at the window added as the player's last step, then the game played; the player must have finished.
    Screenshot PlayWithALook(const std::string& what) {
        Screenshot shot;
        player->Look(what, &shot);
        Play();
        EXPECT_EQ(player->failure, "");
        return shot;
    }
    void SaveScreenshot(const Screenshot& shot, const char* name) const {
        const std::string png = std::string(VNH_BUILD_DIR) + "/" + name;
        stbi_write_png(png.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
    }

    // After Play: the player's look kept as <build>/<name> and found to be a drawn frame, not a blank one; the window
    // when the player gave up, if they did, kept as gave_up_<name>.
    void CheckLook(const Screenshot& shot, const char* name) const {
        if (!player->lastLook.rgba.empty()) {
            SaveScreenshot(player->lastLook, (std::string("gave_up_") + name).c_str());
        }
        ASSERT_FALSE(shot.rgba.empty());
        SaveScreenshot(shot, name);
        EXPECT_GT(DistinctColours(shot), 16);
    }

    TempDirectory dir;
    std::unique_ptr<GameApplication> app;
    ScriptedPlayer<Mode>* player = nullptr;
    bool initialized = false;
};
