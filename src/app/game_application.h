// The one application object: it owns the engine, the object lists and the services game objects call
// (queueing objects, paused flags, master pulses, mouse dispatch state, pixel snapping, palettes, shape drawing,
// camera values). Main thread only.
//
// Sections: start-up and shutdown | frame loop | objects | mode and state | screen and pixels | colours | drawing |
// frame driver | members
#pragma once

#include "app/achievement_manager.h"
#include "app/achievements.h"
#include "app/audio_output.h"
#include "app/color_palette.h"
#include "app/game_mode_manager.h"
#include "app/save_manager.h"
#include "app/settings.h"
#include "app/simulation_thread.h"
#include "app/sound_effect_player.h"
#include "app/startup_config.h"
#include "app/steam_wrapper.h"
#include "app/ui_sounds.h"
#include "graphics/blinker.h"
#include "graphics/fader.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_generator.h"
#include "graphics/instance_buffer.h"
#include "graphics/shaders.h"
#include "graphics/smoothed_value.h"
#include "kos_math.h"
#include "ostra_engine.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "simulation/simulation_host.h"

class GameMode;
class GameNotifications;
class GameObject;
struct NotificationRequest;
class GeometryTextRenderer;
class SteamParticle;
class koGPUBuffer;
class koInputLayout;
class koRenderTarget;
class koShader;
class koShaderProgram;
class PauseMenu;
class SoundEffectPlayer;

// The mouse events of one frame, as the dispatch consumes them from the engine.
struct MouseInput {
    bool leftPressed = false;
    bool rightPressed = false;
    bool leftReleased = false;
    bool rightReleased = false;
    bool altHeld = false;
    bool windowActive = true;
    int32_t wheel = 0;         // the engine's accumulated wheel value
    bool insideClient = false; // the pointer lies in the window's client area
};

// Hears the interface's sound requests and notices as they are made (the interface tests record them).
class InterfaceFeedbackListener {
public:
    virtual ~InterfaceFeedbackListener() = default;
    virtual void SoundRequested(int32_t group, float volume, bool usesSimulationVolume) = 0;
    virtual void NotificationPosted(const NotificationRequest& request) = 0;
};

// One frame's timings (s, except [3], a ratio): [0] the engine's end of frame, [2] the whole frame, [3] the host's
// mean step-time ratio, [4] and [5] the synthesiser's input and output buffer levels; the others are 0.
struct FrameTimingRecord {
    static constexpr int kFieldCount = 9;
    double values[kFieldCount] = {};
};

// The engine's event handler: nothing on dragging or sizing; when the engine lets its graphics device go, the
// application releases what it made on it.
class VnhEventHandler final : public obasic::EventHandler {
public:
    void OnStartMoveResize() override {}
    void OnEndMoveResize() override {}
    void OnReleaseGraphics() override;

    GameApplication* app = nullptr;
};

class GameApplication : public AchievementContext {
public:
    // Which of the four master pulses.
    enum PulseIndex : int32_t {
        kActivePulse = 0,
        kHighlightPulse = 1,
        kPausedActivePulse = 2,
        kPausedHighlightPulse = 3
    };
    static constexpr float kMaxFrameStep = 0.1f; // s: objects never see a longer frame
    // client px: the smallest window the user can make; the smallest the layouts were checked at
    static constexpr int32_t kMinimumWindowWidth = 640;
    static constexpr int32_t kMinimumWindowHeight = 360;
    static constexpr uint32_t kVertexStride = 40; // bytes per vertex of the shared geometry buffers
    static constexpr int32_t kVertexCapacity = 60000;
    static constexpr int32_t kIndexCapacity = 180000;
    static constexpr int32_t kInstanceCapacity = 64000;
    static constexpr uint32_t kInstanceStride = 16; // bytes
    static constexpr int kFrameTimingCapacity = 240;
    static constexpr uint64_t kRenderDelayNs = 16'666'667; // the frame shows the simulation 1/60 s back

    GameApplication();
    // Deletes the objects still listed (the program itself never deletes the application).
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // ---- Start-up and shutdown ----

