// The generator drivetrain's art drawn through the game's shaders on a real window (run under xvfb-run): three
// generator pictures fed made-up snapshots (stopped, half blurred at 45 rpm, full speed), the speed gauge at
// 600 rpm, the transmission case with its pulleys and belts, and the shifter plate with both gate patterns and
// their knobs in gear. The frame is kept as <build>/generator_art_display.png for a look; the test checks that every
// part shows where it is put and that a fast rotor's coils fade into their blur. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign_ui/generator_visualization.h"
#include "scene/belt.h"
#include "scene/static_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.30f; // m across the frame, centred on the origin
constexpr uint8_t kClear[3] = {237, 237, 230};

// The gear stick's gate sizes, for placing knobs in gear.
constexpr float kRangeWidth = 0.0217f;
constexpr float kSplitterWidth = 0.0109f;
constexpr float kGateHeight = 0.0182282f;

class GeneratorArtDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithGameArt(kWidth, kHeight, L"generator art display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.currentMode = &mode;
        app.paused = false;
        scene = new GameObject();
        app.AddObject(scene);
        scene->Initialize(&app);
    }

    // A few frames looking at (x, y) across width metres; the last is read back and kept as <build>/<png>.
    std::vector<uint8_t> DrawFrames(float x, float y, float viewWidth, const char* png) {
        const float clear[3] = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f};
        return DrawWorldFrames(10, x, y, viewWidth, clear, png);
    }

    StaticObject* Sprite(GameObject* parent, const char* name, float shade, int32_t layer, float x = 0.0f,
                         float y = 0.0f, float angle = 0.0f) {
        StaticObject* sprite = AddStaticObject(parent, {name, shade, layer, {x, y, 0.0f, 1.0f}, angle});
        EXPECT_NE(sprite->Model, nullptr) << name;
        return sprite;
    }

    GeneratorVisualization* Generator(float x, float y, double rpm, double angle) {
        auto* generator = scene->AddChild<GeneratorVisualization>();
        generator->transform.SetPosition({x, y, 0.0f, 1.0f});
        generator->Speed = rpm;
        generator->RotorAngle = angle;
        return generator;
    }

    // The pixel under a world point.
    const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y) const {
        const int column = static_cast<int>(kWidth / 2 + x / kViewWidth * kWidth);
        const int row = static_cast<int>(kHeight / 2 - y / kViewWidth * kWidth);
        return &pixels[4 * (static_cast<size_t>(row) * kWidth + column)];
    }
    bool Drawn(const std::vector<uint8_t>& pixels, float x, float y) const {
        const uint8_t* p = At(pixels, x, y);
        return std::abs(p[0] - kClear[0]) + std::abs(p[1] - kClear[1]) + std::abs(p[2] - kClear[2]) > 30;
    }
    // Ink (distance from the clear colour) sampled round a ring of radius r about (x, y): its mean says how much a
    // turning part leaves there, its spread how crisp the part shows.
    struct RingInk {
        double mean = 0.0;
        double spread = 0.0;
    };
    RingInk InkAround(const std::vector<uint8_t>& pixels, float x, float y, float r) const {
        constexpr int kSamples = 720;
        std::vector<double> ink;
        for (int i = 0; i < kSamples; ++i) {
            const float a = 2.0f * 3.14159265f * i / kSamples;
            const uint8_t* p = At(pixels, x + r * std::cos(a), y + r * std::sin(a));
            ink.push_back(std::abs(p[0] - kClear[0]) + std::abs(p[1] - kClear[1]) + std::abs(p[2] - kClear[2]));
        }
        RingInk result;
        for (const double v : ink) {
            result.mean += v / kSamples;
        }
        for (const double v : ink) {
            result.spread += (v - result.mean) * (v - result.mean) / kSamples;
        }
        result.spread = std::sqrt(result.spread);
        return result;
    }

    apptest::PausableMode mode;
    GameObject* scene = nullptr;
};

