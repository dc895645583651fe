// The power line's hardware, in metres in the frames the power-line view puts them in: the cable endpoints (a
// connector eye on a bracket; the town's endpoint is the same piece turned half a turn, so one outline serves
// both), the insulators at the towers' arm ends, the frequency changer's cabinet with its rating plates, its
// lamp and the over-unity rings in its window, and the frequency limit's needle on the generator gauge.
//
// Sections: endpoints and insulators | frequency changer | over-unity rings | limit needle
#include "city_art.h"
#include "engine_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

// ---- Endpoints and insulators ----

// The connector eye at the origin where the cable hangs, on a bracket out along +x to its mounting plate.
Shape Endpoint() {
    Shape shape = Ring({0.0, 0.0}, 0.00045, 0.0012);
    shape.push_back(Rectangle(0.0011, -0.00045, 0.0058, 0.00045));
    shape.push_back(Rectangle(0.0058, -0.0021, 0.0068, 0.0021));
    return Union(shape);
}

// A string of three insulator discs hanging from the arm down to the cable's eye at p.
Shape Insulator(Point p) {
    Shape shape = Ring(p, 0.0003, 0.0007);
    shape.push_back(Rectangle(p.x - 0.0002, p.y + 0.0006, p.x + 0.0002, p.y + 0.0032));
    for (int i = 0; i < 3; ++i) {
        const double y = p.y + 0.0011 + 0.0007 * i;
        shape.push_back(RoundedRectangle(p.x - 0.0009, y, p.x + 0.0009, y + 0.00042, 0.0002, 2));
    }
    return Union(shape);
}

Shape ConnectionPoints() {
    Shape points;
    for (const double x : {-kTowerArmX, kTowerArmX}) {
        for (const double y : {kTowerUpperArmY, kTowerLowerArmY}) {
            const Shape insulator = Insulator({x, y});
            points.insert(points.end(), insulator.begin(), insulator.end());
        }
    }
    return Union(points);
}

// ---- Frequency changer ----

// The cabinet beside the right endpoint, standing on the towers' ground line, with the over-unity window at
// kWindow and the rating window below it.
constexpr double kCabinetX0 = 0.0004;
constexpr double kCabinetX1 = 0.0137;
constexpr double kGround = -0.035; // the towers' feet in the power-line view's frame
constexpr double kCabinetTop = 0.0290;
const Point kWindow = {0.0070538, 0.0175303};
constexpr double kWindowRadius = 0.0048;
constexpr double kRatingY0 = -0.0120;
constexpr double kRatingY1 = -0.0040;

Shape Cabinet() {
    const Shape body = Union({RoundedRectangle(kCabinetX0, kGround + 0.002, kCabinetX1, kCabinetTop, 0.0008, 3),
                              Rectangle(kCabinetX0 - 0.0006, kCabinetTop - 0.0012, kCabinetX1 + 0.0006, kCabinetTop),
                              Rectangle(kCabinetX0 + 0.001, kGround, kCabinetX1 - 0.001, kGround + 0.0025)});
    Shape cuts = {Disc(kWindow, kWindowRadius),
                  Rectangle(kCabinetX0 + 0.0014, kRatingY0, kCabinetX1 - 0.0014, kRatingY1)};
    // A door seam and louvres near the foot.
    cuts.push_back(Rectangle(kCabinetX0 + 0.0008, 0.0040, kCabinetX1 - 0.0008, 0.0040 + kEngineLineWidth));
    for (int i = 0; i < 5; ++i) {
        const double y = kGround + 0.0050 + 0.0016 * i;
        cuts.push_back(RoundedRectangle(kCabinetX0 + 0.0025, y, kCabinetX1 - 0.0025, y + 0.0006, 0.0003, 2));
    }
    return Difference(body, Union(cuts));
}

