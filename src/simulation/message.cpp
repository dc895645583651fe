// Message ring and the stage rule shared by the simulation-side and main-side message pumps.
#include "simulation/message.h"

MessageQueue::MessageQueue() : slots(new Message*[16]) {}

void MessageQueue::Push(Message* message) {
    if (count >= mask + 1) {
        const int32_t capacity = mask + 1;
        std::unique_ptr<Message*[]> grown(new Message*[capacity * 2]);
        for (int32_t i = 0; i < count; ++i) {
            grown[i] = slots[(start + i) & mask];
        }
        slots = std::move(grown);
        log2Capacity += 1;
        mask = capacity * 2 - 1;
        start = 0;
    }
    slots[(start + count) & mask] = message;
    count += 1;
}

Message* MessageQueue::Pop() {
    if (count == 0) {
        return nullptr;
    }
    Message* message = slots[start & mask];
    start = (start + 1) & mask;
    count -= 1;
    return message;
}

void MessageQueue::AssignFrom(const MessageQueue& other) {
    if (mask + 1 < other.count) {
        slots.reset(new Message*[other.mask + 1]);
        log2Capacity = other.log2Capacity;
        mask = other.mask;
    }
    for (int32_t i = 0; i < other.count; ++i) {
        slots[i] = other.slots[(other.start + i) & other.mask];
    }
    start = 0;
    count = other.count;
}

void RouteMessage(Message* message, bool applied, MessageQueue* onward) {
    const int32_t old = message->stage;
    message->stage = applied ? 0 : 1;
    if (old < 2) {
        message->Dispose();
        delete message;
    } else {
        onward->Push(message);
    }
}
