// Requests that travel between the main thread and the simulation thread inside the host's snapshot records,
// and the growable ring that carries them. A queue is used by one thread at a time (it travels in a record).
#pragma once

#include <cstdint>
#include <memory>

class SimulationHost;
class GameApplication;

// A request applied first on the side it is sent to, then once on the sending side, then freed there.
// Every kind is made with stage 2; the pumps only set the stage from the apply results (see RouteMessage).
class Message {
public:
    virtual ~Message() = default;

    // Called just before the message is freed.
    virtual void Dispose() {}
    // Simulation thread; returns true when the kind has nothing more to do on this side.
    virtual bool ApplySimulationSide(SimulationHost* host) { return true; }
    // Main thread; returns true when the kind has nothing more to do on this side.
    virtual bool ApplyMainSide(GameApplication* app) { return true; }

    int32_t stage = 2;
};

// Growable power-of-two ring of message pointers; does not own the messages it holds.
class MessageQueue {
public:
    MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends, doubling the capacity (order kept) when full.
    void Push(Message* message);
    // Removes and returns the oldest message; null when empty.
    Message* Pop();
    // Takes the other queue's messages in order (growing to its capacity when smaller); the other is unchanged.
    void AssignFrom(const MessageQueue& other);
    void Clear() { count = 0; }

    int32_t Count() const { return count; }
    int32_t Capacity() const { return mask + 1; }

private:
    std::unique_ptr<Message*[]> slots;
    int32_t log2Capacity = 4;
    int32_t mask = 15;
    int32_t count = 0;
    int32_t start = 0;
};

// The stage rule both pumps apply to a message they popped and applied (applied = the side's result):
// a message that has now run on both sides is disposed and freed; one that has run on its first side only
// is pushed onto `onward`, the pending queue toward the other side.
void RouteMessage(Message* message, bool applied, MessageQueue* onward);
