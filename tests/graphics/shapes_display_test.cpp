// Every kind of generated shape and the backdrop drawn through the game's stages and shaders on a real window
// (run under xvfb-run), read back and checked pixel by pixel; the frame is also written to
// <build>/shapes_display.png for a look. Skipped without a display.
#include "game_display_fixture.h"

#include "graphics/background.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;
constexpr float kScale = 0.001f; // world units (m) per pixel
constexpr float kZoom = 1.25f;   // the view rectangle is 256 x 192 px: bands of 32 px left and right, 24 px above
                                 // and below
const koMath::Vector kBand = {0.1f, 0.1f, 0.3f, 1.0f};
const koMath::Vector kFill = {0.9f, 0.85f, 0.75f, 1.0f};
const koMath::Vector kRed = {1, 0, 0, 1};
const koMath::Vector kGreen = {0, 1, 0, 1};
const koMath::Vector kBlue = {0, 0, 1, 1};
const koMath::Vector kYellow = {1, 1, 0, 1};
const koMath::Vector kCyan = {0, 1, 1, 1};
const koMath::Vector kWhite = {1, 1, 1, 1};
const koMath::Vector kBlack = {0, 0, 0, 1};

class ShapesDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"shapes display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.cameraScale = kScale;
        app.zoom = kZoom;
        app.activePalette.colors[0] = kBand;
        app.activePalette.colors[1] = kFill;
    }

    void TearDown() override {
        if (device != nullptr) {
            device->DestroyGPUBuffer(&instances);
        }
        GameDisplayTest::TearDown();
    }

    // Starts a shape, lets `generate` fill it, and queues it with the current object state.
    template <typename F> void Draw(F&& generate, bool lines = false) {
        geometry.StartShape();
        ASSERT_TRUE(generate(geometry));
        const ShapeRange r = geometry.EndShape();
        const int code = lines ? app.DrawModelLines(r.firstIndex, r.baseVertex, r.indexCount, 10, app.shaders.GetMainStageFlags())
                               : app.DrawModel(r.firstIndex, r.baseVertex, r.indexCount, 10);
        ASSERT_EQ(code, 0);
    }

    // Shapes are given in pixels from the screen centre and placed in the world by the object matrix.
    void PixelSpace(float x = 0, float y = 0) {
        shaders.ResetObjectState();
        shaders.SetModeC(1.0f);
        koMath::Matrix m = koMath::ScaleTransform({kScale, kScale, 1, 1});
        m.rows[0].w = x * kScale;
        m.rows[1].w = y * kScale;
        shaders.SetObjectTransform(m);
    }

    koGPUBuffer* instances = nullptr;
};

