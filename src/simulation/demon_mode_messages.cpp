// Simulation side of the demon-mode requests: the flag lives in the current mode's common controls.
#include "simulation/demon_mode_messages.h"

#include "app/game_mode.h"
#include "simulation/common_controls_extension.h"
#include "simulation/simulation_host.h"

namespace {

// The common controls of the host's current mode when that mode allows demon mode; null otherwise, and for a
// mode that allows it but has no controls (`allowed` tells the two apart).
CommonControlsExtension* DemonControls(SimulationHost* host, bool* allowed) {
    GameMode* mode = host->GetCurrentMode();
    *allowed = mode != nullptr && mode->demonModeAllowed;
    return *allowed ? mode->GetControls() : nullptr;
}

} // namespace

bool EnterDemonModeMessage::ApplySimulationSide(SimulationHost* host) {
    bool allowed = false;
    CommonControlsExtension* controls = DemonControls(host, &allowed);
    if (controls != nullptr && controls->demonFlag == 0) {
        controls->demonFlag = 1;
    }
    accepted = allowed;
    return true;
}

bool ExitDemonModeMessage::ApplySimulationSide(SimulationHost* host) {
    bool allowed = false;
    CommonControlsExtension* controls = DemonControls(host, &allowed);
    accepted = controls != nullptr && controls->demonFlag != 0;
    if (accepted) {
        controls->demonFlag = 0;
    }
    return true;
}
