// A model compiled from an interchange file, loaded through the engine's asset manager and drawn through the
// engine on a real window with the OpenGL back end (run under xvfb-run), read back as pixels. Skipped without a
// display.
#include "../ostra-studio/scene_file_fixtures.h"
#include "ostra_engine.h"
#include "standard_shader_data.h"

#include "kos_device.h"
#include "kos_error_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (driver != nullptr && std::strcmp(driver, "offscreen") == 0);
}

// A pack of two meshes, so the quad starts past the triangle in the shared buffers: a small triangle far off
// screen, then an 80 px square placed 80 px right of the origin (both given in units of 40 px).
void CompilePack(obasic::AssetManager& manager, const scene_fixtures::ScratchDirectory& directory) {
    koInterchangeObject triangle = scene_fixtures::MakeQuad("triangle");
    triangle.positions.pop_back();
    triangle.positionFaces.pop_back();
    triangle.normalFaces.pop_back();
    triangle.tangentFaces.pop_back();
    triangle.textureCoordinateFaces[0].pop_back();
    triangle.position = {-100, -100, 0};
    koInterchangeObject square = scene_fixtures::MakeQuad("square");
    square.position = {2, 0, 0};
    koInterchangeFileWriter0_1 writer;
    ASSERT_EQ(writer.Open(directory.File("pack.oxf"), 0, false), 0);
    ASSERT_EQ(writer.WriteObject(triangle), 0);
    ASSERT_EQ(writer.WriteObject(square), 0);
    ASSERT_EQ(writer.Close(), 0);
    const std::wstring path = directory.WideFile("pack");
    ASSERT_EQ(manager.CompileInterchangeFile(path.c_str(), path.c_str(), 40.0f, true), 0);
}

TEST(AssetDisplayTest, AModelFromACompiledPackDrawsWhereItsSceneObjectIs) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    scene_fixtures::ScratchDirectory directory;
    const std::wstring shaderDir = std::filesystem::path(VNH_BUILD_DIR).wstring() + L"/shaders";
    OstraEngine engine;
    engine.consoleEnabled = false;
    OstraEngine::WindowSettings settings;
    settings.title = L"asset display test";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.graphicsApi = koDevice::kApiOpenGL;
    settings.shaderSourceDirectory = shaderDir.c_str();
    ASSERT_EQ(engine.CreateGameWindow(settings), 0);
    koDevice* device = engine.device;
    obasic::AssetManager& assets = engine.assetManager;
    assets.engine = &engine;

    CompilePack(assets, directory);
    ASSERT_EQ(assets.LoadSceneFile(directory.WideFile("pack").c_str(), true, false), 0);
    const obasic::SceneObjectAsset* square = assets.GetSceneObject("square");
    ASSERT_NE(square, nullptr);
    ASSERT_NE(square->model, nullptr);
    EXPECT_EQ(square->model->baseVertex, 3);
    EXPECT_EQ(square->model->baseIndex, 3);
    EXPECT_NE(assets.LoadTexture(directory.WideFile("absent.png").c_str(), "absent"), 0);
    EXPECT_EQ(assets.GetTexture("absent"), nullptr);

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
    obasic::ShaderStage* screenStage = nullptr; // a last stage on the window, so the frame has a present
    ASSERT_EQ(set.NewStage("Test::Screen", &screenStage), 0);
    screenStage->renderTargets[0] = engine.mainRenderTarget;
    screenStage->flagBit = 7;
    engine.shaderSet = &set;

    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(engine.StartFrame(), 0);
        object.transform = square->GetWorldTransform();
        ASSERT_EQ(engine.DrawModel(1, square->model, 5), 0);
        ASSERT_EQ(engine.EndFrame(), 0);
    }

    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_EQ(device->ReadRenderTarget(target, pixels.data()), 0);
    const auto at = [&](int x, int y) { return pixels.data() + 4 * (y * kWidth + x); };
    for (const int x : {kWidth / 2 + 45, kWidth / 2 + 80, kWidth / 2 + 115}) {
        EXPECT_GT(at(x, kHeight / 2)[0], 200) << "inside the square at x " << x;
        EXPECT_LT(at(x, kHeight / 2)[2], 50) << "inside the square at x " << x;
    }
    for (const int x : {kWidth / 2 + 35, kWidth / 2 + 125, kWidth / 2}) {
        EXPECT_LT(at(x, kHeight / 2)[0], 20) << "outside the square at x " << x;
        EXPECT_NEAR(at(x, kHeight / 2)[2], 128, 3) << "outside the square at x " << x;
    }

    device->DestroyRenderTarget(&target);
    engine.shaderSet = nullptr;
    EXPECT_EQ(set.Destroy(), 0);
    EXPECT_EQ(engine.Destroy(), 0);
    EXPECT_EQ(square->model->vertexBuffer, nullptr) << "the engine's shutdown released the pack's buffers";
}

} // namespace
