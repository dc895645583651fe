// The engine scene's five gauges drawn with the game's art on a real window (run under xvfb-run): each needle is
// found along the angle its reading gives, in its own colour, and not at a quarter turn from there, where the
// face must let the needle stand out. The frame is written to <build>/gauge_needles_display.png for a look.
// Skipped without a display.
#include "../graphics/game_display_fixture.h"

#include "app/settings.h"
#include "placed_engine_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px; (0, 0) at the screen centre, y up
constexpr int kHeight = 720;
constexpr float kScale = 4000.0f;                               // px per scene unit
constexpr koMath::Vector kOrigin{-200.0f, -100.0f, 0.0f, 1.0f}; // px, where the scene's origin is drawn
constexpr double kPaPerPsi = 6894.754789509579;
constexpr double kAmbientPa = 101325.0;
constexpr double kCcPerM3 = 1e6;
constexpr int kTolerance = 12; // of 255, per channel
// Luma difference (of 255) at which a needle reads at a glance on its face; a needle one fill shade lighter than
// the face's fill (0.85 on 0.65 of the way from the outline colour to the ink) shows under 40.
constexpr double kLegibleContrast = 60.0;

class GaugeNeedlesDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithText(kWidth, kHeight, L"gauge needles display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadGameArt());
        app.paused = false;
        app.settings = std::make_unique<Settings>();
    }

    // The pixel at a scene point.
    const uint8_t* At(const std::vector<uint8_t>& pixels, double sceneX, double sceneY) const {
        const int px = static_cast<int>(std::floor(kOrigin.x + kScale * sceneX + kWidth / 2));
        const int py = static_cast<int>(std::floor(kHeight / 2 - (kOrigin.y + kScale * sceneY)));
        return &pixels[4 * (static_cast<size_t>(py) * kWidth + px)];
    }

    static bool Alike(const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) <= kTolerance && std::abs(a[1] - b[1]) <= kTolerance &&
               std::abs(a[2] - b[2]) <= kTolerance;
    }

    // Share of the points from 0.3 to 0.8 of the needle's length along the angle (degrees) from the pivot that
    // show the colour at the pivot (the needle's hub).
    double NeedleShare(const std::vector<uint8_t>& pixels, double x, double y, double length, double degrees) const {
        const double a = degrees * std::numbers::pi / 180.0;
        const uint8_t* hub = At(pixels, x, y);
        constexpr int kSamples = 20;
        int alike = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double r = length * (0.3 + 0.5 * i / (kSamples - 1));
            alike += Alike(At(pixels, x + r * std::cos(a), y + r * std::sin(a)), hub) ? 1 : 0;
        }
        return static_cast<double>(alike) / kSamples;
    }

    static double Luma(const uint8_t* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }

    // Mean luma difference (of 255) between the needle's hub and the points from 0.3 to 0.8 of the needle's length
    // along the angle (degrees): how far the face there lets the needle stand out.
    double ContrastAlong(const std::vector<uint8_t>& pixels, double x, double y, double length, double degrees) const {
        const double a = degrees * std::numbers::pi / 180.0;
        const double hub = Luma(At(pixels, x, y));
        constexpr int kSamples = 20;
        double sum = 0.0;
        for (int i = 0; i < kSamples; ++i) {
            const double r = length * (0.3 + 0.5 * i / (kSamples - 1));
            sum += std::abs(Luma(At(pixels, x + r * std::cos(a), y + r * std::sin(a))) - hub);
        }
        return sum / kSamples;
    }
};

TEST_F(GaugeNeedlesDisplayTest, EveryNeedleShowsAlongTheAngleOfItsReading) {
    scenetest::PlacedEngineScene engine;
    EngineState& state = engine.state;
    state.ambientPressure = kAmbientPa;
    state.boilerPressure = kAmbientPa + 100.0 * kPaPerPsi; // 0.125 + 0.875 x 100 / 350 of the dial
    state.burstPressure = state.boilerPressure;
    state.waterTemperature = 273.15 + 150.0; // half of 0..300 C
    state.boilerGasTemperature = 273.15 + 300.0;
    state.boilerFillVolume = 40.0 / kCcPerM3;  // half of 0..80 CC
    state.waterInflow = 4.0 / kCcPerM3 / 60.0; // three quarters of -8..8 CC/min
    state.engineSpeed = 350.0 * 0.104719755;   // half of 0..700 rpm
    engine.Build(app, kScale, kOrigin); // the needles start at the readings

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_NO_FATAL_FAILURE(DrawObjectFrame(1.0f / 60));
    }
    const std::vector<uint8_t> pixels = ReadFrame("gauge_needles_display.png");

    struct Gauge {
        const char* name;
        double x, y;   // the needle's pivot in the scene (scene units)
        double length; // of the needle from its pivot
        double angle;  // degrees counter-clockwise from +x: 220 at the dial's start to -40 at its end
    };
    const Gauge gauges[] = {
        {"pressure", 0.0, 0.0612671, 0.0118, 220.0 - 260.0 * 0.375},
        {"water temperature", -0.0422994, 0.0341073, 0.0118, 90.0},
        {"water level", -0.0857146, 0.005 + 0.0124079, 0.0075, 90.0},
        {"inlet flow", -0.0857146, 0.005 - 0.014094, 0.0075, 220.0 - 260.0 * 0.75},
        {"engine speed", 0.184442, 0.0527899, 0.0110, 90.0},
    };
    for (const Gauge& g : gauges) {
        SCOPED_TRACE(g.name);
        EXPECT_GT(NeedleShare(pixels, g.x, g.y, g.length, g.angle), 0.7) << "the needle along its reading";
        EXPECT_LT(NeedleShare(pixels, g.x, g.y, g.length, g.angle - 90.0), 0.3) << "the face a quarter turn away";
        EXPECT_GT(ContrastAlong(pixels, g.x, g.y, g.length, g.angle - 90.0), kLegibleContrast)
            << "the needle stands out from its face";
    }
}

} // namespace
