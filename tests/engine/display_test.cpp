// The engine on a real window and the OpenGL back end (run under xvfb-run): a model on a test stage and text on
// the console stage, read back as pixels, then a clean shutdown. Skipped without a display.
#include "ostra_engine.h"
#include "standard_shader_data.h"

#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Leak checking under ASan: SDL's D-Bus connection lives until SDL_Quit, which the platform layer leaves to the
// process's end, and Mesa's buffer swap keeps two small blocks in a driver module it later unloads (no stack to
// suppress them by), so frames are ended with leak checking paused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;

int EndFrameWithoutLeakChecks(OstraEngine& engine) {
    if (__lsan_disable != nullptr) {
        __lsan_disable();
    }
    const int code = engine.EndFrame();
    if (__lsan_enable != nullptr) {
        __lsan_enable();
    }
    return code;
}

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (driver != nullptr && std::strcmp(driver, "offscreen") == 0);
}

TEST(EngineDisplayTest, DrawsAModelAndConsoleTextThenShutsDownCleanly) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    const std::wstring buildDir = std::filesystem::path(VNH_BUILD_DIR).wstring();
    const std::wstring shaderDir = buildDir + L"/shaders";
    OstraEngine engine;
    engine.console.fontDirectory = buildDir + L"/engine/fonts/";
    engine.consoleEnabled = false;
    OstraEngine::WindowSettings settings;
    settings.title = L"engine display test";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.shaderSourceDirectory = shaderDir.c_str();
    ASSERT_EQ(engine.CreateGameWindow(settings), 0);
    ASSERT_NE(engine.console.GetFont(), nullptr) << "console font missing from the build tree";
    koDevice* device = engine.device;

    koRenderTarget* target = nullptr;
    ASSERT_EQ(device->CreateOffScreenRenderTarget(&target, kWidth, kHeight, koRenderTarget::kFormatRgba8, true, false),
              0);
    obasic::ShaderSet set;
    ASSERT_EQ(engine.InitializeShaderSet(&set), 0);
    obasic::ShaderStage* stage = nullptr;
    ASSERT_EQ(set.NewStage("Test::Main", &stage), 0);
    stage->renderTargets[0] = target;
    stage->SetClearColor(0.0f, 0.0f, 0.5f, 1.0f);
    obasic::StandardScreenData screen;
    screen.SetPixelCamera(kWidth, kHeight);
    obasic::StandardObjectData object;
    object.baseColor[1] = 0.0f;
    object.baseColor[2] = 0.0f;
    ASSERT_EQ(stage->NewConstantBuffer("Test::ScreenData", 0, obasic::ShaderStage::kBindPerStage, &screen, nullptr), 0);
    ASSERT_EQ(stage->NewConstantBuffer("Test::ObjectData", 1, obasic::ShaderStage::kBindPerObject, &object, nullptr),
              0);
    ASSERT_EQ(
        engine.uiRenderer.consoleShaders.Initialize(&set, target, engine.consoleProgram, engine.consoleInputLayout), 0);
    // A last stage on the window's own target, so the frame has something to present.
    obasic::ShaderStage* screenStage = nullptr;
    ASSERT_EQ(set.NewStage("Test::Screen", &screenStage), 0);
    screenStage->renderTargets[0] = engine.mainRenderTarget;
    screenStage->flagBit = 7;
    engine.shaderSet = &set;

    // A square model 80 px wide centred 80 px right of the screen centre.
    const obasic::StandardVertex vertices[4] = {
        {{40, 40, 0, 1}, {0, 0}, {0, 0, 1, 0}},
        {{120, 40, 0, 1}, {1, 0}, {0, 0, 1, 0}},
        {{120, -40, 0, 1}, {1, 1}, {0, 0, 1, 0}},
        {{40, -40, 0, 1}, {0, 1}, {0, 0, 1, 0}},
    };
    const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
    obasic::ModelAsset model;
    ASSERT_EQ(device->CreateVertexBuffer(&model.vertexBuffer, sizeof(vertices), vertices, false), 0);
    ASSERT_EQ(device->CreateIndexBuffer(&model.indexBuffer, sizeof(indices), indices, false), 0);
    model.vertexSize = sizeof(obasic::StandardVertex);
    model.faceCount = 2;

    obasic::TextRenderer text;
    text.engine = &engine;
    text.uiRenderer = &engine.uiRenderer;
    text.font = engine.console.GetFont();

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(engine.StartFrame(), 0);
        object.transform.rows[1].w = 4.0f * static_cast<float>(frame - 2); // moves up to its place
        ASSERT_EQ(engine.DrawModel(1, &model, 5), 0);
        text.RenderText("HELLO", -150.0f, 0.0f, 48.0f);
        ASSERT_EQ(EndFrameWithoutLeakChecks(engine), 0);
    }

    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_EQ(device->ReadRenderTarget(target, pixels.data()), 0);
    auto at = [&](int x, int y) { return pixels.data() + 4 * (y * kWidth + x); };
    const uint8_t* modelPixel = at(kWidth / 2 + 80, kHeight / 2);
    EXPECT_GT(modelPixel[0], 200);
    EXPECT_LT(modelPixel[1], 50);
    EXPECT_LT(modelPixel[2], 50);
    const uint8_t* background = at(5, 5);
    EXPECT_LT(background[0], 20);
    EXPECT_NEAR(background[2], 128, 3);
    int textPixels = 0;
    for (int y = kHeight / 2 - 45; y < kHeight / 2; ++y) {
        for (int x = kWidth / 2 - 150; x < kWidth / 2 - 10; ++x) {
            textPixels += (at(x, y)[0] > 200 && at(x, y)[1] > 200) ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 200) << "white text left of the centre, above the baseline";
    EXPECT_EQ(at(kWidth / 2 - 100, kHeight / 2 + 30)[0], 0) << "nothing below the baseline";

    device->DestroyGPUBuffer(&model.vertexBuffer);
    device->DestroyGPUBuffer(&model.indexBuffer);
    device->DestroyRenderTarget(&target);
    engine.shaderSet = nullptr;
    EXPECT_EQ(set.Destroy(), 0);
    EXPECT_EQ(engine.Destroy(), 0);
    EXPECT_EQ(koWindowSystem::GetInstance(), nullptr);
}

} // namespace
