// Timed tasks: powered spans fail on the first unpowered step inside them (their last instant included), the
// whistle tasks count whistling with pressure inside their window, the New Year reminder is posted once, and
// the device and attack tasks schedule their demand events ahead, at distinct buildings, and cancel them on
// failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/mission.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_events.h"
#include "task_test_support.h"

namespace campaign {
namespace {

using EventTaskTest = TaskTest;

// Gauge pressure in pascals: ten times the 6894.757 Pa of one psi.
constexpr double kTenPsi = 68947.54789509579; // Pa

// ---- Powered spans

TEST_F(EventTaskTest, PoweredSpanTasksFailOnTheFirstUnpoweredStepInsideTheSpan) {
    struct SpanCase {
        // Places the single step of the case; negative values lie before the span, and values
        // above the duration lie after it.
        double clock; // of the step, relative to the start
        bool powered;
        bool done;
        bool failed;
    };
    const double duration = 36000.0;
    // Both ends belong to the span. At exactly 36000 s an unpowered step fails although the span
    // is also complete, while one second later the supply no longer matters.
    const SpanCase cases[] = {
        {-1.0, false, false, false},          // before the span nothing counts
        {0.0, true, false, false},            // powered at the start
        {0.0, false, true, true},             // unpowered at the start
        {duration / 2.0, false, true, true},  // unpowered inside
        {duration, false, true, true},        // both tests hold at the last instant: failure wins
        {duration, true, true, false},        // powered to the end
        {duration + 1.0, false, true, false}, // over: complete whatever the supply
    };
    for (int32_t type : {18, 21, 30, 31, 32}) {
        for (const SpanCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " at " << c.clock << " powered " << c.powered);
            auto task = StartAs<MaintainElectricityForEventTask>(type);
            // Replaces whatever span the task was given on starting. The 50000 s lead keeps even
            // the row at -1.0 well ahead of the current clock.
            task->start = Clock() + 50000.0;
            task->duration = duration;
            SetPowered(c.powered);
            // Jumps straight to the tested instant, so the task sees one step only and nothing
            // that happened earlier in the span can decide the result.
            Clock() = task->start + c.clock;
            Step(*task, 1.0);
            EXPECT_EQ(task->done, c.done);
            EXPECT_EQ(task->failed, c.failed);
            Clock() = 21600.0;
            // Types 31 and 32 book demand events from six hours before their start, which all
            // these rows fall within. Emptying the slots keeps one row's events out of the next.
            sim->city.state.events = SpecialEventSlots{};
        }
    }
}

// ---- Whistle window

class WhistleTest : public TaskTest {
protected:
    // Gives the task a window one hour long that opens an hour from now. The task is already
    // started, so its timer holds the full 300 s still to be whistled.
    std::unique_ptr<BlowWhistleTask> StartWindow(int32_t type) {
        auto task = StartAs<BlowWhistleTask>(type);
        task->windowStart = Clock() + 3600.0;
        task->windowLength = 3600.0;
        return task;
    }
    // Sets both things a whistling step needs, the valve and the pressure. A setting of 0.6 counts
    // as open and 0.5 does not.
    void Whistle(bool open, double gaugePa) {
        SetControlSetting(*engine, kSlotWhistle, open ? 0.6 : 0.5);
        SetBoilerGauge(gaugePa);
    }
};

// The window is closed at both ends, so steps at exactly 0 s and 3600 s count. Every rejected row
// breaks a single requirement and meets the other two.
TEST_F(WhistleTest, OnlyWhistlingWithTenPsiInsideTheWindowCounts) {
    struct WhistleCase {
        double at; // relative to the window start
        bool open;
        double gaugePa;
        bool counts;
    };
    const WhistleCase cases[] = {
        {-1.0, true, 2 * kTenPsi, false},      // before the window
        {0.0, true, 2 * kTenPsi, true},        // at its opening
        {3600.0, true, 2 * kTenPsi, true},     // at its closing
        {100.0, false, 2 * kTenPsi, false},    // whistle at 0.5 is not open
        {100.0, true, kTenPsi * 0.999, false}, // too little pressure
    };
    for (int32_t type : {19, 20}) {
        for (const WhistleCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " at " << c.at);
            std::unique_ptr<BlowWhistleTask> task = StartWindow(type);
            EXPECT_EQ(task->timer, 300.0);
            Whistle(c.open, c.gaugePa);
            Clock() = task->windowStart + c.at;
            // Calls Update directly with 10 s, so a counted step takes the timer from 300 to 290.
            // The clock at the update decides whether the whole step counts: the row at 0.0 gets
            // all 10 s although the window has only just opened.
            task->Update(10.0);
            EXPECT_EQ(task->timer, c.counts ? 290.0 : 300.0);
            Clock() = 21600.0;
        }
    }
}

