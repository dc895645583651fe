// The frame loop: window and audio upkeep, periodic saving, the exchange with the simulation, the object passes,
// the per-frame update (palettes, timers, hotkeys, manual save and load, hidden message) and rendering.
#include "app/game_application.h"

#include "app/dim_step.h"
#include "app/file_dialog.h"
#include "app/frame_digest.h"
#include "app/game_mode.h"
#include "app/game_mode_manager.h"
#include "app/interface_feedback.h"
#include "app/mode_view.h"
#include "app/save_message.h"
#include "app/serializer.h"
#include "app/sound_effect_player.h"
#include "graphics/game_object.h"
#include "graphics/geometry_math.h"
#include "kos_device.h"
#include "kos_key_codes.h"
#include "kos_window.h"
#include "kos_window_system.h"
#include "simulation/denormal_flush.h"
#include "ui/pause_menu.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr float kSoundTimerLimit = 10.0f;    // s
constexpr double kAudioSystemInterval = 1.0; // s between two surveys of the audio devices
// In these two states Run leaves the stored size and position alone, so the settings keep the last
// normal geometry for the next start.
constexpr int32_t kWindowStateMaximized = 2;
constexpr int32_t kWindowStateMinimized = 3;
constexpr float kIntroFadeOver = 1.0f / 65536.0f; // the intro's dim and exposure below a fiftieth of a colour level
// Longest wait for input after a paused frame that repeated the picture on screen, or changed only the slow
// background dim (drawn in steps of about one colour level, see dim_step.h): input ends the wait at once, and a
// change with no input behind it (the clock, a notice timing out) shows within this time.
constexpr int32_t kIdleWaitMs = 100;

// A steady clock cannot be set back, so the differences Run takes between two readings are never
// negative.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Seconds(int64_t ns) {
    return static_cast<double>(ns) / 1e9;
}

} // namespace

