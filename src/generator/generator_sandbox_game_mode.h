// Game mode 2, the generator sandbox: the steam engine drives the generator on a test bench with a control panel
// for the engine, the generator, the transmission and the feedback controller. Beside the engine modes' common
// part it owns the sandbox simulation and refers to the panel. Its save is "vnh_wirevale_sndbox.dat" in cloud
// storage. Attach, Detach and the periodic Serialize run on the simulation thread, everything else on the main
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/engine_game_mode.h"

class GeneratorSandboxSimulation;
class GeneratorSandboxVisualization;
struct GeneratorSandboxChannel;

class GeneratorSandboxGameMode final : public EngineGameMode {
public:
    static constexpr int32_t kModeId = 2;
    static constexpr const char* kSaveFileName = "vnh_wirevale_sndbox.dat";
    // A 0.3555555 x 0.2 rectangle about (0.055, 0) scaled by 1.4 about its top-left corner, in single precision.
    static constexpr Bounds kModeRect{-0.12277775f, -0.18f, 0.375f, 0.1f};

    GeneratorSandboxGameMode();
    ~GeneratorSandboxGameMode() override;

    // The mode rectangle with its height scaled by 0.97 about its centre.
    Bounds GetViewRect() const override { return LayoutViewRect(); }
    // The top-left 2 x 2 cells of the 6 x 3 grid: where the engine scene sits.
    Bounds GetSubViewRect() const override { return LayoutSubViewRect(); }
    // J the generator has delivered (its energy counter).
    double GetGeneratorValue() const override;
    // J of fuel burnt and J delivered since the last efficiency reset: their ratio is the bench's efficiency.
    double GetInputEnergy() const override;
    double GetOutputEnergy() const override;
    void Bind(SimulationHost* simulationHost, GameApplication* application) override;
    void CreateObjects() override;
    bool IsUnstepped() const override;

    GeneratorSandboxSimulation* GetSimulation() const { return simulation.get(); }
    GeneratorSandboxChannel* GetChannel() const { return channel; }
    GeneratorSandboxVisualization* GetPanel() const { return panel; }
    SteamEngineVisualization* GetVisualization() const { return engineScene; }

protected:
    SimulationExtension* GetModeExtension() const override;
    void ReadModeState(uint64_t t) override;
    void PublishModeInput(uint64_t t) override;
    void StageLoadedModeInput() override;
    void SyncModeObjects() override;
    void DestroyModeObjects() override;

private:
    GeneratorSandboxVisualization* panel = nullptr; // owned by the object tree
    std::unique_ptr<GeneratorSandboxSimulation> simulation;
    GeneratorSandboxChannel* channel = nullptr; // the simulation's
};