TEST_F(WhistleTest, ReachingTheTotalCompletesAtOnceAndFallingShortFailsAfterTheWindow) {
    for (int32_t type : {19, 20}) {
        SCOPED_TRACE(type);
        // 300 s of whistling, in two bursts with a pause, completes in the step it is reached.
        std::unique_ptr<BlowWhistleTask> enough = StartWindow(type);
        // Kept shut on the way to the window. The step that ends at the opening instant is already
        // inside it, so an open whistle would be credited with time from before the window.
        Whistle(false, 2 * kTenPsi);
        StepTo(*enough, enough->windowStart);
        Whistle(true, 2 * kTenPsi);
        StepTo(*enough, enough->windowStart + 200.0);
        Whistle(false, 2 * kTenPsi);
        StepTo(*enough, enough->windowStart + 1000.0);
        Whistle(true, 2 * kTenPsi);
        // 200 s from the first burst and 99 s from the second make 299 s, one short. The 800 s
        // pause between them neither counts nor resets the total.
        StepTo(*enough, enough->windowStart + 1099.0);
        EXPECT_FALSE(enough->done);
        StepTo(*enough, enough->windowStart + 1100.0);
        EXPECT_TRUE(enough->done);
        EXPECT_FALSE(enough->failed);

        // 299 s are not enough: the task runs to the end of the window and fails on the first step after it.
        Clock() = 21600.0;
        std::unique_ptr<BlowWhistleTask> shortOf = StartWindow(type);
        Whistle(false, 2 * kTenPsi);
        StepTo(*shortOf, shortOf->windowStart);
        Whistle(true, 2 * kTenPsi);
        // Leaves exactly one second on the timer, the closest a task can come in whole seconds and
        // still fail.
        StepTo(*shortOf, shortOf->windowStart + 299.0);
        Whistle(false, 2 * kTenPsi);
        StepTo(*shortOf, shortOf->WindowEnd());
        // The closing instant still belongs to the window, so failure may only come on a step
        // after it.
        EXPECT_FALSE(shortOf->done);
        StepTo(*shortOf, shortOf->WindowEnd() + 1.0);
        EXPECT_TRUE(shortOf->done);
        EXPECT_TRUE(shortOf->failed);
        Clock() = 21600.0;
    }
}

// The reminder is due 5400 s, an hour and a half, before the window opens. The window is moved to
// 10000 s ahead so that this moment still lies 4600 s in the future; the helper's one hour would
// put it in the past.
TEST_F(WhistleTest, NewYearReminderIsPostedOnceAndNotAgainAfterAReload) {
    std::unique_ptr<BlowWhistleTask> task = StartWindow(20);
    task->windowStart = Clock() + 10000.0;
    // The checks compare with this count, so notifications already queued by the fixture do not
    // matter.
    const size_t before = sim->notifications.size();
    StepTo(*task, task->windowStart - 5401.0);
    EXPECT_EQ(sim->notifications.size(), before);
    StepTo(*task, task->windowStart - 5400.0);
    ASSERT_EQ(sim->notifications.size(), before + 1);
    const QueuedNotification& reminder = sim->notifications.back();
    EXPECT_EQ(reminder.iconKind, 3);
    EXPECT_EQ(reminder.soundKind, 4);
    EXPECT_EQ(reminder.title, "REMINDER");
    EXPECT_EQ(reminder.text, "Blow your whistle at midnight!");
    EXPECT_EQ(reminder.due, Clock());
    StepTo(*task, task->windowStart - 100.0);
    EXPECT_EQ(sim->notifications.size(), before + 1);

    std::unique_ptr<Task> reloaded = RoundTrip(*task);
    // The clock is still 100 s before the window, inside the reminder period, so a reloaded task
    // that had lost its flag would post again here.
    Step(*reloaded, 1.0);
    EXPECT_EQ(sim->notifications.size(), before + 1);

    // A file from before the flag was saved reminds again, unless the signal is already over.
    std::unique_ptr<Task> old = RoundTrip(*task, 79);
    Step(*old, 1.0);
    EXPECT_EQ(sim->notifications.size(), before + 2);
    // Runs the original task past its window without whistling, so it ends as failed. The copy
    // made from it then stands for a signal that is already over.
    StepTo(*task, task->WindowEnd() + 1.0);
    ASSERT_TRUE(task->done);
    std::unique_ptr<Task> over = RoundTrip(*task, 79);
    over->done = true; // restored with the base fields
    Step(*over, 1.0);
    EXPECT_EQ(sim->notifications.size(), before + 2);
}

