// Start-up and shutdown of the application: configuration, window and device, shaders, asset packs, shared GPU
// buffers, settings, the platform wrapper, the simulation host and the restored mode; released in reverse.
#include "app/game_application.h"

#include "app/achievement_manager.h"
#include "app/base_game_mode.h"
#include "app/file_store.h"
#include "app/local_platform.h"
#include "app/serializer.h"
#include "app/sound_effect_player.h"
#include "app/sound_table.h"
#include "campaign/generator_dlc.h"
#include "generator/generator_sandbox_game_mode.h"
#include "graphics/background.h"
#include "graphics/font_tables.h"
#include "graphics/geometry_text_renderer.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_text_encoding.h"
#include "kos_window_icon.h"
#include "path.h"
#include "scene/static_object.h"
#include "simulation/engine_room_impulse_response.h"
#include "simulation/synthesizer.h"
#include "ui/game_notifications.h"
#include "ui/pause_menu.h"

#include <cstdio>

namespace {

constexpr const char* kFailedTitle = "Varnholt failed to start";
#ifdef _WIN32
constexpr int32_t kGraphicsApi = koDevice::kApiD3D11; // the program's renderer
#else
constexpr int32_t kGraphicsApi = koDevice::kApiOpenGL; // its stand-in on Linux, drawing the same pictures
#endif

// The sound-effect voices ask the application for the device, its pause and the volume.
class ApplicationSoundHost final : public SoundEffectHost {
public:
    // Not owned. The application holds this object in soundHost, so the pointer stays valid as
    // long as it is used.
    explicit ApplicationSoundHost(GameApplication* application) : app(application) {}
    koAudioDevice* GetCurrentAudioDevice() override { return app->engine.audioDevice; }
    bool IsPaused() override { return app->IsPaused(); }
    float GetSimulationVolume() override { return app->settings->simulationVolume; }

private:
    GameApplication* app;
};

// Read it at the moment of failure: it returns the log so far, including the line LoadShaders adds
// for a file that is not there.
std::string ErrorLog() {
    return koWideToUtf8(koErrorSystem::GetInstance().GetLog());
}

// Only shows the message; the caller still has to return its failure.
void Fail(const std::string& title, const std::string& text) {
    ShowStartupMessage({title, text});
}

// "<text>: <path>" for a file that is not there.
bool RequireFile(const std::wstring& path, const char* what) {
    if (obasic::Path(path).Exists()) {
        return true;
    }
    Fail(kFailedTitle, std::string("Could not open the ") + what + " " + koWideToUtf8(path));
    return false;
}

// Sound paths are built by appending a name, so the separator must be there: "data/assets" becomes
// "data/assets/", and one that already ends in a slash is unchanged. An empty directory becomes
// "/".
std::string WithTrailingSeparator(std::wstring directory) {
    if (directory.empty() || directory.back() != L'/') {
        directory += L'/';
    }
    return koWideToUtf8(directory);
}

} // namespace

// Releases the GPU objects the application made itself. Each pointer is cleared after its release,
// so a second call finds nothing to do, and a start-up that failed halfway can be released too.
// Without a device only the shader set is taken down.
void VnhEventHandler::OnReleaseGraphics() {
    if (app == nullptr) {
        return;
    }
    // The engine's pointer goes first, so it does not point to a destroyed set.
    app->engine.shaderSet = nullptr;
    app->shaderSet.Destroy();
    koDevice* device = app->engine.device;
    if (device == nullptr) {
        return;
    }
    // The addresses of the members are listed, not their values, so that the loop can clear the
    // members themselves.
    for (koGPUBuffer** buffer : {&app->instanceGpuBuffer, &app->vertexBuffer, &app->indexBuffer}) {
        if (*buffer != nullptr) {
            device->DestroyGPUBuffer(buffer);
            *buffer = nullptr;
        }
    }
    app->instanceBuffer.Initialize(nullptr, 0); // its GPU buffer is gone
    if (app->smokeTarget != nullptr) {
        device->DestroyRenderTarget(&app->smokeTarget);
        app->smokeTarget = nullptr;
    }
    if (app->instancedLayout != nullptr) {
        device->DestroyInputLayout(&app->instancedLayout);
        app->instancedLayout = nullptr;
    }
    if (app->instancedVertexShader != nullptr) {
        device->DestroyShader(&app->instancedVertexShader);
        app->instancedVertexShader = nullptr;
    }
    if (app->instancedProgram != nullptr) {
        device->DestroyShaderProgram(&app->instancedProgram, false);
        app->instancedProgram = nullptr;
    }
}

