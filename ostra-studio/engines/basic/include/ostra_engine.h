// The engine object: window, input, graphics device, audio, built-in shaders, UI renderer and console, timing,
// and the layered draw queue executed stage by stage at the end of each frame. Main thread only.
//
// Sections: platform seam | settings | engine object (start-up and shutdown, frame, draw queue, input, audio)
#pragma once

#include "asset_manager.h"
#include "console.h"
#include "draw_call.h"
#include "draw_keys.h"
#include "font.h"
#include "kos_breakdown_timer.h"
#include "kos_render_geometry_format.h"
#include "shader_set.h"
#include "ui_renderer.h"
#include "window_handler.h"

#include <cstdint>
#include <string>
#include <vector>

class koAudioDevice;
class koAudioSystem;
class koDevice;
class koGPUBuffer;
class koInputLayout;
class koInputSystem;
class koKeyboard;
class koMouse;
class koRenderTarget;
class koRenderingContext;
class koShader;
class koShaderProgram;
class koTexture;
class koTimingSystem;
class koWindow;
class koWindowSystem;

namespace obasic {

// ---- Platform seam ----

// Where the engine gets its platform objects. The default asks the platform layer's factories; tests hand in
// fakes. Every object made here is released by OstraEngine::Destroy through the platform layer's destroyers
// (the device with delete after DestroyDevice).
class PlatformFactory {
public:
    virtual ~PlatformFactory() = default;
    virtual int CreateWindowSystem(koWindowSystem** system, int32_t platform);
    virtual int CreateInputSystem(koInputSystem** system, int32_t platform);
    virtual int CreateDevice(koDevice** device, int32_t api);
    virtual int CreateAudioSystem(koAudioSystem** system, int32_t api);

    static PlatformFactory& GetDefault();
};

} // namespace obasic

class OstraEngine {
public:
    // ---- Settings ----

    struct WindowSettings {
        const wchar_t* title = L"";
        void* instance = nullptr;                   // handed to the window system's ConnectInstance
        int32_t style = 0;                          // koWindowStyle
        int32_t state = 0;                          // koWindowState
        int32_t graphicsApi = 3;                    // koDevice API id
        const wchar_t* shaderSourceDirectory = L""; // holds glsl/
        const wchar_t* compiledShaderDirectory = L"";
        bool compileShaders = false;
        const wchar_t* loggingDirectory = L"";
        bool depthBuffer = false; // the main render target gets a depth buffer
        int32_t width = 1280;     // client px
        int32_t height = 720;
        int32_t minimumWidth = 0; // client px the window cannot be made smaller than; 0: no minimum
        int32_t minimumHeight = 0;
        int32_t x = 0; // screen px
        int32_t y = 0;
        float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // linear RGBA
        obasic::EventHandler* eventHandler = nullptr;
    };

    static constexpr int32_t kPlatform = kPlatformNative; // Win32 on Windows, the SDL desktop on Linux
    static constexpr int32_t kAudioApi = 1;
    static constexpr int32_t kLayerCount = 256;
    static constexpr int32_t kUiVertexCapacity = 32768;
    static constexpr int32_t kDebugKey = 40;          // B: device debug bit 0 while held
    static constexpr int64_t kObjectDataSlack = 2048; // bytes added whenever the object-data buffer grows

    OstraEngine();
    ~OstraEngine();
    OstraEngine(const OstraEngine&) = delete;
    OstraEngine& operator=(const OstraEngine&) = delete;

    // ---- Start-up and shutdown ----

    // Opens the window with its input, device, audio, built-in resources, UI renderer and console. The first
    // failing step's code is returned and the later steps are skipped; what was made stays for Destroy.
    int CreateGameWindow(const WindowSettings& settings);
    int InitializeShaderSet(obasic::ShaderSet* set);
    int InitializeConsoleShaders(obasic::ShaderSet* set);
    // Loads the built-in shaders and builds the vertex formats, input layouts, programs and the shared constant
    // buffer. A layout or program whose shader has no file for the device's API is left out.
    int InitializeShaders(const wchar_t* shaderSourceDirectory, const wchar_t* compiledShaderDirectory,
                          bool compileShaders);
    // Releases everything the engine holds, going on past failures and skipping what is absent, so it is safe
    // after a failed start and twice in a row. The first failure's code, else 0.
    int Destroy();
    // The graphics half of Destroy: the event handler's OnReleaseGraphics, then assets, console, UI renderer,
    // built-in resources, render target, context and device. Runs when the window closes, before the window's
    // graphics context goes, and again (doing nothing) from Destroy. The first failure's code, else 0.
    int ReleaseGraphics();

