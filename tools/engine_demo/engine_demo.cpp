// A small program on the engine runtime: the engine window with a line of text, a frame counter and a turning
// square, until the window is closed or Escape is pressed; with --frames N it draws N frames and exits.
// --size WxH sets the window's size; --measure W prints the frame cost of the frames after the first W (the
// frame-cost benchmark draws it beside the game). Run from the build tree (build/tools/engine_demo/engine_demo).
// Main thread only.
#include "frame_cost_meter.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "ostra_engine.h"
#include "path.h"
#include "standard_shader_data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 960; // px
constexpr int kHeight = 540;
constexpr int kEscapeKey = 9;
constexpr float kSquareHalfSize = 60.0f; // px
constexpr float kTurnRate = 1.2f;        // rad/s

class CloseFlag : public obasic::WindowHandlerAttachment {
public:
    void OnCloseWindow() override { closed = true; }
    bool closed = false;
};

// The value after `name` as a whole number >= 0; `absent` without the option, 0 when malformed.
long ParseCount(int argc, char** argv, const char* name, long absent) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[i + 1], &end, 10);
            return (end != argv[i + 1] && *end == '\0' && value >= 0) ? value : 0;
        }
    }
    return absent;
}

// Parses "--size WxH" into the two sizes; they stay as they are without the option or when it is malformed.
void ParseSize(int argc, char** argv, int* width, int* height) {
    for (int i = 1; i + 1 < argc; ++i) {
        int w = 0, h = 0;
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 &&
            h > 0) {
            *width = w;
            *height = h;
        }
    }
}

// Everything drawn: the world stage with the square, then the console stage with the text.
struct Scene {
    obasic::ShaderSet set;
    obasic::ShaderStage* world = nullptr;
    obasic::StandardScreenData screen;
    obasic::StandardObjectData object;
    obasic::ModelAsset square;
    obasic::TextRenderer text;
};

int BuildScene(OstraEngine& engine, Scene& scene) {
    int code = engine.InitializeShaderSet(&scene.set);
    if (code == 0) {
        code = scene.set.NewStage("Demo::World", &scene.world);
    }
    if (code != 0) {
        return code;
    }
    scene.world->renderTargets[0] = engine.mainRenderTarget;
    scene.world->SetClearColor(0.02f, 0.03f, 0.06f, 1.0f);
    code = scene.world->NewConstantBuffer("Demo::ScreenData", 0, obasic::ShaderStage::kBindPerStage, &scene.screen,
                                          nullptr);
    if (code == 0) {
        code = scene.world->NewConstantBuffer("Demo::ObjectData", 1, obasic::ShaderStage::kBindPerObject, &scene.object,
                                              nullptr);
    }
    if (code == 0) {
        code = engine.InitializeConsoleShaders(&scene.set);
    }
    if (code != 0) {
        return code;
    }
    engine.shaderSet = &scene.set;

    const float h = kSquareHalfSize;
    const obasic::StandardVertex vertices[4] = {
        {{-h, h, 0, 1}, {0, 0}, {0, 0, 1, 0}},
        {{h, h, 0, 1}, {1, 0}, {0, 0, 1, 0}},
        {{h, -h, 0, 1}, {1, 1}, {0, 0, 1, 0}},
        {{-h, -h, 0, 1}, {0, 1}, {0, 0, 1, 0}},
    };
    const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
    code = engine.device->CreateVertexBuffer(&scene.square.vertexBuffer, sizeof(vertices), vertices, false);
    if (code == 0) {
        code = engine.device->CreateIndexBuffer(&scene.square.indexBuffer, sizeof(indices), indices, false);
    }
    scene.square.vertexSize = sizeof(obasic::StandardVertex);
    scene.square.faceCount = 2;
    scene.text.engine = &engine;
    scene.text.uiRenderer = &engine.uiRenderer;
    scene.text.font = engine.console.GetFont();
    return code;
}

