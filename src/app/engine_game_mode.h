// Base of the game modes built around the steam engine: it owns the common controls and the engine model, refers
// to the background grid, the drawn engine and the camera, and keeps the mode's save under one file name. A mode
// may add one simulation extension of its own (a generator bench, the campaign), which is attached after the
// engine, serialized before it, and exchanges its records with the interface between the engine's and the
// controls'. Attach, Detach and the periodic Serialize run on the simulation thread, everything else on the main
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "app/game_mode.h"
#include "scene/engine_io.h"
#include "simulation/varnholt.h"

class CameraController;
class EngineRepairEventHandler;
class GridObject;
class SimulationExtension;
class SteamEngineVisualization;
struct SceneBinding;

class EngineGameMode : public GameMode {
public:
    ~EngineGameMode() override;

    // Safe to repeat: every reference is cleared by the first call.
    void DestroyObjects() override;
    // The controls, the engine, then the mode's own extension; Detach in reverse.
    void Attach(SimulationHost* simulationHost) override;
    void Detach(SimulationHost* simulationHost) override;
    // The mode's own extension, the engine, the controls.
    void Serialize(Serializer& archive) override;
    void OnLoaded() override;
    void Save(std::unique_ptr<Serializer> archive, bool now) override;
    bool Load(Serializer& archive) override;
    const char* GetSaveFileName() const override { return saveFileName; }
    void SyncObjects() override;
    void ReadState(uint64_t t) override;
    // Each channel on its own: one that is full (the simulation has stalled) skips this frame.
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
    SteamEngineVisualization* GetEngineScene() const { return engineScene; }

protected:
    // sceneRect: the world rectangle whose centre is the camera's home and the listener's start.
    EngineGameMode(int32_t modeId, bool allowsDemonMode, const char* saveFile, Bounds sceneRect);

    // ---- What a mode with its own extension adds (nothing by default) ----

    virtual SimulationExtension* GetModeExtension() const { return nullptr; }
    virtual void ReadModeState(uint64_t t) {}
    virtual void PublishModeInput(uint64_t t) {}
    // After a load: the extension's loaded input record becomes the interface-side one.
    virtual void StageLoadedModeInput() {}
    // From SyncObjects, after the engine scene and before the grid and camera.
    virtual void SyncModeObjects() {}
    // From DestroyObjects, after the engine scene and before the camera and grid.
    virtual void DestroyModeObjects() {}

    // ---- Helpers for the modes ----

    // For a mode laid out on the 6 x 3 grid over sceneRect: the rectangle with its height scaled by 0.97 about its
    // centre, and the grid's top-left 2 x 2 cells (where the engine scene sits).
    Bounds LayoutViewRect() const;
    Bounds LayoutSubViewRect() const;

    // Fresh controls and engine wired to each other, their interface-side records bound to the engine scene's
    // input and output. The engine is freed before the controls it refers to.
    void CreateEngine();
    // The listener at the scene centre, zoom 1, each value within the listener limits.
    void ResetListener();
    // The engine scene registered (not yet built): the mode sets its options, then calls BuildEngineScene.
    SteamEngineVisualization* RegisterEngineScene();
    // Builds the engine scene with the mode's engine and the host's channel; a null handler gets the plain
    // boiler repair, kept alive as long as the scene.
    void BuildEngineScene(EngineRepairEventHandler* repairHandler);
    void CreateGrid();
    // The generator modes' BRAKE and BRAKE STOP value labels: both to the right of their controls, one above the
    // other, in text twice the usual height. Set on the sliders, which lay their labels out every frame.
    void PlaceBrakeLabels();
    // The camera on the scene centre at zoom 1; its home view is that point, followed by the given views.
    void CreateCamera(std::initializer_list<Bounds> extraViews);

    // Queued on the application and initialised, as every creator of a top-level object does.
    template <class T> T* Register() {
        T* object = new T();
        RegisterObject(object);
        return object;
    }
    // Marks the object deleted and forgets it; nothing when already null.
    static void DeleteObject(GameObject*& object);
    template <class T> static void DeleteObject(T*& object) {
        GameObject* base = object;
        DeleteObject(base);
        object = nullptr;
    }

    const char* const saveFileName;
    const Bounds sceneRect;
    // Scene objects: owned by the object tree.
    SteamEngineVisualization* engineScene = nullptr;
    GridObject* grid = nullptr;
    CameraController* camera = nullptr;
    GameObject* debugPanel = nullptr; // never created in this program
    // Declared before the engine, and both before any extension of a derived mode: those are deleted first and
    // refer to them.
    std::unique_ptr<CommonControlsExtension> controls;
    std::unique_ptr<Varnholt> engine;
    EngineIo engineIo; // the engine's main-side input and interpolated state, bound to the scene

private:
    void RegisterObject(GameObject* object);
};
