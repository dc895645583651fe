// Fakes of the platform objects the engine starts up on: a window system with one monitor and windows that
// open at once, an input system of a chosen platform, a recording device that can be told to fail one step,
// and a factory handing them out with per-step failure codes. Main thread only.
#pragma once

#include "kos_error_system.h"
#include "kos_input_system.h"
#include "kos_null_audio_device.h"
#include "kos_recording_device.h"
#include "kos_window_system.h"
#include "ostra_engine.h"

#include <string>

namespace enginefakes {

// Lets a test start the engine without a real window, GPU or sound card and fail startup at a
// chosen point. A test sets codes on the factory; the factory either returns its own code at once
// or builds the fake and passes the later codes on to it, so a failure can come from creating an
// object or from a later call on it. The codes are copied when an object is created, so they must
// be set before the engine asks for it. The shared live counters rise in the constructors and fall
// in the destructors, which shows after a teardown or failed start whether an object was left
// behind.
inline int liveWindowSystems = 0;
inline int liveInputSystems = 0;
inline int liveDevices = 0;

class FakeWindow : public koWindow {
public:
    FakeWindow() : koWindow(kPlatformSdlDesktop) {}
    int InitializeWindow(koWindow* parent, const wchar_t* title, int newStyle, int newX, int newY, int newWidth,
                         int newHeight, koMonitor* newMonitor, int newState, const float* color) override {
        // Fails before any geometry is stored, so a window that failed to open keeps its earlier
        // position, size and state.
        if (failCode != 0) {
            return failCode;
        }
        // ScreenToLocal works from these values: with x 100, y 50 and height 240, the screen point
        // (110, 60) becomes (10, 230).
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
        state = koWindowState::Visible;
        return 0;
    }
    // Screen to client with y up from the bottom edge.
    void ScreenToLocal(int* px, int* py) const override {
        *px -= x;
        *py = height - (*py - y);
    }
    // Calls the activation hooks directly, since ProcessMessages here delivers no events that
    // could trigger them.
    void SetActive(bool on) {
        if (on) {
            OnActivate();
        } else {
            OnDeactivate();
        }
    }

    int failCode = 0;
};

class FakeWindowSystem : public koWindowSystem {
public:
    FakeWindowSystem() : koWindowSystem(kPlatformSdlDesktop) { ++liveWindowSystems; }
    ~FakeWindowSystem() override { --liveWindowSystems; }
    int NewWindow(koWindow** out) override {
        if (newWindowCode != 0) {
            return newWindowCode;
        }
        // The window joins the system's list before it is initialized, so one whose
        // InitializeWindow fails is still in that list.
        FakeWindow* created = windows.New<FakeWindow>();
        // Copied per window: changing the system's code later affects only windows created after
        // that.
        created->failCode = initializeWindowCode;
        *out = created;
        return 0;
    }
    koMonitor* GetMonitorFromWindow(koWindow*) override { return GetMonitor(0); }
    koMonitor* NewMonitor() override { return monitors.New(kPlatformSdlDesktop); }
    int SurveyMonitors() override {
        if (surveyCode != 0) {
            return surveyCode;
        }
        // A repeated survey adds nothing, so the count stays at one monitor however often it runs.
        if (GetMonitorCount() == 0) {
            NewMonitor();
        }
        return 0;
    }
    int ProcessMessages() override { return 0; }

    int surveyCode = 0;
    int newWindowCode = 0;
    int initializeWindowCode = 0;
};

class FakeInputSystem : public koInputSystem {
public:
    explicit FakeInputSystem(int32_t platform) : koInputSystem(platform) { ++liveInputSystems; }
    ~FakeInputSystem() override { --liveInputSystems; }
    int RegisterDevices() override { return 0; }
};

// The device operations a test can make fail.
enum class DeviceStep {
    // No override tests for this value, so with it every operation goes through to the recording
    // device.
    None,
    Initialize,
    Context,
    OnScreenTarget,
    VertexBuffer,
    IndexBuffer,
    VertexShader,
    Link,
    ConstantBuffer,
    DestroyShader,
    Present
};

// A chosen step fails on every call, not just the first. The override returns before the base
// class runs, so the base neither records the call nor writes the output pointer. Pair a step with
// a non-zero code: with 0 the caller would be told of success while nothing was created.
class FakeDevice : public koRecordingDevice {
public:
    explicit FakeDevice(DeviceStep failing, int code) : koRecordingDevice(kApiOpenGL), failing(failing), code(code) {
        ++liveDevices;
    }
    ~FakeDevice() override { --liveDevices; }

