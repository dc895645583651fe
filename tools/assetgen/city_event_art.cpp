// The special events' effects, in plot cells on a building's base (the view scales them by the cell size):
// a searchlight beam swinging up from the venue, the antagonist's beam striking down on its target, the
// experiment's field rising off the compound's device (model heights 0 to 1, the view fades it in along them),
// and the New Year's ball on its mast with its lights. Translucent effects are drawn in layers, so their cores
// are brighter than their edges.
#include "city_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

// A beam from its foot at the origin up to height, widening from foot to top (half-widths).
Shape Beam(double foot, double top, double height) {
    return {{{-foot, 0.0}, {foot, 0.0}, {top, height}, {-top, height}}};
}

std::vector<Shape> Spotlight() {
    return {Beam(0.03, 0.42, 4.0), Beam(0.02, 0.22, 3.6), Beam(0.012, 0.08, 3.0), {Disc({0.0, 0.0}, 0.04, 16)}};
}

// A jagged bolt from the sky (height 6) down to the target, a glow round it and a splash where it strikes.
std::vector<Shape> CounterattackBeam() {
    std::vector<Point> bolt;
    for (int i = 0; i <= 12; ++i) {
        const double y = 6.0 * (1.0 - i / 12.0);
        bolt.push_back({i == 0 || i == 12 ? 0.0 : (i % 2 == 0 ? 0.05 : -0.05) * (1.0 + 0.3 * (i % 3)), y});
    }
    bolt.back().y = 0.05;
    Shape splash;
    for (int i = 0; i < 7; ++i) {
        const double a = 0.25 + 0.44 * i;
        splash.push_back(Bar({0.0, 0.05}, {0.22 * std::cos(a), 0.05 + 0.16 * std::sin(a)}, 0.012));
    }
    return {
        Beam(0.16, 0.08, 6.0), Stroke(bolt, 0.035), Stroke(bolt, 0.012), Union(splash), {Disc({0.0, 0.05}, 0.07, 16)}};
}

// Rings of the field rising off the device, widening as they rise, round a thin core.
std::vector<Shape> ExperimentEffect() {
    Shape rings;
    for (int i = 0; i < 6; ++i) {
        const double y = 0.08 + 0.16 * i;
        const double r = 0.08 + 0.05 * i;
        const Shape ring = Difference(Scaled({Disc({0.0, 0.0}, 1.0, 32)}, r, 0.3 * r),
                                      Scaled({Disc({0.0, 0.0}, 1.0, 32)}, 0.8 * r, 0.18 * r));
        const Shape raised = Moved(ring, 0.0, y);
        rings.insert(rings.end(), raised.begin(), raised.end());
    }
    return {{{{-0.01, 0.0}, {0.01, 0.0}, {0.04, 1.0}, {-0.04, 1.0}}}, rings, Beam(0.02, 0.3, 1.0)};
}

constexpr double kMastTop = 1.3; // the mast's height
constexpr double kBallRadius = 0.075;

Shape BallMast() {
    return Union({Rectangle(-0.012, 0.0, 0.012, kMastTop),
                  Rectangle(-0.08, 0.0, 0.08, 0.035),
                  Rectangle(-0.05, 0.035, 0.05, 0.06),
                  Rectangle(-0.035, kMastTop, 0.035, kMastTop + 0.015),
                  {{-0.006, kMastTop + 0.015}, {0.006, kMastTop + 0.015}, {0.0, kMastTop + 0.07}}});
}

// The ball about its centre: a sphere faceted by lit panels.
Shape Ball() {
    return {Disc({0.0, 0.0}, kBallRadius, 32)};
}

Shape BallLights() {
    const Shape ball = {Disc({0.0, 0.0}, kBallRadius - 0.008, 32)};
    Shape panels;
    for (int row = -3; row <= 3; ++row) {
        for (int col = -3; col <= 3; ++col) {
            const Point c = {0.02 * col, 0.02 * row};
            panels.push_back(Rectangle(c.x - 0.007, c.y - 0.007, c.x + 0.007, c.y + 0.007));
        }
    }
    Shape lights = Intersection(ball, panels);
    // A ring of sparks round the ball.
    for (int i = 0; i < 12; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 12.0;
        lights.push_back(Disc({0.1 * std::cos(a), 0.1 * std::sin(a)}, 0.007, 8));
    }
    return lights;
}

} // namespace

void AddCityEventArt(AssetPack* pack) {
    AddLayers(pack, "Spotlight", Spotlight());
    AddLayers(pack, "CounterattackBeam", CounterattackBeam());
    AddLayers(pack, "ExperimentEffect", ExperimentEffect());
    AddFill(pack, "NewYearsBallStructure", BallMast());
    AddFill(pack, "NewYearsBall", Ball());
    AddFill(pack, "NewYearsBallLights", BallLights());
}

} // namespace assetgen