// One round of the loop is one frame: event pump, settings and devices, periodic save, simulation
// output, object passes, drawing, input publish, present. Each step relies on the ones before it,
// so keep the order. Every way out of the loop ends in Close.
void GameApplication::Run() {
    EnableDenormalFlush();
    StartSimulationThread();
    long frame = 0;
    while (engine.window != nullptr && engine.window->IsOpen() && !IsCloseRequested()) {
        // A negative limit means no limit. With a limit of 3 the rounds with frame 0, 1 and 2 run,
        // and the fourth round stops here before it starts a frame.
        if (frameLimit >= 0 && frame >= frameLimit) {
            break;
        }
        ++frame;
        const int64_t frameStart = NowNs();
        FrameTimingRecord timing;
        engine.StartFrame();
        if (IsCloseRequested() || engine.device == nullptr) {
            break; // the window closed in the event pump: nothing of this frame runs
        }
        const float frameLength = engine.GetFrameLength();

        koWindow* window = engine.window;
        // The style is compared on every frame, so flipping the setting, as the F key does in
        // HandleHotkeys, is enough to switch the window. If no monitor is found, the style stays
        // as it is and the next frame tries again.
        if (window->GetStyle() != (settings->fullscreen != 0 ? 1 : 0)) {
            if (settings->fullscreen != 0) {
                if (koMonitor* monitor = engine.windowSystem->GetMonitorFromWindow(window)) {
                    window->SetMonitor(monitor);
                    window->SetWindowStyle(1);
                }
            } else {
                window->SetWindowStyle(0);
            }
        }

        engine.device->SetVerticalSync(settings->vSync != 0);

        // An unarmed timer is loaded with the full interval. On running out it is only disarmed,
        // and the next frame reloads it here.
        if (!audioSystemTimerArmed) {
            audioSystemTimer = kAudioSystemInterval;
            audioSystemTimerArmed = true;
        }
        // The clamp makes the timer land on exactly 0.0, which the equality test below needs.
        audioSystemTimer = std::max(0.0, audioSystemTimer - frameLength);
        if (audioSystemTimer == 0.0) {
            audioSystemTimerArmed = false;
            engine.UpdateAudioSystem();
        }
        // The old device is remembered because the update may replace it. The order then matters:
        // voices made on the old device are released and the output is moved to the new one before
        // unused devices are released.
        koAudioDevice* previousDevice = engine.audioDevice;
        engine.UpdateAudioDevice();
        if (previousDevice != nullptr && previousDevice != engine.audioDevice && soundEffects != nullptr) {
            soundEffects->ReleaseVoices(previousDevice);
        }
        audioOutput.SetDevice(engine.audioDevice);
        engine.ReleaseUnusedAudioDevices();

        const int32_t state = window->GetState();
        if (state != kWindowStateMaximized && state != kWindowStateMinimized) {
            settings->windowWidth = std::max(0, window->GetWidth());
            settings->windowHeight = std::max(0, window->GetHeight());
            settings->windowX = std::max(0, window->GetX());
            settings->windowY = std::max(0, window->GetY());
        }
        settings->windowState = std::clamp(state, 0, 5);

        // Not forced, so this call only adds the frame length to the save timer until the interval
        // has passed. It comes after the window upkeep, so a save taken now holds the current
        // geometry.
        Save(false, true);
        saveManager->Update();
        ShowFileNotices(*this);
        audioOutput.SetLatencyTarget(settings->latency);

        // Drawing runs kRenderDelayNs behind the simulation. The times are unsigned, so without
        // the comparison a simulated time shorter than the delay would wrap round to a huge render
        // time.
        const uint64_t simulated = host->GetSimulatedTime();
        renderTime = simulated > kRenderDelayNs ? simulated - kRenderDelayNs : 0;
        // PumpMessages reads the simulation's state at renderTime, so that must be set first.
        // Activation comes before removal: an object queued and already marked deleted is
        // activated, then destroyed, all before the passes below.
        PumpMessages();
        ActivatePendingObjects();
        RemoveDeletedObjects();

        FollowModeView(*this);
        UpdateUiScale();
        BeginObjectFrame();
        achievements->Update();
        steam->Update(frameLength);
        dimFader.target = mainMenuShown;
        dimFader.Update(frameLength);
        introFade.Update(frameLength, 0.0f);
        if (introFade.value < kIntroFadeOver) {
            introFade.value = 0.0f; // the lag never quite gets there; from here on it could not change a pixel
        }
        if (pauseMenu != nullptr) {
            pauseMenu->VisibleTarget = paused;
        }

        // Mouse handling and the update come before drawing, so their effects show in this frame.
        // Input is published last, so it carries what they changed.
        DispatchMouse();
        Process();
        Render();
        SendInput(false);

        const HostOutputEntry& output = host->GetChannel().InterpolatedOutput();
        timing.values[3] = output.loadMean;
        timing.values[4] = output.synthesizerBufferedInput;
        timing.values[5] = output.synthesizerBufferedOutput;
        const int64_t endStart = NowNs();
        // Call this once per frame and before EndFrame: it takes the pending window events and
        // moves the record of what is on screen.
        const FrameChange change = ChangeFromShownFrame();
        engine.EndFrame(change != FrameChange::kNone);
        const int64_t frameEnd = NowNs();
        // Both times are read before the idle wait below, so waiting while paused does not count
        // as frame time.
        timing.values[0] = Seconds(frameEnd - endStart);
        timing.values[2] = Seconds(frameEnd - frameStart);
        PushFrameTiming(timing);
        UpdateFrameStats();
        if (change != FrameChange::kOther && engine.windowSystem != nullptr) {
            engine.windowSystem->WaitForMessages(kIdleWaitMs);
        }
    }
    Close();
}

// The answer starts as kOther and is lowered only for a paused frame whose digest equals that of
// the shown one, with no window event in between. The dim then decides between kDimOnly and kNone.
GameApplication::FrameChange GameApplication::ChangeFromShownFrame() {
    // Asked outside the condition below, where short-circuiting would skip the call on frames that
    // are not paused.
    const bool windowEvents = engine.windowSystem != nullptr && engine.windowSystem->TakeWindowEvents();
    FrameChange change = FrameChange::kOther;
    if (paused && frameDigested && frameShown && frameDigest == shownDigest && !windowEvents) {
        change = IsDimStepVisible(shownDim, frameDim) ? FrameChange::kDimOnly : FrameChange::kNone;
    }
    // An undrawn frame leaves the record alone, so the dim is compared with what is really on
    // screen. Many small steps therefore add up until one is visible, instead of each being
    // dropped against the frame before it.
    if (change != FrameChange::kNone) {
        shownDigest = frameDigest;
        shownDim = frameDim;
        // A frame that was not paused has no digest, so the first paused frame after it counts as
        // changed and is drawn.
        frameShown = frameDigested;
    }
    return change;
}