    int InitializeDevice() override {
        return Fails(DeviceStep::Initialize) ? code : koRecordingDevice::InitializeDevice();
    }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override {
        return Fails(DeviceStep::Context) ? code : koRecordingDevice::CreateRenderingContext(context, window);
    }
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depth) override {
        return Fails(DeviceStep::OnScreenTarget)
                   ? code
                   : koRecordingDevice::CreateOnScreenRenderTarget(target, context, depth);
    }
    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keep) override {
        return Fails(DeviceStep::VertexBuffer) ? code : koRecordingDevice::CreateVertexBuffer(buffer, size, data, keep);
    }
    int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keep) override {
        return Fails(DeviceStep::IndexBuffer) ? code : koRecordingDevice::CreateIndexBuffer(buffer, size, data, keep);
    }
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keep) override {
        return Fails(DeviceStep::ConstantBuffer) ? code
                                                 : koRecordingDevice::CreateConstantBuffer(buffer, size, data, keep);
    }
    int CreateVertexShader(koShader** shader, const wchar_t* source, const wchar_t* compiled, const char* entry,
                           bool compile) override {
        return Fails(DeviceStep::VertexShader)
                   ? code
                   : koRecordingDevice::CreateVertexShader(shader, source, compiled, entry, compile);
    }
    int LinkProgram(koShaderProgram* program) override {
        return Fails(DeviceStep::Link) ? code : koRecordingDevice::LinkProgram(program);
    }
    int Present() override { return Fails(DeviceStep::Present) ? code : koRecordingDevice::Present(); }
    // On failure the base is not called, so the caller's shader pointer keeps its value.
    int DestroyShader(koShader** shader) override {
        return Fails(DeviceStep::DestroyShader) ? code : koRecordingDevice::DestroyShader(shader);
    }

private:
    bool Fails(DeviceStep step) const { return failing == step; }

    DeviceStep failing;
    int code;
};

// Hands out the fakes; a non-zero code makes that factory fail.
class FakeFactory : public obasic::PlatformFactory {
public:
    // The requested platform is ignored. The caller receives a newly allocated object, and the
    // factory keeps no pointer to it.
    int CreateWindowSystem(koWindowSystem** system, int32_t platform) override {
        if (windowSystemCode != 0) {
            return windowSystemCode;
        }
        auto* created = new FakeWindowSystem();
        created->surveyCode = surveyCode;
        created->newWindowCode = newWindowCode;
        created->initializeWindowCode = initializeWindowCode;
        *system = created;
        return 0;
    }
    // Reports inputPlatform instead of the platform asked for, so a test can pair the desktop
    // window system with another platform's input.
    int CreateInputSystem(koInputSystem** system, int32_t platform) override {
        if (inputSystemCode != 0) {
            return inputSystemCode;
        }
        *system = new FakeInputSystem(inputPlatform);
        return 0;
    }
    // The device reports OpenGL whatever api is requested.
    int CreateDevice(koDevice** device, int32_t api) override {
        if (deviceCode != 0) {
            return deviceCode;
        }
        *device = new FakeDevice(failingDeviceStep, deviceStepCode);
        return 0;
    }
    int CreateAudioSystem(koAudioSystem** system, int32_t api) override {
        if (audioSystemCode != 0) {
            return audioSystemCode;
        }
        *system = new koNullAudioSystem(audioDeviceCount);
        return 0;
    }

    // In these codes 0 means success. This one leaves no window system at all, while the next
    // three let it be created and fail later, in the survey, in NewWindow or in InitializeWindow.
    int windowSystemCode = 0;
    int surveyCode = 0;
    int newWindowCode = 0;
    int initializeWindowCode = 0;
    int inputSystemCode = 0;
    int32_t inputPlatform = kPlatformSdlDesktop;
    int deviceCode = 0;
    // Takes effect together with deviceStepCode, whereas deviceCode fails earlier, before a device
    // exists.
    DeviceStep failingDeviceStep = DeviceStep::None;
    int deviceStepCode = 0;
    int audioSystemCode = 0;
    // Passed to the null audio system as its device count.
    int32_t audioDeviceCount = 1;
};

// The title and shader directory are string literals, so the pointers stay valid in the returned
// copy.
inline OstraEngine::WindowSettings TestSettings() {
    OstraEngine::WindowSettings settings;
    settings.title = L"engine test";
    settings.width = 320;
    settings.height = 240;
    // A position away from the origin makes screen and client coordinates differ, so mixing them
    // up shows in a test.
    settings.x = 100;
    settings.y = 50;
    settings.graphicsApi = koDevice::kApiOpenGL;
    settings.shaderSourceDirectory = L"/shaders";
    return settings;
}

} // namespace enginefakes