// Each stage uses what the earlier ones made: settings before the window, the device before
// shaders and assets, the host before the restored mode. On failure a message has been shown and
// false is returned, with whatever was built left in the members for Shutdown. The simulation
// thread is not started here but in Run.
bool GameApplication::Initialize(const StartupOptions& options) {
    frameLimit = options.frames;
    if (const std::string warning = AvxWarning(); !warning.empty()) {
        ShowStartupMessage({"No AVX Support", warning}); // a warning only: start-up goes on
    }

    // Services: the platform wrapper before the save manager, which may keep a cloud write pending in it.
    const std::string dataDirectory = file_store::DefaultDataDirectory();
    file_store::EnsureDirectory(dataDirectory);
    gameModes = std::make_unique<GameModeManager>();
    host = std::make_unique<SimulationHost>();
    steam = std::make_unique<SteamWrapper>(std::make_unique<LocalPlatform>(dataDirectory));
    saveManager = std::make_unique<SaveManager>(dataDirectory);
    settings = std::make_unique<Settings>();
    achievements = std::make_unique<AchievementManager>();
    steam->Initialize();
    saveManager->SetCloudStorage(steam.get());
    achievements->Initialize(steam.get(), this);
    gameModes->Bind(this);
    // The factories are registered before the program file is read further down, because restoring
    // a mode needs a way to create it.
    gameModes->SetFactory(BaseGameMode::kModeId, [] { return std::make_unique<BaseGameMode>(); });
    gameModes->SetFactory(campaign::GeneratorDlc::kModeId, [] { return std::make_unique<campaign::GeneratorDlc>(); });
    gameModes->SetFactory(GeneratorSandboxGameMode::kModeId,
                          [] { return std::make_unique<GeneratorSandboxGameMode>(); });

    directories = ReadStartupConfig();
    // The trailing slash is needed, since font file names are appended directly, as in the warning
    // about the missing font below.
    engine.console.fontDirectory = obasic::Path(directories.engine).Append(obasic::Path(L"fonts")).ToString() + L"/";
    engine.consoleEnabled = false;
    eventHandler.app = this;

    // Settings are read before the window exists because its style, state, size and position come
    // from them. The two archives are the shared settings and the ones kept local, and one
    // Serialize call reads both.
    Serializer settingsArchive;
    Serializer localArchive;
    saveManager->LoadOrBegin(Settings::kFileName, settingsArchive, false, Serializer::kKindOther);
    saveManager->LoadOrBegin(Settings::kLocalFileName, localArchive, true, Serializer::kKindOther);
    settings->Serialize(settingsArchive, localArchive);

    // The shader sources live beside the asset directory: <assets>/../shaders; the compiled ones in it.
    const std::wstring shaderDirectory =
        obasic::Path(directories.assets).Append(obasic::Path(L"../shaders")).ToString();
    const std::wstring compiledShaderDirectory = directories.assets + L"/shaders/";
    OstraEngine::WindowSettings window;
    window.title = L"Varnholt | A steam engine in miniature | 0.1";
    window.style = settings->fullscreen != 0 ? 1 : 0;
    window.state = settings->windowState;
    window.width = settings->windowWidth;
    window.height = settings->windowHeight;
    window.minimumWidth = kMinimumWindowWidth;
    window.minimumHeight = kMinimumWindowHeight;
    window.x = settings->windowX;
    window.y = settings->windowY;
    window.graphicsApi = kGraphicsApi;
    // These are bare pointers into the two strings above, which must therefore live until
    // CreateGameWindow has returned.
    window.shaderSourceDirectory = shaderDirectory.c_str();
    window.compiledShaderDirectory = compiledShaderDirectory.c_str();
    window.eventHandler = &eventHandler;
    int code = engine.CreateGameWindow(window);
    if (code != 0) {
        ShowStartupMessage(WindowFailureMessage(code, ErrorLog()));
        return false;
    }
    // The engine's window handler gets a plain pointer; closeHandler keeps the ownership.
    closeHandler = std::make_unique<WindowCloseEventHandler>(this);
    engine.windowHandler.attachment = closeHandler.get();

    if (LoadShaders(shaderDirectory, compiledShaderDirectory) != 0) {
        Fail(kFailedTitle, "Could not load shaders\n\n" + ErrorLog());
        return false;
    }
    // The smoke target, like the instanced program and layout from LoadShaders, must exist before
    // shaders.Initialize, which takes all three.
    CreateSmokeTarget();
    // The engine's part of the set is initialized first and the application's part only if that
    // worked, so a single check below covers both.
    code = engine.InitializeShaderSet(&shaderSet);
    if (code == 0) {
        code = shaders.Initialize(&shaderSet, engine.mainRenderTarget, engine.mainRenderTarget, engine.standardProgram,
                                  instancedProgram, engine.standardInputLayout, instancedLayout, smokeTarget);
    }
    if (code != 0) {
        Fail(kFailedTitle, "Could not load initialize shaders\n\n" + ErrorLog());
        return false;
    }
    engine.InitializeConsoleShaders(&shaderSet);
    // The engine gets the set only once all of it is ready. OnReleaseGraphics takes the pointer
    // away again before destroying the set.
    engine.shaderSet = &shaderSet;
    // The asset manager needs its engine before the first pack is loaded.
    engine.assetManager.engine = &engine;

    code = LoadAssetPacks();
    // This one code is reported here, as a shortage of GPU memory. LoadAssetPacks stays silent
    // about it for the packs, so the player sees one message.
    if (code == koResult::kBufferCreationFailed) {
        // Room enough: a 32-bit code has at most 8 hex digits plus the terminator.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
        Fail(kFailedTitle, std::string("Could not load game assets. This might happen due to insufficient memory "
                                       "available on the GPU. Report this error code to @Pelmorrow: 0x") +
                               hex);
        return false;
    }
    if (code != 0) {
        return false; // LoadAssetPacks named the file
    }

    koDevice* device = engine.device;
    // The first failure skips the remaining calls, and buffers already made stay in their members
    // for OnReleaseGraphics. An index takes 2 bytes. No initial data is given because Render
    // uploads the contents each frame.
    if (device->CreateIndexBuffer(&indexBuffer, kIndexCapacity * 2, nullptr, false) != 0 ||
        device->CreateVertexBuffer(&vertexBuffer, kVertexCapacity * kVertexStride, nullptr, false) != 0 ||
        device->CreateVertexBuffer(&instanceGpuBuffer, kInstanceCapacity * kInstanceStride, nullptr, false) != 0) {
        Fail("Insufficient VRAM", "Insufficient memory available on GPU.");
        return false;
    }
    if (instanceBuffer.Initialize(instanceGpuBuffer, kInstanceCapacity) != 0) {
        Fail("Insufficient VRAM", "Insufficient memory available on GPU.");
        return false;
    }
    // The arrays in main memory have the same capacities as the GPU buffers, so even a full array
    // fits when Render uploads it.
    geometry.Allocate(kVertexCapacity, kIndexCapacity);
    engineText.engine = &engine;
    engineText.uiRenderer = &engine.uiRenderer;
    engineText.font = engine.console.GetFont();
    // Not fatal: only the debug overlay loses its text.
    if (engineText.font == nullptr) {
        const std::wstring font = engine.console.fontDirectory + L"Silkscreen/slkscr.ttf";
        std::fprintf(stderr, "varnholt: could not open the font %s; the debug overlay shows no text\n",
                     koWideToUtf8(font).c_str());
    }
    LoadFonts();

    host->Initialize(&audioOutput);
    // A host without a synthesizer skips the impulse response, and start-up goes on.
    if (Synthesizer* synthesizer = host->GetSynthesizer()) {
        const std::span<const int16_t> response = EngineRoomImpulseResponse();
        synthesizer->LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
    }
    std::vector<std::string> missingSounds;
    code = LoadSoundEffects(engine.assetManager, koUtf8ToWide(WithTrailingSeparator(directories.assets)), &uiSounds,
                            &missingSounds);
    if (code != 0) {
        Fail(kFailedTitle, "Could not audio assets.");
        return false;
    }
    CreateScene();

    Serializer programArchive;
    saveManager->LoadOrBegin(GameModeManager::kProgramFileName, programArchive, false, Serializer::kKindOther);
    // Restores the saved program state, including the mode.
    gameModes->Serialize(programArchive);
    // The simulation thread is not running yet, so this thread does the first exchange itself:
    // publish input stamped with the current simulated time instead of 20 ms ahead, synchronize,
    // apply the restored mode, synchronize again, then take the resulting messages. The first
    // frame thus starts with the mode in place.
    SendInput(true);
    host->Synchronize();
    host->ApplyPendingGameMode();
    host->Synchronize();
    PumpMessages();

    // The object list deletes its objects, so this pointer is only a reference.
    pauseMenu = new PauseMenu();
    AddObject(pauseMenu);
    pauseMenu->Initialize(this);
    // Without this, MayRun would keep the menu out of the process pass exactly while the game is
    // paused, which is when it is shown.
    pauseMenu->RunsWhilePaused = true;
    // Starts at 1, which Render draws fully dimmed; Run then moves it towards 0.
    introFade.Init(1.0f, 1.5f, -FLT_MAX, FLT_MAX);
    dimFader.Reset(false, 100.0f);
    // Starts at the stored setting, so a player in dark mode does not see a blend from the light
    // palette.
    darkModeFader.Reset(settings->darkMode != 0, 1.0f);
    audioOutput.Initialize(host.get(), engine.audioDevice);
    // Reserved up front so that filling the ring does not reallocate during the frame loop.
    frameTimings.reserve(kFrameTimingCapacity);
    // Started only now that the audio output has its host and device.
    host->StartAudioRenderingThread();
    // The player gets a plain pointer to this host, so the host is made first and kept in a
    // member.
    soundHost = std::make_unique<ApplicationSoundHost>(this);
    soundEffects = std::make_unique<SoundEffectPlayer>();
    soundEffects->Initialize(128, soundHost.get());
    return true;
}

