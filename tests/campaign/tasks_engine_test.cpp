// Engine and generator tasks: held conditions restart after a break, the engine-start task finishes in the step
// the crank reaches 50 rpm, control tasks hand out and take back the controls, and the fill tasks keep the
// direction they started with.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "campaign/held_condition_task.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_engine.h"
#include "campaign/tasks_town.h"
#include "task_test_support.h"

namespace campaign {
namespace {

using EngineTaskTest = TaskTest;

// ---- Held conditions

struct HeldCase {
    int32_t type;
    double holdTime; // game s
    // Puts the simulation just past the condition for true and just short of it for false. It
    // takes the fixture as an argument because the cases are built in a free function, outside any
    // test body.
    std::function<void(TaskTest&, bool)> setCondition;
};

// Passes the fixture itself to the case's function, so one loop can drive conditions that live in
// the engine, the generator and the power supply.
class HeldConditionTest : public TaskTest {
protected:
    void SetCondition(const HeldCase& c, bool on) { c.setCondition(*this, on); }
};

// Each row changes one thing between on and off: the heat setting, the range gear or the supply.
// The gear row also rewrites both engagements on every call, so its condition depends on the gear
// alone.
std::vector<HeldCase> HeldCases() {
    return {
        {7, 900.0, [](TaskTest& t, bool on) { SetControlSetting(*t.engine, kSlotHeat, on ? 0.996 : 0.99); }},
        {10, 360.0,
         [](TaskTest& t, bool on) {
             Generator& g = t.sim->generator;
             g.rangeGear = on ? 6 : 5;
             g.rangeEngagement = 0.9;
             g.splitterEngagement = 0.6;
         }},
        {11, 86400.0, [](TaskTest& t, bool on) { t.SetPowered(on); }},
    };
}

// For type 7 the hold is 900 s and a step is 90 s. Nine steps give 810 s, one step breaks the
// hold, and nine more bring the total to 1620 s but the unbroken hold to only 810 s. A task that
// merely paused its count at the break would finish in the first step after it.
TEST_F(HeldConditionTest, ABreakOneStepBeforeTheEndRestartsTheWholeHold) {
    for (const HeldCase& c : HeldCases()) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Task> task = Start(c.type);
        // The steps come to 90, 36 and 8640 s, whole numbers that add up without rounding, so the
        // tenth step lands exactly on the hold time.
        const double dt = c.holdTime / 10.0;
        SetCondition(c, true);
        for (int i = 0; i < 9; ++i) {
            Step(*task, dt);
        }
        EXPECT_FALSE(task->done);
        SetCondition(c, false);
        Step(*task, dt);
        SetCondition(c, true);
        for (int i = 0; i < 9; ++i) {
            Step(*task, dt);
            ASSERT_FALSE(task->done) << "step " << i << " after the break";
        }
        Step(*task, dt);
        EXPECT_TRUE(task->done);
        EXPECT_FALSE(task->failed);
    }
}

// Asks ConditionHolds directly, so the hold time plays no part. The engagement limit is strict:
// 0.51 on both couplings holds, while exactly 0.5 on either one does not, and full engagement does
// not make up for fifth gear.
TEST_F(HeldConditionTest, SixthGearNeedsBothCouplingsMoreThanHalfEngaged) {
    struct Gears {
        int32_t range;
        double rangeEngagement;
        double splitterEngagement;
        bool holds;
    };
    const Gears cases[] = {
        {6, 0.51, 0.51, true},
        {6, 0.5, 0.9, false},
        {6, 0.9, 0.5, false},
        {5, 1.0, 1.0, false},
    };
    auto task = StartAs<ShiftToSixthGearTask>(10);
    for (const Gears& g : cases) {
        sim->generator.rangeGear = g.range;
        sim->generator.rangeEngagement = g.rangeEngagement;
        sim->generator.splitterEngagement = g.splitterEngagement;
        EXPECT_EQ(task->ConditionHolds(), g.holds) << g.range << " " << g.rangeEngagement;
    }
}

// The limit of 50 rpm is 5π/3, about 5.236 rad/s. 5.2 rad/s is about 49.7 rpm and must leave the
// task open.
TEST_F(EngineTaskTest, EngineStartFinishesInTheStepTheCrankFirstTurnsAt50Rpm) {
    std::unique_ptr<Task> task = Start(9);
    EXPECT_EQ(engine->controlStates[kSlotStarter], kAccessHighlighted);
    // A reference, so each assignment to w below changes the crank's speed in the engine itself.
    double& w = engine->bodies[Varnholt::kCrank].angularVelocity;
    w = 5.2;
    Step(*task, 1e-2);
    EXPECT_FALSE(task->done);
    w = -5.23598775; // either direction counts
    Step(*task, 1e-2);
    EXPECT_TRUE(task->done);
    EXPECT_FALSE(task->failed);
    EXPECT_EQ(engine->controlStates[kSlotStarter], kAccessFree);
}

TEST_F(EngineTaskTest, HeatTaskHintsTheHeatThenLocksItAtFullOnFinishing) {
    std::unique_ptr<Task> task = Start(7);
    EXPECT_EQ(engine->controlStates[kSlotHeat], kAccessHinted);
    SetControlSetting(*engine, kSlotHeat, 0.996);
    // One step as long as the whole hold is enough, because the condition already holds when the
    // step is taken.
    Step(*task, 900.0);
    ASSERT_TRUE(task->done);
    EXPECT_EQ(engine->controlStates[kSlotHeat], kAccessLocked);
    // The setting was 0.996 when the hold ended. Finishing has to write 1.0 as well as lock the
    // slot, or the heat would stay locked slightly below full.
    EXPECT_EQ(ControlSetting(*engine, kSlotHeat), 1.0);
}

// ---- Control targets

TEST_F(EngineTaskTest, ControlTasksCompleteWithinTheirToleranceAndLeaveTheControlExactlySet) {
    struct ControlCase {
        int32_t type;
        ControlSlot slot;
        double goal;
        double outside; // just beyond the tolerance
        double inside;  // just within it
        int32_t startAccess;
        int32_t finishAccess;
    };
    const int32_t kKept = 3; // a marker access state the task must leave alone
    // The tolerance is 0.005 for the water, drain and throttle rows: 0.994 is 0.006 away from 1.0
    // and fails, 0.9951 is 0.0049 away and passes. The reverser accepts 0.05. Type 22 is the only
    // row that must not touch the access state.
    const ControlCase cases[] = {
        {22, kSlotWater, 1.0, 0.994, 0.9951, kKept, kKept},
        {23, kSlotWater, 0.0, 0.006, 0.0049, kAccessHighlighted, kAccessLocked},
        {26, kSlotDrain, 0.0, 0.006, 0.0049, kAccessHighlighted, kAccessLocked},
        {27, kSlotThrottle, 1.0, 0.994, 0.9951, kAccessHighlighted, kAccessLocked},
        {28, kSlotReverser, 0.0, -0.051, -0.049, kAccessHighlighted, kAccessLocked},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Written again for each row because rows share slots: the kept state of type 22 and the
        // lock of type 23 both concern the water control.
        engine->controlStates[c.slot] = kKept;
        // The control must be off its goal before the task starts, so that the first step tests
        // the tolerance from outside.
        SetControlSetting(*engine, c.slot, c.outside);
        std::unique_ptr<Task> task = Start(c.type);
        EXPECT_EQ(engine->controlStates[c.slot], c.startAccess);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done);
        SetControlSetting(*engine, c.slot, c.inside);
        Step(*task, 1.0);
        ASSERT_TRUE(task->done);
        EXPECT_EQ(engine->controlStates[c.slot], c.finishAccess);
        // An exact comparison: the control was only inside the tolerance, so the task must have
        // moved it onto the goal.
        EXPECT_EQ(ControlSetting(*engine, c.slot), c.goal);
    }
}

