// Snapshot queue: slot mapping, interpolated consumption and the pending limit.
#include "simulation/snapshot_queue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Probe {
    double level = -1.0; // linear
    int32_t mode = -1;   // nearer
    int32_t handed = 0;  // summed by the hand-over

    static void Lerp(double x, const Probe& older, const Probe& newer, Probe* out) {
        out->level = older.level + (newer.level - older.level) * x;
        out->mode = x >= 0.5 ? newer.mode : older.mode;
    }
    void HandOverTo(Probe* target) { target->handed += handed; }
};

void PublishProbe(SnapshotQueue<Probe>* queue, uint64_t t, double level, int32_t mode, int32_t handed = 0) {
    queue->PendingRecord() = Probe{level, mode, handed};
    ASSERT_TRUE(queue->Publish(t));
}

TEST(SnapshotSlot, IsABijectionSpreadingNeighboursOverCacheLines) {
    for (uint32_t size : {512u, 1024u}) {
        std::set<uint32_t> seen;
        for (uint32_t n = 0; n < size; ++n) {
            seen.insert(SnapshotSlot(n, size));
        }
        EXPECT_EQ(seen.size(), size);
        EXPECT_EQ(*seen.rbegin(), size - 1);
    }
    for (uint32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(SnapshotSlot(n, 1024), n * 8);
    }
    EXPECT_EQ(SnapshotSlot(8, 1024), 1u);
    // The mapping only depends on the counter modulo the ring size, so it survives the 32-bit wrap.
    for (uint32_t n = 0; n < 64; ++n) {
        EXPECT_EQ(SnapshotSlot(UINT32_MAX - 63 + n, 512), SnapshotSlot(512 - 64 + n, 512));
    }
}

TEST(SnapshotQueue, ConsumeInterpolatesAroundTheTime) {
    auto queue = std::make_unique<SnapshotQueue<Probe>>();
    queue->Consume(5);
    EXPECT_EQ(queue->InterpolatedRecord().level, -1.0) << "nothing published leaves the record unchanged";

    PublishProbe(queue.get(), 1000, 10.0, 1, 1);
    PublishProbe(queue.get(), 2000, 20.0, 2, 10);
    PublishProbe(queue.get(), 2000, 30.0, 3, 100);
    PublishProbe(queue.get(), 3000, 40.0, 4, 1000);

    struct Case {
        uint64_t t;
        double level;
        int32_t mode;
        int32_t handed; // running sum of the hand-overs
    };
    const Case cases[] = {
        {500, 10.0, 1, 0},     // before the first stamp: its values, its hand-over still held back
        {1000, 10.0, 1, 1},    // the stamp reached hands it over
        {1250, 12.5, 1, 1},    // linear field 1/4 of the way, nearer field still the older
        {1500, 15.0, 2, 1},    // x = 0.5 takes the newer for the nearer field
        {2000, 30.0, 3, 111},  // both records stamped 2000 reached: the later one is the previous
        {2600, 36.0, 4, 111},  // between 2000 (30) and 3000 (40)
        {9000, 40.0, 4, 1111}, // past the last: its values, every hand-over in order
    };
    for (const Case& c : cases) {
        queue->Consume(c.t);
        EXPECT_DOUBLE_EQ(queue->InterpolatedRecord().level, c.level) << "t=" << c.t;
        EXPECT_EQ(queue->InterpolatedRecord().mode, c.mode) << "t=" << c.t;
        EXPECT_EQ(queue->InterpolatedRecord().handed, c.handed) << "t=" << c.t;
    }
    // Consumed records went back to the free ring: only the held-out item and the consumer's last are in use.
    EXPECT_EQ(queue->ItemsInUse(), 2);
}

TEST(SnapshotQueue, EqualStampsAroundTheTimeLeaveTheValues) {
    auto queue = std::make_unique<SnapshotQueue<Probe>>();
    PublishProbe(queue.get(), 1000, 10.0, 1);
    queue->Consume(1000);
    PublishProbe(queue.get(), 1000, 50.0, 5);
    queue->Consume(990); // a consumer time that stepped back: previous and next share their stamp
    EXPECT_EQ(queue->InterpolatedRecord().level, 10.0);
    EXPECT_EQ(queue->InterpolatedRecord().mode, 1);
}

TEST(SnapshotQueue, SkipsPublishingWhileFullAndResumesAfterConsumption) {
    auto queue = std::make_unique<SnapshotQueue<Probe>>();
    for (uint64_t i = 0; i < 512; ++i) {
        PublishProbe(queue.get(), 10 + i, static_cast<double>(i), 0);
    }
    queue->PendingRecord().level = 999.0;
    EXPECT_FALSE(queue->Publish(10'000));
    EXPECT_EQ(queue->PendingCount(), 512u);
    queue->Consume(10'000);
    EXPECT_EQ(queue->InterpolatedRecord().level, 511.0) << "the skipped record never arrives";
    EXPECT_TRUE(queue->Publish(20'000));
    queue->Consume(20'000);
    EXPECT_EQ(queue->InterpolatedRecord().level, 999.0);
}

TEST(SnapshotQueue, RunsFarPastTheRingSizes) {
    // Many laps of both rings keep the slot mapping and the item accounting right.
    auto queue = std::make_unique<SnapshotQueue<Probe>>();
    for (uint64_t i = 1; i <= 5000; ++i) {
        PublishProbe(queue.get(), i * 10, static_cast<double>(i), 0);
        if (i % 3 == 0) {
            queue->Consume(i * 10 - 5);
            EXPECT_DOUBLE_EQ(queue->InterpolatedRecord().level, static_cast<double>(i) - 0.5);
        }
    }
    EXPECT_LE(queue->ItemsInUse(), 3 + 2);
}

} // namespace
