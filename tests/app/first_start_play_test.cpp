// The whole game on a display (run under xvfb-run), played only with the mouse and the keyboard through SDL's
// event queue: a first start's sandbox, the DRAIN switch answering the pointer there, and the README's first-start
// steps followed as written until the engine runs with water in its boiler. Every step waits for the state it needs,
// with a generous deadline in simulated time, so the tests pass at any frame rate. Real time: labelled long.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "player_input.h"
#include "scene/steam_engine_visualization.h"
#include "scene/water_pump_visualization.h"
#include "temp_directory.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"
#include "window_readback.h"

namespace {

constexpr double kPsi = 6894.757;      // Pa
constexpr double kRpm = 0.104719755;   // rad/s

// A player working through a list of steps, one call per frame; a step returns true when it is done. The script
// gives up (and closes the game) when the session runs past its deadline.
class Player : public GameObject {
public:
    using Step = std::function<bool()>;

    void Update(float) override {
        mode = dynamic_cast<BaseGameMode*>(app->GetCurrentMode());
        if (mode == nullptr || mode->GetVisualization() == nullptr || finished) {
            return;
        }
        if (SimulatedSeconds() > giveUpSeconds) {
            char where[160];
            std::snprintf(where, sizeof where, " with the crank at %.1f rpm, the starter at %.2f, %.1f psi",
                          State().engineSpeed / 0.104719755, Input().starter,
                          (State().boilerPressure - 101325.0) / 6894.757);
            failure = "gave up at step " + std::to_string(next) + " (" + stepNames[next] + ")" + where;
            finished = true;
            app->RequestClose();
            return;
        }
        if (next < steps.size() && steps[next]()) {
            std::fprintf(stderr, "played: %s (%.1f s)\n", stepNames[next].c_str(), SimulatedSeconds());
            ++next;
            frame = 0;
        } else {
            ++frame;
        }
        if (next == steps.size()) {
            finished = true;
            app->RequestClose();
        }
    }

    void Add(const std::string& name, Step step) {
        stepNames.push_back(name);
        steps.push_back(std::move(step));
    }

    // ---- Player actions ----

    // A key pressed in one frame and released in the next.
    void Tap(const std::string& name, SDL_Scancode key) {
        Add(name, [this, key] {
            player::PushKey(key, frame == 0);
            return frame == 1;
        });
    }
    // The pointer onto the object (at its local point), the button pressed, the pointer moved by (dx, dy) world
    // units in eight equal moves, one a frame, and the button released.
    void Drag(const std::string& name, std::function<GameObject*()> object, float dx, float dy) {
        Add(name, [this, object, dx, dy] {
            constexpr int kMoves = 8;
            if (frame == 0) {
                dragFrom = object()->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
                player::MoveToWorld(app, dragFrom.x, dragFrom.y);
            } else if (frame == 1) {
                player::PushButton(true);
            } else if (frame <= 1 + kMoves) {
                const float f = static_cast<float>(frame - 1) / kMoves;
                player::MoveToWorld(app, dragFrom.x + f * dx, dragFrom.y + f * dy);
            } else {
                player::PushButton(false);
                return true;
            }
            return false;
        });
    }
    void WaitFor(const std::string& name, std::function<bool()> done) { Add(name, std::move(done)); }
    // Esc twice: the first start's main menu gives way to the PAUSED page, and that to the running game.
    void LeaveTheMenu() {
        Tap("ESC: the main menu gives way to the PAUSED page", SDL_SCANCODE_ESCAPE);
        WaitFor("the PAUSED page", [this] { return frame > 2; });
        Tap("ESC: back to the game", SDL_SCANCODE_ESCAPE);
        WaitFor("running", [this] { return !app->IsPaused() && frame > 2; });
    }

    double SimulatedSeconds() const { return static_cast<double>(app->host->GetSimulatedTime()) * 1e-9; }
    const EngineState& State() const { return mode->GetEngine()->stateChannel.InterpolatedRecord(); }
    EngineInput& Input() const { return mode->GetEngine()->inputChannel.PendingRecord(); }
    SteamEngineVisualization* Scene() const { return mode->GetVisualization(); }

    double giveUpSeconds = 240.0; // simulated s for the whole session
    BaseGameMode* mode = nullptr;
    std::vector<Step> steps;
    std::vector<std::string> stepNames;
    size_t next = 0;
    int frame = 0; // frames spent in the current step
    bool finished = false;
    std::string failure;
    koMath::Vector dragFrom{};
};

// A first start of the game in a fresh data directory, played by `player` until its steps are done.
class FirstStart {
public:
    FirstStart() {
        setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app = std::make_unique<GameApplication>();
        initialized = app->Initialize(StartupOptions{});
        player = new Player();
        player->RunsWhilePaused = true;
        app->AddObject(player);
        player->Initialize(app.get());
    }
    ~FirstStart() {
        app->Shutdown();
        app.reset();
    }
    void Play() { app->Run(); }
    void SaveScreenshot(const Screenshot& shot, const char* name) const {
        const std::string png = std::string(VNH_BUILD_DIR) + "/" + name;
        stbi_write_png(png.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
    }

    TempDirectory dir;
    std::unique_ptr<GameApplication> app;
    Player* player = nullptr;
    bool initialized = false;
};

bool Skip(std::string* why) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    *why = "a sanitizer build cannot run the engine in real time";
    return true;
#endif
    if (!HasDisplay()) {
        *why = "no display";
        return true;
    }
    return false;
}

// A first start for each test, skipped where the game cannot run in real time.
class FirstStartPlay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (Skip(&why)) {
            GTEST_SKIP() << why;
        }
        game = std::make_unique<FirstStart>();
        ASSERT_TRUE(game->initialized);
    }

    std::unique_ptr<FirstStart> game;
};