// Loads one sound by name from the same asset directory that Initialize uses for the whole table.
obasic::AudioAsset* GameApplication::GetSoundWhenNeeded(std::string_view name) {
    return LoadSoundEffect(engine.assetManager, koUtf8ToWide(WithTrailingSeparator(directories.assets)), name);
}

// Direct3D loads the compiled shader (its source is named only for compiling, which the game never does); OpenGL
// compiles the GLSL source.
int GameApplication::LoadShaders(const std::wstring& shaderDirectory, const std::wstring& compiledDirectory) {
    koDevice* device = engine.device;
    const bool direct3d = device->GetApi() != koDevice::kApiOpenGL;
    const std::wstring source =
        direct3d
            ? shaderDirectory + L"/hlsl/ostra_engine_shader.fx"
            : obasic::Path(shaderDirectory).Append(obasic::Path(L"glsl/ostra_engine_shader_instanced.vert")).ToString();
    const std::wstring compiled = compiledDirectory + L"vs_standard_instanced.fx.compiled";
    const std::wstring& required = direct3d ? compiled : source;
    // Only the file this API really loads is checked. Its path goes into the error log, from which
    // Initialize builds the message to the player.
    if (!obasic::Path(required).Exists()) {
        koErrorSystem::GetInstance().AppendLog(L"cannot open the shader file " + required + L"\n");
        return koResult::kOpenFileFailed;
    }
    // Objects made before a later step fails stay in their members, and OnReleaseGraphics frees
    // them.
    int code = device->CreateVertexShader(&instancedVertexShader, source.c_str(), compiled.c_str(),
                                          "VS_STANDARD_INSTANCED", false);
    if (code != 0) {
        return code;
    }
    // One instance is two floats at byte 0, one float at 8 and a packed colour at 12, 16 bytes in
    // all. The offsets must match InstanceBuffer::Instance, or positions, scales and colours are
    // read from the wrong bytes.
    koRenderGeometryFormat instanceFormat;
    instanceFormat.AddChannel("TRANSLATION", 0, koRenderGeometryChannel::kTypeFloat2);
    instanceFormat.AddChannel("SCALE", 8, koRenderGeometryChannel::kTypeFloat);
    instanceFormat.AddChannel("COLOR", 12, koRenderGeometryChannel::kTypeUInt);
    code = device->CreateInputLayout(&instancedLayout, instancedVertexShader, &engine.standardVertexFormat,
                                     &instanceFormat);
    if (code == 0) {
        code = device->CreateShaderProgram(&instancedProgram);
    }
    if (code == 0) {
        code = device->AttachShader(instancedProgram, instancedVertexShader);
    }
    if (code == 0) {
        // The pixel stage is the engine's standard one, so instanced drawing differs only in the
        // vertex stage and a change to that pixel shader affects both.
        code = device->AttachShader(instancedProgram, engine.standardPixelShader);
    }
    if (code == 0) {
        code = device->LinkProgram(instancedProgram);
    }
    return code;
}