// Digests the inputs of the picture: draw calls, screen and lighting data, geometry and instances.
// Anything new that affects the picture must be added here, or a change to it while paused would
// not reach the screen.
uint64_t GameApplication::DigestFrame() const {
    FrameDigest digest;
    for (int32_t l = 0; l < OstraEngine::kLayerCount; ++l) {
        const DrawLayer& layer = engine.GetLayer(l);
        // The count marks where a layer ends. Without it, two calls then one would digest like one
        // call then two, although the layers differ.
        digest.AddValue(layer.count);
        for (int32_t c = 0; c < layer.count; ++c) {
            DescribeDrawCall(layer.calls[c], engine.GetObjectData(),
                             [&digest](const void* data, size_t size) { digest.Add(data, size); });
        }
    }
    ScreenData mainScreen = shaders.mainScreenData;
    mainScreen.dim = 0.0f; // compared on its own
    digest.AddValue(mainScreen);
    digest.AddValue(shaders.uiScreenData);
    digest.AddValue(shaders.lightingData);
    digest.Add(geometry.GetVertices(), static_cast<size_t>(geometry.GetVertexCount()) * kVertexStride);
    digest.Add(geometry.GetIndices(), static_cast<size_t>(geometry.GetIndexCount()) * sizeof(uint16_t));
    digest.Add(instanceBuffer.GetInstances(),
               static_cast<size_t>(instanceBuffer.GetUsed()) * sizeof(InstanceBuffer::Instance));
    return digest.Value();
}

// Palettes and pulses are stepped before the objects, which thus see this frame's values. The step
// is bounded by ObjectFrameStep: 0 for a length that is not above 0, and at most kMaxFrameStep
// after a long stall.
void GameApplication::Process() {
    const float dt = ObjectFrameStep(engine.GetFrameLength());
    darkModeFader.target = settings->darkMode != 0;
    darkModeFader.Update(dt);
    BlendPalettes(GetDemonModeFactor());
    overlayRefresh -= dt;
    for (float& timer : uiSounds.timers) {
        if (timer < kSoundTimerLimit) {
            timer += dt;
        }
    }
    StepPulses(dt);
    UpdateObjects(dt);
    HandleHotkeys();
    ProcessObjects(dt);
    if (engine.IsKeyPressed(koKey::kEnter)) {
        ManualSave();
    } else if (engine.IsKeyPressed(koKey::kBackspace)) {
        ManualLoad();
    }
    if (soundEffects != nullptr) {
        soundEffects->Update(dt);
    }
    // True within 0.1 of the point (-3, -3), since 0.01 is 0.1 squared, and with zoom below 2. At
    // (-2.95, -3) the sum is 0.0025, which passes. The flag is only set here, not cleared when the
    // camera moves on.
    const float dx = cameraPosition.x + 3.0f;
    const float dy = cameraPosition.y + 3.0f;
    if (dx * dx + dy * dy < 0.01f && zoom < 2.0f) {
        hiddenMessageFound = true;
    }
    if (currentMode != nullptr) {
        currentMode->StoreListenerView();
    }
}

// These keys only flip values. Run applies the fullscreen setting at the start of the next frame.
void GameApplication::HandleHotkeys() {
    if (engine.ProcessKeyDown(koKey::kF)) {
        settings->fullscreen = settings->fullscreen != 0 ? 0 : 1;
    }
    if (engine.ProcessKeyDown(koKey::kE)) {
        settings->autohideControls = settings->autohideControls != 0 ? 0 : 1;
    }
    if (engine.ProcessKeyDown(koKey::kF3)) {
        debugOverlay = !debugOverlay;
    }
}

// The demon palette is blended last, over the light and dark mix, so at factor 1 it replaces both
// whatever the dark mode is.
void GameApplication::BlendPalettes(float demonFactor) {
    const float b = std::clamp(darkModeFader.value, 0.0f, 1.0f);
    activePalette = lightPalette.Lerp(darkPalette, SmootherStep(b)).Lerp(demonPalette, demonFactor);
}

