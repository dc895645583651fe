// Headless runs of the campaign's first game days with a scripted player (campaign_player.h): the welcome letter
// and the difficulty, the initial funding, the repairs, then either the training offer accepted and the training
// played to its end (the lessons checked to start and finish in the story's order, then the reverser, water and
// heat handed over as the town is powered), with no developer switch, or the offer refused, every
// control handed over and the town powered by the player's own engine through the frequency changer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "campaign/npc_trainer.h"
#include "campaign/task_engine_access.h"
#include "campaign_player.h"
#include "campaign_rig.h"

namespace campaign {
namespace {

// The missions of the opening in story order: welcome, funding, repairs, the training with its lessons.
const std::vector<int32_t> kOpening = {15, 1, 2, 16, 3, 4, 5, 6, 7, 8, 9, 13};

TEST(CampaignRunTest, TheTrainingIsPlayedFromTheWelcomeLetterToItsEndOnRealSupply) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    CampaignPlayer player(rig);
    ASSERT_NE(dynamic_cast<wvdlc::MrPellow*>(sim.npcs[GeneratorDlcSimulation::kMrPellow].get()), nullptr);

    // Simulated seconds allowed for each milestone (400 game s each); the story's own delays are a few game
    // hours at most, the engine's lessons a few simulated seconds, and the hand-overs at the end wait for some
    // sixty game hours of good running.
    struct Milestone {
        const char* what;
        int32_t mission;
        double limit;
    };
    const Milestone milestones[] = {
        {"welcome letter read, difficulty chosen", 15, 30.0},
        {"initial funding claimed", 1, 30.0},
        {"cables laid and boiler repaired", 2, 30.0},
        {"boiler filled to 40 cc", 3, 60.0},
        {"water valve closed", 4, 30.0},
        {"pressure equalised", 5, 30.0},
        {"boiler drained to 10 cc", 6, 60.0},
        {"drain, throttle and reverser set", 7, 30.0},
        {"heat on, water boiling", 8, 120.0},
        {"engine started", 9, 60.0},
        {"sixth gear and the generator running", 13, 120.0},
        {"training complete: the reverser, the water and the heat handed over", 16, 600.0},
    };
    for (const Milestone& m : milestones) {
        ASSERT_TRUE(player.PlayUntil([&] { return player.MissionFinished(m.mission); }, m.limit))
            << m.what << " (mission " << m.mission << ") at game clock " << player.GameClock();
        if (m.mission == 15) {
            EXPECT_EQ(sim.difficulty, 0) << "EASY chosen in the welcome letter";
        }
    }
    EXPECT_FALSE(sim.trainingActive) << "the training ends with the last control handed over";
    EXPECT_EQ(rig.Input().alwaysPowered, 0);
    EXPECT_EQ(rig.Input().fastTime, 0);

    std::vector<int32_t> opening;
    std::copy_if(player.startedMissions.begin(), player.startedMissions.end(), std::back_inserter(opening),
                 [](int32_t tag) { return std::find(kOpening.begin(), kOpening.end(), tag) != kOpening.end(); });
    EXPECT_EQ(opening, kOpening);
}

// The drain lesson's boiler: 40 cc of cold water under a steam space at the surroundings' pressure, with the drain,
// reverser, throttle and starter handed to the player. Worked as the lesson's letter says (drain open, reverser in
// full reverse, throttle open, the engine spun forwards) the cylinder pumps air into the boiler and the water is out
// to 10 cc within a minute of simulated time (under seven game hours). The drain alone stalls: the water leaving a
// sealed boiler draws a vacuum that soon balances the few centimetres of water head above the drain.
TEST(CampaignRunTest, TheDrainLessonDrainsTheColdBoilerAsItsLetterTeaches) {
    struct Case {
        const char* how;
        bool useEngine;
        double seconds; // simulated
        bool reaches10cc;
    };
    const Case cases[] = {{"the letter's way", true, 60.0, true}, {"the drain alone", false, 20.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CampaignRig rig;
        Varnholt& engine = *rig.engine;
        engine.burst = 0; // the boiler repaired, as it is by the lesson
        engine.boilerIntegrity = 1.0;
        engine.waterMoles = 0.04 / 0.01801528; // 40 g
        engine.SetWaterTemperature(engine.parameters.ambientTemperature);
        GasSystem& steam = engine.volumes[Varnholt::kBoilerSteam];
        steam.Initialize(engine.parameters.ambientPressure, engine.SteamSpaceVolume(),
                         engine.parameters.ambientTemperature, {1.0 - steam.vapourFraction, steam.vapourFraction}, 5);
        for (ControlSlot slot : {kSlotDrain, kSlotReverser, kSlotThrottle, kSlotStarter}) {
            engine.controlStates[slot] = kAccessHinted;
        }
        EngineInput& input = engine.inputChannel.PendingRecord();
        std::copy(std::begin(engine.controlStates), std::end(engine.controlStates), std::begin(input.controlStates));
        input.drain = 1.0;
        input.reverser = c.useEngine ? -1.0 : 0.0;
        input.throttle = c.useEngine ? 0.0 : 1.0; // open, or closed
        input.starter = c.useEngine ? 1.0 : 0.0;
        double t = 0.0;
        for (; t < c.seconds && engine.BoilerFillVolume() > 1e-5; t += 0.1) {
            engine.inputChannel.Publish(rig.host->GetSimulatedTime());
            rig.Run(0.1);
        }
        EXPECT_EQ(engine.BoilerFillVolume() <= 1e-5, c.reaches10cc)
            << engine.BoilerFillVolume() * 1e6 << " cc after " << t << " s";
        if (!c.reaches10cc) {
            EXPECT_GT(engine.BoilerFillVolume(), 3e-5) << "the sealed boiler keeps most of its water";
        }
    }
}

TEST(CampaignRunTest, RefusingTheTrainingHandsOverTheEngineAndItPowersTheTown) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    CampaignPlayer player(rig);
    player.refuseTraining = true;
    constexpr int32_t kFirstPower = 17; // the generator started by the player alone

    ASSERT_TRUE(player.PlayUntil([&] { return player.MissionStarted(kFirstPower); }, 60.0))
        << "the keys letter answered at game clock " << player.GameClock();
    EXPECT_FALSE(sim.trainingActive);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (slot != kSlotWaterInletFlowGauge) {
            EXPECT_TRUE(IsInteractiveState(rig.engine->controlStates[slot])) << "control slot " << slot;
        }
    }

    // Heating from cold takes about a simulated minute, the generator's run-up in sixth gear about another.
    const auto powered = [&] {
        const GeneratorDlcSnapshot& s = rig.State();
        return s.gridConnected && !s.tripped && s.gridVoltage > 0.9 * GeneratorDlcSimulation::kGridVoltage;
    };
    ASSERT_TRUE(player.PlayUntil(powered, 300.0)) << "grid at " << rig.State().gridVoltage << " V";
    EXPECT_EQ(rig.Input().alwaysPowered, 0) << "the converter's own voltage, not the developer flag";
    EXPECT_TRUE(player.MissionFinished(kFirstPower));
    EXPECT_EQ(rig.State().generator.rangeGear, 6);
}

} // namespace
} // namespace campaign
