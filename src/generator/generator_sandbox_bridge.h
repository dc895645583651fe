// The generator sandbox panel's two discrete requests. Made on the main thread, pushed onto the host channel's
// interface-to-simulation queue, applied on the simulation thread, then passed back once and freed.
#pragma once

#include "simulation/message.h"

class GameMode;
class GeneratorSandboxGameMode;
class GeneratorSandboxSimulation;

namespace GeneratorSandboxBridge {

// Base of the requests that carry the sandbox mode. The mode is used only while it is the host's current mode:
// one that was detached (and perhaps deleted) after the request was made is recognised by address alone and
// never dereferenced, and the request then does nothing.
class SandboxMessage : public Message {
public:
    // Main thread, while the mode is alive.
    explicit SandboxMessage(GeneratorSandboxGameMode* sandboxMode);

protected:
    // The mode's simulation when the mode is attached to this host, else null.
    GeneratorSandboxSimulation* AttachedSimulation(SimulationHost* host) const;

private:
    const GameMode* mode; // address only: compared with the host's current mode, never dereferenced
};

// BOILER "CLEAN": all sediment and dissolved minerals leave the boiler.
class ResetBoilerSediment final : public SandboxMessage {
public:
    using SandboxMessage::SandboxMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// POWER "RESET": the efficiency counter starts again.
class ResetEfficiencyCounter final : public SandboxMessage {
public:
    using SandboxMessage::SandboxMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

} // namespace GeneratorSandboxBridge
