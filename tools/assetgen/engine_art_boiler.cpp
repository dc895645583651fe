// The boiler and what stands round it, in the scene frame (the tank's sprites sit at the origin): the vessel is
// the engine model's two paraboloids of revolution, half-width a sqrt(h) below mid-height and a sqrt(L - h)
// above, standing on the height the level gauges read as zero; its water is that inside, which the scene clips at
// the water's surface. Also the burner under it and the flame's tongue.
//
// Sections: vessel | boiler frames and insulation | dressing | burner and flame
#include "engine_art.h"
#include "vector_art.h"

#include "simulation/varnholt_constants.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

// ---- Vessel ----

constexpr double kShape = 0.28;                   // a, m^(1/2)
constexpr double kHeight = 0.038;                 // L, m
constexpr double kPipeRadius = 0.00257;           // m
constexpr double kPipeLength = 0.0104;            // m
constexpr double kBottom = -varnholt::kGaugeZero; // scene height of the vessel's bottom
constexpr int kProfileSteps = 48;

// Half-width of the vessel at height h above its bottom.
double HalfWidth(double h) {
    h = std::clamp(h, 0.0, kHeight);
    return kShape * std::sqrt(std::min(h, kHeight - h));
}

// The vessel's inside, grown by margin on every side (margin 0: the water's space), with its top pipe.
Shape Vessel(double margin) {
    Contour right;
    for (int i = 0; i <= kProfileSteps; ++i) {
        // Denser near the rounded bottom and top, where the profile turns fastest.
        const double t = 0.5 - 0.5 * std::cos(kPi * i / kProfileSteps);
        const double h = kHeight * t;
        right.push_back({HalfWidth(h), kBottom + h});
    }
    Contour outline = right;
    for (int i = kProfileSteps; i >= 0; --i) {
        outline.push_back({-right[i].x, right[i].y});
    }
    const Shape inside = Union(
        {outline, Rectangle(-kPipeRadius, kBottom + kHeight - 0.002, kPipeRadius, kBottom + kHeight + kPipeLength)});
    return margin == 0.0 ? inside : Offset(inside, margin);
}

// ---- Boiler frames and insulation ----

// The wall of a boiler grade (0 to 3): thicker with each grade, riveted seams from grade 2.
Shape BoilerWall(int level) {
    const double thickness = 0.0010 + 0.0004 * level;
    Shape wall = Difference(Vessel(thickness), Vessel(0.0));
    if (level >= 2) {
        Shape rivets;
        const double r = 0.00028;
        for (int i = -5; i <= 5; ++i) {
            const double h = kHeight * 0.5 + i * 0.0030;
            const double x = HalfWidth(h) + 0.5 * thickness;
            rivets.push_back(Disc({x, kBottom + h}, r, 8));
            rivets.push_back(Disc({-x, kBottom + h}, r, 8));
        }
        wall = Difference(wall, rivets);
    }
    if (level == 1 || level == 3) {
        const double band = kHeight * 0.5;
        const double x = HalfWidth(band) + thickness;
        wall =
            Union(wall, Shape{Rectangle(-x - 0.0006, kBottom + band - 0.0012, -x + thickness, kBottom + band + 0.0012),
                              Rectangle(x - thickness, kBottom + band - 0.0012, x + 0.0006, kBottom + band + 0.0012)});
    }
    return wall;
}

// A burst in three frames: intact, split open on the upper left, blown apart with the top torn away.
Shape Burst(const Shape& part, int frame) {
    if (frame == 0) {
        return part;
    }
    const double top = kBottom + kHeight * 0.5;
    Contour tear = {{-0.060, top + 0.004}, {-0.018, top - 0.002}, {-0.010, top + 0.006}, {-0.002, top + 0.001},
                    {0.008, top + 0.009},  {0.060, top + 0.003},  {0.060, top + 0.060},  {-0.060, top + 0.060}};
    const Shape lower = Difference(part, {tear});
    const Shape crack = {Stroke({{-0.036, top + 0.002}, {-0.026, top + 0.005}, {-0.020, top + 0.012}}, 0.0005)};
    if (frame == 1) {
        return Difference(
            part,
            Union(crack, {Stroke({{-0.018, top - 0.002}, {-0.010, top + 0.006}, {-0.002, top + 0.001}}, 0.0004)}));
    }
    // The upper part is lifted and tilted away from the lower.
    const Shape upper = Intersection(part, {tear});
    return Union(lower, Moved(Rotated(Moved(upper, 0.0, -top), 0.12), 0.002, top + 0.006));
}

