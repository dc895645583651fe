// The training assistant on the set-up campaign (his own instance, ticked by hand): the training chain and its
// conditional tasks, the reverser wait, the hourly checks of the hand-over, the plant keys, his work at the engine
// with a broken boiler, faults, upgrade advice and the save round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "archive_round_trip.h"
#include "campaign/campaign_progress.h"
#include "campaign/mission.h"
#include "campaign/npc_trainer.h"
#include "campaign/part_catalogue.h"
#include "campaign/task.h"
#include "campaign/task_engine_access.h"
#include "campaign_rig.h"
#include "simulation/varnholt_constants.h"

namespace campaign::wvdlc {
namespace {

constexpr double kDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kMorning = 20.0 * kDay + 8.0 * kHour; // a day at 08:00, when he is awake

class TrainerTest : public ::testing::Test {
protected:
    TrainerTest() {
        sim.city.state.clock = kMorning;
        pellow->events.clear(); // his Resumed timers are tested on their own
        pellow->SyncBoilerFlag(); // the plant's boiler is broken when the campaign begins
    }

    // Ticks him every 300 game s of the campaign clock.
    void Pass(double seconds) {
        for (double done = 0.0; done < seconds; done += MrPellow::kTickSeconds) {
            sim.city.state.clock += MrPellow::kTickSeconds;
            pellow->Tick(MrPellow::kTickSeconds);
        }
    }
    std::vector<int32_t> MissionTags() const {
        std::vector<int32_t> tags;
        for (const auto& mission : sim.progress->missions) {
            tags.push_back(mission->tag);
        }
        return tags;
    }
    const Mission& LastMission() const { return *sim.progress->missions.back(); }
    std::vector<int32_t> TaskTypes(const Mission& mission) const {
        std::vector<int32_t> types;
        for (const Task* task : mission.tasks) {
            types.push_back(task->type);
        }
        return types;
    }
    int32_t Letters(int32_t id) const { return sim.progress->CountLetters(id); }
    int32_t Access(ControlSlot slot) const { return engine.controlStates[slot]; }
    void SetAllAccess(int32_t access) {
        for (int32_t& state : engine.controlStates) {
            state = access;
        }
    }
    void SetFill(double cubicMetres) {
        engine.sedimentMass = 0.0;
        engine.waterMoles = cubicMetres * 1000.0 / varnholt::kMolarMassWater;
    }
    // Completes a mission as the story progress would tell him, and lets him react.
    void Complete(int32_t tag) {
        pellow->OnMissionCompleted(tag);
        Pass(MrPellow::kTickSeconds);
    }
    // The letter he sends after `delay` arrives, and he reacts to its delivery.
    void AwaitLetter(int32_t id, double delay) {
        const int32_t before = Letters(id);
        Pass(delay);
        EXPECT_EQ(Letters(id), before + 1) << "letter " << id;
        Pass(MrPellow::kTickSeconds);
    }

    CampaignRig rig{false};
    GeneratorDlcSimulation& sim = rig.Simulation();
    Varnholt& engine = *sim.engine;
    std::unique_ptr<MrPellow> pellow = std::make_unique<MrPellow>(2, 2, 5.0, 20.0, 0.5, &sim);
};

TEST_F(TrainerTest, TrainingLeadsFromTheFirstLetterThroughTheMissionsToTheReverserHandOver) {
    pellow->PushEvent(MrPellow::kTrainingAccepted, 0.0);
    Pass(MrPellow::kTickSeconds);
    EXPECT_NEAR(pellow->regard, 0.75, 1e-3); // less one tick's drift toward neutral
    AwaitLetter(1024, 900.0);
    EXPECT_EQ(Access(kSlotPrvSetPoint), 4);
    EXPECT_EQ(TaskTypes(LastMission()).size(), 1u);

    // A water valve already within 0.005 of closed is closed exactly and no task is given.
    SetControlSetting(engine, kSlotWater, 0.004);
    Complete(3);
    EXPECT_EQ(LastMission().tag, 4);
    EXPECT_TRUE(LastMission().tasks.empty());
    EXPECT_EQ(ControlSetting(engine, kSlotWater), 0.0);

    Complete(4); // the cold boiler is at ambient pressure: nothing to equalise
    EXPECT_EQ(LastMission().tag, 5);
    EXPECT_TRUE(LastMission().tasks.empty());
    Complete(5);
    AwaitLetter(1025, 900.0);
    EXPECT_EQ(LastMission().tag, 6);

    // Only the controls not yet where they belong get a task: here the reverser.
    SetControlSetting(engine, kSlotDrain, 0.003);
    SetControlSetting(engine, kSlotThrottle, 0.996);
    SetControlSetting(engine, kSlotReverser, 0.5);
    Complete(6);
    EXPECT_EQ(LastMission().tag, 7);
    EXPECT_EQ(TaskTypes(LastMission()).size(), 1u);
    EXPECT_EQ(ControlSetting(engine, kSlotDrain), 0.0);
    EXPECT_EQ(ControlSetting(engine, kSlotThrottle), 1.0);

    Complete(7);
    AwaitLetter(1026, 900.0);
    EXPECT_EQ(TaskTypes(LastMission()).size(), 2u);
    Complete(8);
    AwaitLetter(1027, 900.0);
    for (ControlSlot slot :
         {kSlotHeat, kSlotWater, kSlotPrvSetPoint, kSlotBrake, kSlotReverser, kSlotThrottle, kSlotBoilerPressureGauge,
          kSlotWaterTemperatureGauge, kSlotWaterLevelGauge, kSlotEngineSpeedGauge}) {
        EXPECT_EQ(Access(slot), 4) << slot;
    }
    EXPECT_EQ(Access(kSlotWhistle), 0);
    sim.gearAccess = kAccessLocked;
    Complete(9);
    AwaitLetter(1028, 900.0);
    EXPECT_EQ(sim.gearAccess, 0);
    EXPECT_EQ(MissionTags(), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 13}));