// The rating plate in its window: a frequency in hertz over level bars, one more bar a level.
Shape RatingPlate(const TrueTypeFont& font, int level) {
    const char* labels[4] = {"5 HZ", "10 HZ", "20 HZ", "50 HZ"};
    double width = 0.0;
    const Shape text = TextShape(font, labels[level], 0.0019, &width);
    const double cx = 0.5 * (kCabinetX0 + kCabinetX1);
    Shape plate = Moved(text, cx - 0.5 * width, kRatingY0 + 0.0036);
    for (int bar = 0; bar <= level; ++bar) {
        const double x = cx - 0.0036 + 0.0019 * bar;
        plate.push_back(Rectangle(x, kRatingY0 + 0.0008, x + 0.0013, kRatingY0 + 0.0014 + 0.0005 * bar));
    }
    return Union(plate);
}

// The lamp on the cabinet's roof.
Shape Lamp() {
    const Point base = {0.5 * (kCabinetX0 + kCabinetX1), kCabinetTop};
    return Union({ArcBand(base, 0.0, 0.0016, 0.0, kPi),
                  Rectangle(base.x - 0.0022, base.y - 0.0002, base.x + 0.0022, base.y + 0.0004)});
}

// ---- Over-unity rings ----

// Arcs round a ring of radius r, of the given count and share of the circle, as one ring sprite.
Shape ArcRing(double r0, double r1, int arcs, double share) {
    Shape ring;
    for (int i = 0; i < arcs; ++i) {
        const double a = 2.0 * kPi * i / arcs;
        ring.push_back(ArcBand({0.0, 0.0}, r0, r1, a, a + 2.0 * kPi * share / arcs));
    }
    return ring;
}

// The circle: a ring with an endless loop (a figure of eight on its side) in the middle.
Shape OverUnityCircle() {
    Shape circle = Ring({0.0, 0.0}, 0.0040, 0.0045);
    for (const double side : {-1.0, 1.0}) {
        const Shape loop = Ring({side * 0.0007, 0.0}, 0.00035, 0.00065);
        circle.insert(circle.end(), loop.begin(), loop.end());
    }
    return circle;
}

// ---- Limit needle ----

// A pointer along +x reaching from inside the scale to the generator gauge's rim (0.0115 m), tip outward.
Shape LimitNeedle() {
    return Union({Rectangle(0.0070, -0.0002, 0.0108, 0.0002), {{0.0106, -0.0007}, {0.0121, 0.0}, {0.0106, 0.0007}}});
}

} // namespace

void AddPowerlineArt(const TrueTypeFont& font, AssetPack* pack) {
    const Shape endpoint = Endpoint();
    AddFill(pack, "PowerlineEndpoint", endpoint);
    AddFill(pack, "PowerlineEndpointRight", endpoint);
    AddFill(pack, "PowerlineEndpointOutline", EdgeBand(endpoint, kEngineLineWidth));
    const Shape points = ConnectionPoints();
    AddFillAndLines(pack, "PowerlineConnectionPoints", "PowerlineConnectionPointsOutline", points, kEngineLineWidth);

    AddFill(pack, "FrequencyChanger", Cabinet());
    for (int level = 0; level < 4; ++level) {
        AddFill(pack, "FrequencyChangerRating_" + std::to_string(level), RatingPlate(font, level));
    }
    AddFill(pack, "FrequencyChangerLight", Lamp());

    // The circle sits in the cabinet's window; each ring is a child of the one before, turning and breathing
    // about its centre, so they are drawn about their own origins.
    AddFill(pack, "OverUnityCircle", OverUnityCircle());
    AddFill(pack, "OverUnityRing0", ArcRing(0.0032, 0.0036, 3, 0.7));
    AddFill(pack, "OverUnityRing1", ArcRing(0.0024, 0.0028, 4, 0.6));
    AddFill(pack, "OverUnityRing2", ArcRing(0.0016, 0.0020, 2, 0.75));
    AddFill(pack, "FrequencyChangerLimitNeedle", LimitNeedle());
}

} // namespace assetgen