    // ---- Frame ----

    int StartFrame(); // 0
    // Draws the queue and presents it; with draw false (the frame would repeat the one on screen) the queue is
    // dropped and the window keeps its last picture. Key states advance either way.
    int EndFrame(bool draw = true);
    void HandleMoveResize(bool start);

    // ---- Draw queue (layers 0..255; others are clamped) ----

    int DrawGenericInstanced(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                             koGPUBuffer* instanceBuffer, koShaderProgram* program, koInputLayout* layout,
                             uint32_t vertexStride, uint32_t instanceStride, uint32_t baseIndex, uint32_t baseVertex,
                             uint32_t primitiveCount, uint32_t instanceCount, uint32_t firstInstance, bool depthTest,
                             int32_t layer, int32_t blendMode = 0, uint64_t contentKey = 0);
    // contentKey: see DrawCall::contentKey.
    int DrawGeneric(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer, koShaderProgram* program,
                    koInputLayout* layout, uint32_t vertexStride, uint32_t baseIndex, uint32_t baseVertex,
                    uint32_t primitiveCount, bool depthTest, int32_t layer, int32_t blendMode = 0,
                    uint64_t contentKey = 0);
    // A draw that paints every pixel of its stages' targets opaquely, depth test off (DrawCall::cover). Only the
    // last cover queued for a stage counts, and none when a call before it tests the stage target's depth buffer.
    // Its look must depend only on its object data (a texture by which one it is) and its stages' constants, not on
    // where its vertices lie beyond covering the target: the engine may keep its picture from an earlier frame.
    int DrawCover(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer, koShaderProgram* program,
                  koInputLayout* layout, uint32_t vertexStride, uint32_t baseIndex, uint32_t baseVertex,
                  uint32_t primitiveCount, int32_t layer);
    // Lays an off-screen target holding premultiplied colour (drawn with koDevice::kBlendAccumulate) over the
    // stage's target, stretched over it, with the full-screen quad; depth test off. Null source: nothing queued.
    int DrawRenderTarget(uint64_t stageMask, koRenderTarget* source, int32_t layer);
    // The same over part of the screen only: two triangles of 40-byte vertices in clip space whose texture
    // coordinates map the whole target onto the whole screen (indices at baseIndex, relative to baseVertex).
    int DrawRenderTargetPart(uint64_t stageMask, koRenderTarget* source, int32_t layer, koGPUBuffer* indexBuffer,
                             koGPUBuffer* vertexBuffer, uint32_t baseIndex, uint32_t baseVertex);
    int DrawLines(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer, uint32_t vertexStride,
                  uint32_t baseIndex, uint32_t baseVertex, uint32_t lineCount, bool depthTest, int32_t layer,
                  uint64_t contentKey = 0);
    // A model without GPU buffers (not uploaded) queues nothing.
    int DrawModel(uint64_t stageMask, const obasic::ModelAsset* model, int32_t layer);
    // Appends a call to the layer (clamped to 0..255) with an object-data slice of objectDataSize bytes. Null
    // only when memory runs out.
    DrawCall* AllocateDrawCall(int32_t layer, int32_t objectDataSize);
    int ExecuteDrawQueue(); // 0
    void ClearDrawQueue();  // counts and used length to 0; capacities stay

    const DrawLayer& GetLayer(int32_t layer) const { return drawLayers[layer]; }
    const uint8_t* GetObjectData() const { return objectData; }
    int64_t GetObjectDataCapacity() const { return objectDataCapacity; }
    int64_t GetObjectDataUsed() const { return objectDataUsed; }

    // ---- Input ----