TEST_F(WhistleTest, NewYearReminderSurvivesASaveOfTheWholeStoryProgress) {
    // Counts by text, because the mission and the progress may queue notifications of their own.
    const auto reminders = [this] {
        return std::count_if(sim->notifications.begin(), sim->notifications.end(),
                             [](const QueuedNotification& n) { return n.text == "Blow your whistle at midnight!"; });
    };
    auto mission = std::make_unique<Mission>(1029);
    auto signal = CreateTask(20);
    // The window is set through this reference before the task is moved into the mission, and the
    // reminder time is read from it there too.
    auto& whistle = static_cast<BlowWhistleTask&>(*signal);
    whistle.windowStart = Clock() + 10000.0;
    whistle.windowLength = 3600.0;
    const double reminderTime = whistle.windowStart - 5400.0;
    mission->AddTask(std::move(signal));
    sim->progress->AddMission(std::move(mission));
    Clock() = reminderTime;
    sim->progress->Update(1.0);
    // Stops here if the first update did not post, since a final count of one would then prove
    // nothing about the save.
    ASSERT_EQ(reminders(), 1);

    Serializer writer;
    writer.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    sim->progress->Serialize(&writer);
    CampaignProgress loaded;
    // Bound to the same simulation, so a second reminder from the loaded progress would land in
    // the queue being counted.
    loaded.BindSimulation(sim);
    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    loaded.Serialize(&reader);
    ASSERT_FALSE(reader.HasFailed());
    // Makes sure the signal really came back; an empty progress would also post no second
    // reminder.
    ASSERT_EQ(loaded.tasks.size(), 1u);
    // One minute after the reminder time and still long before the window, so only the saved flag
    // holds back a repeat.
    Clock() = reminderTime + 60.0;
    loaded.Update(60.0);
    EXPECT_EQ(reminders(), 1);
}

TEST_F(WhistleTest, NewYearFireworksStartOnlyWhenTheSignalSucceeds) {
    for (bool succeed : {false, true}) {
        SCOPED_TRACE(succeed);
        // Posted events pile up over both passes, so each pass compares with the count at its own
        // start.
        const size_t before = rig.Posted<GeneratorDlcBridge::FireworksEvent>().size();
        std::unique_ptr<BlowWhistleTask> task = StartWindow(20);
        Whistle(succeed, 2 * kTenPsi);
        StepTo(*task, task->windowStart);
        StepTo(*task, task->windowStart + 300.0);
        // For the failing pass this is the step that ends the task. The succeeding pass has
        // already completed by then and must not post a second event.
        StepTo(*task, task->WindowEnd() + 1.0);
        ASSERT_TRUE(task->done);
        EXPECT_EQ(task->failed, !succeed);
        const auto fireworks = rig.Posted<GeneratorDlcBridge::FireworksEvent>();
        ASSERT_EQ(fireworks.size(), before + (succeed ? 1 : 0));
        if (succeed) {
            EXPECT_EQ(fireworks.back()->stage, 1);
        }
        Clock() = 21600.0;
    }
}

// ---- Device and attack