// Stops at the first file that is missing or fails to load and returns its code; 0 means that all
// packs and the smoke texture are loaded.
int GameApplication::LoadAssetPacks() {
    struct Pack {
        const wchar_t* name;
        bool keepRamCopy;
    };
    static constexpr Pack kPacks[] = {{L"assets.koce", false},
                                      {L"assets_dlc.koce", false},
                                      {L"wvdlc_bld.koce", true},
                                      {L"font_rubik_extra_bold.koce", false},
                                      {L"font_courier_prime_bold.koce", false}};
    for (const Pack& pack : kPacks) {
        // The engine adds the extension itself; the check names the file it will open.
        const std::wstring file = directories.Asset(pack.name);
        if (!RequireFile(file, "asset pack")) {
            return koResult::kOpenFileFailed;
        }
        // Cuts the five characters of ".koce", so "assets.koce" becomes "assets". A pack name with
        // another ending would be cut wrongly.
        std::wstring stem = file.substr(0, file.size() - 5);
        const int code = engine.assetManager.LoadSceneFile(stem.c_str(), true, pack.keepRamCopy);
        if (code != 0) {
            // A buffer failure is left for Initialize to report with its advice on GPU memory;
            // other codes are named here together with the file.
            if (code != koResult::kBufferCreationFailed) {
                Fail(kFailedTitle,
                     "Could not load the asset pack " + koWideToUtf8(file) + " (code " + std::to_string(code) + ")");
            }
            return code;
        }
    }
    const std::wstring smoke = directories.Asset(L"steam_particle.png");
    if (!RequireFile(smoke, "texture")) {
        return koResult::kOpenFileFailed;
    }
    // The texture is registered under the name "Smoke", apart from its file name.
    const int code = engine.assetManager.LoadTexture(smoke.c_str(), "Smoke");
    if (code != 0) {
        Fail(kFailedTitle, "Could not load the texture " + koWideToUtf8(smoke));
        return code;
    }
    // The generated logo as the window's icon; without it the window keeps the desktop's default icon.
    const std::string icon = koWideToUtf8(directories.Asset(L"window_icon.png"));
    if (engine.window != nullptr && koSetWindowIconFromFile(engine.window, icon) != koResult::kSuccess) {
        std::fprintf(stderr, "varnholt: the window icon %s could not be read\n", icon.c_str());
    }
    return code;
}

