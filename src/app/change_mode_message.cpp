// Simulation side of the mode change.
#include "app/change_mode_message.h"

#include "simulation/simulation_host.h"

bool ChangeModeMessage::ApplySimulationSide(SimulationHost* host) {
    host->RequestGameMode(mode);
    return true;
}
