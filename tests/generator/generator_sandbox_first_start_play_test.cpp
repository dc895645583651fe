// The whole game on a display (run under xvfb-run), started fresh and played with the mouse only through SDL's event
// queue: the Wirevale Sandbox tab and its START button on the main menu, then the engine's WATER (about 67 %) and
// PRV SET POINT as the README's first start has them, HEAT, REVERSER, THROTTLE and STARTER, both gear sticks pushed
// into their first gates and let go, and the generator's EXCITATION; the bench must then deliver power without a
// break. The same session is also played at 3 frames per second. Every step waits for the state it needs, with a
// generous deadline in simulated time. Real time: labelled long.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../app/scripted_player.h"
#include "gear_stick_hand.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_channel.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_visualization.h"
#include "ui/pause_button.h"
#include "ui/slider.h"

namespace {

constexpr double kPsi = 6894.757;    // Pa
constexpr double kRpm = 0.104719755; // rad/s
constexpr double kAmbient = 101325.0; // Pa

using Bench = GeneratorSandboxGameMode;
using Player = ScriptedPlayer<Bench>;

// A fresh start played to a bench that delivers power, at `frameSeconds` per frame (0: as fast as it draws).
void PlayToPower(double frameSeconds, const char* screenshot) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    FirstStart<Bench> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    // The bench runs in real time while each step takes some frames, so fewer frames a second take longer in
    // simulated time: power held for its 10 s by about 110 s played as fast as the game draws or at 3 frames a
    // second, by 170 to 185 s where a loaded machine drew a frame every 0.6 s; at a frame every 1.5 s or more the
    // range stick was not yet in by 240 s.
    p.giveUpSeconds = 480.0;
    p.frameSeconds = frameSeconds;
    GeneratorSandboxVisualization* panel = nullptr;
    const auto bench = [&p] { return p.GetMode()->GetChannel()->CurrentState(); };
    p.describe = [&] {
        if (p.GetMode() == nullptr || p.Scene() == nullptr) {
            return std::string("in the menu");
        }
        char text[200];
        std::snprintf(text, sizeof text, "engine %.0f rpm, %.1f psi, %.1f cc of water, rotor %.0f rpm, %.3f W",
                      p.State().engineSpeed / kRpm, (p.State().boilerPressure - kAmbient) / kPsi,
                      p.State().waterVolume * 1e6, bench().rotorSpeed / kRpm, bench().outputPower);
        return std::string(text);
    };

    p.StartFromTheMainMenu(Bench::kModeId);
    // A sandbox comes up paused: its pause button runs it.
    p.WaitFor("the bench is shown", [&] {
        panel = p.GetMode() != nullptr ? p.GetMode()->GetPanel() : nullptr;
        return panel != nullptr && p.Scene() != nullptr && !p.app->IsPaused() && p.frame > 2;
    });
    p.ClickOn("the pause button", [&] { return panel->pauseButton->Button; },
              [&] { return panel->pauseButton->Button->HitButton; }, [&] { return !p.GetMode()->IsPaused(); });
    p.FeedWater(0.67);
    p.ArmTheSafetyValve();
    p.Drag("HEAT dragged all the way up", [&] { return p.Scene()->Heat; }, 0.0f, 0.045f);
    p.WaitFor("the burner is lit", [&] { return p.Input().heat > 0.9; });
    p.Drag("REVERSER dragged left", [&] { return p.Scene()->Reverser; }, -0.06f, 0.0f);
    p.WaitFor("full forward", [&] { return p.Input().reverser > 0.95; });
    p.Drag("THROTTLE dragged up", [&] { return p.Scene()->Throttle; }, 0.0f, 0.06f);
    p.WaitFor("the throttle is open", [&] { return p.Input().throttle < 0.05; });
    p.WaitFor("steam at 50 psi", [&] { return p.State().boilerPressure - kAmbient > 50.0 * kPsi; });
    // The dial's grip taken at its top (OFF) and turned a sixth of a turn clockwise, and held there.
    p.TurnAndHold("STARTER turned and held", [&] { return p.Scene()->Starter; }, 1.5707963f, 1.5707963f - 1.0471976f);
    p.WaitFor("the flywheel turns", [&] { return p.State().engineSpeed > 60.0 * kRpm; });
    p.Release("STARTER let go");
    AddShift(p, "the splitter pushed into its first gate and let go", [&] { return panel->splitterStick; }, 1);
    AddShift(p, "the range stick pushed into its first gate and let go", [&] { return panel->rangeStick; }, 1);
    p.Drag("EXCITATION dragged to the right", [&] { return panel->sliders[GeneratorSandboxVisualization::kExcitationSlider]->HitButton; }, 0.03f, 0.0f);
    p.WaitFor("excited", [&] { return bench().ratedPower > 1.0; });
    p.WaitWhileHolding("power delivered for 10 s", 10.0, [&] {
        return panel->rangeStick->GetGear() == 1 && panel->rangeStick->GetEngagement() > 0.9 &&
               bench().outputPower > 0.01;
    });
    const Screenshot running = game.PlayWithALook("a look at the bench");
    const GeneratorSandboxSnapshot last = bench();
    std::printf("after %.0f s: engine %.0f rpm, rotor %.0f rpm, %.3f W of %.1f W rated, %.1f psi\n",
                p.SimulatedSeconds(), p.State().engineSpeed / kRpm, last.rotorSpeed / kRpm, last.outputPower,
                last.ratedPower, (p.State().boilerPressure - kAmbient) / kPsi);
    EXPECT_GT(last.outputPower, 0.01) << "W";
    game.CheckLook(running, screenshot);
}

TEST(GeneratorSandboxFirstStartPlay, PlayedByMouseTheBenchDeliversPower) {
    PlayToPower(0.0, "generator_first_start_power.png");
}

TEST(GeneratorSandboxFirstStartPlay, PlayedByMouseAtThreeFramesPerSecondTheBenchDeliversPower) {
    PlayToPower(1.0 / 3.0, "generator_first_start_power_3fps.png");
}

} // namespace
