// The application's services to game objects: shape drawing into the engine's queue, palettes and the values
// it answers without a game mode.
#include "app/color_palette.h"
#include "app/game_application.h"
#include "kos_color.h"

#include <gtest/gtest.h>

namespace {

void ExpectColor(const koMath::Vector& actual, const koMath::Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

TEST(GameApplicationTest, DrawModelQueuesTrianglesAndLinesFromTheSharedBuffers) {
    GameApplication app;
    ASSERT_EQ(app.DrawModel(30, 12, 9, 300), 0);
    ASSERT_EQ(app.DrawModelLines(6, 2, 8, 7, 0x2), 0);
    ASSERT_EQ(app.DrawModelWithStage(0, 0, 3, -4, 0x1), 0);

    const DrawLayer& top = app.engine.GetLayer(255);
    ASSERT_EQ(top.count, 1);
    const DrawCall& triangles = top.calls[0];
    EXPECT_EQ(triangles.stageMask, Shaders::kMainStageFlags);
    EXPECT_EQ(triangles.primitiveCount, 3u);
    EXPECT_EQ(triangles.baseIndex, 30u);
    EXPECT_EQ(triangles.baseVertex, 12u);
    EXPECT_EQ(triangles.vertexStride, 40u);
    EXPECT_FALSE(triangles.lines);

    const DrawLayer& seven = app.engine.GetLayer(7);
    ASSERT_EQ(seven.count, 1);
    EXPECT_TRUE(seven.calls[0].lines);
    EXPECT_EQ(seven.calls[0].primitiveCount, 4u);
    EXPECT_EQ(seven.calls[0].stageMask, 0x2u);
    EXPECT_EQ(app.engine.GetLayer(0).count, 1);
}

TEST(GameApplicationTest, WithoutAModeAndWindow) {
    GameApplication app;
    EXPECT_TRUE(app.IsPaused());
    EXPECT_FALSE(app.IsModePaused());
    app.viewCenter = {3.0f, 4.0f, 0.0f, 0.0f};
    const koMath::Vector center = app.GetViewCenter();
    EXPECT_EQ(center.x, 0.0f);
    EXPECT_EQ(center.y, 0.0f);
    app.cameraScale = 2.0f;
    app.cameraPosition = {5.0f, -1.0f, 0.0f, 0.0f};
    const koMath::Vector mouse = app.GetMouseWorldPosition(1.0f);
    EXPECT_EQ(mouse.x, 5.0f);
    EXPECT_EQ(mouse.y, -1.0f);
}

TEST(ColorPaletteTest, FixedPalettesAndBlending) {
    const ColorPalette light = ColorPalette::Light();
    const ColorPalette dark = ColorPalette::Dark();
    const ColorPalette demon = ColorPalette::Demon();
    ExpectColor(light.colors[2], koColor::SrgbHexToLinear(0xF3F3FF, 1.0f));
    const koMath::Vector warning = 0.1f * light.colors[1] + 0.9f * koColor::SrgbHexToLinear(0xFF0000, 1.0f);
    ExpectColor(light.colors[4], warning);
    ExpectColor(light.colors[8], warning);
    const koMath::Vector ground = koColor::SrgbHexToLinear(0x04080E, 1.0f);
    ExpectColor(dark.colors[0], {0.9f * ground.x, 0.9f * ground.y, 0.9f * ground.z, 1.0f});
    ExpectColor(dark.colors[1], ground);
    ExpectColor(demon.colors[4], {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectColor(ColorPalette().colors[13], {0.0f, 0.0f, 0.0f, 1.0f});

    const ColorPalette fullDemon = light.Lerp(demon, 1.0f);
    ExpectColor(fullDemon.colors[4], {0.0f, 0.0f, 0.0f, 1.0f}); // the demon palette leaves colour 4 black
    ExpectColor(light.Lerp(dark, 0.0f).colors[6], light.colors[6]);
}

} // namespace
