// Game mode 0, the sandbox with the steam engine alone: the engine model and the common controls on the
// simulation side, and the background grid, the drawn engine and the camera in the scene. Its save is
// "vnh_base.dat" in cloud storage. Attach, Detach and the periodic Serialize run on the simulation thread,
// everything else on the main thread.
#pragma once

#include "app/game_mode.h"
#include "scene/engine_io.h"
#include "simulation/varnholt.h"

#include <array>
#include <cstdint>
#include <memory>

class CameraController;
class EngineRepairEventHandler;
class GridObject;
class SteamEngineVisualization;

class BaseGameMode final : public GameMode {
public:
    static constexpr int32_t kModeId = 0;
    static constexpr const char* kSaveFileName = "vnh_base.dat";
    // The world rectangle the scene is laid out in: 0.3484444 x 0.196 about (0.056726597, 0.0015420499).
    static constexpr Bounds kSceneRect{-0.1174956f, -0.09645795f, 0.2309488f, 0.09954204f};

    BaseGameMode();
    ~BaseGameMode() override;

    Bounds GetViewRect() const override { return kSceneRect; }
    Bounds GetSubViewRect() const override { return kSceneRect; }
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
    // The camera's springs; the scene centre at zoom 1 while the mode has no scene.
    std::array<float, 2> GetCameraPosition() const override;
    float GetZoom() const override;
    CommonControlsExtension* GetControls() const override { return controls.get(); }
    GameObject* GetDebugPanel() const override { return debugPanel; }

    Varnholt* GetEngine() const { return engine.get(); }
    CameraController* GetCamera() const { return camera; }
    GridObject* GetGrid() const { return grid; }
    SteamEngineVisualization* GetVisualization() const { return visualization; }

private:
    std::unique_ptr<EngineRepairEventHandler> repairHandler;
    SteamEngineVisualization* visualization = nullptr; // scene objects: owned by the object tree
    // Declared before the engine, which is deleted first and refers to them.
    std::unique_ptr<CommonControlsExtension> controls;
    std::unique_ptr<Varnholt> engine;
    EngineIo engineIo; // the engine's main-side input and interpolated state, bound to the scene
    CameraController* camera = nullptr;
    GridObject* grid = nullptr;
    GameObject* debugPanel = nullptr; // none in a release build
};
