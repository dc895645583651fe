// The backdrop without a window: the fade of its scene lights and which bands it lays out.
#include "graphics/background.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/shaders.h"

#include <gtest/gtest.h>

namespace {

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        geometry.Allocate(1000, 3000);
        app.cameraScale = 0.001f;
        app.zoom = 1.0f;
        background.Initialize(&app);
    }

    GameApplication app; // no window: the screen is 0 x 0 pixels, so only the two-pixel margins have size
    Shaders& shaders = app.shaders;
    GeometryGenerator& geometry = app.geometry;
    Background background;
};

TEST_F(BackgroundTest, LightsFadeInOverTwoSeconds) {
    struct Case {
        float elapsed; // s since initialisation
        float fade;    // S(f)
        float mainLight;
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.125735f}, {2.0f, 1.0f, 0.25147f}, {5.0f, 1.0f, 0.25147f}};
    float previous = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        background.Update(c.elapsed - previous);
        previous = c.elapsed;
        background.Render();
        for (const SceneLight& light : {shaders.mainScreenData.lights[0], shaders.mainScreenData.lights[3]}) {
            EXPECT_NEAR(light.value[0], c.mainLight, 1e-6f);
            EXPECT_EQ(light.value[3], 1.0f);
            EXPECT_FLOAT_EQ(light.position[2], 0.110386f);
        }
        EXPECT_NEAR(shaders.uiScreenData.lights[2].value[1], c.fade, 1e-6f);
        EXPECT_EQ(shaders.uiScreenData.lights[2].position[2], 900.0f);
        EXPECT_NEAR(shaders.uiScreenData.lightGain, 0.491f * c.fade, 1e-6f);
        EXPECT_NEAR(shaders.uiScreenData.exposure, 1.0f - 0.6f * c.fade, 1e-6f);
        EXPECT_EQ(shaders.mainScreenData.lights[4].value[0], 0.0f) << "records beyond the fourth stay";
    }
}

TEST_F(BackgroundTest, BandsOnlyWhereTheViewLeavesAGap) {
    struct Case {
        float cameraX, cameraY;
        int32_t bands;
    };
    // The view rectangle is centred on (0, 0); moving the camera opens a gap on two sides and closes the others.
    const Case cases[] = {{0, 0, 4}, {1, 1, 2}, {-1, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraX);
        app.cameraPosition = {c.cameraX, c.cameraY, 0, 0};
        geometry.Reset();
        background.Render();
        // Band lines (4 vertices, 6 indices each), then the view fill (one line).
        EXPECT_EQ(geometry.GetVertexCount(), 4 * (c.bands + 1));
        EXPECT_EQ(geometry.GetIndexCount(), 6 * (c.bands + 1));
    }
    // At rest every band is two pixels wide, hiding seams at the screen edges.
    app.cameraPosition = {0, 0, 0, 0};
    geometry.Reset();
    background.Render();
    const GeometryVertex* top = geometry.GetVertices();
    EXPECT_NEAR(top[0].position[1] - top[1].position[1], 0.002f, 1e-7f);
    EXPECT_EQ(shaders.objectData.modeD, 1.0f);
    EXPECT_EQ(top[0].normal[2], app.GetColor(0).z);
}

// A fill that covers the whole screen opaquely hides the bands: it alone is queued, as a cover the device may lay
// beneath the picture. A gap, or a translucent backdrop, queues the bands and the fill as drawn shapes.
TEST_F(BackgroundTest, AnOpaqueFillOverTheWholeScreenIsQueuedAloneAsACover) {
    struct Case {
        const char* name;
        float cameraX;
        float opacity;
        int32_t calls;
        bool cover;
    };
    const Case cases[] = {
        {"view fills the screen", 0.0f, 1.0f, 1, true},
        {"a gap on one side", 1.0f, 1.0f, 2, false},
        {"translucent", 0.0f, 0.5f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.cameraPosition = {c.cameraX, 0, 0, 0};
        background.Opacity = c.opacity;
        geometry.Reset();
        app.engine.ClearDrawQueue();
        background.Render();
        const DrawLayer& layer = app.engine.GetLayer(0);
        ASSERT_EQ(layer.count, c.calls);
        EXPECT_EQ(layer.calls[layer.count - 1].cover, c.cover) << "the fill comes last";
        EXPECT_FALSE(layer.calls[0].cover && layer.count > 1);
    }
}

} // namespace
