// The whole game on a display (run under xvfb-run): a fresh campaign started with the main menu's tab and START,
// brought to the training's gear lesson (the trainer's letter 1028 sent, as his script sends it once the engine has
// been started), and the lesson then passed with the mouse only through SDL's event queue: the splitter pushed into
// its first gate, the range stick shifted from first to sixth gear one gear at a time and let go in each. Every
// step waits for the state it needs, so the test passes at any frame rate; it is played at 3 frames per second as
// well. Real time: labelled long. A careful hand also lets the splitter go at the very end of its D gate, at 3, 30
// and 240 frames per second.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "../app/scripted_player.h"
#include "../generator/gear_stick_hand.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/npc.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "simulation/message.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"

namespace {

using campaign::GeneratorDlc;
using Player = ScriptedPlayer<GeneratorDlc>;

constexpr int32_t kGearLessonLetter = 1028;
constexpr const char* kGearLesson = "Sequentially shift from first to sixth gear";
constexpr int kSplitterD = 1; // the splitter's first gate, direct drive

// The trainer's gear-lesson letter sent now, on the simulation thread.
class SendGearLesson : public Message {
public:
    explicit SendGearLesson(campaign::GeneratorDlcSimulation* simulation) : simulation(simulation) {}
    bool ApplySimulationSide(SimulationHost*) override {
        simulation->npcs[campaign::GeneratorDlcSimulation::kMrPellow]->SendLetterNow(kGearLessonLetter, 0, 0);
        return true;
    }
    campaign::GeneratorDlcSimulation* simulation;
};

// The lesson's line in the task list the player sees; null while it is not listed.
const campaign::TaskListEntry* GearLesson(const Player& p) {
    for (const campaign::TaskListEntry& task : p.GetMode()->GetChannel()->CurrentState().tasks) {
        if (std::strcmp(task.text, kGearLesson) == 0) {
            return &task;
        }
    }
    return nullptr;
}

// The steps from the first start's main menu to the running campaign with the trainer's gear lesson listed (his
// letter opens the gear sticks to the player).
void ReachTheGearLesson(Player& p) {
    const auto scene = [&p] { return p.GetMode()->GetCampaignScene(); };
    p.StartFromTheMainMenu(GeneratorDlc::kModeId);
    p.WaitFor("the campaign is shown", [&p, scene] {
        return p.GetMode() != nullptr && scene() != nullptr && !p.app->IsPaused() && p.frame > 2;
    });
    // A campaign may come up paused: its pause button runs it.
    p.ClickOn("the pause button", [scene] { return scene()->controlPanel->GetPauseButton()->Button; },
              [scene] { return scene()->controlPanel->GetPauseButton()->Button->HitButton; },
              [&p] { return !p.GetMode()->IsPaused(); });
    p.Add("the trainer's gear lesson arrives", [&p] {
        p.app->PostToSimulation(new SendGearLesson(p.GetMode()->GetSimulation()));
        return true;
    });
    p.WaitFor("the lesson is listed", [&p] { return GearLesson(p) != nullptr; });
}

void PlayTheGearLesson(double frameSeconds, const char* screenshot) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    FirstStart<GeneratorDlc> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    p.giveUpSeconds = 480.0; // about 180 s at 2 frames per second under software drawing
    p.frameSeconds = frameSeconds;
    const auto scene = [&p] { return p.GetMode()->GetCampaignScene(); };

    ReachTheGearLesson(p);
    const auto splitter = [&] { return scene()->splitterStick; };
    const auto range = [&] { return scene()->gearStick; };
    AddShift(p, "the splitter into its first gate", splitter, 1);
    for (int gear = 1; gear <= 6; ++gear) {
        AddShift(p, "the range stick into gear " + std::to_string(gear), range, gear);
        p.WaitFor("gear " + std::to_string(gear) + " stays", [&, gear] {
            return p.frame > 3 && scene()->gearStick->GetGear() == gear && scene()->gearStick->GetEngagement() > 0.9;
        });
    }
    p.WaitFor("the lesson is done", [&] { return GearLesson(p) != nullptr && GearLesson(p)->done != 0; });
    const Screenshot shot = game.PlayWithALook("a look at the sticks");
    ASSERT_NE(GearLesson(p), nullptr);
    EXPECT_NE(GearLesson(p)->done, 0);
    EXPECT_EQ(scene()->gearStick->GetGear(), 6);
    game.CheckLook(shot, screenshot);
}

// The splitter's D gate (its first) taken by a careful hand: the pointer stopped at the slot's end, no further, and
// let go once the knob rests there. Two seconds later the splitter must still stand in D, at any frame rate.
TEST(CampaignGearLessonPlay, SplitterLetGoAtTheEndOfItsDGateStaysInDAtAnyFrameRate) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    FirstStart<GeneratorDlc> game;
    ASSERT_TRUE(game.initialized);
    Player& p = *game.player;
    p.giveUpSeconds = 480.0;
    const auto splitter = [&p] { return p.GetMode()->GetCampaignScene()->splitterStick; };
    ReachTheGearLesson(p);
    const auto since = std::make_shared<double>(0.0);
    for (const double fps : {3.0, 30.0, 240.0}) {
        const std::string row = " at " + std::to_string(static_cast<int>(fps)) + " fps";
        p.Add("play" + row, [&p, fps] {
            p.frameSeconds = 1.0 / fps;
            return true;
        });
        AddShift(p, "the splitter to the end of D" + row, splitter, kSplitterD, 0.0f);
        p.WaitFor("two seconds after letting go" + row, [&p, since] {
            if (p.frame == 0) {
                *since = p.SimulatedSeconds();
            }
            return p.SimulatedSeconds() - *since >= 2.0;
        });
        p.Add("D still seated" + row, [splitter, row] {
            EXPECT_EQ(splitter()->GetGear(), kSplitterD) << row;
            EXPECT_GT(splitter()->GetEngagement(), 0.98) << row;
            return true;
        });
    }
    game.CheckLook(game.PlayWithALook("a look at the splitter in D"), "campaign_splitter_in_d.png");
}

TEST(CampaignGearLessonPlay, ShiftedByMouseFromFirstToSixthTheLessonIsDone) {
    PlayTheGearLesson(0.0, "campaign_gear_lesson.png");
}

TEST(CampaignGearLessonPlay, ShiftedByMouseAtThreeFramesPerSecondTheLessonIsDone) {
    PlayTheGearLesson(1.0 / 3.0, "campaign_gear_lesson_3fps.png");
}

} // namespace