// Insulation of a grade (0 to 3): a jacket round the vessel's lower part, thicker with each grade, strapped.
Shape Insulation(int level) {
    const double wall = 0.0010 + 0.0004 * 3; // outside the thickest boiler wall
    const double thickness = 0.0006 + 0.0011 * level;
    const double top = kBottom + kHeight * 0.78;
    Shape jacket = Difference(Vessel(wall + thickness), Vessel(wall));
    jacket = Intersection(jacket, {Rectangle(-0.1, kBottom - 0.01, 0.1, top)});
    Shape gaps;
    for (double h : {0.012, 0.022}) {
        gaps.push_back(Rectangle(-0.1, kBottom + h - 0.00025, 0.1, kBottom + h + 0.00025));
    }
    return Difference(jacket, gaps);
}

// Crack lines over the boiler's front, more of them as the integrity falls.
Shape Cracks(int severity) {
    const Point paths[][4] = {
        {{-0.018, 0.004}, {-0.013, 0.001}, {-0.014, -0.004}, {-0.009, -0.008}},
        {{0.012, 0.010}, {0.016, 0.006}, {0.014, 0.001}, {0.019, -0.003}},
        {{-0.004, -0.012}, {0.000, -0.009}, {-0.002, -0.004}, {0.003, -0.001}},
        {{0.022, -0.009}, {0.018, -0.012}, {0.021, -0.015}, {0.017, -0.017}},
        {{-0.026, -0.006}, {-0.022, -0.010}, {-0.025, -0.013}, {-0.020, -0.016}},
        {{-0.006, 0.012}, {-0.002, 0.008}, {-0.005, 0.005}, {0.001, 0.003}},
    };
    Shape cracks;
    for (int i = 0; i < 2 * severity; ++i) {
        const Shape line = Stroke({paths[i][0], paths[i][1], paths[i][2], paths[i][3]}, 0.00022);
        cracks.insert(cracks.end(), line.begin(), line.end());
        const Point branch = {paths[i][1].x + 0.003, paths[i][1].y + 0.002};
        const Shape twig = Stroke({paths[i][1], branch}, 0.00016);
        cracks.insert(cracks.end(), twig.begin(), twig.end());
    }
    return Union(cracks);
}

void AddBoilerFrames(AssetPack* pack) {
    for (int level = 0; level < 4; ++level) {
        const Shape wall = BoilerWall(level);
        const Shape jacket = Insulation(level);
        for (int frame = 0; frame < 3; ++frame) {
            const std::string suffix = std::to_string(level) + "_Raw.001_Frame" + std::to_string(frame);
            AddFill(pack, "BoilerLevel" + suffix, Burst(wall, frame));
            AddFill(pack, "InsulationLevel" + suffix, Burst(jacket, frame));
        }
    }
    AddFill(pack, "Cracks25", Cracks(1));
    AddFill(pack, "Cracks50", Cracks(2));
    AddFill(pack, "Cracks75", Cracks(3));
    AddFill(pack, "Water", Vessel(0.0));
}

// ---- Dressing ----

constexpr double kFloorTop = -0.0860;
constexpr double kPostX = 0.0330;

Shape Posts() {
    const double mid = kBottom + kHeight * 0.5;
    return Union({Bar({-kPostX, mid}, {-kPostX - 0.006, kFloorTop}, 0.0011),
                  Bar({kPostX, mid}, {kPostX + 0.006, kFloorTop}, 0.0011),
                  Rectangle(-kPostX - 0.0095, kFloorTop, -kPostX - 0.0025, kFloorTop + 0.0014),
                  Rectangle(kPostX + 0.0025, kFloorTop, kPostX + 0.0095, kFloorTop + 0.0014)});
}

