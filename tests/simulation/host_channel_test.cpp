// Host channel: messages and pacing records across skipped publishes, the main side's pacing limit, the storage a
// consumed record gives back, and a two-thread run of the full message round trip.
#include "simulation/host_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The two counters are plain integers although both threads use them: only the side currently
// holding the message touches it, and the channel hands it over.
struct RoundTripMessage : Message {
    RoundTripMessage(std::atomic<int32_t>* freedCount, std::atomic<int32_t>* faultCount)
        : freed(freedCount), faults(faultCount) {}
    // This returns true on the first call while the main side returns false, so the round trip
    // covers both results and routing has to rest on the stage.
    bool ApplySimulationSide(SimulationHost*) override {
        simulationApplied += 1;
        return (simulationApplied & 1) != 0;
    }
    bool ApplyMainSide(GameApplication*) override {
        mainApplied += 1;
        return false;
    }
    void Dispose() override {
        // Faults are counted before the message is counted as freed, so once the freed count is
        // complete the fault count is too.
        if (simulationApplied != 1 || mainApplied != 1) {
            faults->fetch_add(1);
        }
        freed->fetch_add(1);
    }
    int32_t simulationApplied = 0;
    int32_t mainApplied = 0;
    std::atomic<int32_t>* freed;
    std::atomic<int32_t>* faults;
};

// Pop gives null on an empty queue, which ends the loop. Messages routed onward wait in the
// pending output until the next PublishOutput.
void PumpSimulationSide(HostChannel* channel) {
    while (Message* message = channel->InterpolatedInput().messages.Pop()) {
        RouteMessage(message, message->ApplySimulationSide(nullptr), &channel->PendingOutput().messages);
    }
}

// Messages arriving here have stage 1 after the simulation side, so RouteMessage disposes of them
// and puts nothing into the pending input.
void PumpMainSide(HostChannel* channel) {
    while (Message* message = channel->InterpolatedOutput().messages.Pop()) {
        RouteMessage(message, message->ApplyMainSide(nullptr), &channel->PendingInput().messages);
    }
}

TEST(HostChannel, SkippedOutputKeepsMessagesAndPacingForTheNextPublish) {
    auto channel = std::make_unique<HostChannel>();
    std::atomic<int32_t> freed{0}, faults{0};
    // Nothing is consumed meanwhile, so these 512 publishes use up the room and the next one is
    // refused.
    for (uint64_t i = 0; i < 512; ++i) {
        channel->PendingOutput().pacing.Push(PacingRecord{static_cast<double>(i)});
        ASSERT_TRUE(channel->PublishOutput(1000 + i));
    }
    // The message lives on the stack, so it is popped and compared below but never given to
    // RouteMessage, which would free it.
    RoundTripMessage message(&freed, &faults);
    message.stage = 1; // as if applied on the simulation side already
    channel->PendingOutput().messages.Push(&message);
    channel->PendingOutput().pacing.Push(PacingRecord{512.0});
    EXPECT_FALSE(channel->PublishOutput(5000));
    // A refused publish must leave the pending entry whole, or the message would be lost.
    EXPECT_EQ(channel->PendingOutput().messages.Count(), 1);

    channel->ConsumeOutput(5000);
    EXPECT_EQ(channel->InterpolatedOutput().messages.Count(), 0);
    EXPECT_EQ(channel->InterpolatedOutput().pacing.Count(), 512);

    channel->PendingOutput().pacing.Push(PacingRecord{513.0});
    // Consuming made room, so this publish carries the message and both waiting pacing records,
    // 512 and 513.
    ASSERT_TRUE(channel->PublishOutput(6000));
    EXPECT_EQ(channel->PendingOutput().messages.Count(), 0);
    EXPECT_EQ(channel->PendingOutput().pacing.Count(), 0);
    channel->ConsumeOutput(6000);
    EXPECT_EQ(channel->InterpolatedOutput().messages.Pop(), &message);
    const PacingRecordRing& pacing = channel->InterpolatedOutput().pacing;
    // The 512 records from the first consume were not taken out, so the two new ones join them:
    // 512 + 2 = 514, oldest first.
    ASSERT_EQ(pacing.Count(), 514);
    for (int32_t i = 0; i < pacing.Count(); ++i) {
        EXPECT_EQ(pacing.At(i).speedFactor, static_cast<double>(i));
    }
}

