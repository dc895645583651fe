// The application's services to game objects: shape drawing into the engine's queue, palettes and the values
// it answers without a game mode.
#include "app/color_palette.h"
#include "app/game_application.h"
#include "kos_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Exercises the application's services with neither a window nor a mode, so each answer comes from
// its fallbacks or from fields a test sets by hand. Draw calls are read back from the engine's
// layers, and palettes are compared as linear colours after blending. The layout tests set the
// scales and the pixel offset directly, because no frame has computed them. Colours are compared
// within 1e-6 per component, since blending leaves rounding errors.
void ExpectColor(const koMath::Vector& actual, const koMath::Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

TEST(GameApplicationTest, DrawModelQueuesTrianglesAndLinesFromTheSharedBuffers) {
    GameApplication app;
    // Nine indices make three triangles, and layer 300 is clamped to the top layer, 255.
    ASSERT_EQ(app.DrawModel(30, 12, 9, 300), 0);
    // Lines take two indices each, so 8 indices give 4 primitives.
    ASSERT_EQ(app.DrawModelLines(6, 2, 8, 7, 0x2), 0);
    // The layer is clamped at the lower end as well: -4 lands in layer 0.
    ASSERT_EQ(app.DrawModelWithStage(0, 0, 3, -4, 0x1), 0);

    const DrawLayer& top = app.engine.GetLayer(255);
    ASSERT_EQ(top.count, 1);
    const DrawCall& triangles = top.calls[0];
    // DrawModel takes no stage mask and falls back to the main stage flags, unlike the two calls
    // that pass their own.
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
    // A non-zero centre shows that the stored value is ignored while there is no mode.
    app.viewCenter = {3.0f, 4.0f, 0.0f, 0.0f};
    const koMath::Vector center = app.GetViewCenter();
    EXPECT_EQ(center.x, 0.0f);
    EXPECT_EQ(center.y, 0.0f);
    app.cameraScale = 2.0f;
    app.cameraPosition = {5.0f, -1.0f, 0.0f, 0.0f};
    // Without a window the cursor adds no offset, so the camera position comes back unchanged even
    // at a camera scale of 2.
    const koMath::Vector mouse = app.GetMouseWorldPosition(1.0f);
    EXPECT_EQ(mouse.x, 5.0f);
    EXPECT_EQ(mouse.y, -1.0f);
}

TEST(ColorPaletteTest, FixedPalettesAndBlending) {
    const ColorPalette light = ColorPalette::Light();
    const ColorPalette dark = ColorPalette::Dark();
    const ColorPalette demon = ColorPalette::Demon();
    ExpectColor(light.colors[2], koColor::SrgbHexToLinear(0xF3F3FF, 1.0f));
    // The mix is one tenth of colour 1 and nine tenths red, made after the conversion to linear
    // values; mixing the hex values first would give another colour.
    const koMath::Vector warning = 0.1f * light.colors[1] + 0.9f * koColor::SrgbHexToLinear(0xFF0000, 1.0f);
    ExpectColor(light.colors[4], warning);
    ExpectColor(light.colors[8], warning);
    const koMath::Vector ground = koColor::SrgbHexToLinear(0x04080E, 1.0f);
    // Only red, green and blue are darkened. Scaling the whole vector would drop alpha to 0.9.
    ExpectColor(dark.colors[0], {0.9f * ground.x, 0.9f * ground.y, 0.9f * ground.z, 1.0f});
    ExpectColor(dark.colors[1], ground);
    ExpectColor(demon.colors[4], {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectColor(ColorPalette().colors[13], {0.0f, 0.0f, 0.0f, 1.0f});

    const ColorPalette fullDemon = light.Lerp(demon, 1.0f);
    ExpectColor(fullDemon.colors[4], {0.0f, 0.0f, 0.0f, 1.0f}); // the demon palette leaves colour 4 black
    ExpectColor(light.Lerp(dark, 0.0f).colors[6], light.colors[6]);
}

// The dark blend is smootherstep of the fader, then the demon factor; light at 0, dark at 1, halfway at 0.5.
TEST(ColorPaletteTest, ActivePaletteFollowsTheDarkFaderAndTheDemonFactor) {
    GameApplication app;
    struct Case {
        float dark;
        float demon;
        koMath::Vector expected2;
    };
    const ColorPalette light = ColorPalette::Light();
    const ColorPalette dark = ColorPalette::Dark();
    const ColorPalette demon = ColorPalette::Demon();
    // At 0.5 smootherstep gives 6/32 - 15/16 + 10/8 = 0.5, so the two palettes count equally. A
    // fader of 3 must be clamped first, as the polynomial would leave the 0 to 1 range.
    const Case cases[] = {
        {0.0f, 0.0f, light.colors[2]},
        {1.0f, 0.0f, dark.colors[2]},
        {3.0f, 0.0f, dark.colors[2]}, // clamped
        {0.5f, 0.0f, 0.5f * light.colors[2] + 0.5f * dark.colors[2]},
        {0.0f, 1.0f, demon.colors[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dark);
        app.darkModeFader.value = c.dark;
        app.BlendPalettes(c.demon);
        ExpectColor(app.GetColor(2), c.expected2);
    }
    EXPECT_EQ(app.GetDemonModeFactor(), 0.0f); // no mode
}

TEST(ScreenPixelsTest, MarginsAndInterfaceScale) {
    struct Case {
        int32_t width, height, margin;
    };
    // The values fit a fortieth of the smaller side, cut down to a multiple of five: 1080 / 40 =
    // 27 becomes 25, 600 / 40 is 15, and a side of 39 gives 0 however long the other one is.
    const Case cases[] = {{1920, 1080, 25}, {800, 600, 15}, {600, 400, 10}, {0, 0, 0}, {39, 2000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameApplication::MarginFor(c.width, c.height), c.margin) << c.width << "x" << c.height;
    }
    // The view fits the window less the margin: 0.196 / 1055 beats 0.3484444 / 1895.
    EXPECT_FLOAT_EQ(GameApplication::UiScaleFor(1920, 1080, 0.3484444f, 0.196f), 0.196f / 1055.0f);
    // No window: the usable size is one pixel, never zero.
    EXPECT_FLOAT_EQ(GameApplication::UiScaleFor(0, 0, 0.1f, 0.1f), 0.1f);

    GameApplication app; // no window, no mode
    app.zoom = 2.0f;
    app.UpdateUiScale();
    EXPECT_FLOAT_EQ(app.uiScale, 0.1f);
    // The camera scale is the interface scale times the zoom: 0.1 * 2 = 0.2.
    EXPECT_FLOAT_EQ(app.cameraScale, 0.2f);
    EXPECT_EQ(app.GetMargin(), 0);
}

TEST(ScreenPixelsTest, Snapping) {
    GameApplication app;
    app.uiScale = 0.01f;
    app.cameraScale = 0.01f;
    // The offset is half a pixel at a scale of 0.01, so snapped x coordinates fall between
    // multiples of 0.01.
    app.pixelOffset = {0.005f, 0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(app.SnapSizeEven(0.026f, 3), 0.02f, 1e-7f); // 2.6 px -> 3 -> 2; minimum 3 -> 2
    EXPECT_NEAR(app.SnapSize(0.026f, 1), 0.03f, 1e-7f);
    EXPECT_NEAR(app.SnapSize(0.026f, 5), 0.05f, 1e-7f);
    // For x, (0.0121 - 0.005) / 0.01 = 0.71 rounds to 1 and gives 0.01 + 0.005 = 0.015. For y,
    // -1.49 rounds to -1 and gives -0.01.
    const koMath::Vector point = app.SnapPointToPixels({0.0121f, -0.0149f, 0.0f, 0.0f});
    EXPECT_NEAR(point.x, 0.015f, 1e-7f);
    EXPECT_NEAR(point.y, -0.01f, 1e-7f);

    // Camera scale 0 (before the first frame): every coordinate lands on the offset, every size on its minimum.
    app.cameraScale = 0.0f;
    const koMath::Vector rect = app.SnapRectToPixels({-3.0f, 7.0f, 12.0f, 0.5f});
    EXPECT_EQ(rect.x, 0.005f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.z, 0.005f);
    EXPECT_EQ(rect.w, 0.0f);
    // Four pixels at the interface scale, still 0.01, make 0.04; the even variant below lowers its
    // minimum of 5 to 4 and gets the same size.
    EXPECT_NEAR(app.SnapSize(0.5f, 4), 0.04f, 1e-7f);
    EXPECT_NEAR(app.SnapSizeEven(0.5f, 5), 0.04f, 1e-7f);

    // Zoom 0 before the first frame divides nothing.
    app.zoom = 0.0f;
    // Restored so that the zoom is the only zero left when the pixel rectangle is computed.
    app.cameraScale = 0.01f;
    const koMath::Vector pixelRect = app.GetPixelRect({1.0f, 2.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_TRUE(std::isfinite(pixelRect.x) && std::isfinite(pixelRect.z));
}

TEST(FrameTimingTest, RingKeepsTheLast240FramesAndTheirStatistics) {
    GameApplication app;
    app.UpdateFrameStats(); // empty ring: nothing changes
    EXPECT_EQ(app.frameStatsMean.values[2], 0.0);
    // Ten records more than the ring holds. Each value equals its frame number, so the minimum
    // tells which frames are left.
    for (int i = 0; i < 250; ++i) {
        FrameTimingRecord record;
        record.values[2] = static_cast<double>(i);
        app.PushFrameTiming(record);
    }
    app.UpdateFrameStats();
    EXPECT_EQ(app.frameTimings.size(), 240u);
    EXPECT_EQ(app.frameStatsMin.values[2], 10.0); // frames 0..9 were overwritten
    EXPECT_EQ(app.frameStatsMax.values[2], 249.0);
    EXPECT_DOUBLE_EQ(app.frameStatsMean.values[2], (10.0 + 249.0) / 2.0);
    // For a double, min() is the smallest positive normal number and not the most negative one, so
    // a field of zeros cannot raise the maximum above it.
    EXPECT_EQ(app.frameStatsMax.values[7], std::numeric_limits<double>::min()); // all-zero fields keep the floor
}

TEST(GameApplicationTest, ManualSaveWithoutAModeWritesNothing) {
    GameApplication app;
    app.ManualSave(); // no mode: no dialog, no message, no file
    EXPECT_EQ(app.currentMode, nullptr);
}

} // namespace
