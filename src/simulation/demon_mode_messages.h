// The requests that switch the current game mode's hidden demon mode on and off. Made on the main thread (the
// logo button and its exit code), applied to the mode's common controls on the simulation thread, then passed
// back once to the main thread, where an accepted request is recorded by the application.
//
// The main side belongs to the application (src/app/demon_mode_messages.cpp, which also holds the vtables): only
// code linked with the application makes these messages.
#pragma once

#include "simulation/message.h"

// Sets the demon-mode flag when the host's current mode allows demon mode.
class EnterDemonModeMessage : public Message {
public:
    // Main thread: an accepted request marks demon mode entered.
    bool ApplyMainSide(GameApplication* app) override;
    // Simulation thread: accepted whenever the current mode allows demon mode (the flag is set if it was clear).
    bool ApplySimulationSide(SimulationHost* host) override;

    bool accepted = false; // set on the simulation side
};

// Clears the demon-mode flag when it is set in a mode that allows demon mode.
class ExitDemonModeMessage : public Message {
public:
    // Main thread: an accepted request marks demon mode left.
    bool ApplyMainSide(GameApplication* app) override;
    // Simulation thread: accepted only when the current mode allows demon mode and its flag was set.
    bool ApplySimulationSide(SimulationHost* host) override;

    bool accepted = false; // set on the simulation side
};