TEST_F(ShapesDisplayTest, EveryShapeAndTheBackdropThroughTheGameShaders) {
    constexpr float kPi = std::numbers::pi_v<float>;
    Background background;
    background.Initialize(&app);
    background.Update(2.0f); // the lights have faded in

    // A unit square model for the instanced draw (three instances), in the shared buffers' first vertices.
    struct Instance {
        float x, y, size;
        uint32_t color;
    };
    const Instance instanceData[3] = {{40, -60, 6, 0xFF0000FF}, {56, -60, 6, 0x00FF00FF}, {72, -60, 6, 0x0000FFFF}};
    ASSERT_EQ(device->CreateVertexBuffer(&instances, sizeof(instanceData), instanceData, false), 0);

    OstraEngine& engine = app.engine;
    ASSERT_EQ(engine.StartFrame(), 0);
    geometry.Reset();
    shaders.SetClearColor(0, 0, 0, 1);
    shaders.SetUiCamera(kWidth, kHeight);
    shaders.SetMainCamera(kScale * kWidth, kScale * kHeight, 0);
    ScreenData& screen = shaders.mainScreenData;
    screen.background[0] = kFill.x;
    screen.background[1] = kFill.y;
    screen.background[2] = kFill.z;
    screen.dim = 0.0f;
    screen.exposure = 0.3952f; // the application's values once its start-up fade is over
    screen.lightGain = 1.82f;

    shaders.ResetObjectState();
    background.Render();

    geometry.StartShape();
    ASSERT_TRUE(geometry.GenerateParallelogram({0, 0, 2, 0, 2, kWhite})); // the instanced model: a unit square
    const ShapeRange square = geometry.EndShape();

    PixelSpace();
    Draw([](GeometryGenerator& g) { return g.GenerateCircle({-90, 50, 25, 0.5f, 0, 1, kRed}); });
    Draw([&](GeometryGenerator& g) {
        return g.GenerateRingSector({-30, 40, 0, kPi, 8, 20, 20, 0.5f, 0, 1, kGreen, false, false, 0});
    });
    Draw([](GeometryGenerator& g) { return g.GenerateGradientRect({30, 50, 0, 30, 40, kBlue, kYellow}); });
    shaders.SetBaseColor(1, 0, 1, 1);
    Draw([](GeometryGenerator& g) { return g.GenerateTriangle(90, 35, 40, 35); });
    shaders.SetBaseColor(1, 1, 1, 1);
    Draw([](GeometryGenerator& g) { return g.GenerateLine({kCyan, kCyan, kCyan, -120, 0, -20, 0, 0, 8, 5, true}); });
    const koMath::Vector zigzag[] = {{-10, -10, 0, 1}, {10, 10, 0, 1}, {30, -10, 0, 1}, {50, 10, 0, 1}};
    Draw([&](GeometryGenerator& g) { return g.GeneratePolyline({kYellow, zigzag, 4, 64, 5, 4}); });
    Draw([](GeometryGenerator& g) { return g.GenerateBelt({70, 0, 110, 0, 60, 3, 2, 0.5f, 8, 10, 3, 0}); });
    Draw([](GeometryGenerator& g) { return g.GenerateFrame({0, -80, 120, 16, 3, kBlack}); });
    shaders.SetModeC(0.0f); // line strips carry a normal, not a colour: they draw in the base colour
    Draw([](GeometryGenerator& g) { return g.GenerateGrid({100, -80, 40, 20, 10, 10, 1, 0}); }, true);
    shaders.SetModeC(1.0f);
    // The clip rectangle cuts this green block at x = -90 px.
    shaders.SetClipRects(-FLT_MAX, -90 * kScale, -FLT_MAX, FLT_MAX);
    Draw([](GeometryGenerator& g) { return g.GenerateGradientRect({-90, -45, 0, 30, 50, kGreen, kGreen}); });
    // A spring at its natural size (metres), 50 px long.
    shaders.ResetObjectState();
    shaders.SetModeC(1.0f);
    shaders.SetObjectTransform(koMath::TranslationTransform({0, -40 * kScale, 0, 0}));
    Draw([](GeometryGenerator& g) { return g.GenerateSpring({kWhite, kBlack, 0.05f, 5, 0.006f}); });

    PixelSpace();
    ASSERT_EQ(engine.DrawGenericInstanced(app.shaders.GetMainStageFlags(), app.indexBuffer, app.vertexBuffer, instances,
                                          instancedProgram, instancedLayout, 40, sizeof(Instance), square.firstIndex,
                                          square.baseVertex, 2, 3, 0, false, 20),
              0);

    ASSERT_EQ(device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(), geometry.GetVertexCount() * 40, 0),
              0);
    ASSERT_EQ(device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0), 0);
    ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(engine), 0);

    const std::vector<uint8_t> pixels = ReadFrame("shapes_display.png");

    // Pixels by their offset from the screen centre, y up.
    auto at = [&](int x, int y) {
        const uint8_t* p = pixels.data() + 4 * ((kHeight / 2 - y) * kWidth + (kWidth / 2 + x));
        return koMath::Vector{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 0};
    };
    auto expectColor = [&](int x, int y, koMath::Vector expected, float tolerance, const char* what) {
        const koMath::Vector c = at(x, y);
        EXPECT_NEAR(c.x, expected.x, tolerance) << what << " at " << x << ", " << y;
        EXPECT_NEAR(c.y, expected.y, tolerance) << what << " at " << x << ", " << y;
        EXPECT_NEAR(c.z, expected.z, tolerance) << what << " at " << x << ", " << y;
    };
    // The dominant channels of a lit colour: the others stay dark.
    auto expectHue = [&](int x, int y, koMath::Vector expected, const char* what) {
        const koMath::Vector c = at(x, y);
        const float channels[3] = {c.x, c.y, c.z};
        const float wanted[3] = {expected.x, expected.y, expected.z};
        for (int k = 0; k < 3; ++k) {
            if (wanted[k] > 0.5f) {
                EXPECT_GT(channels[k], 0.5f) << what << " channel " << k << " at " << x << ", " << y;
            } else {
                EXPECT_LT(channels[k], 0.1f) << what << " channel " << k << " at " << x << ", " << y;
            }
        }
    };

    // The backdrop: bands in palette colour 0 exactly (they cancel the exposure), the view rectangle filled with
    // palette colour 1 under soft lights: at most the colour, brighter under a light than between them.
    for (const auto& [x, y] : {std::pair{-150, 0}, {150, 0}, {0, 110}, {0, -110}, {-150, 110}, {150, -110}}) {
        expectColor(x, y, kBand, 0.01f, "band");
    }
    const koMath::Vector underLight = at(64, 94);
    const koMath::Vector between = at(-126, 0);
    EXPECT_NEAR(underLight.x, kFill.x, 0.01f) << "full colour under a light";
    EXPECT_LT(between.x, underLight.x - 0.1f) << "darker away from the lights";
    EXPECT_GT(between.x, 0.5f * kFill.x);
    EXPECT_NEAR(between.x / between.y, kFill.x / kFill.y, 0.05f) << "lights keep the hue";

    expectHue(-90, 50, kRed, "circle");
    expectHue(-10, 41, kGreen, "ring's right foot"); // radius 20 at angle 0, 8 thick
    expectHue(-30, 60, kGreen, "ring's top");
    expectHue(-30, 45, kFill, "ring's hole"); // background: nothing of the lower half-ring
    expectHue(30, 64, kBlue, "gradient top");
    expectHue(30, 36, kYellow, "gradient bottom");
    expectHue(90, 45, {1, 0, 1, 1}, "triangle");
    expectHue(-110, 0, kCyan, "first dash");
    expectHue(-90, 0, kFill, "gap between dashes");
    expectHue(-70, 0, kCyan, "middle dash");
    expectHue(10, 8, kYellow, "polyline corner"); // the fillet passes below the corner
    expectHue(0, 0, kYellow, "polyline run");
    expectColor(0, -72, {0, 0, 0, 0}, 0.05f, "frame's top edge");
    expectHue(-100, -45, kGreen, "block left of the clip");
    expectHue(-80, -45, kFill, "block right of the clip");
    expectHue(40, -60, kRed, "first instance");
    expectHue(56, -60, kGreen, "second instance");
    expectHue(72, -60, kBlue, "third instance");

    // The belt runs round both pulleys (top and bottom of the larger one); the spring draws dark coils.
    for (const auto& [x, y] : {std::pair{110, 10}, {110, -10}, {70, 8}}) {
        const koMath::Vector c = at(x, y);
        int belt = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            const koMath::Vector n = at(x, y + dy);
            belt += (n.x > 0.75f && n.y > 0.75f && n.z > 0.75f) ? 1 : 0;
        }
        EXPECT_GT(belt, 0) << "belt near " << x << ", " << y << " (" << c.x << ")";
    }
    int springDark = 0;
    for (int x = -25; x <= 25; ++x) {
        for (int y = -47; y <= -33; ++y) {
            springDark += (at(x, y).x < 0.3f) ? 1 : 0;
        }
    }
    EXPECT_GT(springDark, 60) << "spring coils";
    int gridWhite = 0;
    for (int x = 80; x <= 120; ++x) {
        for (int y = -90; y <= -70; ++y) {
            const koMath::Vector c = at(x, y);
            gridWhite += (c.x > 0.75f && c.y > 0.75f && c.z > 0.75f) ? 1 : 0;
        }
    }
    EXPECT_GT(gridWhite, 80) << "grid lines";
}

} // namespace