TEST_F(FirstStartPlay, TheDrainSwitchAnswersThePointerInTheSandbox) {
    Player& p = *game->player;
    p.giveUpSeconds = 30.0;
    p.LeaveTheMenu();
    bool hovered = false;
    p.Add("the pointer over DRAIN", [&] {
        RadialSlider* drain = p.Scene()->GetDrainControl();
        if (p.frame == 0) {
            player::MoveTo(p.app, drain, 0.0f, 0.0f);
        }
        hovered = drain->ContainsHoveredObject();
        return hovered;
    });
    // W held over the switch turns it towards OPEN; past half-way it snaps open.
    p.Add("W held over DRAIN until it opens", [&] {
        if (p.frame == 0) {
            player::PushKey(SDL_SCANCODE_W, true);
        }
        return p.Input().drain == 1.0;
    });
    p.Add("W let go", [&] {
        player::PushKey(SDL_SCANCODE_W, false);
        return true;
    });
    p.WaitFor("the drain valve opens", [&] { return p.State().pumpDrainState > 0.5; });
    game->Play();
    EXPECT_EQ(p.failure, "");
    EXPECT_TRUE(hovered);
    EXPECT_EQ(p.Input().drain, 1.0);
}

// The README's first-start steps, followed as written: out of the menu; WATER opened, then turned down to about
// 20 % once the gauge shows 10 CC; PRV SET POINT from DISABLED to about 150 psi; HEAT up; steam to 50 psi; REVERSER
// to FULL FORWARD; THROTTLE open; Space held until the flywheel runs by itself.
TEST_F(FirstStartPlay, TheReadmesFirstStepsRunTheEngineWithWaterInTheBoiler) {
    Player& p = *game->player;
    const double ambient = 101325.0;
    p.giveUpSeconds = 150.0;
    p.LeaveTheMenu();
    p.Drag("1. WATER dragged up", [&] { return p.Scene()->WaterPump->waterControl; }, 0.0f, 0.05f);
    p.WaitFor("water flows in", [&] { return p.Input().waterInlet > 0.5 && p.State().pumpWaterFlow > 0.0; });
    p.WaitFor("the level gauge at about 10 CC", [&] { return p.State().waterVolume > 9e-6; });
    p.Drag("WATER turned down", [&] { return p.Scene()->WaterPump->waterControl; }, 0.0f, -0.04f);
    p.WaitFor("WATER at about 20 %", [&] { return p.Input().waterInlet > 0.1 && p.Input().waterInlet < 0.3; });
    p.Drag("2. PRV SET POINT dragged left", [&] { return p.Scene()->ReliefSetPoint; }, -0.01f, 0.0f);
    p.WaitFor("the valve is armed", [&] { return p.Input().reliefSetting > 0.3 && p.Input().reliefSetting < 0.7; });
    p.Drag("3. HEAT dragged all the way up", [&] { return p.Scene()->Heat; }, 0.0f, 0.045f);
    p.WaitFor("the burner is lit", [&] { return p.Input().heat > 0.9; });
    p.WaitFor("4. steam at 50 psi", [&] { return p.State().boilerPressure - ambient > 50.0 * kPsi; });
    p.Drag("5. REVERSER dragged left", [&] { return p.Scene()->Reverser; }, -0.06f, 0.0f);
    p.WaitFor("full forward", [&] { return p.Input().reverser > 0.95; });
    p.Drag("5. THROTTLE dragged up", [&] { return p.Scene()->Throttle; }, 0.0f, 0.06f);
    p.WaitFor("the throttle is open", [&] { return p.Input().throttle < 0.05; });
    p.Add("6. Space held until the flywheel turns", [&] {
        if (p.frame == 0) {
            player::PushKey(SDL_SCANCODE_SPACE, true);
        }
        return p.State().engineSpeed > 60.0 * kRpm;
    });
    p.Add("Space let go", [&] {
        player::PushKey(SDL_SCANCODE_SPACE, false);
        return true;
    });
    double releasedAt = 0.0;
    p.Add("the engine runs by itself", [&] {
        if (p.frame == 0) {
            releasedAt = p.SimulatedSeconds();
        }
        return p.SimulatedSeconds() - releasedAt > 10.0 && p.State().engineSpeed > 100.0 * kRpm;
    });
    Screenshot running;
    p.Add("a look at the running engine", [&] {
        running = ReadFrontBuffer(p.app);
        return true;
    });
    game->Play();
    EXPECT_EQ(p.failure, "");
    const EngineState& state = p.State();
    EXPECT_GT(state.engineSpeed, 100.0 * kRpm);
    // With the feed at about a fifth the level settles between about 4 and 7 cc while the engine runs; a dry
    // boiler holds none.
    EXPECT_GT(state.waterVolume, 2e-6) << "m^3 of water left in the boiler";
    EXPECT_LT(state.boilerPressure - ambient, 200.0 * kPsi) << "the armed safety valve holds the pressure";
    ASSERT_FALSE(running.rgba.empty());
    game->SaveScreenshot(running, "first_start_running.png");
    EXPECT_GT(DistinctColours(running), 16);
    std::printf("after %.0f s: %.0f rpm, %.1f psi, %.1f cc of water\n", p.SimulatedSeconds(),
                state.engineSpeed / kRpm, (state.boilerPressure - ambient) / kPsi, state.waterVolume * 1e6);
}

} // namespace