    // Opens the window, loads shaders, packs and buffers, restores the settings, the platform wrapper, the
    // audio output and the last mode. False (after the failure's message box) when the frame loop may not run.
    bool Initialize(const StartupOptions& options);
    // Releases everything Initialize made, in reverse; safe after a failed or partial start-up and twice.
    void Shutdown();
    // The frame loop: until the window closes or the frame limit is reached; then the close sequence.
    void Run();
    // The instanced vertex shader, its input layout and program; the first failing code, else 0.
    int LoadShaders(const std::wstring& shaderDirectory, const std::wstring& compiledDirectory);
    // The asset packs and the "Smoke" texture from the asset directory; the first failing code, else 0.
    int LoadAssetPacks();
    // The two glyph fonts from the loaded packs and the three text renderers over the shared instances; always
    // 0 (a font whose pack holds no glyphs is reported and draws nothing).
    int LoadFonts();
    // The hidden message's two sprites, the backdrop and the notification queue.
    void CreateScene();

    // ---- Frame loop parts ----

    void Process();       // the per-frame update step
    void HandleHotkeys(); // F: fullscreen, E: autohide controls, F3: debug overlay
    void Render();        // shaders, cameras, object rendering, the frame's digest and the geometry upload
    // Digest of what the queued frame draws, less the background dim (kept apart in frameDim); read after the
    // object rendering, before the instances are flushed.
    uint64_t DigestFrame() const;
    // How the frame just built differs from the picture on screen. Unpaused, or after a window event (a window
    // that was uncovered needs drawing), it is always kOther; a change of the dim alone that is too small to show
    // (IsDimStepVisible) counts as kNone, and the picture on screen stands.
    enum class FrameChange { kNone, kDimOnly, kOther };
    FrameChange ChangeFromShownFrame();
    void UpdateUiScale(); // uiScale, cameraScale and pixelOffset from the window and the view rectangle
    // World units per pixel that fit the view rectangle into a W x H px window less the margin on both axes.
    static float UiScaleFor(int32_t width, int32_t height, float viewWidth, float viewHeight);
    void UpdateFrameStats();                               // min, max and mean of every field over the timing ring
    void PushFrameTiming(const FrameTimingRecord& record); // the oldest record goes once the ring is full
    // The light and dark palettes blended by smootherstep(dark blend), then toward the demon palette.
    void BlendPalettes(float demonFactor);
    void DrawDebugOverlay();
    // The stepped puffs as soft textured squares in one shape and one draw (main stage, layer 32); faint puffs
    // and puffs under the cursor fade; nothing is queued for an empty vector.
    // With a smoke target they gather there first (premultiplied, the smoke stage) and are laid over the scene
    // in that same place of the main stage, so the picture is the one drawing them straight in would give.
    void DrawSmoke(const std::vector<SteamParticle*>& puffs);
    // The size (px) of the half-size target the puffs gather in for a window of the given size: half, rounded up.
    static int32_t SmokeTargetSize(int32_t windowSize);
    // Makes smokeTarget for the main render target's size; null when the device cannot.
    void CreateSmokeTarget();
    void FitSmokeTarget(); // follows the main render target's size
    // A puff's smoke opacity at its world position with the cursor at `mouse` (world); 0 when not finite.
    static float SmokeAlpha(const SteamParticle& puff, koMath::Vector position, koMath::Vector mouse);
    // The overlay's two text columns, from the timing statistics and the audio and host figures.
    void BuildOverlayText();
    // The manual save: asks for a path, then has the simulation write the current mode there. Nothing without
    // a mode or when the dialog is cancelled.
    void ManualSave();
    // The manual load: pauses while the dialog is open, then loads the chosen file into a new mode.
    void ManualLoad();

    // ---- Sound ----

    // One of the interface group's variants at random (see UiSounds::Play); nothing before the voices exist.
    // Groups: 0 button press, 1 pause menu open, 2 confirm, 3 click, 4 hover, 5 disabled button, 6 page flip,
    // 7 money, 8 signature; others are ignored. volume: linear gain. The feedback listener hears every request.
    bool PlaySound(int32_t group, float volume, bool usesSimulationVolume = false);

    // ---- Objects ----

    // Appends a new object to the pending queue; it becomes active at the next activation step. The caller
    // initialises it right after.
    void AddObject(GameObject* object);
    const std::vector<GameObject*>& GetActiveObjects() const { return activeObjects; }
    GameObject* GetCapturedObject() const { return captured; }
    GameObject* GetHoveredObject() const { return hovered; }
    GameObject* GetScrollTarget() const { return scrollTarget; }

    // ---- Mode and state ----

