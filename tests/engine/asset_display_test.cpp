// A model compiled from an interchange file, loaded through the engine's asset manager and drawn through the
// engine on a real window with the OpenGL back end (run under xvfb-run), read back as pixels. Skipped without a
// display.
#include "../ostra-studio/scene_file_fixtures.h"
#include "display_support.h"
#include "ostra_engine.h"

#include "kos_device.h"
#include "kos_error_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;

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
    if (!display_support::HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    scene_fixtures::ScratchDirectory directory;
    OstraEngine engine;
    ASSERT_EQ(display_support::OpenOpenGlWindow(engine, L"asset display test", kWidth, kHeight,
                                                std::filesystem::path(VNH_BUILD_DIR).wstring()),
              0);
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

    display_support::TestStages stages;
    ASSERT_EQ(stages.Open(engine, kWidth, kHeight), 0);
    ASSERT_EQ(stages.Finish(engine), 0);

    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(engine.StartFrame(), 0);
        stages.object.transform = square->GetWorldTransform();
        ASSERT_EQ(engine.DrawModel(1, square->model, 5), 0);
        ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(engine), 0);
    }

    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_EQ(device->ReadRenderTarget(stages.target, pixels.data()), 0);
    const auto at = [&](int x, int y) { return pixels.data() + 4 * (y * kWidth + x); };
    for (const int x : {kWidth / 2 + 45, kWidth / 2 + 80, kWidth / 2 + 115}) {
        EXPECT_GT(at(x, kHeight / 2)[0], 200) << "inside the square at x " << x;
        EXPECT_LT(at(x, kHeight / 2)[2], 50) << "inside the square at x " << x;
    }
    for (const int x : {kWidth / 2 + 35, kWidth / 2 + 125, kWidth / 2}) {
        EXPECT_LT(at(x, kHeight / 2)[0], 20) << "outside the square at x " << x;
        EXPECT_NEAR(at(x, kHeight / 2)[2], 128, 3) << "outside the square at x " << x;
    }

    EXPECT_EQ(stages.Close(engine), 0);
    EXPECT_EQ(engine.Destroy(), 0);
    EXPECT_EQ(square->model->vertexBuffer, nullptr) << "the engine's shutdown released the pack's buffers";
}

} // namespace
