// Message ring growth and order, and the stage rule that routes a message once each way.
#include "simulation/message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TaggedMessage : Message {
    explicit TaggedMessage(int32_t value, int32_t* disposedCount = nullptr) : tag(value), disposed(disposedCount) {}
    void Dispose() override {
        if (disposed != nullptr) {
            *disposed += 1;
        }
    }
    int32_t tag;
    int32_t* disposed;
};

TEST(MessageQueue, GrowsByDoublingAndKeepsOrderAcrossTheWrap) {
    std::vector<TaggedMessage> messages;
    for (int32_t i = 0; i < 40; ++i) {
        messages.emplace_back(i);
    }
    MessageQueue queue;
    // Move the start off slot 0 first so growth has to unwrap the ring.
    for (int32_t i = 0; i < 5; ++i) {
        queue.Push(&messages[0]);
        queue.Pop();
    }
    for (int32_t i = 0; i < 16; ++i) {
        queue.Push(&messages[i]);
    }
    EXPECT_EQ(queue.Capacity(), 16);
    queue.Push(&messages[16]);
    EXPECT_EQ(queue.Capacity(), 32);
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(static_cast<TaggedMessage*>(queue.Pop())->tag, i);
    }
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.Count(), 0);
}

TEST(MessageQueue, AssignTakesTheOtherQueuesMessagesInOrder) {
    std::vector<TaggedMessage> messages;
    for (int32_t i = 0; i < 20; ++i) {
        messages.emplace_back(i);
    }
    MessageQueue source;
    source.Push(&messages[0]);
    source.Pop();
    for (int32_t i = 0; i < 20; ++i) {
        source.Push(&messages[i]);
    }
    MessageQueue target;
    target.Push(&messages[3]);
    target.AssignFrom(source);
    EXPECT_EQ(target.Count(), 20);
    EXPECT_EQ(source.Count(), 20);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(static_cast<TaggedMessage*>(target.Pop())->tag, i);
    }
}

TEST(RouteMessage, ForwardsOnceThenFrees) {
    int32_t disposed = 0;
    auto* message = new TaggedMessage(7, &disposed);
    MessageQueue onward;
    RouteMessage(message, false, &onward); // first side: stage 2 -> forwarded, stage now 1
    EXPECT_EQ(onward.Count(), 1);
    EXPECT_EQ(message->stage, 1);
    EXPECT_EQ(disposed, 0);
    MessageQueue back;
    RouteMessage(onward.Pop(), true, &back); // second side: disposed and freed, not forwarded
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(back.Count(), 0);
}

} // namespace