    GameMode* GetCurrentMode() const { return currentMode; }
    CommonControlsExtension* GetModeControls() const;
    float GetDemonModeFactor() const; // 0 without a mode
    bool IsPaused() const { return paused; }
    void SetDemonModeEntered() { demonModeEntered = true; }
    void SetDemonModeExited() { demonModeExited = true; }
    // AchievementContext.
    CommonControlsState* GetAchievementControls() override;
    uint32_t GetLinkMask() const override { return linkMask; }
    bool IsHiddenMessageFound() const override { return hiddenMessageFound; }
    bool HasEnteredDemonMode() const override { return demonModeEntered; }
    bool HasLeftDemonMode() const override { return demonModeExited; }
    // The current mode's paused state; false without a mode.
    bool IsModePaused() const;
    const Blinker& GetPulse(PulseIndex index) const { return pulses[index]; }
    float GetDarkModeBlend() const { return darkModeFader.value; } // 0..1

    // ---- Simulation exchange and closing (main thread) ----

    // The current mode reads its state at renderTime; the host's output up to renderTime is consumed and every
    // message that came back runs its main side, then is freed (second side) or sent on to the simulation (first
    // side). Nothing once closed.
    void PumpMessages();
    // The current mode's input and the volume and audio quality (each clamped to 0..1, 0 when not above 0 or not a
    // number) published with the messages posted since the last call, stamped the host's simulated time plus
    // 20 ms (plus nothing when immediate). Nothing once closed.
    void SendInput(bool immediate);
    // Posts a message to the simulation; it goes with the next SendInput.
    void PostToSimulation(Message* message);
    // The application's pause: the interface world and, through the run state, the simulation thread.
    void SetPaused(bool pause);
    // The simulation-only pause of the current mode; nothing without a mode.
    void SetModePaused(bool pause);
    // See GameModeManager::ChangeGameMode.
    bool ChangeGameMode(int32_t id, bool load);
    // The periodic saver: every 10 s of frame time (at once when forced) the program and settings files, and the
    // current mode's save. Queued saves go through the save manager's queue and the simulation thread; not queued,
    // everything is written at once on this thread (the simulation thread has stopped). Queued saves are dropped
    // once closed.
    void Save(bool force, bool queued);
    // Starts the simulation thread (the frame loop, before its first frame). Never after Close.
    void StartSimulationThread();
    // The window is being closed (from the engine's event pump at the start of a frame): the frame goes on, and
    // the frame loop runs Close once it has ended, so closing never cuts into a frame.
    void RequestClose() { closeRequested = true; }
    bool IsCloseRequested() const { return closeRequested; }
    // The close sequence, once: the simulation thread is stopped (after its fade-out drain, bounded in time) and
    // joined, then the synthesiser's worker, then the save workers, then everything is saved at once. A pending
    // mode change is not applied. Later calls do nothing.
    void Close();
    bool IsClosed() const { return closed; }

    // ---- Interface feedback ----

    void PostNotification(const NotificationRequest& request);
    void NotifyNoAccess();   // "NO ACCESS": a control the current mode keeps from the player
    void NotifyGamePaused(); // "GAME PAUSED": a simulation control touched while paused

    // ---- Screen and pixels ----

    // min(floor(min(W, H) x 0.025), 25) px for a scaled window of W x H px.
    static int32_t MarginFor(int32_t width, int32_t height);
    int32_t GetMargin() const;
    int GetScaledWidth() const; // the window's scaled client size; 0 without a window
    int GetScaledHeight() const;
    // The view centre, plus half a pixel (ui or camera scale) on an axis whose screen size is even.
    koMath::Vector GetSnappedViewCenter(bool useUiScale) const;
    // The rectangle (min x, min y, max x, max y) of `fraction` of the window in unzoomed world units around
    // the point; a zero zoom counts as 1.
    koMath::Vector GetPixelRect(koMath::Vector point, float fraction) const;
    // size / pixel rounded, at least minPixels, in world units; every count is 0 while the camera scale is 0.
    float SnapSize(float size, int32_t minPixels) const;
    // Like SnapSize with both counts made even (toward zero).
    float SnapSizeEven(float size, int32_t minPixels) const;

    // camera scale x (mouse px - screen size / 2) x factor + camera position, per axis; x and y of the result.
    koMath::Vector GetMouseWorldPosition(float factor) const;
    // Mouse px minus half the screen size; x and y of the result.
    koMath::Vector GetMouseOffsetFromCenter() const;
    // (v - offset) / pixel size rounded half away from zero, times the pixel size, plus the offset; everything
    // lands on the offset while the camera scale is 0. Rectangles are (min x, min y, max x, max y).
    koMath::Vector SnapPointToPixels(koMath::Vector point) const;
    koMath::Vector SnapRectToPixels(koMath::Vector rect) const;
    // Centre of the current mode's view rectangle, as the frame loop last took it; (0, 0) without a mode.
    koMath::Vector GetViewCenter() const;
    int GetScreenWidth() const { return engine.GetScreenWidth(); } // px
    int GetScreenHeight() const { return engine.GetScreenHeight(); }

