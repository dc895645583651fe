// Steps interface widgets headless, frame by frame, on the real GameApplication: a window, mouse and keyboard
// of our own that tests script, the application's and the mode's paused flags, a recorder of the sound requests
// and notices, the shape tessellator and both text renderers over a small glyph pack, and the frame driver's
// object passes in the frame loop's order. Other interface test folders include it. Main thread.
#pragma once

#include "../app/object_test_support.h"
#include "../graphics/instanced_drawing_fixture.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "graphics/shaders.h"
#include "kos_keyboard.h"
#include "kos_mouse.h"
#include "kos_recording_device.h"
#include "kos_window.h"
#include "ui/notification_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

// A game mode whose pause the test sets.
using apptest::PausableMode;

// An open, active window of a fixed client size at the desktop origin; client y runs up from the bottom edge.
class HarnessWindow : public koWindow {
public:
    HarnessWindow(int clientWidth, int clientHeight) : koWindow(kPlatformSdlDesktop) {
        width = clientWidth;
        height = clientHeight;
        state = koWindowState::Visible;
        OnActivate();
    }
    void ScreenToLocal(int* px, int* py) const override { *py = height - *py; }
    // A new client size for layout tests; the scripted mouse keeps the harness's screen constants.
    void Resize(int clientWidth, int clientHeight) {
        width = clientWidth;
        height = clientHeight;
    }
};

struct SoundRequest {
    int32_t group = 0;
    float volume = 0.0f;
    bool usesSimulationVolume = false;
};

class FeedbackRecorder : public InterfaceFeedbackListener {
public:
    void SoundRequested(int32_t group, float volume, bool usesSimulationVolume) override {
        sounds.push_back({group, volume, usesSimulationVolume});
    }
    void NotificationPosted(const NotificationRequest& request) override { notices.push_back(request); }
    int CountSounds(int32_t group) const {
        int count = 0;
        for (const SoundRequest& sound : sounds) {
            count += (sound.group == group) ? 1 : 0;
        }
        return count;
    }
    std::vector<std::string> NoticeTitles() const {
        std::vector<std::string> titles;
        for (const NotificationRequest& notice : notices) {
            titles.push_back(notice.Title);
        }
        return titles;
    }
    void Clear() {
        sounds.clear();
        notices.clear();
    }

    std::vector<SoundRequest> sounds;
    std::vector<NotificationRequest> notices;
};

class UiHarness {
public:
    static constexpr int kScreenWidth = 1280; // px
    static constexpr int kScreenHeight = 800;
    static constexpr float kFrame = 1.0f / 60.0f;    // s
    static constexpr float kWorldPerPixel = 0.0001f; // world units per screen pixel (camera and interface scale)

    UiHarness() : window(kScreenWidth, kScreenHeight) {
        EXPECT_EQ(device.InitializeDevice(), 0);
        OstraEngine& engine = app.engine;
        engine.device = &device;
        engine.assetManager.engine = &engine;
        engine.window = &window;
        engine.mouse = &mouse;
        engine.keyboard = &keyboard;
        geometry.Allocate(1 << 16, 1 << 18);
        app.currentMode = &mode;
        app.paused = false;
        app.cameraScale = kWorldPerPixel;
        app.uiScale = kWorldPerPixel;
        app.feedbackListener = &recorder;
        EXPECT_EQ(device.CreateVertexBuffer(&gpuInstances, kInstanceCount * 16, nullptr, false), 0);
        EXPECT_EQ(instances.Initialize(gpuInstances, kInstanceCount), 0);
        const std::vector<uint8_t> pack = instanced_fixtures::GlyphPack("ui", kGlyphs);
        EXPECT_EQ(engine.assetManager.LoadSceneData(pack.data(), pack.size(), true, false), 0);
        EXPECT_GT(font.Load(engine.assetManager, "ui", 1.0f, kRubikExtraBoldTables), 0);
        app.textRenderer = MakeRenderer(shaders.GetMainStageFlags());
        app.uiTextRenderer = MakeRenderer(shaders.GetUiStageFlags());
        MoveMouse(0, 0);
    }

    ~UiHarness() {
        app.engine.assetManager.Destroy();
        device.DestroyGPUBuffer(&gpuInstances);
        app.engine.device = nullptr;
        app.engine.window = nullptr;
        app.engine.mouse = nullptr;
        app.engine.keyboard = nullptr;
        app.currentMode = nullptr;
        app.feedbackListener = nullptr;
    }

