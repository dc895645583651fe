// Base of the game modes. A mode owns its simulation extensions (driven by the simulation host on the simulation
// thread) and refers to its scene objects (main thread). Attach, Detach and the periodic Serialize run on the
// simulation thread; everything else on the main thread, before the mode is attached or after it is detached for
// Serialize, OnLoaded and Load.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "simulation/common_controls_extension.h"
#include "ui/bounds.h"

class CameraController;
class GameApplication;
class GameMode;
class GameObject;
class Serializer;
class SimulationHost;

// The main-thread side of the host's messages about a mode (attached, detached). The mode manager that created the
// mode implements it; a mode without one (tests of the host) is left alone by those messages.
class GameModeMessageHandler {
public:
    virtual ~GameModeMessageHandler() = default;
    // The mode is now attached: it becomes current and builds its scene.
    virtual void OnGameModeAttached(GameMode* mode) = 0;
    // The mode was detached, or replaced while pending: it is saved and deleted (the handler takes it over).
    virtual void OnGameModeDetached(GameMode* mode) = 0;
};

class GameMode {
public:
    static constexpr double kListenerFieldOfView = 0.7679448708775556; // rad (44 degrees)
    static constexpr double kListenerLimit = 100.0;                    // each listener value within +-100
    static constexpr double kMinStoredZoom = 0.01;
    static constexpr double kMaxStoredZoom = 100.0;

    GameMode(int32_t modeId, bool allowsDemonMode) : demonModeAllowed(allowsDemonMode), id(modeId) {}
    // Deletes the mode's simulation extensions; the mode is detached and its objects destroyed before.
    virtual ~GameMode() = default;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // ---- The mode's operations ----

    // The world rectangle the scene is laid out in (the view height drives the listener distance).
    virtual Bounds GetViewRect() const { return {}; }
    virtual Bounds GetSubViewRect() const { return GetViewRect(); }
    virtual double GetGeneratorValue() const { return 0.0; }
    virtual double GetInputEnergy() const { return 0.0; }  // J, the engine's energy put in
    virtual double GetOutputEnergy() const { return 0.0; } // J, taken out
    // First call after construction; modes that own extensions may create them here.
    virtual void Bind(SimulationHost* simulationHost, GameApplication* application) {
        host = simulationHost;
        app = application;
    }
    virtual void CreateObjects() {}  // after the attach, main thread
    virtual void DestroyObjects() {} // after the detach: marks the mode's objects deleted and forgets them
    // Simulation thread, from SimulationHost::ApplyPendingGameMode: adds the mode's extensions with AddExtension
    // (common controls first) ...
    virtual void Attach(SimulationHost* simulationHost) = 0;
    // ... and removes them with RemoveExtension in reverse order.
    virtual void Detach(SimulationHost* simulationHost) = 0;
    // The whole mode state, extension by extension, in a fixed order, in the archive's direction.
    virtual void Serialize(Serializer& archive) {}
    // After a load: the loaded simulation-side input records become the interface-side ones.
    virtual void OnLoaded() {}
    // Hands a written archive to the save manager under the mode's file name: at once when `now` (the archive is
    // released afterwards), otherwise queued.
    virtual void Save(std::unique_ptr<Serializer> archive, bool now) {}
    // Fills the archive with the bytes of the mode's save; false when there is none.
    virtual bool Load(Serializer& archive) { return false; }
    // The mode's save file name (cloud storage); null for a mode that keeps no save.
    virtual const char* GetSaveFileName() const { return nullptr; }
    virtual void SyncObjects() {} // once, right after CreateObjects
    // Every state channel of the mode read at t (simulated ns) into the interface-side copies.
    virtual void ReadState(uint64_t t) {}
    // The interface-side input records pushed into their channels stamped t (simulated ns).
    virtual void PublishInput(uint64_t t) {}
    // Every frame: the camera view into the controls' input record (see the helper below).
    virtual void StoreListenerView() {}
    virtual std::array<float, 2> GetCameraPosition() const { // x, y of the camera's centre
        const Bounds view = GetViewRect();
        return {view.CenterX(), view.CenterY()};
    }
    virtual float GetZoom() const { return 1.0f; }
    // 0..1; 0 without controls.
    virtual double GetDemonModeFactor() const {
        CommonControlsExtension* controls = GetControls();
        return controls != nullptr ? controls->StateQueue().InterpolatedRecord().demonBlend : 0.0;
    }
    virtual bool IsDemonMode() const {
        CommonControlsExtension* controls = GetControls();
        return controls != nullptr && controls->StateQueue().InterpolatedRecord().demonFlag != 0;
    }
    virtual CommonControlsExtension* GetControls() const { return nullptr; }
    virtual GameObject* GetDebugPanel() const { return nullptr; }
    // True while the mode's simulation has not yet taken its first step; copied into the attach message.
    virtual bool IsUnstepped() const { return false; }
    // The simulation pause chosen by the player: the paused byte of the controls' interface-side input record.
    virtual bool IsPaused() const {
        CommonControlsExtension* controls = GetControls();
        return controls != nullptr && controls->InputQueue().PendingRecord().paused != 0;
    }
    // Reaches the simulation with the next PublishInput. Nothing without controls.
    virtual void SetPaused(bool paused) {
        if (CommonControlsExtension* controls = GetControls()) {
            controls->InputQueue().PendingRecord().paused = paused ? 1 : 0;
        }
    }

    // ---- Helpers of the base ----

    // x, y of the camera, the listener distance (zoom x view height / (2 atan(fov)), never negative) and 1.
    std::array<double, 4> GetListenerView() const {
        const Bounds view = GetViewRect();
        const std::array<float, 2> centre = GetCameraPosition();
        const double height = static_cast<double>(view.y1) - static_cast<double>(view.y0);
        const double distance =
            std::max(0.0, static_cast<double>(GetZoom()) * height / (2.0 * std::atan(kListenerFieldOfView)));
        return {centre[0], centre[1], distance, 1.0};
    }
    // The listener view, each value within +-100, into the controls' interface-side listener box, and the zoom
    // within 0.01..100 into their stored zoom. Modes call it from StoreListenerView with their own controls.
    void StoreListenerView(CommonControlsExtension* controls) const {
        CommonControlsInput& input = controls->InputQueue().PendingRecord();
        const std::array<double, 4> view = GetListenerView();
        for (int32_t i = 0; i < 4; ++i) {
            input.listenerView[i] = std::clamp(view[i], -kListenerLimit, kListenerLimit);
        }
        input.zoom = std::clamp(static_cast<double>(GetZoom()), kMinStoredZoom, kMaxStoredZoom);
    }

    // The controls' listener box and stored zoom into the camera: the box's centre becomes its target and resting
    // pan, the stored zoom its target zoom (within the camera's limits) and its resting zoom springs (as stored).
    // Modes call it from SyncObjects. Defined with the application (game_mode.cpp), which links the scene.
    static void RestoreCamera(CameraController* camera, CommonControlsExtension* controls);

    int32_t GetId() const { return id; }

    bool demonModeAllowed = false;
    SimulationHost* host = nullptr; // set by Bind
    GameApplication* app = nullptr; // set by Bind
    int32_t id = 0;                 // 0 steam-engine sandbox, 1 campaign, 2 generator sandbox; the save's kind
    // Main thread: handles the host's attach and detach messages about this mode; set by the mode manager.
    GameModeMessageHandler* messageHandler = nullptr;
};