    // ---- Colours ----

    const koMath::Vector& GetColor(int index) const { return activePalette.colors[index]; } // 0..13
    // LerpColor(colour, palette colour 1, t).
    koMath::Vector BlendWithBackground(const koMath::Vector& color, float t) const;

    // ---- Drawing (shapes of the shared geometry buffers; engine result codes) ----

    // Queues indexCount / 3 triangles from the shared buffers (stride 40 bytes) with the standard program, in
    // the given layer (clamped by the engine) and stages and blend mode (koDevice::kBlend...), capturing the
    // current object data.
    int DrawModelWithStage(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer,
                           uint64_t stageMask, int32_t blendMode = 0);
    int DrawModel(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer);
    // The same in the main stage for a shape that paints the whole screen opaquely (OstraEngine::DrawCover).
    int DrawCover(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer);
    // indexCount / 2 lines; contentKey names their vertices and indices (GeometryGenerator::ContentKey), 0 none.
    int DrawModelLines(uint32_t baseIndex, uint32_t baseVertex, uint32_t indexCount, int32_t layer, uint64_t stageMask,
                       uint64_t contentKey = 0);
    GeometryGenerator* GetGeometryGenerator() { return &geometry; }
    GeometryTextRenderer* GetTextRenderer() const { return textRenderer; }
    GeometryTextRenderer* GetUiTextRenderer() const { return uiTextRenderer; }
    GeometryTextRenderer* GetMonoTextRenderer() const { return monoTextRenderer; }
    obasic::AssetManager& GetAssets() { return engine.assetManager; }
    // A sound of the sound table, read from the asset directory the first time when start-up left it out; null
    // when its file cannot be read.
    obasic::AudioAsset* GetSoundWhenNeeded(std::string_view name);

    // ---- Frame driver: the object passes of the frame loop, in the loop's order ----

    // The time step objects get from a frame length (s): at most kMaxFrameStep, 0 for a negative or NaN one.
    static float ObjectFrameStep(float frameLength);
    // Every pending object, in queue order, gets OnActivate and joins the active list.
    void ActivatePendingObjects();
    // Every active object purges its deleted children; then every deleted object leaves the list (order kept),
    // is forgotten by the mouse dispatch, gets OnDestroy and is deleted.
    void RemoveDeletedObjects();
    void BeginObjectFrame(); // BeginFrame on every active object
    // Reads this frame's mouse events from the engine and dispatches them.
    void DispatchMouse();
    // Scroll target, hover and capture, capture end, wheel and cursor choice for the given events.
    void DispatchMouseInput(const MouseInput& input);
    // All four pulses switched on; the paused pair steps every frame, the normal pair only while not paused.
    void StepPulses(float dt);
    void UpdateObjects(float dt);  // RunUpdate on every object not deleted
    void ProcessObjects(float dt); // RunProcess on visible, undeleted objects that may run
    void RenderObjects();          // RunRender on visible objects, then RunLateRender on all
    // Drops the object from the captured, hovered and scroll-target references and the notification queue's.
    void ForgetObject(const GameObject* object);
    int32_t GetChosenCursor() const { return chosenCursor; } // koCursorShape chosen by the last dispatch

    // ---- Members ----