    bool IsKeyDown(int key) const;
    bool IsKeyPressed(int key) const;
    bool ProcessKeyDown(int key);
    bool IsMouseButtonDown(int button) const;
    bool ProcessMouseButtonDown(int button);
    bool ProcessMouseButtonUp(int button);
    int GetMouseWheel() const;
    void GetMousePos(int* x, int* y) const; // client px, y up from the bottom edge
    int GetScreenWidth() const;             // px; 0 without a window
    int GetScreenHeight() const;
    float GetFrameLength() const;      // s
    float GetAverageFramerate() const; // Hz
    // The frame clock from the next frame on (a benchmark stops time with one on a still clock); the timing
    // system must outlive the engine's use of it. Main thread.
    void SetTimingSystem(koTimingSystem* timing) { timingSystem = timing; }

    // ---- Audio and resources ----

    int UpdateAudioSystem();
    int UpdateAudioDevice(); // 0
    int ReleaseUnusedAudioDevices();
    int LoadTexture(koTexture** texture, const wchar_t* path);
    // Rasterises a TrueType file into a new font (stored in *font as soon as it exists; the caller owns it).
    // 52 when the file cannot be opened or read whole, 8 when it is not a font, the device's code when the
    // atlas texture cannot be made.
    int LoadFont(obasic::Font** font, const wchar_t* path, int32_t atlasSize, float pixelHeight);

    bool IsInitialized() const { return initialized; }
    koRenderingContext* GetRenderingContext() const { return renderingContext; }
    koGPUBuffer* GetQuadVertexBuffer() const { return quadVertexBuffer; }
    koGPUBuffer* GetQuadIndexBuffer() const { return quadIndexBuffer; }
    koInputSystem* GetInputSystem() const { return inputSystem; }
    koAudioSystem* GetAudioSystem() const { return audioSystem; }
    koKeyboard* GetKeyboard() const { return keyboard; }
    koMouse* GetMouse() const { return mouse; }
    koBreakdownTimer& GetBreakdownTimer() { return breakdownTimer; }

    // ---- Members the application and the engine's parts use directly ----

    obasic::PlatformFactory* platformFactory; // not owned; the default factory at construction
    koDevice* device = nullptr;
    obasic::EventHandler* eventHandler = nullptr; // not owned
    koWindowSystem* windowSystem = nullptr;
    koInputSystem* inputSystem = nullptr;
    obasic::WindowHandler windowHandler;
    koWindow* window = nullptr; // owned by the window system
    koRenderingContext* renderingContext = nullptr;
    koRenderTarget* mainRenderTarget = nullptr;
    koAudioSystem* audioSystem = nullptr;
    koAudioDevice* audioDevice = nullptr; // the primary device while connected
    koGPUBuffer* quadVertexBuffer = nullptr;
    koGPUBuffer* quadIndexBuffer = nullptr;
    koKeyboard* keyboard = nullptr;
    koMouse* mouse = nullptr;
    obasic::ShaderSet* shaderSet = nullptr; // not owned

    koGPUBuffer* sharedConstantBuffer = nullptr; // 32 bytes; nothing binds it
    koShader* standardVertexShader = nullptr;
    koShader* skinnedVertexShader = nullptr; // no file under OpenGL: stays null
    koShader* consoleVertexShader = nullptr;
    koShader* saqVertexShader = nullptr;
    koShader* standardPixelShader = nullptr;
    koShader* consolePixelShader = nullptr;
    koShader* saqPixelShader = nullptr;
    koShaderProgram* standardProgram = nullptr;
    koShaderProgram* skinnedProgram = nullptr;
    koShaderProgram* consoleProgram = nullptr;
    koShaderProgram* saqProgram = nullptr; // copies texture slot 0 over the target (DrawRenderTarget)
    koRenderGeometryFormat standardVertexFormat;
    koRenderGeometryFormat skinnedVertexFormat;
    koRenderGeometryFormat consoleVertexFormat;
    koInputLayout* standardInputLayout = nullptr;
    koInputLayout* skinnedInputLayout = nullptr;
    koInputLayout* consoleInputLayout = nullptr;
    koInputLayout* saqInputLayout = nullptr;