TEST_F(EventTaskTest, DeviceSchedulesItsDemandEventSixHoursAheadRetriesWhenFullAndCancelsOnFailure) {
    // Start and duration are set after the task has begun, as in the span test. The start lies a
    // day ahead, which leaves room to step up to the six hour mark at 21600 s before it.
    auto task = StartAs<KeepTheDevicePoweredTask>(31);
    task->start = Clock() + 86400.0;
    task->duration = 43200.0;
    SpecialEventSlots& events = sim->city.state.events;
    StepTo(*task, task->start - 21601.0);
    EXPECT_EQ(task->eventSlot, -1);
    // Fills every slot with events that begin long after this test ends, so none of them expires
    // and frees a place by itself.
    for (int32_t i = 0; i < SpecialEventSlots::kSlotCount; ++i) {
        events.Add(kEventConcert, task->start + 90000.0, 1000.0, 1.0, 0);
    }
    StepTo(*task, task->start - 21600.0);
    EXPECT_EQ(task->eventSlot, -1) << "every slot taken";
    // Frees one slot in the middle. The task must try again on a later step and take exactly this
    // one, ten minutes after its first attempt.
    events.slots[3] = SpecialEventSlot{};
    StepTo(*task, task->start - 21000.0);
    ASSERT_EQ(task->eventSlot, 3);
    const SpecialEventSlot& event = events.slots[3];
    EXPECT_EQ(event.kind, kEventAttack);
    // Demand rises half an hour after the span begins, and the event lasts as long as the task's
    // own 43200 s.
    EXPECT_EQ(event.start, task->start + 1800.0);
    EXPECT_EQ(event.duration, 43200.0);
    EXPECT_EQ(event.scale, 1.5);

    SetPowered(false);
    StepTo(*task, task->start);
    ASSERT_TRUE(task->failed);
    EXPECT_TRUE(events.slots[3].cancelled);
    // Slot 0 holds one of the concerts; a failing task may cancel only the event it booked.
    EXPECT_FALSE(events.slots[0].cancelled);
}

// Turns every plot into cleared land, then puts buildings (and the compound) on the given plots.
void Zone(CityState& town, std::initializer_list<PlotCoordinate> buildings, PlotCoordinate compound) {
    for (Plot& plot : town.plots) {
        plot.kind = kKindCleared;
    }
    for (PlotCoordinate c : buildings) {
        town.PlotAt(c).kind = kFirstBuildingKind;
    }
    // Written last, so the compound wins if its plot is also in the building list.
    town.PlotAt(compound).kind = kCompoundKind;
}

TEST_F(EventTaskTest, AttackDrawsSixDistinctBuildingsAndSchedulesEachWaveSixHoursAhead) {
    CityState& town = sim->city.state;
    // The draw is random, so one run could avoid a repeated building by luck. Twenty trials with
    // six picks from eight buildings make a repeat likely to show.
    for (int32_t trial = 0; trial < 20; ++trial) {
        // Empty slots let the test expect fixed positions: wave 0 in slot 0 and wave 1 in slot 1.
        town.events = SpecialEventSlots{};
        Zone(town,
             {PackCoordinate(-5, -5), PackCoordinate(-5, 5), PackCoordinate(0, 1), PackCoordinate(1, 0),
              PackCoordinate(2, 2), PackCoordinate(3, -1), PackCoordinate(4, 4), PackCoordinate(5, -5)},
             PackCoordinate(0, 0));
        town.PlotAt(PackCoordinate(-1, -1)).kind = kSportsCourtKind;
        SetPowered(true);
        auto task = StartAs<KeepTheAttackPoweredTask>(32);
        task->start = Clock();
        task->duration = 172800.0;
        // A single step at the start draws the venues and books the waves that are due. Wave j
        // belongs to start + j * 21600 s and is booked 21600 s earlier, so wave 2 is not due until
        // start + 21600 s.
        Step(*task, 1.0);
        std::set<PlotCoordinate> distinct(task->venues.begin(), task->venues.end());
        ASSERT_EQ(distinct.size(), 6u);
        for (PlotCoordinate venue : task->venues) {
            const int32_t kind = town.PlotAt(venue).kind;
            EXPECT_TRUE(IsDevelopedKind(kind) && kind != kCompoundKind) << venue;
        }
        // Waves 0 and 1 are due within six hours of the start (wave 1 exactly at it).
        ASSERT_EQ(task->eventSlots[0], 0);
        ASSERT_EQ(task->eventSlots[1], 1);
        EXPECT_EQ(task->eventSlots[2], -1);
        const SpecialEventSlot& second = town.events.slots[1];
        EXPECT_EQ(second.kind, kEventAttack);
        // Waves use the venues from the back: wave j takes venue 5 - j, so wave 1 takes venue 4.
        EXPECT_EQ(second.venue, task->venues[4]);
        EXPECT_EQ(second.start, task->start + 21600.0 + 1800.0);
        // Later waves are shorter by their offset, here 151200 s, so that all of them end
        // together.
        EXPECT_EQ(second.duration, 172800.0 - 21600.0);
        EXPECT_EQ(second.scale, 1.0);
        Clock() = 21600.0;
    }
}

