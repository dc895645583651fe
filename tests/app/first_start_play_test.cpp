// The whole game on a display (run under xvfb-run), played only with the mouse and the keyboard through SDL's
// event queue: a first start's sandbox, the DRAIN switch answering the pointer there (the W key over it, and the
// pointer circling its pivot as the README tells), and the README's first-start steps followed as written until the
// engine has run for three minutes at full heat with water in its boiler. Every step waits for the state it needs,
// with a generous deadline in simulated time, so the tests pass at any frame rate. Real time: labelled long.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/base_game_mode.h"
#include "scripted_player.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"

namespace {

constexpr double kPsi = 6894.757;      // Pa
constexpr double kRpm = 0.104719755;   // rad/s
constexpr double kZeroCelsius = 273.15; // K
constexpr float kEighthTurn = std::numbers::pi_v<float> / 4.0f; // rad

using Player = ScriptedPlayer<BaseGameMode>;

// Each test plays its own first start of the whole game, skipped where the engine cannot run in real time.
class FirstStartPlay : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a sanitizer build cannot run the engine in real time";
#endif
        if (!HasDisplay()) {
            GTEST_SKIP() << "no display";
        }
        game = std::make_unique<FirstStart<BaseGameMode>>();
        ASSERT_TRUE(game->initialized);
    }

    std::unique_ptr<FirstStart<BaseGameMode>> game;
};

TEST_F(FirstStartPlay, TheDrainSwitchAnswersThePointerInTheSandbox) {
    Player& p = *game->player;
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
    game->Play();
    EXPECT_EQ(p.failure, "");
    EXPECT_TRUE(hovered);
    EXPECT_EQ(p.Input().drain, 1.0);
}

// The README's way with DRAIN: the pointer carried around its pivot. Counter-clockwise from CLOSED it stays shut;
// a quarter turn clockwise snaps it OPEN; a quarter turn back closes it.
TEST_F(FirstStartPlay, TheDrainSwitchOpensWhenThePointerCirclesItClockwise) {
    Player& p = *game->player;
    p.giveUpSeconds = 120.0;
    p.LeaveTheMenu();
    const auto drain = [&] { return p.Scene()->GetDrainControl(); };
    struct Turn {
        const char* name;
        float fromRadians;
        float toRadians;
        double drainAfter; // the input's DRAIN once the button is let go
    };
    const Turn turns[] = {
        {"counter-clockwise from CLOSED", -kEighthTurn, kEighthTurn, 0.0},
        {"a quarter turn clockwise", kEighthTurn, -kEighthTurn, 1.0},
        {"a quarter turn back", -kEighthTurn, kEighthTurn, 0.0},
    };
    std::vector<double> drainAfter(std::size(turns), -1.0);
    for (size_t i = 0; i < std::size(turns); ++i) {
        p.TurnAndHold(std::string("DRAIN turned ") + turns[i].name, drain, turns[i].fromRadians, turns[i].toRadians);
        p.Release("DRAIN let go");
        // The switch takes the turn in the frame it is made; a few more frames show it has settled.
        p.Add("DRAIN settled", [&p, &drainAfter, i] {
            drainAfter[i] = p.Input().drain;
            return p.frame > 5;
        });
    }
    game->Play();
    EXPECT_EQ(p.failure, "");
    for (size_t i = 0; i < std::size(turns); ++i) {
        EXPECT_EQ(drainAfter[i], turns[i].drainAfter) << turns[i].name;
    }
}

// The README's first-start steps, followed as written: out of the menu; WATER opened, then turned down to about
// 67 % once the gauge shows 10 CC; PRV SET POINT from DISABLED to about 150 psi; HEAT taken between the boiler and
// the burner and dragged up; steam to 50 psi; REVERSER taken at its rod's end to FULL FORWARD; THROTTLE open; Space
// held until the flywheel runs by itself. Then three minutes of simulated time at full heat: the feed must have kept
// up, neither boiling the boiler dry (its steam then heats far past boiling) nor flooding it.
TEST_F(FirstStartPlay, TheReadmesFirstStepsRunTheEngineWithWaterInTheBoiler) {
    Player& p = *game->player;
    const double ambient = 101325.0;
    p.giveUpSeconds = 420.0; // three minutes of running after a start that takes a minute or two at 3 fps
    p.describe = [&] {
        if (p.GetMode() == nullptr || p.Scene() == nullptr) {
            return std::string("in the menu");
        }
        char text[160];
        std::snprintf(text, sizeof text, "%.0f rpm, %.1f psi, %.1f cc of water, steam at %.0f C, WATER at %.2f",
                      p.State().engineSpeed / kRpm, (p.State().boilerPressure - ambient) / kPsi,
                      p.State().waterVolume * 1e6, p.State().boilerGasTemperature - kZeroCelsius,
                      p.Input().waterInlet);
        return std::string(text);
    };
    p.LeaveTheMenu();
    p.FeedWater(0.67);
    p.ArmTheSafetyValve();
    p.Drag("3. HEAT dragged all the way up", [&] { return p.Scene()->Heat->HitButton; }, 0.0f, 0.045f);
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
    p.WaitFor("three minutes at full heat", [&] { return p.SimulatedSeconds() - releasedAt >= 180.0; });
    const Screenshot running = game->PlayWithALook("a look at the engine after three minutes");
    const EngineState& state = p.State();
    EXPECT_GT(state.engineSpeed, 100.0 * kRpm);
    // At about 67 % the running engine's feed gains a few cc a minute on the burner; the cold boiler fills faster, so
    // the level depends on how long the start took (measured after these three minutes: 47 cc to a full boiler played
    // as fast as the game draws, as the machine allows, 68 to 75 cc at 3 fps; a full boiler overflows at about 89 cc
    // and holds its pressure). At 20 % the boiler was dry within a minute of the start, its steam at thousands of
    // degrees and the pressure down to a few psi; from about 80 % the cold feed pulls the pressure below 50 psi.
    EXPECT_GT(state.waterVolume, 5e-6) << "m^3 of water left in the boiler";
    EXPECT_LT(state.boilerGasTemperature - kZeroCelsius, 250.0) << "degrees C: steam over water stays near boiling";
    EXPECT_GT(state.boilerPressure - ambient, 120.0 * kPsi) << "the steam keeps up with the feed";
    EXPECT_LT(state.boilerPressure - ambient, 200.0 * kPsi) << "the armed safety valve holds the pressure";
    game->CheckLook(running, "first_start_running.png");
    std::printf("after %.0f s: %.0f rpm, %.1f psi, %.1f cc of water, steam at %.0f C\n", p.SimulatedSeconds(),
                state.engineSpeed / kRpm, (state.boilerPressure - ambient) / kPsi, state.waterVolume * 1e6,
                state.boilerGasTemperature - kZeroCelsius);
}

} // namespace
