// Simulation-side effects of the generator sandbox panel's requests.
#include "generator/generator_sandbox_bridge.h"

#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_simulation.h"
#include "simulation/simulation_host.h"

namespace GeneratorSandboxBridge {

SandboxMessage::SandboxMessage(GeneratorSandboxGameMode* sandboxMode) : mode(sandboxMode) {}

GeneratorSandboxSimulation* SandboxMessage::AttachedSimulation(SimulationHost* host) const {
    if (host == nullptr || mode == nullptr || host->GetCurrentMode() != mode) {
        return nullptr;
    }
    // The current mode is alive; it is the sandbox this request was made for.
    return static_cast<GeneratorSandboxGameMode*>(host->GetCurrentMode())->GetSimulation();
}

bool ResetBoilerSediment::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorSandboxSimulation* simulation = AttachedSimulation(host)) {
        simulation->CleanBoiler();
    }
    return true;
}

bool ResetEfficiencyCounter::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorSandboxSimulation* simulation = AttachedSimulation(host)) {
        simulation->ResetEfficiency();
    }
    return true;
}

} // namespace GeneratorSandboxBridge