TEST(HostChannel, MainSideKeepsTheNewest1024PacingRecords) {
    auto channel = std::make_unique<HostChannel>();
    for (int32_t i = 0; i < 3000; ++i) {
        channel->PendingOutput().pacing.Push(PacingRecord{static_cast<double>(i)});
        // One publish per 100 records makes 30 publishes, well within the room, so records are
        // dropped only on the main side.
        if (i % 100 == 99) {
            ASSERT_TRUE(channel->PublishOutput(static_cast<uint64_t>(i)));
        }
    }
    channel->ConsumeOutput(10'000);
    const PacingRecordRing& pacing = channel->InterpolatedOutput().pacing;
    ASSERT_EQ(pacing.Count(), 1024);
    EXPECT_LE(pacing.Capacity(), 1024);
    // Of records 0 to 2999 the newest 1024 remain, so the oldest one kept is 1976.
    EXPECT_EQ(pacing.At(0).speedFactor, 3000.0 - 1024.0);
    EXPECT_EQ(pacing.At(1023).speedFactor, 2999.0);
}

// The output queue's 1024 records would otherwise each keep the largest pacing burst they ever carried: on a loaded
// machine, where the main side often stalls for a second or more, that grew the game by megabytes a minute.
TEST(HostChannel, AConsumedRecordGivesBackThePacingStorageABurstGrew) {
    HostOutputEntry pending, record, interpolated;
    for (int32_t i = 0; i < 300; ++i) {
        pending.pacing.Push(PacingRecord{static_cast<double>(i)});
    }
    record.TakeFrom(pending);
    // The record must really have grown, otherwise the capacity check after the hand-over would
    // prove nothing.
    ASSERT_GE(record.pacing.Capacity(), 300);
    record.HandOverTo(&interpolated);
    EXPECT_EQ(interpolated.pacing.Count(), 300);
    EXPECT_EQ(record.pacing.Count(), 0);
    EXPECT_EQ(record.pacing.Capacity(), PacingRecordRing::kInitialCapacity);

    // The shrunk record carries the next burst as before.
    for (int32_t i = 300; i < 340; ++i) {
        pending.pacing.Push(PacingRecord{static_cast<double>(i)});
    }
    record.TakeFrom(pending);
    record.HandOverTo(&interpolated);
    // The hand-over appends: 300 records from the first burst and 40 from the second. It also
    // shows that TakeFrom emptied the pending entry.
    ASSERT_EQ(interpolated.pacing.Count(), 340);
    EXPECT_EQ(interpolated.pacing.At(339).speedFactor, 339.0);
    EXPECT_EQ(record.pacing.Capacity(), PacingRecordRing::kInitialCapacity);
}

TEST(HostChannel, ThreadedRoundTripAppliesEachMessageOncePerSideAndFreesItOnce) {
    constexpr int32_t kMessages = 20000;
    auto channel = std::make_unique<HostChannel>();
    std::atomic<int32_t> freed{0}, faults{0};
    std::atomic<bool> stop{false};

    std::thread simulation([&] {
        uint64_t t = 0;
        while (!stop.load(std::memory_order_acquire)) {
            t += 1000;
            // Each thread counts its own time. Consuming at 1000 times that count keeps it past
            // the other side's stamps even when that side has run many more rounds.
            channel->ConsumeInput(t * 1000);
            PumpSimulationSide(channel.get());
            channel->PendingOutput().pacing.Push(PacingRecord{1.0});
            // The result can be ignored, because a refused publish keeps its messages pending for
            // the next round.
            channel->PublishOutput(t);
        }
    });

    int32_t posted = 0;
    uint64_t t = 0;
    // The limit on rounds ends the test with a failed count, not a hang, if a message gets lost.
    for (int64_t round = 0; round < 50'000'000 && freed.load() < kMessages; ++round) {
        // Seven messages a round make 2857 full rounds and a last one with a single message.
        for (int32_t i = 0; i < 7 && posted < kMessages; ++i, ++posted) {
            channel->PendingInput().messages.Push(new RoundTripMessage(&freed, &faults));
        }
        t += 1000;
        channel->PublishInput(t);
        channel->ConsumeOutput(t * 1000);
        PumpMainSide(channel.get());
        if (posted == kMessages) {
            std::this_thread::yield();
        }
    }
    stop.store(true, std::memory_order_release);
    // The thread uses the channel and the counters by reference, so it must end before they are
    // checked and destroyed.
    simulation.join();

    EXPECT_EQ(freed.load(), kMessages);
    EXPECT_EQ(faults.load(), 0);
}

} // namespace