void DrawFrame(OstraEngine& engine, Scene& scene, long frame, float time) {
    scene.screen.SetPixelCamera(static_cast<float>(engine.GetScreenWidth()),
                                static_cast<float>(engine.GetScreenHeight()));
    const float angle = kTurnRate * time;
    koMath::Matrix turn = koMath::RotationTransform(koMath::LoadVector3(0, 0, 1, 0), angle);
    turn.rows[0].w = 200.0f * std::cos(0.5f * time);
    scene.object.transform = turn;
    scene.object.baseColor[0] = 0.9f;
    scene.object.baseColor[1] = 0.45f + 0.4f * std::sin(time);
    scene.object.baseColor[2] = 0.1f;
    engine.DrawModel(scene.world->GetFlags(), &scene.square, 10);

    const float left = -0.5f * static_cast<float>(engine.GetScreenWidth()) + 24.0f;
    const float top = 0.5f * static_cast<float>(engine.GetScreenHeight()) - 48.0f;
    scene.text.RenderText("VARNHOLT ENGINE", left, top, 32.0f);
    char line[96];
    std::snprintf(line, sizeof line, "FRAME %ld   %.0f FPS\nESC TO QUIT", frame, engine.GetAverageFramerate());
    scene.text.RenderText(line, left, top - 40.0f, 20.0f);
}

void ReleaseScene(OstraEngine& engine, Scene& scene);

// Releases the scene's GPU objects when the engine lets its device go (window closed, or shutdown).
class SceneRelease : public obasic::EventHandler {
public:
    SceneRelease(OstraEngine& engine, Scene& scene) : engine(engine), scene(scene) {}
    void OnStartMoveResize() override {}
    void OnEndMoveResize() override {}
    void OnReleaseGraphics() override { ReleaseScene(engine, scene); }

private:
    OstraEngine& engine;
    Scene& scene;
};

void ReleaseScene(OstraEngine& engine, Scene& scene) {
    if (engine.device != nullptr) {
        if (scene.square.vertexBuffer != nullptr) {
            engine.device->DestroyGPUBuffer(&scene.square.vertexBuffer);
        }
        if (scene.square.indexBuffer != nullptr) {
            engine.device->DestroyGPUBuffer(&scene.square.indexBuffer);
        }
    }
    engine.shaderSet = nullptr;
    scene.set.Destroy();
}

} // namespace

int main(int argc, char** argv) {
    const long frameLimit = ParseCount(argc, argv, "--frames", -1);
    const long measureFrom = ParseCount(argc, argv, "--measure", -1); // frames before the measured ones
    int width = kWidth, height = kHeight;
    ParseSize(argc, argv, &width, &height);
    // The build tree holds the demo two folders down, beside its shaders/ and engine/ folders.
    const obasic::Path buildTree = obasic::Path::GetModuleDirectory().Append(obasic::Path(L"../.."));
    const std::wstring shaderDirectory = buildTree.Append(obasic::Path(L"shaders")).ToString();

    OstraEngine engine;
    engine.console.fontDirectory = buildTree.Append(obasic::Path(L"engine/fonts/")).ToString();
    engine.consoleEnabled = false;
    OstraEngine::WindowSettings settings;
    settings.title = L"Varnholt engine demo";
    settings.width = width;
    settings.height = height;
    settings.shaderSourceDirectory = shaderDirectory.c_str();
    CloseFlag closeFlag;
    engine.windowHandler.attachment = &closeFlag;
    Scene scene;
    SceneRelease sceneRelease(engine, scene);
    settings.eventHandler = &sceneRelease;

    int code = engine.CreateGameWindow(settings);
    if (code == 0) {
        code = BuildScene(engine, scene);
    }
    if (code != 0) {
        std::fprintf(stderr, "engine_demo: start-up failed with code %d (%s)\n", code, koResult::GetText(code));
        engine.Destroy();
        return 1;
    }
    if (engine.console.GetFont() == nullptr) {
        std::fprintf(stderr, "engine_demo: the console font is missing from the build tree; no text is drawn\n");
    }
    float time = 0.0f; // s
    FrameCostMeter meter;
    long frame = 0;
    for (; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (frame == measureFrom) {
            meter.Start();
        }
        engine.StartFrame();
        if (closeFlag.closed || engine.ProcessKeyDown(kEscapeKey)) {
            break;
        }
        time += std::fmin(engine.GetFrameLength(), 0.1f);
        DrawFrame(engine, scene, frame, time);
        code = engine.EndFrame();
        if (code != 0) {
            std::fprintf(stderr, "engine_demo: frame failed with code %d (%s)\n", code, koResult::GetText(code));
            break;
        }
    }
    if (measureFrom >= 0 && frame > measureFrom) {
        meter.Stop(frame - measureFrom);
        meter.Print(stdout);
    }
    const int shutdown = engine.Destroy(); // releases the scene first

    return (code != 0 || shutdown != 0) ? 1 : 0;
}
