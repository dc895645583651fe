// Requests that travel between the main thread and the simulation thread inside the host's snapshot records,
// and the growable ring that carries them. A queue is used by one thread at a time (it travels in a record).
#pragma once

#include <cstdint>

#include "simulation/growable_ring.h"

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

// Ring of message pointers; does not own the messages it holds.
class MessageQueue : public GrowableRing<Message*> {
public:
    // Removes and returns the oldest message; null when empty.
    Message* Pop();
};

// The stage rule both pumps apply to a message they popped and applied (applied = the side's result):
// a message that has now run on both sides is disposed and freed; one that has run on its first side only
// is pushed onto `onward`, the pending queue toward the other side.
void RouteMessage(Message* message, bool applied, MessageQueue* onward);