TEST_F(GeneratorArtDisplayTest, DrivetrainPartsShowWhereTheyArePutAndFastCoilsBlur) {
    // Top row: the generators, the first with the bench's wiring.
    const float row = 0.04f;
    GeneratorVisualization* stopped = Generator(-0.09f, row, 0.0, 0.3);
    Sprite(stopped, "WireSandbox", 0.65f, 2);
    GeneratorVisualization* half = Generator(0.0f, row, 45.0, 0.3);
    GeneratorVisualization* fast = Generator(0.09f, row, 600.0, 0.3);

    // Bottom row: the speed gauge at 600 rpm, the transmission with its pulleys and belts, the shifter plate.
    const float low = -0.045f;
    StaticObject* gauge = Sprite(scene, "GeneratorSpeedGaugeFace", 0.85f, 10, -0.115f, low);
    const float s = 0.5f;
    Sprite(gauge, "GeneratorSpeedGaugeNeedle", 0.0f, 11, 0.0f, 0.0f, (1.0f - s) * 3.8397243f - s * 0.6981317f);

    StaticObject* big = Sprite(scene, "BigPulleyWheel", 0.85f, 64, -0.07f, low);
    Sprite(big, "BigPulleyWheelOutline", 0.0f, 65);
    StaticObject* gearbox = Sprite(scene, "TransmissionCase", 0.85f, 5, -0.025f, low, 1.5707964f);
    for (const float x : {-0.0123f, 0.0123f}) {
        StaticObject* wheel = Sprite(gearbox, "SmallPulleyWheel", 0.85f, 64, x, 0.0f);
        Sprite(wheel, "SmallPulleyWheelOutline", 0.0f, 65);
    }
    auto* belt = scene->AddChild<Belt>();
    belt->FirstCentre = {-0.07f, low, 0.0f, 1.0f};
    belt->FirstRadius = 0.0175f;
    belt->SecondCentre = {-0.025f, low - 0.0123f, 0.0f, 1.0f};
    belt->SecondRadius = 0.0085f;
    belt->Shade = 0.3f;

    StaticObject* plate = Sprite(scene, "ShifterPatternBorder", 0.0f, 20, 0.06f, low);
    // Patterns and knobs in one shade, the knob's outline under the knob, as the gear stick draws them.
    Sprite(plate, "ShifterPattern", 1.0f, 20, 0.011f, 0.0f);
    Sprite(plate, "ShifterSplitterPattern", 1.0f, 20, -0.0165f, 0.0f);
    // Range gear 1 fully in (top left gate), splitter position 4 (bottom right gate), each where the stick's
    // centring pulls it: the outer edge of an outer gate.
    const float rangeKnob[2] = {0.011f - 0.5f * kRangeWidth, 0.5f * kGateHeight};
    const float splitterKnob[2] = {-0.0165f + 0.5f * kSplitterWidth, -0.5f * kGateHeight};
    for (const float* knob : {rangeKnob, splitterKnob}) {
        StaticObject* ball = Sprite(plate, "GearStickBall", 1.0f, 22, knob[0], knob[1]);
        Sprite(ball, "GearStickOutline", 0.0f, 21);
    }

    // Close looks at a generator and at the shifter plate, then everything.
    DrawFrames(-0.09f, row + 0.01f, 0.07f, "generator_art_generator.png");
    DrawFrames(0.06f, low, 0.07f, "generator_art_shifter.png");
    DrawFrames(-0.075f, low, 0.10f, "generator_art_drive.png");
    const std::vector<uint8_t> pixels = DrawFrames(0.0f, 0.0f, kViewWidth, "generator_art_display.png");

    // Every part shows: the housings' feet and terminal boxes, the pulleys' rims, the gauge's bezel and needle,
    // the case beside its pulleys, the plate's frame and the knobs.
    for (const float x : {-0.09f, 0.0f, 0.09f}) {
        EXPECT_TRUE(Drawn(pixels, x, row - 0.0240f)) << "generator base at " << x;
        EXPECT_TRUE(Drawn(pixels, x, row + 0.0210f)) << "terminal box at " << x;
        EXPECT_TRUE(Drawn(pixels, x + 0.0080f, row)) << "pulley rim at " << x;
    }
    EXPECT_TRUE(Drawn(pixels, -0.115f + 0.0125f, low)) << "gauge bezel";
    EXPECT_TRUE(Drawn(pixels, -0.115f, low + 0.006f)) << "needle at 600 rpm, straight up";
    EXPECT_TRUE(Drawn(pixels, -0.07f + 0.0168f, low)) << "big pulley's rim";
    EXPECT_TRUE(Drawn(pixels, -0.025f + 0.0095f, low)) << "transmission case";
    EXPECT_TRUE(Drawn(pixels, 0.06f - 0.0281f, low)) << "shifter plate's frame";
    EXPECT_TRUE(Drawn(pixels, 0.06f + rangeKnob[0], low + rangeKnob[1])) << "range knob";
    EXPECT_TRUE(Drawn(pixels, 0.06f + splitterKnob[0], low + splitterKnob[1])) << "splitter knob";
    EXPECT_TRUE(Drawn(pixels, -0.09f + 0.03f, row + 0.028f)) << "bench wiring's load";

    // The coils show between the pulley and the housing's window, crisp when stopped and smoothing into an even
    // blur with speed: round the windings' ring the ink varies less at 45 rpm and least at full speed, yet the
    // blur keeps the ring inked.
    const RingInk stoppedInk = InkAround(pixels, -0.09f, row, 0.0105f);
    const RingInk halfInk = InkAround(pixels, 0.0f, row, 0.0105f);
    const RingInk fastInk = InkAround(pixels, 0.09f, row, 0.0105f);
    EXPECT_GT(stoppedInk.mean, 40.0) << "coils of the stopped rotor";
    EXPECT_GT(stoppedInk.spread, halfInk.spread + 5.0);
    EXPECT_GT(halfInk.spread, fastInk.spread + 5.0);
    EXPECT_GT(fastInk.mean, 20.0) << "the blur shows at full speed";
    EXPECT_FLOAT_EQ(half->Coils->Opacity, 0.625f);
    EXPECT_FLOAT_EQ(fast->CoilsBlur->Opacity, 0.25f);
}

} // namespace
