// The engine on a real window and the OpenGL back end (run under xvfb-run): a model on a test stage and text on
// the console stage, read back as pixels, then a clean shutdown. Skipped without a display.
#include "display_support.h"
#include "ostra_engine.h"
#include "standard_shader_data.h"

#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_window_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Leak checking under ASan, for every display test of this executable: SDL's D-Bus connection lives until
// SDL_Quit, which the platform layer leaves to the process's end (Mesa's swap is dealt with by
// display_support::EndFrameWithoutLeakChecks).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using display_support::EndFrameWithoutLeakChecks;
using display_support::HasDisplay;

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;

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

    display_support::TestStages stages;
    ASSERT_EQ(stages.Open(engine, kWidth, kHeight), 0);
    obasic::StandardObjectData& object = stages.object;
    ASSERT_EQ(engine.uiRenderer.consoleShaders.Initialize(&stages.set, stages.target, engine.consoleProgram,
                                                          engine.consoleInputLayout),
              0);
    ASSERT_EQ(stages.Finish(engine), 0);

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
    ASSERT_EQ(device->ReadRenderTarget(stages.target, pixels.data()), 0);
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
    EXPECT_EQ(stages.Close(engine), 0);
    EXPECT_EQ(engine.Destroy(), 0);
    EXPECT_EQ(koWindowSystem::GetInstance(), nullptr);
}

} // namespace
