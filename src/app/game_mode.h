// Base of the game modes, as far as the simulation host drives it: attach and detach on the simulation thread.
// A mode owns its simulation extensions; the rest of its interface belongs to the application shell.
#pragma once

#include <cstdint>

class SimulationHost;
class GameApplication;

class GameMode {
public:
    GameMode(int32_t modeId, bool allowsDemonMode) : demonModeAllowed(allowsDemonMode), id(modeId) {}
    virtual ~GameMode() = default;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // Simulation thread, from SimulationHost::ApplyPendingGameMode: adds the mode's extensions with
    // AddExtension (common controls first) ...
    virtual void Attach(SimulationHost* simulationHost) = 0;
    // ... and removes them with RemoveExtension in reverse order.
    virtual void Detach(SimulationHost* simulationHost) = 0;
    // True while the mode's simulation has not yet taken its first step; copied into the attach message.
    virtual bool IsUnstepped() const { return false; }
    // Main thread: the simulation pause chosen by the player.
    virtual bool IsPaused() const { return false; }
    // Main thread: the player pauses or resumes the mode's simulation; modes without a pause ignore it.
    virtual void SetPaused(bool paused) {}

    int32_t GetId() const { return id; }

    bool demonModeAllowed = false;
    SimulationHost* host = nullptr; // set by Bind
    GameApplication* app = nullptr; // set by Bind
    int32_t id = 0;                 // 0 steam-engine sandbox, 1 campaign, 2 generator sandbox; the save's kind
};