// Fills the shader data, draw lists and buffers for this frame. Presenting is left to EndFrame,
// which Run calls afterwards.
void GameApplication::Render() {
    shaders.ResetColorAndClip();
    shaders.SetObjectTransform(koMath::LoadIdentity());
    shaders.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const koMath::Vector& background = GetColor(1);
    shaders.mainScreenData.background[0] = background.x;
    shaders.mainScreenData.background[1] = background.y;
    shaders.mainScreenData.background[2] = background.z;
    shaders.mainScreenData.background[3] = background.w;
    shaders.objectData.reserved[0] = 1.0f;
    // At introFade 1, c is 0: exposure 1 and light gain 0. At 0, c is 1: exposure 0.3952 and gain
    // 1.82. Halfway, c is 0.125, which gives about 0.924 and 0.228.
    const float c = std::pow(1.0f - introFade.value, 3.0f);
    shaders.mainScreenData.exposure = 0.3952f * c + (1.0f - c);
    shaders.mainScreenData.lightGain = 1.82f * c;

    const float width = static_cast<float>(GetScaledWidth());
    const float height = static_cast<float>(GetScaledHeight());
    // A window without height would otherwise divide by zero.
    const float aspect = height != 0.0f ? width / height : 0.0f;
    shaders.cameraPosition[0] = cameraPosition.x;
    shaders.cameraPosition[1] = cameraPosition.y;
    shaders.cameraPosition[2] = 0.0f;
    shaders.cameraPosition[3] = 0.0f;
    shaders.SetUiCamera(width, height);
    geometry.Reset();
    if (debugOverlay) {
        DrawDebugOverlay();
    }
    // The stronger of the two dims wins; they do not add up.
    shaders.mainScreenData.dim = std::max(SmootherStep(std::clamp(dimFader.value, 0.0f, 1.0f)), introFade.value);
    // The view keeps the window's proportions: 800 by 600 at a camera scale of 0.01 covers 8 by 6
    // units.
    shaders.SetMainCamera(cameraScale * height * aspect, cameraScale * height, 0.0f);
    RenderObjects();

    // Only a paused frame may be left undrawn, so only a paused frame pays for the digest.
    frameDigested = paused;
    if (frameDigested) {
        frameDigest = DigestFrame();
        // Kept beside the digest, which leaves the dim out, so ChangeFromShownFrame can judge it
        // in steps.
        frameDim = shaders.mainScreenData.dim;
    }
    koDevice* device = engine.device;
    instanceBuffer.Flush(device);
    if (device != nullptr && vertexBuffer != nullptr && indexBuffer != nullptr) {
        if (geometry.GetVertexCount() > 0) {
            device->EditBufferDataRange(vertexBuffer, geometry.GetVertices(),
                                        geometry.GetVertexCount() * static_cast<int32_t>(kVertexStride), 0);
        }
        if (geometry.GetIndexCount() > 0) {
            device->EditBufferDataRange(indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0);
        }
    }
}

// Grows to the capacity, then works as a ring: frameTimingFirst is the oldest record, which is
// overwritten before the index moves on and wraps to 0.
void GameApplication::PushFrameTiming(const FrameTimingRecord& record) {
    if (frameTimings.size() < static_cast<size_t>(kFrameTimingCapacity)) {
        frameTimings.push_back(record);
        return;
    }
    frameTimings[frameTimingFirst] = record;
    frameTimingFirst = (frameTimingFirst + 1) % frameTimings.size();
}

void GameApplication::UpdateFrameStats() {
    if (frameTimings.empty()) {
        return;
    }
    for (int field = 0; field < FrameTimingRecord::kFieldCount; ++field) {
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::min();
        double sum = 0.0;
        for (const FrameTimingRecord& record : frameTimings) {
            low = std::min(low, record.values[field]);
            high = std::max(high, record.values[field]);
            sum += record.values[field];
        }
        frameStatsMin.values[field] = low;
        frameStatsMax.values[field] = high;
        frameStatsMean.values[field] = sum / static_cast<double>(frameTimings.size());
    }
}

// The mode is not written here. The chosen path goes to the simulation in a message, and an empty
// path, as after a cancelled dialog, posts nothing.
void GameApplication::ManualSave() {
    if (currentMode == nullptr) {
        return; // nothing to save: no dialog, no file
    }
    const std::string defaultName = file_dialog::DefaultSaveName();
    file_dialog::Choice choice = file_dialog::ShowSave(defaultName);
    if (choice.unavailable) {
        // No file chooser: the save goes beside the other saves under its default name, never over a file.
        choice.path = saveManager->SavePathWithoutDialog(defaultName);
    }
    if (choice.path.empty()) {
        return;
    }
    PostToSimulation(new SaveMessage(choice.path));
}

// The simulation has its own thread and would run on while the dialog holds this one, so it is
// paused meanwhile. The earlier state is restored before the load, whatever was chosen, so a game
// already paused stays paused.
void GameApplication::ManualLoad() {
    const bool wasPaused = paused;
    SetPaused(true);
    const file_dialog::Choice choice = file_dialog::ShowOpen();
    SetPaused(wasPaused);
    Serializer archive;
    if (!saveManager->LoadChosenFile(choice, archive)) {
        return;
    }
    gameModes->LoadGameMode(archive);
}
