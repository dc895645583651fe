// The task factory and the tasks' saved fields: every catalogue type is made with its own type number and
// defaults, type 6 and values outside the catalogue give none, and each task's own fields come back from a save,
// with the fields a file's version lacks left at their defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "campaign/held_condition_task.h"
#include "campaign/tasks_engine.h"
#include "campaign/tasks_events.h"
#include "campaign/tasks_town.h"
#include "task_test_support.h"

namespace campaign {
namespace {

// Makes tasks straight from the factory by type number, checks their fresh state, then fills in
// fields and passes the tasks through RoundTrip, which loads what was written into a second, fresh
// task. A field that is not in the file therefore shows its default in the copy, not the value set
// in the original. The casts to the task classes are unchecked, so a type number must be paired
// with the class the factory makes for it.
TEST(TaskCatalogueTest, EveryTypeButSixIsMadeUnboundWithItsOwnNumberAndText) {
    std::set<std::string> texts;
    for (int32_t type = kFirstTaskType; type <= kLastTaskType; ++type) {
        std::unique_ptr<Task> task = CreateTask(type);
        if (type == 6) {
            EXPECT_EQ(task, nullptr);
            continue;
        }
        // A null task has to end the test here, because the lines below dereference it.
        ASSERT_NE(task, nullptr) << type;
        EXPECT_EQ(task->type, type);
        EXPECT_EQ(task->id, -1);
        EXPECT_EQ(task->simulation, nullptr);
        EXPECT_FALSE(task->done || task->failed || task->cancelled);
        ASSERT_NE(task->text, nullptr);
        EXPECT_GT(std::strlen(task->text), 0u);
        texts.insert(task->text);
    }
    // The set drops equal texts, so two tasks sharing one would give 38. The 39 are types 1 to 40
    // less type 6.
    EXPECT_EQ(texts.size(), 39u) << "every task has its own text";
    // 0 and 41 lie just outside the two ends of the range.
    for (int32_t type : {0, -1, 41, 1000}) {
        EXPECT_EQ(CreateTask(type), nullptr) << type;
    }
}

TEST(TaskCatalogueTest, TimedTasksStartWithoutEventsAndWithTheDefaultWhistleTotal) {
    auto device = CreateTask(31);
    EXPECT_EQ(static_cast<KeepTheDevicePoweredTask&>(*device).eventSlot, -1);
    auto attack = CreateTask(32);
    for (int32_t j = 0; j < KeepTheAttackPoweredTask::kWaveCount; ++j) {
        // -1 marks a wave with no event; 0 would not do, as it is a valid slot.
        EXPECT_EQ(static_cast<KeepTheAttackPoweredTask&>(*attack).eventSlots[j], -1);
        EXPECT_EQ(static_cast<KeepTheAttackPoweredTask&>(*attack).venues[j], kInvalidCoordinate);
    }
    for (int32_t type : {19, 20}) {
        // The unnamed task lives until the comparison is finished, so the reference into it is
        // still valid when read.
        EXPECT_EQ(static_cast<BlowWhistleTask&>(*CreateTask(type)).required, 300.0);
    }
}

// ---- Saved fields

using TaskSaveTest = TaskTest;

TEST_F(TaskSaveTest, HeldConditionTasksKeepTheirRunningHold) {
    for (int32_t type : {7, 9, 10, 11}) {
        SCOPED_TRACE(type);
        auto task = CreateTask(type);
        auto& held = static_cast<HeldConditionTask&>(*task);
        // Quarters and halves are exact in binary, so these tests can compare doubles for
        // equality.
        held.timer = 123.25;
        held.started = true;
        auto copy = RoundTrip(*task);
        EXPECT_EQ(static_cast<HeldConditionTask&>(*copy).timer, 123.25);
        EXPECT_TRUE(static_cast<HeldConditionTask&>(*copy).started);
    }
}

TEST_F(TaskSaveTest, PoweredSpanAndWhistleTasksKeepTheirTimes) {
    for (int32_t type : {18, 21, 30}) {
        auto task = CreateTask(type);
        auto& span = static_cast<MaintainElectricityForEventTask&>(*task);
        span.start = 123456.5;
        // A negative duration comes back unchanged, whereas a held task's negative timer is loaded
        // as 0.
        span.duration = -7.25; // any finite value
        auto copy = RoundTrip(*task);
        EXPECT_EQ(static_cast<MaintainElectricityForEventTask&>(*copy).start, 123456.5) << type;
        EXPECT_EQ(static_cast<MaintainElectricityForEventTask&>(*copy).duration, -7.25) << type;
    }
    for (int32_t type : {19, 20}) {
        auto task = CreateTask(type);
        auto& whistle = static_cast<BlowWhistleTask&>(*task);
        whistle.timer = 12.5;
        whistle.started = true;
        whistle.windowStart = 99000.0;
        whistle.windowLength = 3600.0;
        whistle.required = 240.0;
        auto copy = RoundTrip(*task);
        const auto& loaded = static_cast<BlowWhistleTask&>(*copy);
        EXPECT_EQ(loaded.timer, 12.5) << type;
        EXPECT_TRUE(loaded.started);
        EXPECT_EQ(loaded.windowStart, 99000.0);
        EXPECT_EQ(loaded.windowLength, 3600.0);
        EXPECT_EQ(loaded.required, 240.0);
    }
}

// Passing an older version to RoundTrip both writes and reads in that version's layout, so the
// fields it lacks are skipped on both sides and the rest still line up.
TEST_F(TaskSaveTest, FieldsAddedInLaterVersionsAreReadOnlyFromThoseFiles) {
    auto device = CreateTask(31);
    auto& d = static_cast<KeepTheDevicePoweredTask&>(*device);
    d.start = 5000.0;
    d.duration = 43200.0;
    d.eventSlot = 4;
    struct DeviceCase {
        int32_t version;
        double start;
        int32_t slot;
    };
    // The two fields came in at different versions: 86 holds both, 85 has the slot but not the
    // start, which falls back to 0, and 80 has neither, so the slot is -1 as well.
    for (const DeviceCase& c : {DeviceCase{86, 5000.0, 4}, DeviceCase{85, 0.0, 4}, DeviceCase{80, 0.0, -1}}) {
        auto copy = RoundTrip(*device, c.version);
        EXPECT_EQ(static_cast<KeepTheDevicePoweredTask&>(*copy).start, c.start) << c.version;
        EXPECT_EQ(static_cast<KeepTheDevicePoweredTask&>(*copy).eventSlot, c.slot) << c.version;
    }

    auto attack = CreateTask(32);
    auto& a = static_cast<KeepTheAttackPoweredTask&>(*attack);
    a.start = 7000.0;
    a.duration = 172800.0;
    for (int32_t j = 0; j < 6; ++j) {
        a.eventSlots[j] = j;
        // Gives the waves different plots, some with negative coordinates, from (-3, 2) at j = 0
        // to (1, -2) at j = 4, so swapped entries or a lost sign would show.
        a.venues[j] = PackCoordinate(j - 3, 2 - j);
    }
    // Replaces the last plot, so that a wave without a venue is also saved; venuesDrawn must still
    // be true after loading.
    a.venues[5] = kInvalidCoordinate;
    auto current = RoundTrip(*attack);
    const auto& loaded = static_cast<KeepTheAttackPoweredTask&>(*current);
    EXPECT_EQ(loaded.start, 7000.0);
    EXPECT_EQ(loaded.eventSlots, a.eventSlots);
    EXPECT_EQ(loaded.venues, a.venues);
    EXPECT_TRUE(loaded.venuesDrawn) << "a loaded task with venues does not draw again";
    auto old = RoundTrip(*attack, 80);
    const auto& oldLoaded = static_cast<KeepTheAttackPoweredTask&>(*old);
    // Unlike the device task's start, this one is already in version 80 files; only the slots and
    // venues fall back to their defaults.
    EXPECT_EQ(oldLoaded.start, 7000.0);
    EXPECT_EQ(oldLoaded.eventSlots[0], -1);
    EXPECT_EQ(oldLoaded.venues[0], kInvalidCoordinate);
    // With no venues in the file, the flag stays false, so the task does not pass for one that has
    // already drawn them.
    EXPECT_FALSE(oldLoaded.venuesDrawn);

    auto build = CreateTask(33);
    static_cast<BuildBuildingTask&>(*build).countAtStart = 17;
    EXPECT_EQ(static_cast<BuildBuildingTask&>(*RoundTrip(*build)).countAtStart, 17);
    EXPECT_EQ(static_cast<BuildBuildingTask&>(*RoundTrip(*build, 80)).countAtStart, 0);
}

TEST_F(TaskSaveTest, OutOfRangeSavedValuesAreBroughtBackIntoRange) {
    // A damaged file: an event slot beyond the eight slots and a venue off the town grid.
    auto attack = CreateTask(32);
    auto& a = static_cast<KeepTheAttackPoweredTask&>(*attack);
    a.eventSlots[2] = 99;
    a.venues[1] = PackCoordinate(40, -2);
    a.venues[3] = PackCoordinate(1, 1);
    auto copy = RoundTrip(*attack);
    // Serialize serves both saving and loading on a task it may change, so the range correction
    // must not reach the original while writing.
    EXPECT_EQ(a.eventSlots[2], 99) << "saving leaves the running task alone";
    const auto& loaded = static_cast<KeepTheAttackPoweredTask&>(*copy);
    // A slot that is too high is pulled down to the last one, 99 to 7, and not reset to -1.
    EXPECT_EQ(loaded.eventSlots[2], SpecialEventSlots::kSlotCount - 1);
    // A venue off the grid is dropped, not moved to the nearest plot, and its valid neighbour at
    // index 3 is kept.
    EXPECT_EQ(loaded.venues[1], kInvalidCoordinate);
    EXPECT_EQ(loaded.venues[3], PackCoordinate(1, 1));

    auto held = CreateTask(11);
    static_cast<HeldConditionTask&>(*held).timer = -50.0;
    EXPECT_EQ(static_cast<HeldConditionTask&>(*RoundTrip(*held)).timer, 0.0);
    EXPECT_EQ(static_cast<HeldConditionTask&>(*held).timer, -50.0);
}

TEST_F(TaskSaveTest, TasksWithoutOwnFieldsWriteNothing) {
    for (int32_t type = kFirstTaskType; type <= kLastTaskType; ++type) {
        // Types whose Serialize writes something. A type that gains its first saved field must be
        // added here, or the comparison below fails for it.
        static const std::set<int32_t> kWithFields = {7, 9, 10, 11, 18, 19, 20, 21, 24, 25, 30, 31, 32, 33};
        std::unique_ptr<Task> task = CreateTask(type);
        if (task == nullptr) {
            continue;
        }
        Serializer writer;
        writer.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
        // Measured after BeginWrite, so that anything it puts in the buffer is not counted as the
        // task's own data.
        const size_t header = writer.Size();
        task->Serialize(&writer);
        // Checks both directions: a listed type must make the buffer grow, and an unlisted one
        // must leave its size as it was.
        EXPECT_EQ(writer.Size() > header, kWithFields.count(type) == 1) << type;
    }
}

} // namespace
} // namespace campaign