void AddDressing(AssetPack* pack) {
    const Shape posts = Posts();
    AddFill(pack, "TankPosts", posts);
    AddFill(pack, "TankPostShadow", EdgeBand(Moved(posts, 0.0003, -0.0003), kEngineLineWidth));
    const double mid = kBottom + kHeight * 0.5;
    const double x = HalfWidth(kHeight * 0.5) + 0.0022;
    AddFill(pack, "TankRings",
            {Rectangle(-kPostX - 0.0016, mid - 0.0014, -x + 0.0008, mid + 0.0014),
             Rectangle(x - 0.0008, mid - 0.0014, kPostX + 0.0016, mid + 0.0014)});
    // The spout: the top pipe's walls and flange, with the tee to the relief valve on the left and the elbow to
    // the throttle valve on the right.
    const double top = kBottom + kHeight + kPipeLength;
    const Shape branches = Union(Stroke({{0.0, top - 0.001}, {0.0, 0.0291}, {0.0012, 0.0291}}, 0.0016),
                                 Stroke({{0.0, 0.0236}, {-0.0060, 0.0236}}, 0.0014));
    const Shape pipe = Union({Rectangle(-kPipeRadius - 0.0008, kBottom + kHeight - 0.001, kPipeRadius + 0.0008, top),
                              Rectangle(-kPipeRadius - 0.0016, top - 0.0012, kPipeRadius + 0.0016, top)},
                             branches);
    AddFill(pack, "TankSpout", Difference(pipe, Vessel(0.0)));
    AddFill(pack, "Floor", {Rectangle(-0.13, kFloorTop - 0.0016, 0.24, kFloorTop)});
    // Water-level marks on the left of the vessel, from one mark to a full scale.
    const int marks[4] = {1, 2, 3, 5};
    for (int level = 0; level < 4; ++level) {
        Shape shape;
        for (int i = 0; i < marks[level]; ++i) {
            const double h = marks[level] == 1 ? kHeight * 0.5 : kHeight * (0.25 + 0.5 * i / (marks[level] - 1));
            const double x = -HalfWidth(h) - 0.0030;
            shape.push_back(Rectangle(x - 0.0030, kBottom + h - 0.00025, x, kBottom + h + 0.00025));
            shape.push_back({{x, kBottom + h - 0.0007}, {x + 0.0012, kBottom + h}, {x, kBottom + h + 0.0007}});
        }
        AddFill(pack, "WaterLevel" + std::to_string(level), shape);
    }
}

// ---- Burner and flame ----

// A burner of a grade (0 to 3) under the flame's origin: its top at the flame's lower clip line, jets along it,
// a gas pipe out to the left.
Shape Burner(int level) {
    const double half = 0.0060 + 0.0025 * level;
    const double top = -0.0013;
    Shape burner = Union({Rectangle(-half, top - 0.0030, half, top)},
                         Stroke({{-half, top - 0.0020}, {-half - 0.010, top - 0.0020}}, 0.0007));
    const int jets = 3 + 2 * level;
    Shape slots;
    for (int i = 0; i < jets; ++i) {
        const double x = -half + (i + 0.5) * 2.0 * half / jets;
        slots.push_back(Rectangle(x - 0.0003, top - 0.0009, x + 0.0003, top + 0.0001));
    }
    if (level == 3) {
        burner.push_back(Rectangle(-half - 0.0008, top - 0.0042, half + 0.0008, top - 0.0030));
    }
    return Difference(Union(burner), slots);
}

void AddBurner(AssetPack* pack) {
    for (int level = 0; level < 4; ++level) {
        AddFill(pack, "BurnerLevel" + std::to_string(level), Burner(level));
    }
    AddFill(pack, "HeatingElement", Burner(1));
    // A flame tongue: a drop with its round base on the origin, drawn up to 2.5 times its size at the burner.
    Contour tongue;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double t = kPi * (1.0 + static_cast<double>(i) / steps); // lower half circle, left to right
        tongue.push_back({0.0012 * std::cos(t), 0.0012 * std::sin(t)});
    }
    for (int i = 1; i < steps; ++i) {
        const double s = static_cast<double>(i) / steps; // right flank up to the tip and down the left flank
        const double y = 0.0042 * std::sin(kPi * 0.5 * s);
        tongue.push_back({0.0012 * (1.0 - s) * (1.0 - s), y});
    }
    tongue.push_back({0.0, 0.0042});
    for (int i = steps - 1; i >= 1; --i) {
        const double s = static_cast<double>(i) / steps;
        tongue.push_back({-0.0012 * (1.0 - s) * (1.0 - s), 0.0042 * std::sin(kPi * 0.5 * s)});
    }
    AddFill(pack, "AnimatedFlame", {tongue});
}

} // namespace

void AddBoilerArt(AssetPack* pack) {
    AddBoilerFrames(pack);
    AddDressing(pack);
    AddBurner(pack);
}

} // namespace assetgen
