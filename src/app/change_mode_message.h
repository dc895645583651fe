// Posted by the main thread to hand a new, bound mode to the simulation host; the host makes it pending and swaps
// it in once its mode fade reaches 0.
#pragma once

#include "simulation/message.h"

class GameMode;

class ChangeModeMessage : public Message {
public:
    explicit ChangeModeMessage(GameMode* newMode) : mode(newMode) {}

    // Simulation thread: SimulationHost::RequestGameMode; the host owns the mode from now on.
    bool ApplySimulationSide(SimulationHost* host) override;

    GameMode* mode; // not yet attached
};