// ---- Boiler fill

TEST_F(EngineTaskTest, FillTasksWaitForTheLevelToPassTheTargetInTheDirectionFixedAtStart) {
    struct FillCase {
        int32_t type;
        double startVolume; // m^3
        double notYet;
        double passed;
    };
    // 1 cc is 1e-6 m^3. The second row starts at 50 cc, above its 40 cc target, so 41 cc is not
    // yet enough and 39 cc is. A direction chosen by task type alone would finish that row at 41
    // cc.
    const FillCase cases[] = {
        {24, 2e-5, 3.9e-5, 4.1e-5}, // filling up to 40 cc
        {24, 5e-5, 4.1e-5, 3.9e-5}, // started with 50 cc: waits for the level to fall
        {25, 3e-5, 1.1e-5, 0.9e-5}, // draining to 10 cc
        {25, 0.5e-5, 0.9e-5, 1.1e-5},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " from " << c.startVolume);
        // The volume has to be in place before Start, which compares it with the target to fix the
        // direction.
        SetFillVolume(c.startVolume);
        std::unique_ptr<Task> task = Start(c.type);
        SetFillVolume(c.notYet);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done);
        SetFillVolume(c.passed);
        Step(*task, 1.0);
        EXPECT_TRUE(task->done);
        // The direction is saved with the task.
        EXPECT_EQ(static_cast<FillSteamEngineTask&>(*RoundTrip(*task)).rising,
                  static_cast<FillSteamEngineTask&>(*task).rising);
    }
}