TEST_F(EventTaskTest, AttackInATownWithFewerThanSixBuildingsDrawsThoseOnceAndLeavesTheRestWithoutEvents) {
    CityState& town = sim->city.state;
    const PlotCoordinate a = PackCoordinate(2, -3);
    const PlotCoordinate b = PackCoordinate(-4, 1);
    Zone(town, {a, b}, PackCoordinate(0, 0));
    SetPowered(true);
    auto task = StartAs<KeepTheAttackPoweredTask>(32);
    task->start = Clock();
    task->duration = 172800.0;
    Step(*task, 1.0);
    // Compared as sets because either building may be drawn first; the later checks therefore
    // refer to venues[0] and venues[1] instead of a and b.
    EXPECT_EQ(std::set<PlotCoordinate>(task->venues.begin(), task->venues.begin() + 2),
              (std::set<PlotCoordinate>{a, b}));
    for (int32_t i = 2; i < 6; ++i) {
        EXPECT_EQ(task->venues[i], kInvalidCoordinate);
    }
    // Waves 0 and 1 would use venues 5 and 4: none, so nothing is scheduled for them.
    EXPECT_EQ(task->eventSlots[0], -1);
    EXPECT_EQ(task->eventSlots[1], -1);
    for (const SpecialEventSlot& slot : town.events.slots) {
        EXPECT_EQ(slot.kind, kEventNone);
    }

    // The draw is not repeated: no further draws, even when buildings appear later.
    const uint32_t randomState = sim->city.layoutRandom.state;
    town.PlotAt(PackCoordinate(1, 1)).kind = kFirstBuildingKind;
    StepTo(*task, task->start + 3600.0);
    // The unchanged generator state also rules out a draw whose result was thrown away, which the
    // venue check alone would miss.
    EXPECT_EQ(sim->city.layoutRandom.state, randomState);
    EXPECT_EQ(task->venues[2], kInvalidCoordinate);

    // Waves 4 and 5 run at the two buildings, at their times.
    StepTo(*task, task->start + 4 * 21600.0 - 21600.0);
    ASSERT_NE(task->eventSlots[4], -1);
    // Wave 4 takes venue 5 - 4 = 1. It is booked at start + 64800 s, six hours before its time.
    EXPECT_EQ(town.events.slots[task->eventSlots[4]].venue, task->venues[1]);
    StepTo(*task, task->start + 5 * 21600.0 - 21600.0);
    ASSERT_NE(task->eventSlots[5], -1);
    EXPECT_EQ(town.events.slots[task->eventSlots[5]].venue, task->venues[0]);
    // Wave 3 would use venue 2, which is empty, so it stays without a slot although its booking
    // time has passed.
    EXPECT_EQ(task->eventSlots[3], -1);

    // Failing cancels both.
    SetPowered(false);
    StepTo(*task, task->start + 5 * 21600.0);
    ASSERT_TRUE(task->failed);
    EXPECT_TRUE(town.events.slots[task->eventSlots[4]].cancelled);
    EXPECT_TRUE(town.events.slots[task->eventSlots[5]].cancelled);
}

TEST_F(EventTaskTest, AttackWithoutAnyBuildingSchedulesNothing) {
    Zone(sim->city.state, {}, PackCoordinate(0, 0));
    SetPowered(true);
    auto task = StartAs<KeepTheAttackPoweredTask>(32);
    task->start = Clock();
    task->duration = 172800.0;
    for (int32_t j = 0; j < 6; ++j) {
        // Steps to each wave's own time, six hours after its booking was due, so every wave has
        // had its chance before the slots are checked.
        StepTo(*task, task->start + j * 21600.0);
    }
    for (const SpecialEventSlot& slot : sim->city.state.events.slots) {
        EXPECT_EQ(slot.kind, kEventNone);
    }
}

} // namespace
} // namespace campaign
