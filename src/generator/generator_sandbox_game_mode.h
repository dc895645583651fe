// Game mode 2, the generator sandbox: the steam engine drives the generator on a test bench with a control panel
// for the engine, the generator, the transmission and the feedback controller. It owns the common controls, the
// engine model and the sandbox simulation, and refers to its scene (grid, engine scene, panel, camera). Its save
// is "vnh_wirevale_sndbox.dat" in cloud storage. Attach, Detach and the periodic Serialize run on the simulation
// thread, everything else on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/game_mode.h"
#include "scene/engine_io.h"

class CameraController;
class GeneratorSandboxSimulation;
class GeneratorSandboxVisualization;
class GridObject;
class SteamEngineVisualization;
class Varnholt;
struct GeneratorSandboxChannel;

class GeneratorSandboxGameMode final : public GameMode {
public:
    static constexpr int32_t kModeId = 2;
    static constexpr const char* kSaveFileName = "vnh_wirevale_sndbox.dat";
    // A 0.3555555 x 0.2 rectangle about (0.055, 0) scaled by 1.4 about its top-left corner, in single precision.
    static constexpr Bounds kModeRect{-0.12277775f, -0.18f, 0.375f, 0.1f};
    static constexpr int32_t kGridColumns = 6;
    static constexpr int32_t kGridRows = 3;

    GeneratorSandboxGameMode();
    ~GeneratorSandboxGameMode() override;

    // The mode rectangle with its height scaled by 0.97 about its centre.
    Bounds GetViewRect() const override;
    // The top-left 2 x 2 cells of the 6 x 3 grid: where the engine scene sits.
    Bounds GetSubViewRect() const override;
    // J the generator has delivered (its energy counter).
    double GetGeneratorValue() const override;
    // J of fuel burnt and J delivered since the last efficiency reset: their ratio is the bench's efficiency.
    double GetInputEnergy() const override;
    double GetOutputEnergy() const override;
    void Bind(SimulationHost* simulationHost, GameApplication* application) override;
    void CreateObjects() override;
    // Safe to repeat: every reference is cleared by the first call.
    void DestroyObjects() override;
    void Attach(SimulationHost* simulationHost) override;
    void Detach(SimulationHost* simulationHost) override;
    void Serialize(Serializer& archive) override;
    void OnLoaded() override;
    void Save(std::unique_ptr<Serializer> archive, bool now) override;
    bool Load(Serializer& archive) override;
    const char* GetSaveFileName() const override { return kSaveFileName; }
    void SyncObjects() override;
    void ReadState(uint64_t t) override;
    void PublishInput(uint64_t t) override;
    void StoreListenerView() override;
    std::array<float, 2> GetCameraPosition() const override;
    float GetZoom() const override;
    CommonControlsExtension* GetControls() const override { return controls.get(); }
    GameObject* GetDebugPanel() const override { return debugPanel; }
    bool IsUnstepped() const override;

    Varnholt* GetEngine() const { return engine.get(); }
    GeneratorSandboxSimulation* GetSimulation() const { return simulation.get(); }
    GeneratorSandboxChannel* GetChannel() const { return channel; }
    GeneratorSandboxVisualization* GetPanel() const { return panel; }
    SteamEngineVisualization* GetVisualization() const { return visualization; }
    CameraController* GetCamera() const { return camera; }

private:
    // Scene objects: owned by the object tree.
    SteamEngineVisualization* visualization = nullptr;
    GeneratorSandboxVisualization* panel = nullptr;
    GridObject* grid = nullptr;
    CameraController* camera = nullptr;
    GameObject* debugPanel = nullptr; // never created here
    // Declared before the engine and the simulation, which are deleted first and refer to them.
    std::unique_ptr<CommonControlsExtension> controls;
    std::unique_ptr<Varnholt> engine;
    std::unique_ptr<GeneratorSandboxSimulation> simulation;
    GeneratorSandboxChannel* channel = nullptr; // the simulation's
    EngineIo engineIo;                          // the engine's main-side input and interpolated state
};