    obasic::UiRenderer uiRenderer;
    obasic::Console console;
    obasic::AssetManager assetManager; // released first by Destroy
    bool consoleEnabled = true;
    bool cursorConfined = false;
    bool cursorHidden = false;

private:
    int Raise(int code, int line, const char* message = nullptr);
    int InitializeWindowAndInput(const WindowSettings& settings);
    int InitializeDeviceAndAudio(const WindowSettings& settings);
    int CreateBuiltInQuad();
    void BuildVertexFormats();
    void UpdateCursor();
    bool IsQueueOpen() const; // false once the window has closed
    // Queues a call with the given fields and a snapshot of the shader set's object data.
    int QueueDrawCall(int32_t layer, const DrawCall& fields);
    void DrawCallInStage(const DrawCall& call, obasic::ShaderStage* stage, int32_t stageIndex);
    void DrawBuiltInQuad();
    bool AnyCallSelects(uint64_t stageFlags) const; // a queued call draws in a stage with these flags
    // A call's stage, program and indexed geometry; the rest at DrawCall's defaults.
    static DrawCall IndexedCall(uint64_t stageMask, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                                koShaderProgram* program, koInputLayout* layout, uint32_t vertexStride,
                                uint32_t baseIndex, uint32_t baseVertex, uint32_t primitiveCount);
    // How a scene stage draws its calls: in order from its cover on (all without one). With coverBeneath the target
    // is cleared transparent and the cover left for DrawBeneathPicture; with restoredCalls the first calls from the
    // cover on are laid back from keptSamples instead; with keepAfter the picture after that many calls from the
    // cover on is kept in keptSamples.
    struct StagePlan {
        const DrawCall* cover = nullptr;
        bool coverBeneath = false;
        int32_t restoredCalls = 0;
        int32_t keepAfter = 0;
    };

    // Calls visit(call) for the queued calls a stage with these flags draws, in order, while it returns true.
    template <typename Visit>
    void ForEachCallOf(uint64_t stageFlags, Visit visit) const {
        for (const DrawLayer& layer : drawLayers) {
            for (int32_t c = 0; c < layer.count; ++c) {
                if ((layer.calls[c].stageMask & stageFlags) != 0 && !visit(layer.calls[c])) {
                    return;
                }
            }
        }
    }
    // The last cover a stage with these flags draws, or null (also when a call before it tests the depth buffer).
    const DrawCall* FindCover(uint64_t stageFlags, bool depthBuffer) const;
    // The plan of the one stage with a cover that can resolve its target early.
    StagePlan PlanEarlyStage(obasic::ShaderStage* stage, const DrawCall* cover);
    // Describes into keys the stage's calls from its cover on, up to the first DrawKeys cannot describe.
    void DescribeFromCover(obasic::ShaderStage* stage, const DrawCall* cover, DrawKeys* keys) const;
    bool MakeKeptSamples(koRenderTarget* picture); // false: no copy could be made
    void DrawStage(obasic::ShaderStage* stage, int32_t stageIndex, const StagePlan& plan);
    void KeepSamples(koRenderTarget* picture);
    void DrawBeneathPicture(const DrawCall& cover, obasic::ShaderStage* stage, int32_t stageIndex);
    // A call that reads an off-screen target as texture slot 0 with the full-screen quad's program.
    DrawCall TargetCall(uint64_t stageMask, koRenderTarget* source, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer,
                        uint32_t baseIndex, uint32_t baseVertex) const;

    bool initialized = false;
    koTimingSystem* timingSystem = nullptr;
    koBreakdownTimer breakdownTimer;
    DrawLayer drawLayers[kLayerCount];
    uint8_t* objectData = nullptr;
    int64_t objectDataCapacity = 0; // bytes
    int64_t objectDataUsed = 0;     // bytes
    // The stage that resolves early keeps every sample of its picture after its calls from the cover on that
    // repeated the last frame's, and lays it back while they repeat instead of drawing them again (a backdrop that
    // stands still costs one copy a frame).
    koRenderTarget* keptSamples = nullptr;
    DrawKeys keptKeys;              // the calls whose picture keptSamples holds; none: nothing kept
    DrawKeys lastFrameKeys;         // the last frame's calls from the cover on
    DrawKeys frameKeys;             // this frame's, while they are compared
    bool keptSamplesFailed = false; // no copy could be made: asked again once the calls change
};
