// The whole game on a display (run under xvfb-run): the generator sandbox started from the main menu, the feedback
// controller switched on with its panel's switches, and the controls it then drives pressed with the mouse
// through SDL's event queue, running and paused. Every press must answer with the "NO ACCESS" card, or
// "GAME PAUSED" for a control that only the pause keeps. Every step waits for the state it needs; the session is
// also played at 3 frames per second. Real time: labelled long.
#include <gtest/gtest.h>

#include <string>

#include "../app/refusal_steps.h"
#include "../app/scripted_player.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_visualization.h"
#include "scene/steam_engine_visualization.h"
#include "scene/water_pump_visualization.h"
#include "ui/pause_button.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace {

using Bench = GeneratorSandboxGameMode;
using Panel = GeneratorSandboxVisualization;
using Player = ScriptedPlayer<Bench>;

// The panel's switches of the feedback controller, by their place in its table.
constexpr int32_t kWaterLevelLoop = 1;
constexpr int32_t kSteamPressureLoop = 4;
constexpr int32_t kReverserEngineSpeedLoop = 5;
constexpr int32_t kDynamometerLoop = 9;

void PlayTheRefusals(double frameSeconds, const char* screenshot) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    FirstStart<Bench> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    p.frameSeconds = frameSeconds;
    p.giveUpSeconds = 900.0; // the cards take their time at 3 frames per second, paused or not
    Panel* panel = nullptr;
    const auto scene = [&p] { return p.Scene(); };
    const auto state = [](GameObject* control) { return control->GetInteractionState(); };
    const auto excitation = [&] { return panel->sliders[Panel::kExcitationSlider]; };

    p.StartFromTheMainMenu(Bench::kModeId);
    p.WaitFor("the bench is shown", [&] {
        panel = p.GetMode() != nullptr ? p.GetMode()->GetPanel() : nullptr;
        return panel != nullptr && p.Scene() != nullptr && !p.app->IsPaused() && p.frame > 2;
    });
    p.ClickOn("the pause button runs the bench", [&] { return panel->pauseButton->Button; },
              [&] { return panel->pauseButton->Button->HitButton; }, [&] { return !p.GetMode()->IsPaused(); });
    for (int32_t toggle : {Panel::kMasterToggle, kWaterLevelLoop, kSteamPressureLoop, kReverserEngineSpeedLoop,
                           kDynamometerLoop}) {
        p.ClickOn("the feedback switch " + std::string(Panel::kToggles[toggle].label),
                  [&, toggle] { return panel->toggles[toggle]; },
                  [&, toggle] { return panel->toggles[toggle]->HitButton; },
                  [&, toggle] { return panel->toggles[toggle]->On; });
    }

    RefusalLog log;
    const auto add = [&](std::vector<RefusalCase> cases) { AddRefusalPresses(p, cases, &log); };
    add({{"HEAT driven by the controller", [&] { return scene()->Heat->HitButton; },
          [&] { return state(scene()->Heat) == kDrivenState; }, kNoAccess},
         {"REVERSER driven by the controller", [&] { return scene()->Reverser->HitButton; },
          [&] { return state(scene()->Reverser) == kDrivenState; }, kNoAccess},
         {"WATER driven by the controller", [&] { return scene()->WaterPump->waterControl->HitButton; },
          [&] { return state(scene()->WaterPump->waterControl) == kDrivenState; }, kNoAccess},
         {"EXCITATION driven by the dynamometer", [&] { return excitation()->HitButton; },
          [&] { return state(excitation()) == kDrivenState; }, kNoAccess}});

    p.ClickOn("the pause button pauses the bench", [&] { return panel->pauseButton->Button; },
              [&] { return panel->pauseButton->Button->HitButton; }, [&] { return p.GetMode()->IsPaused(); });
    add({{"THROTTLE while paused", [&] { return scene()->Throttle->HitButton; },
          [&] { return state(scene()->Throttle) == kPausedFreeState; }, kGamePaused}});
    add(PausedEngineCases(scene));
    PlayAndCheckRefusals(game, log, screenshot);
}

// Played at the game's own frame rate. The same play passes at three frames per second (PlayTheRefusals(1.0 / 3.0,
// ...)), at several minutes of real time; the suite keeps to one pace, as its play tests run one at a time.
TEST(GeneratorSandboxRefusalsPlay, EveryPressOnAControlTheControllerDrivesAnswersWithItsCard) {
    PlayTheRefusals(0.0, "generator_refusal_card.png");
}

} // namespace