    // Four hours after the gear mission he hands the reverser over and waits for the player to move it.
    Complete(13);
    Pass(4.0 * kHour);
    EXPECT_EQ(Letters(1061), 1);
    EXPECT_EQ(Letters(1031), 1);
    EXPECT_EQ(Access(kSlotReverser), kAccessHighlighted);
    EXPECT_EQ(Access(kSlotThrottle), 0);
    EXPECT_EQ(Access(kSlotEngineSpeedGauge), 0);
    const double held = ControlSetting(engine, kSlotReverser);
    SetControlSetting(engine, kSlotReverser, held + 0.004); // not yet a move
    Pass(2.0 * kHour);
    EXPECT_EQ(Access(kSlotReverser), kAccessHighlighted);
    EXPECT_TRUE(pellow->HasEvent(MrPellow::kWaitReverserMoved));
    SetControlSetting(engine, kSlotReverser, held + 0.01);
    Pass(MrPellow::kTickSeconds);
    EXPECT_EQ(Access(kSlotReverser), kAccessHighlighted); // the hand-over follows 300 s later
    Pass(MrPellow::kTickSeconds);
    EXPECT_EQ(Access(kSlotReverser), 0);
    EXPECT_TRUE(pellow->HasEvent(MrPellow::kReverserHours));
}

TEST_F(TrainerTest, ThrottleOpenedAgainBeforeTheHeatLessonIsAskedForOnceMore) {
    SetControlSetting(engine, kSlotDrain, 0.0);
    SetControlSetting(engine, kSlotReverser, 0.0);
    SetControlSetting(engine, kSlotThrottle, 0.5);
    Complete(7);
    EXPECT_EQ(LastMission().tag, 7);
    EXPECT_EQ(TaskTypes(LastMission()).size(), 1u);
    Pass(kHour);
    EXPECT_EQ(Letters(1026), 0);
}