    // ---- Objects ----

    // A new top-level object, queued and initialised as every creator does; it joins at the next frame.
    template <class T> T* Create() {
        T* object = new T();
        app.AddObject(object);
        object->Initialize(&app);
        return object;
    }

    // ---- Scripted input ----

    // Puts the pointer at a whole-pixel offset from the screen centre (y up); in world units that is
    // kWorldPerPixel per pixel from the origin, the camera sitting at (0, 0).
    void MoveMouse(int offsetX, int offsetY) {
        mouse.SetScreenPosition(kScreenWidth / 2 + offsetX, kScreenHeight - (kScreenHeight / 2 + offsetY));
    }
    void PressMouse(int button = 0) { mouse.SetButtonState(button, koMouseButtonState::Pressed); }
    void ReleaseMouse(int button = 0) { mouse.SetButtonState(button, koMouseButtonState::Released); }
    void HoldKey(int key) { keyboard.SetKeyState(key, koKeyState::Pressed, koKeyCondition::None); }
    void ReleaseKey(int key) { keyboard.SetKeyState(key, koKeyState::Released, koKeyCondition::None); }
    // A press and release over the pointer's current place, one frame each.
    void Click() {
        PressMouse();
        Step();
        ReleaseMouse();
        Step();
    }

    // ---- Paused flags ----

    void SetPaused(bool paused) { app.paused = paused; }          // the interface world
    void SetModePaused(bool paused) { mode.modePaused = paused; } // the current mode's simulation

    // ---- Frame driver ----

    // Runs frames of length frameLength (s). afterProcess, when given, runs in each frame between the process
    // pass and the render pass, while the one-frame flags are still up.
    void Step(int frames = 1, float frameLength = kFrame, const std::function<void()>& afterProcess = {}) {
        for (int i = 0; i < frames; ++i) {
            RunFrame(frameLength, afterProcess);
        }
    }
    void StepWith(const std::function<void()>& afterProcess, int frames = 1) { Step(frames, kFrame, afterProcess); }

    // Draw calls queued in a layer during the last frame.
    int32_t QueuedDraws(int32_t layer) const { return app.engine.GetLayer(layer).count; }
    // The glyph instances the text renderers wrote in the last frame, in the order written.
    std::vector<InstanceBuffer::Instance> DrawnGlyphs() const {
        return {instances.GetInstances(), instances.GetInstances() + lastFrameGlyphs};
    }

    GameApplication app;
    FeedbackRecorder recorder;
    PausableMode mode;
    koMouse mouse;
    koKeyboard keyboard;
    HarnessWindow window;
    Shaders& shaders = app.shaders;
    GeometryGenerator& geometry = app.geometry;
    GeometryFont font;
    InstanceBuffer& instances = app.instanceBuffer; // the application's own

private:
    static constexpr int64_t kInstanceCount = 16384;
    static constexpr const char* kGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:-!?";

    GeometryTextRenderer* MakeRenderer(uint64_t stageMask) {
        auto* renderer = new GeometryTextRenderer();
        app.AddObject(renderer);
        renderer->Initialize(&app);
        renderer->Initialize(&font, &instances, stageMask);
        return renderer;
    }

    // The object passes in the frame loop's order: activation, removal, begin-frame, mouse dispatch, pulses,
    // update, process, render and late render; then the engine ages the keys and the frame's drawing is dropped.
    void RunFrame(float frameLength, const std::function<void()>& afterProcess) {
        const float dt = GameApplication::ObjectFrameStep(frameLength);
        app.engine.ClearDrawQueue();
        geometry.Reset();
        app.ActivatePendingObjects();
        app.RemoveDeletedObjects();
        app.BeginObjectFrame();
        app.DispatchMouse();
        app.StepPulses(dt);
        app.UpdateObjects(dt);
        app.ProcessObjects(dt);
        if (afterProcess) {
            afterProcess();
        }
        app.RenderObjects();
        lastFrameGlyphs = instances.GetUsed();
        instances.Flush(&device);
        keyboard.UpdateKeyStates();
    }

    koRecordingDevice device;
    koGPUBuffer* gpuInstances = nullptr;
    int64_t lastFrameGlyphs = 0;
};

} // namespace uitest
