// The engine object: start-up, shutdown, the frame, input queries and audio-device upkeep. The draw queue lives
// in draw_queue.cpp, the built-in shaders in built_in_shaders.cpp. Main thread only.
//
// Sections: platform seam | construction | start-up | shutdown | frame | input | audio and resources
#include "ostra_engine.h"

#include "kos_audio_system.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_input_system.h"
#include "kos_text_encoding.h"
#include "kos_timing_system.h"
#include "kos_window_system.h"
#include "standard_shader_data.h"

#include <algorithm>
#include <new>

namespace {

// Brings the window, input, device, audio, UI, console and shaders up in order of dependence, runs
// the frame around them and takes them down again. CreateGameWindow stops at the first failure and
// leaves what it has made in the members; Destroy goes on past failures, tests those members for
// null and returns the first error, so it also clears up a start-up that stopped halfway. In
// between, the game calls StartFrame, makes its queries and queues its drawing, then calls
// EndFrame. The queries and audio calls test their system for null and fall back to a neutral
// result. The destructor does not call Destroy, so the owner must.
constexpr const char* kOstraEngineSourceFile = "ostra_engine";
constexpr int32_t kBreakdownSamples = 1024;

// The built-in quad: four standard vertices and six indices.
constexpr obasic::StandardVertex kQuadVertices[4] = {
    {{-1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
    {{1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
    {{1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
    {{-1.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
};
// Two triangles sharing the diagonal from corner 2 (bottom right) to corner 0 (top left). Both run
// counter-clockwise with y up; a changed order must keep the two alike, or culling would drop one
// half.
constexpr uint16_t kQuadIndices[6] = {2, 1, 0, 3, 2, 0};

// Keeps the first failure of a sequence that goes on past failures.
void KeepFirst(int* first, int code) {
    if (*first == koResult::kSuccess) {
        *first = code;
    }
}

} // namespace

// ---- Platform seam ----

namespace obasic {

// Objects from these four methods are not given back to the factory: OstraEngine ends them with
// the ko classes' own Destroy functions, and the device with DestroyDevice and delete. Whatever is
// returned here must suit that.
int PlatformFactory::CreateWindowSystem(koWindowSystem** system, int32_t platform) {
    return koWindowSystem::CreateWindowSystem(system, platform);
}

int PlatformFactory::CreateInputSystem(koInputSystem** system, int32_t platform) {
    return koInputSystem::CreateInputSystem(system, platform);
}

int PlatformFactory::CreateDevice(koDevice** device, int32_t api) {
    return koDevice::CreateDevice(device, api);
}

int PlatformFactory::CreateAudioSystem(koAudioSystem** system, int32_t api) {
    return koAudioSystem::CreateAudioSystem(system, api);
}

PlatformFactory& PlatformFactory::GetDefault() {
    // Built on the first call and shared by every engine that keeps the default; the engine holds
    // a plain pointer and does not free it.
    static PlatformFactory factory;
    return factory;
}

} // namespace obasic

// ---- Construction ----

OstraEngine::OstraEngine() : platformFactory(&obasic::PlatformFactory::GetDefault()) {
    for (DrawLayer& layer : drawLayers) {
        layer.calls = new (std::nothrow) DrawCall[DrawLayer::kInitialCapacity];
        // A failed allocation is recorded as capacity 0, so the capacity never promises more room
        // than the array has.
        layer.capacity = (layer.calls != nullptr) ? DrawLayer::kInitialCapacity : 0;
    }
}

OstraEngine::~OstraEngine() {
    for (DrawLayer& layer : drawLayers) {
        delete[] layer.calls;
    }
    delete[] objectData;
}

int OstraEngine::Raise(int code, int line, const char* message) {
    return koErrorSystem::GetInstance().RaiseError(code, line, nullptr, kOstraEngineSourceFile, message);
}

// ---- Start-up ----

int OstraEngine::CreateGameWindow(const WindowSettings& settings) {
    // Stored before any step that can fail, because ReleaseGraphics calls the handler even after
    // an incomplete start-up.
    eventHandler = settings.eventHandler;
    int code = InitializeWindowAndInput(settings);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = InitializeDeviceAndAudio(settings);
    if (code != koResult::kSuccess) {
        return code;
    }
    // Needs the rendering context that InitializeDeviceAndAudio made, and must itself precede the
    // shaders, since InitializeConsoleShaders passes this target on.
    code = device->CreateOnScreenRenderTarget(&mainRenderTarget, renderingContext, settings.depthBuffer);
    if (code != koResult::kSuccess) {
        return code;
    }
    mainRenderTarget->SetDebugName("MAIN_RENDER_TARGET");
    code = CreateBuiltInQuad();
    if (code != koResult::kSuccess) {
        return code;
    }
    uiRenderer.engine = this;
    code = uiRenderer.Initialize(kUiVertexCapacity);
    if (code != koResult::kSuccess) {
        return code;
    }
    // The console draws through uiRenderer, so it is set up after it and destroyed before it in
    // ReleaseGraphics.
    console.engine = this;
    console.uiRenderer = &uiRenderer;
    code = console.Initialize();
    if (code != koResult::kSuccess) {
        return code;
    }
    code = InitializeShaders(settings.shaderSourceDirectory, settings.compiledShaderDirectory, settings.compileShaders);
    if (code != koResult::kSuccess) {
        return code;
    }
    timingSystem = &koTimingSystem::GetInstance();
    timingSystem->Initialize();
    // Destroy leaves the timer's channels alone, so a second start-up of the same engine finds
    // them and must not create them again.
    if (breakdownTimer.FindChannel("Frame Full") == nullptr) {
        breakdownTimer.CreateChannel("Frame Full", kBreakdownSamples);
        breakdownTimer.CreateChannel("Scene", kBreakdownSamples);
    }
    breakdownTimer.SetLoggingEnabled(false);
    // A std::wstring must not be built from a null pointer, so null becomes an empty string. A
    // directory "logs" gives "logs/frame_breakdown_log.csv".
    const std::wstring logDirectory = (settings.loggingDirectory != nullptr) ? settings.loggingDirectory : L"";
    breakdownTimer.OpenLogFile(koWideToUtf8(logDirectory + L"/frame_breakdown_log.csv"));
    initialized = true;
    // Runs the resize handling once with the size the window really got, now that windowHandler
    // has its device, context and engine.
    windowHandler.OnResizeWindow(window->GetWidth(), window->GetHeight());
    return koResult::kSuccess;
}

int OstraEngine::InitializeWindowAndInput(const WindowSettings& settings) {
    int code = platformFactory->CreateWindowSystem(&windowSystem, kPlatform);
    if (code != koResult::kSuccess) {
        return code;
    }
    windowSystem->ConnectInstance(settings.instance);
    code = windowSystem->SurveyMonitors();
    if (code != koResult::kSuccess) {
        return code;
    }
    // Monitor 0 is asked for only after SurveyMonitors has succeeded.
    koMonitor* monitor = windowSystem->GetMonitor(0);
    code = windowSystem->NewWindow(&window);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = window->InitializeWindow(nullptr, koWideToUtf8(settings.title), settings.style, settings.x, settings.y,
                                    settings.width, settings.height, monitor, settings.state, settings.backgroundColor);
    if (code != koResult::kSuccess) {
        return code;
    }
    window->SetMinimumSize(settings.minimumWidth, settings.minimumHeight);
    // Attached after InitializeWindow, so events raised while the window is being made do not
    // reach it. Its device and context are filled in later, by InitializeDeviceAndAudio.
    window->AttachEventHandler(&windowHandler);
    code = platformFactory->CreateInputSystem(&inputSystem, kPlatform);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = windowSystem->AssignInputSystem(inputSystem);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = inputSystem->Initialize();
    if (code != koResult::kSuccess) {
        return code;
    }
    // Borrowed from the input system: Destroy clears both pointers before that system goes and
    // does not free them.
    keyboard = inputSystem->GetVirtualKeyboard();
    mouse = inputSystem->GetVirtualMouse();
    return koResult::kSuccess;
}

int OstraEngine::InitializeDeviceAndAudio(const WindowSettings& settings) {
    int code = platformFactory->CreateDevice(&device, settings.graphicsApi);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = device->InitializeDevice();
    if (code != koResult::kSuccess) {
        return code;
    }
    // Failing to create the audio system itself does end start-up, unlike a missing device below.
    code = platformFactory->CreateAudioSystem(&audioSystem, kAudioApi);
    if (code != koResult::kSuccess) {
        return code;
    }
    // A machine without sound starts without an audio device; neither step stops start-up.
    audioDevice = nullptr;
    if (audioSystem->EnumerateDevices() == koResult::kSuccess) {
        // The result is not checked because audioDevice may stay null: users of it test for that,
        // and UpdateAudioDevice tries to connect again.
        audioSystem->ConnectDefaultDevice(window, &audioDevice);
    }
    code = device->CreateRenderingContext(&renderingContext, window);
    if (code != koResult::kSuccess) {
        return code;
    }
    windowHandler.device = device;
    windowHandler.context = renderingContext;
    windowHandler.engine = this;
    return koResult::kSuccess;
}

int OstraEngine::CreateBuiltInQuad() {
    // sizeof covers the whole array, here and for the indices (six of 2 bytes, 12 in all). If the
    // index buffer fails, the vertex buffer stays in its member for ReleaseGraphics.
    const int code = device->CreateVertexBuffer(&quadVertexBuffer, sizeof(kQuadVertices), kQuadVertices, false);
    if (code != koResult::kSuccess) {
        return code;
    }
    return device->CreateIndexBuffer(&quadIndexBuffer, sizeof(kQuadIndices), kQuadIndices, false);
}

int OstraEngine::InitializeShaderSet(obasic::ShaderSet* set) {
    return set->Initialize(device);
}

int OstraEngine::InitializeConsoleShaders(obasic::ShaderSet* set) {
    return uiRenderer.consoleShaders.Initialize(set, mainRenderTarget, consoleProgram, consoleInputLayout);
}

// ---- Shutdown ----

int OstraEngine::Destroy() {
    // Graphics go first, while the window that the rendering context was made for still exists.
    // Audio follows, as its device was connected with that window too, and only then are the
    // windows closed.
    int first = ReleaseGraphics();
    if (audioSystem != nullptr) {
        if (audioDevice != nullptr) {
            KeepFirst(&first, audioSystem->DisconnectDevice(audioDevice));
        }
        KeepFirst(&first, koAudioSystem::DestroyAudioSystem(&audioSystem));
    }
    audioDevice = nullptr;
    keyboard = nullptr;
    mouse = nullptr;
    if (windowSystem != nullptr) {
        windowSystem->CloseAllWindows();
        window = nullptr;
        KeepFirst(&first, koWindowSystem::DestroyWindowSystem(&windowSystem));
    }
    window = nullptr;
    // Comes after the window system, which was handed this input system by AssignInputSystem and
    // must not outlive it.
    if (inputSystem != nullptr) {
        KeepFirst(&first, koInputSystem::DestroyInputSystem(&inputSystem));
    }
    initialized = false;
    ClearDrawQueue();
    return first;
}

int OstraEngine::ReleaseGraphics() {
    int first = koResult::kSuccess;
    // The game is told first, so it can release its own textures and buffers while the device
    // still works. Assets, console and UI follow for the same reason.
    if (eventHandler != nullptr) {
        eventHandler->OnReleaseGraphics();
    }
    KeepFirst(&first, assetManager.Destroy());
    KeepFirst(&first, console.Destroy());
    KeepFirst(&first, uiRenderer.Destroy());
    // Cleared before the device goes: the window is still open here, and an event arriving later
    // in the shutdown must not find a stale pointer.
    windowHandler.device = nullptr;
    windowHandler.context = nullptr;
    if (device != nullptr) {
        // These helpers take the address of a member, skip what was never made and set the member
        // to null even when the release fails, so nothing is released twice.
        auto releaseBuffer = [&](koGPUBuffer** buffer) {
            if (*buffer != nullptr) {
                KeepFirst(&first, device->DestroyGPUBuffer(buffer));
                *buffer = nullptr;
            }
        };
        auto releaseShader = [&](koShader** shader) {
            if (*shader != nullptr) {
                KeepFirst(&first, device->DestroyShader(shader));
                *shader = nullptr;
            }
        };
        auto releaseProgram = [&](koShaderProgram** program) {
            if (*program != nullptr) {
                KeepFirst(&first, device->DestroyShaderProgram(program, false));
                *program = nullptr;
            }
        };
        auto releaseLayout = [&](koInputLayout** layout) {
            if (*layout != nullptr) {
                KeepFirst(&first, device->DestroyInputLayout(layout));
                *layout = nullptr;
            }
        };
        releaseBuffer(&quadIndexBuffer);
        releaseBuffer(&quadVertexBuffer);
        releaseBuffer(&sharedConstantBuffer);
        // A new built-in shader, program or layout must be added to these lists as well, or this
        // method will not release it.
        for (koShader** shader : {&standardVertexShader, &skinnedVertexShader, &consoleVertexShader, &saqVertexShader,
                                  &standardPixelShader, &saqPixelShader, &consolePixelShader}) {
            releaseShader(shader);
        }
        for (koShaderProgram** program : {&standardProgram, &consoleProgram, &skinnedProgram, &saqProgram}) {
            releaseProgram(program);
        }
        for (koInputLayout** layout :
             {&standardInputLayout, &skinnedInputLayout, &consoleInputLayout, &saqInputLayout}) {
            releaseLayout(layout);
        }
        // Render targets go before the rendering context, since the main one was created from it,
        // and the context before the device.
        if (keptSamples != nullptr) {
            KeepFirst(&first, device->DestroyRenderTarget(&keptSamples));
        }
        if (mainRenderTarget != nullptr) {
            KeepFirst(&first, device->DestroyRenderTarget(&mainRenderTarget));
        }
        if (renderingContext != nullptr) {
            KeepFirst(&first, device->DestroyRenderingContext(&renderingContext));
        }
        // DestroyDevice leaves the object itself allocated, so delete follows it.
        KeepFirst(&first, device->DestroyDevice());
        delete device;
    }
    device = nullptr;
    // Reset outside the device check, so the members are clean even if there was no device. The
    // keys and the failure mark belong to the kept samples and must not carry over into a later
    // start-up.
    keptSamples = nullptr;
    keptKeys.Clear();
    lastFrameKeys.Clear();
    keptSamplesFailed = false;
    mainRenderTarget = nullptr;
    renderingContext = nullptr;
    return first;
}

// ---- Frame ----

int OstraEngine::StartFrame() {
    uiRenderer.Reset();
    // The last frame is written out before its order is cleared; the other way round, the log
    // would lose it.
    breakdownTimer.WriteLastFrame();
    breakdownTimer.ClearFrameOrder();
    breakdownTimer.StartMeasurement("Frame Full");
    if (audioDevice != nullptr) {
        audioDevice->ReleaseFinishedSources();
    }
    if (windowSystem != nullptr) {
        // Messages are handled before the debug key is read and the cursor is updated, so both see
        // the newest input and window state.
        windowSystem->ProcessMessages();
    }
    if (timingSystem != nullptr) {
        timingSystem->Update();
    }
    if (device != nullptr) {
        device->SetDebugFlag(0, IsKeyDown(kDebugKey));
    }
    UpdateCursor();
    return koResult::kSuccess;
}

void OstraEngine::UpdateCursor() {
    if (windowSystem == nullptr || window == nullptr) {
        return;
    }
    // cursorHidden and cursorConfined are wishes that hold only while the window is active.
    // Otherwise the cursor is shown and freed, so the user can work in other programs.
    if (window->IsActive()) {
        windowSystem->SetCursorVisible(!cursorHidden);
        if (cursorConfined) {
            // Confinement is released and taken afresh on each frame rather than relied on from an
            // earlier one.
            windowSystem->ReleaseCursor();
            windowSystem->ConfineCursor(window);
        }
    } else {
        windowSystem->SetCursorVisible(true);
        windowSystem->ReleaseCursor();
    }
}

int OstraEngine::EndFrame(bool draw) {
    if (draw && IsQueueOpen() && window != nullptr && device != nullptr) {
        // The console renders before uiRenderer because it draws through it, and both run before
        // ExecuteDrawQueue, so that whatever they queue still shows in this frame.
        if (consoleEnabled) {
            const int code = console.Render();
            if (code != koResult::kSuccess) {
                return code;
            }
        }
        int code = uiRenderer.Render();
        if (code != koResult::kSuccess) {
            return code;
        }
        breakdownTimer.StartMeasurement("Scene");
        code = ExecuteDrawQueue();
        if (code != koResult::kSuccess) {
            return code;
        }
        breakdownTimer.EndMeasurement("Scene");
        // The calls have been carried out by now; clearing before Present means a failed Present
        // does not leave them to be drawn again.
        ClearDrawQueue();
        code = device->Present();
        if (code != koResult::kSuccess) {
            return code;
        }
    } else {
        // The window is gone, or the frame repeats the one shown: nothing is drawn, and whatever was queued is
        // dropped rather than kept for ever.
        breakdownTimer.SkipMeasurement("Scene");
        ClearDrawQueue();
    }
    breakdownTimer.EndMeasurement("Frame Full");
    breakdownTimer.StartFrame();
    // Key states move on at the very end, drawn frame or not, so a key stays Pressed for
    // IsKeyPressed throughout the frame.
    if (keyboard != nullptr) {
        keyboard->UpdateKeyStates();
    }
    return koResult::kSuccess;
}

void OstraEngine::HandleMoveResize(bool start) {
    if (start) {
        if (eventHandler != nullptr) {
            eventHandler->OnStartMoveResize();
        }
        return;
    }
    if (eventHandler != nullptr) {
        eventHandler->OnEndMoveResize();
    }
    // Restarts the frame clock so the time spent dragging does not count as one long frame: a
    // two-second drag would otherwise make GetFrameLength report about 2. It comes after the
    // handler, so the handler's own time is left out too.
    if (timingSystem != nullptr) {
        timingSystem->RestartFrame();
    }
}

// ---- Input ----

bool OstraEngine::IsKeyDown(int key) const {
    // False while there is no keyboard, that is before start-up and after Destroy, so StartFrame
    // can ask without a check.
    return keyboard != nullptr && keyboard->IsKeyDown(key);
}

bool OstraEngine::IsKeyPressed(int key) const {
    return keyboard != nullptr && keyboard->IsKeyState(key, koKeyState::Pressed);
}

bool OstraEngine::ProcessKeyDown(int key) {
    return keyboard != nullptr && keyboard->ProcessKeyTransition(key, koKeyState::Pressed);
}

bool OstraEngine::IsMouseButtonDown(int button) const {
    return mouse != nullptr && mouse->IsButtonDown(button);
}

bool OstraEngine::ProcessMouseButtonDown(int button) {
    // Clicks count only while the window is active, so one meant for another program is not taken.
    // IsMouseButtonDown has no such test.
    if (mouse == nullptr || window == nullptr || !window->IsActive()) {
        return false;
    }
    return mouse->ProcessMouseButton(button, koMouseButtonState::Pressed);
}

bool OstraEngine::ProcessMouseButtonUp(int button) {
    // A release while the window is inactive also gives false; code that waits for the end of a
    // drag must allow for that.
    if (mouse == nullptr || window == nullptr || !window->IsActive()) {
        return false;
    }
    return mouse->ProcessMouseButton(button, koMouseButtonState::Released);
}

int OstraEngine::GetMouseWheel() const {
    return (mouse != nullptr) ? mouse->GetWheel() : 0;
}

void OstraEngine::GetMousePos(int* x, int* y) const {
    // Without a mouse or window, *x and *y are left untouched, so callers should set them
    // beforehand. Either pointer may be null.
    if (mouse == nullptr || window == nullptr) {
        return;
    }
    // Screen coordinates become window ones: in an unscaled window whose content starts at (100,
    // 50), screen point (340, 200) becomes (240, 150).
    int localX = mouse->GetScreenX();
    int localY = mouse->GetScreenY();
    window->ScreenToLocal(&localX, &localY);
    if (x != nullptr) {
        *x = localX;
    }
    if (y != nullptr) {
        *y = localY;
    }
}

int OstraEngine::GetScreenWidth() const {
    // The scaled size, not the GetWidth value that CreateGameWindow passes to OnResizeWindow.
    // Without a window it is 0, so check before dividing by it; the height works alike.
    return (window != nullptr) ? window->GetScaledWidth() : 0;
}

int OstraEngine::GetScreenHeight() const {
    return (window != nullptr) ? window->GetScaledHeight() : 0;
}

float OstraEngine::GetFrameLength() const {
    // 0 until start-up has reached the timing system, so callers must not divide by it unchecked.
    return (timingSystem != nullptr) ? static_cast<float>(timingSystem->GetFrameDuration()) : 0.0f;
}

float OstraEngine::GetAverageFramerate() const {
    return (timingSystem != nullptr) ? timingSystem->GetFrameRate() : 0.0f;
}

// ---- Audio and resources ----

int OstraEngine::UpdateAudioSystem() {
    return (audioSystem != nullptr) ? audioSystem->Update() : koResult::kSuccess;
}

int OstraEngine::UpdateAudioDevice() {
    if (audioSystem == nullptr) {
        return koResult::kSuccess;
    }
    // When the primary device has changed, only the pointer is dropped. The old device stays
    // connected, so its sources can finish, until ReleaseUnusedAudioDevices disconnects it.
    if (audioDevice != nullptr && audioDevice != audioSystem->GetPrimaryDevice()) {
        audioDevice = nullptr;
    }
    if (audioDevice == nullptr) {
        // With no device to connect, audioDevice stays null and the call still succeeds; the next
        // call tries again.
        audioSystem->ConnectDefaultDevice(window, &audioDevice);
    }
    return koResult::kSuccess;
}

int OstraEngine::ReleaseUnusedAudioDevices() {
    if (audioSystem == nullptr) {
        return koResult::kSuccess;
    }
    for (int32_t i = 0; i < audioSystem->GetDeviceCount(); ++i) {
        koAudioDevice* candidate = audioSystem->GetAudioDevice(i);
        // Passes over the device in use and those with sources left. After a change from A to B, A
        // stays while it has two sources and goes on a later call, once its count is 0.
        if (candidate == nullptr || candidate == audioDevice || !candidate->IsConnected() ||
            candidate->GetSourceCount() > 0) {
            continue;
        }
        const int code = audioSystem->DisconnectDevice(candidate);
        // The first failure ends the pass; devices further on wait for the next call.
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    return koResult::kSuccess;
}

int OstraEngine::LoadTexture(koTexture** texture, const wchar_t* path) {
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, __LINE__);
    }
    return device->CreateTexture(texture, path);
}