// The hand-over checks count powered hours at the right water level; a bad hour starts the count again.
TEST_F(TrainerTest, HourlyChecksRestartTheCountAfterABadHour) {
    struct Case {
        const char* name;
        uint16_t check;
        int32_t goodHours;
        int32_t doneLetter;   // sent when the count is complete
        int32_t complaint;    // the letter a bad hour draws (0: none expected)
        bool unpowered;       // the bad hours are unpowered ones, else the boiler holds 13 cc
        std::vector<int> bad; // the 1-based checks that are bad
    };
    const Case cases[] = {
        {"reverser, one unpowered hour", MrPellow::kReverserHours, 13, 1040, 1039, true, {5}},
        {"water, one unpowered hour", MrPellow::kWaterHours, 17, 1041, 0, true, {5}},
        {"water, two hours at 13 cc", MrPellow::kWaterHours, 17, 1041, 1062, false, {5, 6}},
        {"water, steady", MrPellow::kWaterHours, 17, 1041, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignRig local{false};
        GeneratorDlcSimulation& s = local.Simulation();
        s.city.state.clock = kMorning;
        MrPellow person(2, 2, 5.0, 20.0, 0.5, &s);
        person.events.clear();
        s.engine->sedimentMass = 0.0;
        person.PushEvent(c.check, 0.0);

        int doneAt = 0;
        for (int check = 1; check <= 40 && doneAt == 0; ++check) {
            const bool bad = std::find(c.bad.begin(), c.bad.end(), check) != c.bad.end();
            s.powered = (bad && c.unpowered) ? 0 : 1;
            s.engine->waterMoles = ((bad && !c.unpowered) ? 1.3e-5 : 1e-5) * 1000.0 / varnholt::kMolarMassWater;
            for (int tick = 0; tick < 12; ++tick) {
                s.city.state.clock += MrPellow::kTickSeconds;
                person.Tick(MrPellow::kTickSeconds);
                if (s.progress->CountLetters(c.doneLetter) != 0) {
                    doneAt = check;
                    break;
                }
            }
        }
        const int expected = c.bad.empty() ? c.goodHours : c.bad.back() + c.goodHours;
        EXPECT_EQ(doneAt, expected);
        if (c.complaint != 0) {
            EXPECT_EQ(s.progress->CountLetters(c.complaint), 1);
        }
    }
}

TEST_F(TrainerTest, KeysLetterAnsweredFreesEveryControlButTheFlowMarkerAndTheGears) {
    pellow->PushEvent(MrPellow::kTrainingRefused, 0.0);
    Pass(MrPellow::kTickSeconds);
    AwaitLetter(1045, 900.0);
    EXPECT_EQ(sim.progress->FindNewestLetter(1045)->ResponseType(), 2);
    EXPECT_EQ(LastMission().tag, 1036);

    SetAllAccess(kAccessLocked);
    sim.gearAccess = kAccessLocked;
    pellow->OnLetterAnswered(0, 1045, 0);
    Pass(MrPellow::kTickSeconds);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        EXPECT_EQ(engine.controlStates[slot], slot == kSlotWaterInletFlowGauge ? kAccessLocked : 0) << slot;
    }
    EXPECT_EQ(sim.gearAccess, 0);
    EXPECT_EQ(LastMission().tag, 17);
}

TEST_F(TrainerTest, BrokenBoilerTurnsTheHeatLoopOffAndDropsThePressureTarget) {
    engine.burst = 0;
    SetAllAccess(4);
    pellow->Update64(FeedbackController::kUpdateInterval);
    EXPECT_EQ(pellow->controller.enabled[FeedbackController::kHeatByPressure], 1);
    EXPECT_EQ(pellow->controller.switchedOn[FeedbackController::kHeatByPressure], 1);
    EXPECT_EQ(ControlSetting(engine, kSlotBoilerPressureGauge), 206842.64368528736);
    pellow->Update64(FeedbackController::kUpdateInterval);
    EXPECT_EQ(pellow->controller.switchedOn[FeedbackController::kHeatByPressure], 0); // raised only on the edge

    engine.burst = 1;
    SetControlSetting(engine, kSlotHeat, 0.7);
    pellow->Update64(FeedbackController::kUpdateInterval);
    EXPECT_EQ(pellow->controller.enabled[FeedbackController::kHeatByPressure], 0);
    EXPECT_EQ(pellow->controller.enabled[FeedbackController::kReverserBySpeed], 0);
    EXPECT_EQ(pellow->controller.enabled[FeedbackController::kReverserByGenerator], 0);
    EXPECT_EQ(ControlSetting(engine, kSlotHeat), 0.0);
    EXPECT_EQ(pellow->pressureTarget, engine.parameters.ambientPressure);
    EXPECT_EQ(ControlSetting(engine, kSlotBoilerPressureGauge), engine.parameters.ambientPressure);
}

TEST_F(TrainerTest, OnlyTheControlsStillHisAreWrittenAndMarkersMoveAtTheirRate) {
    SetAllAccess(0);
    engine.controlStates[kSlotThrottle] = 4;
    engine.controlStates[kSlotWaterTemperatureGauge] = 5;
    SetControlSetting(engine, kSlotThrottle, 1.0);
    SetControlSetting(engine, kSlotDrain, 0.3);
    SetControlSetting(engine, kSlotWaterTemperatureGauge, 300.0);
    SetControlSetting(engine, kSlotEngineSpeedGauge, 1.0);
    SetControlSetting(engine, kSlotReverser, 0.3);
    const double dt = FeedbackController::kUpdateInterval;
    pellow->Update64(dt);
    EXPECT_EQ(ControlSetting(engine, kSlotThrottle), 0.0);
    EXPECT_EQ(ControlSetting(engine, kSlotDrain), 0.3);
    EXPECT_DOUBLE_EQ(ControlSetting(engine, kSlotWaterTemperatureGauge), 300.0 + 10.0 * dt);
    EXPECT_EQ(ControlSetting(engine, kSlotEngineSpeedGauge), 1.0);
    EXPECT_EQ(ControlSetting(engine, kSlotReverser), 0.3); // the player's, though the engine-speed loop runs
    EXPECT_EQ(Access(kSlotThrottle), 4);
}

