// Game mode 0, the sandbox with the steam engine alone: the engine model and the common controls on the
// simulation side, and the background grid, the drawn engine and the camera in the scene. Its save is
// "vnh_base.dat" in cloud storage. Attach, Detach and the periodic Serialize run on the simulation thread,
// everything else on the main thread.
#pragma once

#include "app/engine_game_mode.h"

#include <cstdint>

class BaseGameMode final : public EngineGameMode {
public:
    static constexpr int32_t kModeId = 0;
    static constexpr const char* kSaveFileName = "vnh_base.dat";
    // The world rectangle the scene is laid out in: 0.3484444 x 0.196 about (0.056726597, 0.0015420499).
    static constexpr Bounds kSceneRect{-0.1174956f, -0.09645795f, 0.2309488f, 0.09954204f};

    BaseGameMode();

    Bounds GetViewRect() const override { return kSceneRect; }
    Bounds GetSubViewRect() const override { return kSceneRect; }
    // J: the engine's heat delivered by its burner and work delivered at its crank, interpolated at the render
    // time; their ratio is the engine's efficiency.
    double GetInputEnergy() const override { return engineIo.state->energyInput; }
    double GetOutputEnergy() const override { return engineIo.state->energyOutput; }
    void CreateObjects() override;

    SteamEngineVisualization* GetVisualization() const { return engineScene; }
};