// The renderers are created before the glyphs are loaded and keep pointers to the fonts, which the
// application owns. A font without glyphs is only reported on stderr, so the result is always 0.
int GameApplication::LoadFonts() {
    rubikFont = std::make_unique<GeometryFont>();
    courierFont = std::make_unique<GeometryFont>();
    const auto makeRenderer = [this](GeometryFont* font, uint64_t stageMask) {
        auto* renderer = new GeometryTextRenderer();
        AddObject(renderer);
        renderer->Initialize(this);
        // The first call ties the renderer to the application, the second to its font, the shared
        // instance buffer and the shader stages it draws in.
        renderer->Initialize(font, &instanceBuffer, stageMask);
        return renderer;
    };
    textRenderer = makeRenderer(rubikFont.get(), shaders.GetMainStageFlags());
    monoTextRenderer = makeRenderer(courierFont.get(), shaders.GetMainStageFlags());
    monoTextRenderer->TextLayer = 110;
    // Shares the font with textRenderer but draws in the UI stages, so its text follows the UI
    // camera and not the main one.
    uiTextRenderer = makeRenderer(rubikFont.get(), shaders.GetUiStageFlags());
    const struct {
        GeometryFont* font;
        const char* name;
        const FontTables& tables;
    } fonts[] = {{rubikFont.get(), "rubik_extra_bold", kRubikExtraBoldTables},
                 {courierFont.get(), "courier_prime_bold", kCourierPrimeBoldTables}};
    for (const auto& f : fonts) {
        // Here 0 is the failure, meaning no glyphs were found, unlike the result codes elsewhere
        // in start-up, where 0 is success.
        if (f.font->Load(engine.assetManager, f.name, 1.0f, f.tables) == 0) {
            std::fprintf(stderr, "varnholt: the pack %s holds no glyphs of the font %s; its text is not drawn\n",
                         koWideToUtf8(directories.Asset((L"font_" + koUtf8ToWide(f.name) + L".koce").c_str())).c_str(),
                         f.name);
        }
    }
    return 0;
}