TEST_F(TrainerTest, ControlFoundOutOfOrderIsReportedOnceAndMendedFourHoursLater) {
    engine.controlStates[kSlotHeat] = 7;
    Pass(3.0 * MrPellow::kTickSeconds);
    EXPECT_EQ(Letters(1035), 1);
    EXPECT_TRUE(pellow->burnerFaultSeen);
    engine.controlStates[kSlotThrottle] = 7;
    Pass(MrPellow::kTickSeconds);
    EXPECT_EQ(Letters(1037), 1);
    Pass(4.0 * kHour);
    EXPECT_EQ(Access(kSlotHeat), 0);
    EXPECT_EQ(Access(kSlotThrottle), 0);
    Pass(kHour);
    EXPECT_EQ(Letters(1036), 1);
    EXPECT_EQ(Letters(1038), 1);
    EXPECT_EQ(Letters(1035), 1);
}

TEST(TrainerAdviceTest, RecommendedLevelsFollowThePopulation) {
    struct Case {
        double population;
        int32_t part;
        int32_t level;
    };
    const Case cases[] = {
        {299.0, kPartPistonSeal, 0},  {300.0, kPartPistonSeal, 1},      {300.0, kPartGeneratorRotor, 1},
        {300.0, kPartBurner, 0},      {300.0, kPartBoilerStructure, 0}, {400.0, kPartFlywheel, 1},
        {1200.0, kPartPistonSeal, 2}, {2500.0, kPartGeneratorRotor, 2}, {5000.0, kPartFlywheel, 1},
        {5000.0, kPartPistonSeal, 3}, {7000.0, kPartExhaust, 3},        {1e6, kPartBurner, 3},
        {7000.0, kPartWater, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MrPellow::RecommendedLevel(c.part, c.population), c.level)
            << "part " << c.part << " at " << c.population;
    }
}

TEST_F(TrainerTest, AdviceAtThreeHundredResidentsConcernsOnlyTheSealAndTheRotor) {
    sim.city.state.population = 300.0;
    sim.assistanceFlag = 1;
    pellow->PushEvent(MrPellow::kUpgradeAdvice, 0.0);
    Pass(40.0 * kDay);
    std::set<int32_t> sent;
    for (const Letter& letter : sim.progress->mailbox) {
        sent.insert(letter.Id());
    }
    EXPECT_EQ(sent, (std::set<int32_t>{1050, 1053}));
    for (int32_t id : {1050, 1053}) {
        EXPECT_LE(Letters(id), 4) << id; // at most one every ten days
    }
}

TEST_F(TrainerTest, SaveKeepsHisFieldsAndAFailedLoadChangesNothing) {
    pellow->burnerFaultSeen = true;
    pellow->throttleFaultSeen = true;
    pellow->reverserHold = 2.5;
    pellow->reverserHoldArmed = true;
    pellow->demandPeak = -7.0;
    pellow->controller.enabled[FeedbackController::kPumpByLevel] = 1;
    pellow->controller.loops[FeedbackController::kPumpByLevel].integral = 0.25;
    const std::vector<uint8_t> bytes = SavedRecord(*pellow);

    MrPellow loaded(2, 2, 5.0, 20.0, 0.5, &sim);
    EXPECT_FALSE(LoadRecordFailed(loaded, bytes));
    EXPECT_TRUE(loaded.burnerFaultSeen);
    EXPECT_FALSE(loaded.throttleFaultSeen); // not saved: seen again at the next tick
    EXPECT_EQ(loaded.reverserHold, 2.5);
    EXPECT_TRUE(loaded.reverserHoldArmed);
    EXPECT_EQ(loaded.demandPeak, -7.0);
    EXPECT_EQ(loaded.controller.enabled[FeedbackController::kPumpByLevel], 1);
    EXPECT_EQ(loaded.controller.loops[FeedbackController::kPumpByLevel].integral, 0.25);
    EXPECT_EQ(loaded.controller.engine, &engine); // pointers come from the set-up, not the file

    MrPellow untouched(2, 2, 5.0, 20.0, 0.5, &sim);
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 3);
    EXPECT_TRUE(LoadRecordFailed(untouched, truncated));
    EXPECT_FALSE(untouched.burnerFaultSeen);
    EXPECT_EQ(untouched.reverserHold, 0.0);
    EXPECT_EQ(untouched.controller.enabled[FeedbackController::kPumpByLevel], 0);
}

} // namespace
} // namespace campaign::wvdlc
