// The whole game on a display (run under xvfb-run), played only with the mouse and the keyboard through SDL's
// event queue: a first start's sandbox, the DRAIN switch answering the pointer there, and the README's first-start
// steps followed as written until the engine runs with water in its boiler. Every step waits for the state it needs,
// with a generous deadline in simulated time, so the tests pass at any frame rate. Real time: labelled long.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/base_game_mode.h"
#include "scripted_player.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"

namespace {

constexpr double kPsi = 6894.757;      // Pa
constexpr double kRpm = 0.104719755;   // rad/s

using Player = ScriptedPlayer<BaseGameMode>;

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

TEST(FirstStartPlay, TheDrainSwitchAnswersThePointerInTheSandbox) {
    std::string why;
    if (Skip(&why)) {
        GTEST_SKIP() << why;
    }
    FirstStart<BaseGameMode> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    p.giveUpSeconds = 120.0; // the W key turns the switch by frame time: slow frames take long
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
    game.Play();
    EXPECT_EQ(p.failure, "");
    EXPECT_TRUE(hovered);
    EXPECT_EQ(p.Input().drain, 1.0);
}

// The README's first-start steps, followed as written: out of the menu; WATER opened, then turned down to about
// 20 % once the gauge shows 10 CC; PRV SET POINT from DISABLED to about 150 psi; HEAT up; steam to 50 psi; REVERSER
// to FULL FORWARD; THROTTLE open; Space held until the flywheel runs by itself.
TEST(FirstStartPlay, TheReadmesFirstStepsRunTheEngineWithWaterInTheBoiler) {
    std::string why;
    if (Skip(&why)) {
        GTEST_SKIP() << why;
    }
    FirstStart<BaseGameMode> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    const double ambient = 101325.0;
    p.giveUpSeconds = 150.0;
    p.LeaveTheMenu();
    p.FeedWater();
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
    const Screenshot running = game.PlayWithALook("a look at the running engine");
    const EngineState& state = p.State();
    EXPECT_GT(state.engineSpeed, 100.0 * kRpm);
    // With the feed at about a fifth the level settles between about 4 and 7 cc while the engine runs; a dry
    // boiler holds none.
    EXPECT_GT(state.waterVolume, 2e-6) << "m^3 of water left in the boiler";
    EXPECT_LT(state.boilerPressure - ambient, 200.0 * kPsi) << "the armed safety valve holds the pressure";
    game.CheckLook(running, "first_start_running.png");
    std::printf("after %.0f s: %.0f rpm, %.1f psi, %.1f cc of water\n", p.SimulatedSeconds(),
                state.engineSpeed / kRpm, (state.boilerPressure - ambient) / kPsi, state.waterVolume * 1e6);
}

} // namespace