void GameApplication::CreateScene() {
    // Placed at (-3, -3), the point Process compares the camera with to set hiddenMessageFound.
    CreateStaticObjectAt(this, "Text_1", {-3.0f, -3.0f, 0.0f, 1.0f}, 64, 1.0f, 1.0f, 0.0f);
    CreateStaticObjectAt(this, "Text_2", {25.0f, 6.0f, 0.0f, 1.0f}, 0, 1.0f, 1.0f, 0.0f);
    auto* background = new Background();
    AddObject(background);
    background->Initialize(this);
    // Also a reference only; ForgetObject clears it when the object is removed.
    notifications = new GameNotifications();
    AddObject(notifications);
    notifications->Initialize(this);
}

// Close must have run first, as it does at the end of Run: it joins the simulation thread, which
// this function does not do. The null checks cover a start-up that failed before a part was made.
void GameApplication::Shutdown() {
    // The output was given a plain pointer to the host, so it is released before the host is
    // destroyed.
    audioOutput.Release();
    if (soundEffects != nullptr) {
        soundEffects->Release();
    }
    // Must come before engine.Destroy, because freeing these objects needs the engine's device.
    eventHandler.OnReleaseGraphics();
    engine.Destroy();
    if (host != nullptr) {
        host->Destroy();
    }
    if (steam != nullptr) {
        steam->Shutdown();
    }
}