TEST_F(EngineTaskTest, FillTasksHintTheirControlsAndLockTheDrainControlsWhenDrained) {
    SetFillVolume(2e-5);
    std::unique_ptr<Task> fill = Start(24);
    EXPECT_EQ(engine->controlStates[kSlotWater], kAccessHinted);
    EXPECT_EQ(engine->controlStates[kSlotWhistle], kAccessHinted);
    SetFillVolume(4e-5);
    Step(*fill, 1.0);
    ASSERT_TRUE(fill->done);
    EXPECT_EQ(engine->controlStates[kSlotWater], kAccessFree);

    std::unique_ptr<Task> drain = Start(25);
    for (ControlSlot slot : {kSlotDrain, kSlotStarter, kSlotReverser, kSlotThrottle}) {
        EXPECT_EQ(engine->controlStates[slot], kAccessHinted) << slot;
    }
    // Landing on the target is enough; the level need not go beyond it. The drain started at 40
    // cc, so it was waiting for a fall to 10 cc.
    SetFillVolume(1e-5);
    Step(*drain, 1.0);
    ASSERT_TRUE(drain->done);
    // The starter is the exception among the four hinted controls: it is handed back to the player
    // while the other three are locked.
    EXPECT_EQ(engine->controlStates[kSlotStarter], kAccessFree);
    for (ControlSlot slot : {kSlotDrain, kSlotReverser, kSlotThrottle}) {
        EXPECT_EQ(engine->controlStates[slot], kAccessLocked) << slot;
    }
}

// ---- Boiler, pressure and generator readings

TEST_F(EngineTaskTest, ReadingTasksCompleteOnTheirThresholds) {
    struct ReadingCase {
        int32_t type;
        std::function<void(bool)> set; // false: just short of the threshold, true: at or past it
    };
    // Type 5 needs more than 0.99, since 0.99 itself falls short. 373.15 K is the boiling point of
    // water at normal pressure, 1 psi is about 6894.76 Pa, and 500 rpm is about 52.36 rad/s, with
    // a negative speed counting as well.
    const ReadingCase cases[] = {
        {5, [this](bool on) { engine->boilerIntegrity = on ? 0.991 : 0.99; }},
        {8, [this](bool on) { engine->SetWaterTemperature(on ? 373.15 : 373.1); }},
        {29, [this](bool on) { SetBoilerGauge(on ? 6894.0 : 6895.5); }},
        {39, [this](bool on) { sim->generator.rotor.angularVelocity = on ? -52.3598775 : 52.3; }},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.type);
        c.set(false);
        std::unique_ptr<Task> task = Start(c.type);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done);
        c.set(true);
        Step(*task, 1.0);
        EXPECT_TRUE(task->done);
        EXPECT_FALSE(task->failed);
    }
}

TEST_F(EngineTaskTest, PressureReleaseHighlightsTheWhistleUntilDone) {
    SetBoilerGauge(100000.0);
    std::unique_ptr<Task> task = Start(29);
    EXPECT_EQ(engine->controlStates[kSlotWhistle], kAccessHighlighted);
    SetBoilerGauge(0.0);
    Step(*task, 1.0);
    ASSERT_TRUE(task->done);
    EXPECT_EQ(engine->controlStates[kSlotWhistle], kAccessFree);
}

TEST_F(EngineTaskTest, BoilerRepairPointsAtTheMarketplaceOnlyOnEasyLevelsBeforeItWasVisited) {
    struct HintCase {
        int32_t difficulty;
        bool visited;
        bool attention;
    };
    const HintCase cases[] = {
        {0, false, true}, {1, false, true}, {1, true, false}, {2, false, false}, {3, false, false}, {4, false, false},
    };
    for (const HintCase& c : cases) {
        sim->difficulty = c.difficulty;
        sim->marketplaceVisited = c.visited;
        // Starts from the opposite of the expected value, so the task must both raise and clear
        // the flag; a task that left it alone would fail every row.
        sim->marketplaceAttention = !c.attention;
        // The hint is given on starting, so the returned task is dropped without a step.
        Start(5);
        EXPECT_EQ(sim->marketplaceAttention != 0, c.attention) << c.difficulty << " " << c.visited;
    }
}

} // namespace
} // namespace campaign