    std::array<std::string, 2> overlayText;      // the debug overlay's two columns
    std::vector<FrameTimingRecord> frameTimings; // ring, kFrameTimingCapacity once started
    size_t frameTimingFirst = 0;
    FrameTimingRecord frameStatsMin;
    FrameTimingRecord frameStatsMax;
    FrameTimingRecord frameStatsMean;
    VnhEventHandler eventHandler;
    obasic::ShaderSet shaderSet;
    Shaders shaders;
    GeometryGenerator geometry; // the shared shape tessellator
    koShader* instancedVertexShader = nullptr;
    koShaderProgram* instancedProgram = nullptr;
    koInputLayout* instancedLayout = nullptr;
    koGPUBuffer* vertexBuffer = nullptr; // shared geometry buffers, made at start-up
    koGPUBuffer* indexBuffer = nullptr;
    koGPUBuffer* instanceGpuBuffer = nullptr;
    // Where the steam puffs gather: half the window's size, one sample, 8-bit RGBA; null when the device
    // cannot make it (the puffs are then drawn straight into the scene).
    koRenderTarget* smokeTarget = nullptr;
    InstanceBuffer instanceBuffer;                    // the frame's shared instances, flushed after late rendering
    GeometryTextRenderer* textRenderer = nullptr;     // tree-owned; main stage, the text font
    GeometryTextRenderer* monoTextRenderer = nullptr; // tree-owned; main stage, the monospaced font
    GeometryTextRenderer* uiTextRenderer = nullptr;   // tree-owned; interface stage, the text font
    std::unique_ptr<GeometryFont> rubikFont;          // outlive the renderers, which the tree deletes first
    std::unique_ptr<GeometryFont> courierFont;
    GameNotifications* notifications = nullptr; // tree-owned; made by CreateScene
    obasic::TextRenderer engineText;            // the console font, for the debug overlay
    StartupDirectories directories;
    GameMode* currentMode = nullptr; // borrowed from the mode change
    PauseMenu* pauseMenu = nullptr;  // tree-owned; made at start-up, shown while paused
    OstraEngine engine;
    std::unique_ptr<AchievementManager> achievements;
    std::unique_ptr<SoundEffectHost> soundHost;
    std::unique_ptr<SoundEffectPlayer> soundEffects;
    std::unique_ptr<WindowCloseEventHandler> closeHandler;
    SmoothedValue introFade;
    Fader dimFader;
    bool mainMenuShown = false;
    bool debugOverlay = false;
    bool hiddenMessageFound = false;
    bool demonModeEntered = false;
    bool demonModeExited = false;
    uint32_t linkMask = 0;
    float overlayRefresh = 0.0f;   // s to the next rebuild of the overlay's texts
    double audioSystemTimer = 0.0; // s
    bool audioSystemTimerArmed = false;
    long frameLimit = -1;        // frames Run draws before closing; -1: until the window closes
    uint64_t frameDigest = 0;    // of the frame being built
    uint64_t shownDigest = 0;    // of the frame on screen
    float frameDim = 0.0f;       // the background dim of the frame being built, 0..1
    float shownDim = 0.0f;       // of the frame on screen
    bool frameDigested = false;  // frameDigest and frameDim were taken (the frame was built paused)
    bool frameShown = false;     // shownDigest and shownDim are valid
    koMath::Vector viewCenter{}; // x, y: centre of the current mode's view rectangle
    float viewWidth = 0.1f;      // world units
    float viewHeight = 0.1f;
    bool paused = true; // the interface world is paused; true at start-up
    Fader darkModeFader;
    Blinker pulses[4];
    koMath::Vector pixelOffset{}; // x, y: pixel-grid origin in world units
    float cameraScale = 1.0f;     // world units per screen pixel, zoom included
    float uiScale = 1.0f;         // world units per screen pixel at zoom 1
    float zoom = 0.0f;
    koMath::Vector cameraPosition{}; // x, y: world position at the screen centre
    ColorPalette activePalette;
    ColorPalette lightPalette = ColorPalette::Light();
    ColorPalette darkPalette = ColorPalette::Dark();
    ColorPalette demonPalette = ColorPalette::Demon();
    InterfaceFeedbackListener* feedbackListener = nullptr; // borrowed; hears every sound request and notice
    // Simulation exchange and closing.
    std::unique_ptr<SteamWrapper> steam; // outlives the save manager, which may hold a pending cloud write
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SaveManager> saveManager;
    std::unique_ptr<GameModeManager> gameModes;
    std::unique_ptr<SimulationHost> host;
    AudioOutput audioOutput;
    RunState runState;
    UiSounds uiSounds;
    uint64_t renderTime = 0; // simulated ns at which the frame is drawn (the frame loop sets it)
    double saveTimer = 0.0;  // s of frame time since the last periodic save
    bool closeRequested = false;
    bool closed = false;
    // Declared after everything the thread uses: a thread still running at destruction is stopped and joined first.
    std::jthread simulationThread;

private:
    // The eligible object with the highest priority among those `accept` lets through; later wins ties.
    template <class Accept> GameObject* ChooseByPriority(Accept accept) const;
    bool MayRun(const GameObject* object) const;     // not paused, or runs while paused
    bool IsEligible(const GameObject* object) const; // may run, and visible or interactive when hidden
    void ReleaseCapture();

    std::vector<GameObject*> activeObjects; // activation order
    std::deque<GameObject*> pendingObjects; // first in, first out
    GameObject* captured = nullptr;
    GameObject* hovered = nullptr;
    GameObject* scrollTarget = nullptr;
    int32_t lastWheel = 0;
    int32_t chosenCursor = 2;
};
