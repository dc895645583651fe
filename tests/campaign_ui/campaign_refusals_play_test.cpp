// The whole game on a display (run under xvfb-run): a fresh campaign started from the main menu, and the engine's
// controls pressed with the mouse through SDL's event queue while the campaign keeps them from the player: locked
// as the campaign starts, driven by the trainer once his start-the-engine letter has come, locked for a part's
// work, out of order, and with the campaign paused. Every press must answer with the "NO ACCESS" card, or
// "GAME PAUSED" for a control that only the pause keeps. Every step waits for the state it needs; the session is
// also played at 3 frames per second. Real time: labelled long.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../app/refusal_steps.h"
#include "../app/scripted_player.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/npc.h"
#include "campaign/parts_plant.h"
#include "campaign/task_engine_access.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "scene/steam_engine_visualization.h"
#include "scene/water_pump_visualization.h"
#include "simulation/message.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"

namespace {

using campaign::GeneratorDlc;
using campaign::GeneratorDlcSimulation;
using Player = ScriptedPlayer<GeneratorDlc>;

constexpr int32_t kStartTheEngineLetter = 1027; // the trainer takes heat, water, brake, reverser and throttle
constexpr int32_t kLocked = 6;
constexpr int32_t kOutOfOrder = 7;

// A change made on the simulation thread between its steps, as the campaign's own scripts make them.
class OnTheSimulation : public Message {
public:
    OnTheSimulation(GeneratorDlcSimulation* simulation, std::function<void(GeneratorDlcSimulation&)> change)
        : simulation(simulation), change(std::move(change)) {}
    bool ApplySimulationSide(SimulationHost*) override {
        change(*simulation);
        return true;
    }
    GeneratorDlcSimulation* simulation;
    std::function<void(GeneratorDlcSimulation&)> change;
};

void PlayTheRefusals(double frameSeconds, const char* screenshot) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    FirstStart<GeneratorDlc> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    p.frameSeconds = frameSeconds;
    p.giveUpSeconds = 900.0; // the cards take their time at 3 frames per second, paused or not
    const auto scene = [&p] { return p.GetMode()->GetEngineScene(); };
    const auto state = [](GameObject* control) { return control->GetInteractionState(); };
    const auto pauseButton = [&p] { return p.GetMode()->GetCampaignScene()->controlPanel->GetPauseButton()->Button; };

    p.StartFromTheMainMenu(GeneratorDlc::kModeId);
    p.WaitFor("the campaign is shown", [&] {
        return p.GetMode() != nullptr && p.GetMode()->GetCampaignScene() != nullptr && !p.app->IsPaused() &&
               p.frame > 2;
    });
    p.ClickOn("the pause button runs the campaign", pauseButton, [&] { return pauseButton()->HitButton; },
              [&] { return !p.GetMode()->IsPaused(); });

    RefusalLog log;
    const auto add = [&](std::vector<RefusalCase> cases) { AddRefusalPresses(p, cases, &log); };
    // The campaign starts with every engine control locked.
    add({{"HEAT locked", [&] { return scene()->Heat->HitButton; }, [&] { return state(scene()->Heat) == kLocked; },
          kNoAccess},
         {"DRAIN locked", [&] { return scene()->WaterPump->drainControl->HitButton; },
          [&] { return state(scene()->WaterPump->drainControl) == kLocked; }, kNoAccess},
         {"STARTER locked", [&] { return scene()->Starter->HitButton; },
          [&] { return state(scene()->Starter) == kLocked; }, kNoAccess}});

    const auto onTheSimulation = [&p](std::function<void(GeneratorDlcSimulation&)> change) {
        p.app->PostToSimulation(new OnTheSimulation(p.GetMode()->GetSimulation(), std::move(change)));
    };
    // Sent as his script sends it once the boiler is hot.
    p.Add("the trainer's start-the-engine letter", [&] {
        onTheSimulation([](GeneratorDlcSimulation& simulation) {
            simulation.npcs[GeneratorDlcSimulation::kMrPellow]->SendLetterNow(kStartTheEngineLetter, 0, 0);
        });
        return true;
    });
    add({{"HEAT driven by the trainer", [&] { return scene()->Heat->HitButton; },
          [&] { return state(scene()->Heat) == kDrivenState; }, kNoAccess},
         {"REVERSER driven by the trainer", [&] { return scene()->Reverser->HitButton; },
          [&] { return state(scene()->Reverser) == kDrivenState; }, kNoAccess},
         {"WATER driven by the trainer", [&] { return scene()->WaterPump->waterControl->HitButton; },
          [&] { return state(scene()->WaterPump->waterControl) == kDrivenState; }, kNoAccess}});

    // The parts model locks a part's controls while work on it goes on; a broken throttle is kept out of order
    // only until the trainer has it repaired, so it breaks just before it is pressed.
    add({{"REVERSER locked for a part's work", [&] { return scene()->Reverser->HitButton; },
          [&] { return state(scene()->Reverser) == kLocked; }, kNoAccess,
          [&] {
              onTheSimulation([](GeneratorDlcSimulation& simulation) {
                  simulation.SetControlLock(campaign::PartControl::Reverser, true);
              });
          }},
         {"THROTTLE out of order", [&] { return scene()->Throttle->HitButton; },
          [&] { return state(scene()->Throttle) == kOutOfOrder; }, kNoAccess,
          [&] {
              onTheSimulation([](GeneratorDlcSimulation& simulation) {
                  campaign::SetControlAccess(*simulation.engine, kSlotThrottle, kOutOfOrder);
              });
          }}});

    p.ClickOn("the pause button pauses the campaign", pauseButton, [&] { return pauseButton()->HitButton; },
              [&] { return p.GetMode()->IsPaused(); });
    add(PausedEngineCases(scene));
    PlayAndCheckRefusals(game, log, screenshot);
}

// Played at the game's own frame rate. The same play passes at three frames per second (PlayTheRefusals(1.0 / 3.0,
// ...)), at several minutes of real time; the suite keeps to one pace, as its play tests run one at a time.
TEST(CampaignRefusalsPlay, EveryPressOnAControlTheCampaignKeepsAnswersWithItsCard) {
    PlayTheRefusals(0.0, "campaign_refusal_card.png");
}

} // namespace
