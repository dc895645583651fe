// Messages that change the steam-engine model directly: the boiler repair and the top-speed reset. Created on
// the main thread, applied on the simulation thread, then passed back once to the main thread.
#pragma once

#include "simulation/message.h"

class Varnholt;
namespace qor_scs {
struct RigidBody;
}

// Base of the messages that carry an engine model. The model is touched only while it is attached to the
// host that applies the message: a model detached (and perhaps deleted) after the message was posted is
// recognised without being dereferenced, by its crank's address in the host's body list, taken when the
// message was made.
class EngineModelMessage : public Message {
public:
    explicit EngineModelMessage(Varnholt* engine);

protected:
    // The model when it is still attached to the host's rigid-body system, else null.
    Varnholt* AttachedModel(SimulationHost* host) const;

private:
    Varnholt* model;
    const qor_scs::RigidBody* crank; // address only, never dereferenced
};

// Restores a burst or worn boiler: integrity 1, burst cleared.
class RepairEngineEvent : public EngineModelMessage {
public:
    using EngineModelMessage::EngineModelMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// Clears the recorded top speed.
class ResetMaxSpeedEvent : public EngineModelMessage {
public:
    using EngineModelMessage::EngineModelMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};
