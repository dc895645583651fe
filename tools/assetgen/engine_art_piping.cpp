// Pipes, valves, whistle, water pump, filter and overflow indicator. Sprites the scene places at the origin are
// drawn in the scene frame; the others about their own origin.
//
// Sections: gate valves | whistle and hose | feed water | scythe
#include "engine_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

namespace {

// ---- Gate valves ----

// A gate valve's frame: the passage runs along x at kPassageY; the gate slides up into the bonnet from its closed
// height -0.0043165013 to its open height -0.0018027018, drawn only below kBonnetFloor.
constexpr double kPassageY = -0.0061;
constexpr double kPassageRadius = 0.0011;
constexpr double kBonnetFloor = -0.0014532099;

// The valve body: the passage's flanged housing, the bonnet over the gate and the stem up to the grips.
Shape ValveBody() {
    const Shape housing = {
        Rectangle(-0.0032, kPassageY - 0.0021, 0.0032, kPassageY + 0.0021),
        Rectangle(-0.0046, kPassageY - kPassageRadius - 0.0006, 0.0046, kPassageY + kPassageRadius + 0.0006),
        Rectangle(-0.0024, kPassageY, 0.0024, kBonnetFloor + 0.0022), Rectangle(-0.0004, 0.0, 0.0004, 0.0046)};
    return Difference(Union(housing),
                      {Rectangle(-0.0050, kPassageY - kPassageRadius, 0.0050, kPassageY + kPassageRadius),
                       Rectangle(-0.0013, kPassageY - kPassageRadius, 0.0013, kBonnetFloor)});
}

// A gate plate in the gate's frame, long enough to close the passage from its closed height.
Shape Gate(double length) {
    return {Rectangle(-0.0012, -length, 0.0012, 0.0010)};
}

// The grips seen edge-on: a handwheel bar on the stem that the valve spins about its upright axis.
Shape Grips() {
    return Union(
        {Rectangle(-0.0042, 0.0044, 0.0042, 0.0052), Disc({-0.0042, 0.0048}, 0.0007), Disc({0.0042, 0.0048}, 0.0007)});
}

void AddValves(AssetPack* pack) {
    AddFill(pack, "ThrottleValveHandle", ValveBody());
    AddFill(pack, "ThrottleGate", Gate(0.0030));
    AddFill(pack, "ShortValveGate", Gate(0.0024));
    AddFill(pack, "BlowOffValveGate", Gate(0.0028));
    AddFill(pack, "ValveGrips", Grips());
    // The relief valve's poppet: a disc on a stem, lifted along the valve's y axis.
    AddFill(pack, "BlowOffValve",
            Union({Rectangle(-0.0018, -0.0003, 0.0018, 0.0003), Rectangle(-0.0003, 0.0, 0.0003, 0.0040)}));
}

// ---- Whistle and hose ----

constexpr Point kWhistleAt = {0.0631116, 0.0422472};
constexpr Point kWhistleHandleAt = {0.0641749, 0.0366748};
constexpr Point kHoseAt = {0.00872734, 0.0310581};

Shape Whistle() {
    // Bell on top, a mouth slit, a valve block below with the hose's nipple.
    const double handleY = kWhistleHandleAt.y - kWhistleAt.y;
    const Shape bell = Difference({RoundedRectangle(-0.0025, 0.0020, 0.0025, 0.0110, 0.0008, 3)},
                                  {Rectangle(-0.0026, 0.0032, 0.0006, 0.0040)});
    return Union(bell, {Rectangle(-0.0030, -0.0004, 0.0030, 0.0020), Rectangle(-0.0012, handleY, 0.0012, 0.0),
                        Rectangle(-0.0045, -0.0004 - 0.0006, -0.0030, -0.0004 + 0.0006)});
}

// A point on the quadratic curve from a over c to b.
Point Bezier(Point a, Point c, Point b, double t) {
    const double u = 1.0 - t;
    return {u * u * a.x + 2.0 * u * t * c.x + t * t * b.x, u * u * a.y + 2.0 * u * t * c.y + t * t * b.y};
}

void AddWhistleAndHose(AssetPack* pack) {
    const Shape whistle = Whistle();
    AddFill(pack, "SteamWhistle", whistle);
    AddFill(pack, "SteamWhistleOutline", EdgeBand(whistle, kEngineLineWidth));
    // The handle: a lever out to the right of its pivot, pulled down to blow.
    AddFill(pack, "SteamWhistleHandle",
            Union({Capsule({0.0, 0.0}, {0.0075, 0.0}, 0.0006), Disc({0.0, 0.0}, 0.0010), Disc({0.0075, 0.0}, 0.0011)}));
    // The hose from the steam pipe's top up to the whistle's nipple.
    const Point end = {kWhistleAt.x - 0.0045 - kHoseAt.x, kWhistleAt.y - 0.0004 - kHoseAt.y};
    std::vector<Point> hose;
    for (int i = 0; i <= 24; ++i) {
        hose.push_back(Bezier({0.0, -0.0016}, {0.012, 0.016}, end, i / 24.0));
    }
    const Shape tube = Stroke(hose, 0.0007);
    AddFill(pack, "Hose", Union(tube, {Rectangle(-0.0010, -0.0024, 0.0010, -0.0010)}));
}

// ---- Feed water ----

constexpr double kFeedY = -0.0417822 + kPassageY; // the inlet valve's passage, the feed pipe's axis
constexpr Point kFilterAt = {-0.071984, -0.046736};
constexpr Point kDrainAt = {-0.06686, -0.04676};
constexpr double kPipeHalf = 0.0009;

std::vector<Point> FeedPipePath() {
    return {{-0.1060, kFeedY}, {-0.0240, kFeedY}, {-0.0240, -0.0120}};
}

Shape FeedPipe(bool withFilter) {
    Shape pipe = Union(Stroke(FeedPipePath(), kPipeHalf),
                       {Rectangle(kDrainAt.x - 0.0007, kDrainAt.y - 0.0090, kDrainAt.x + 0.0007, kFeedY)});
    if (withFilter) {
        pipe =
            Difference(pipe, {Rectangle(kFilterAt.x - 0.0030, kFeedY - 0.002, kFilterAt.x + 0.0030, kFeedY + 0.002)});
    }
    return pipe;
}

// An arrow along the path's last leg, tip at its end.
Shape Arrow(Point from, Point to, double half) {
    const double angle = std::atan2(to.y - from.y, to.x - from.x);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const Shape arrow = {Rectangle(0.0, -half, length - 2.5 * half, half),
                         {{length - 3.0 * half, -2.4 * half}, {length, 0.0}, {length - 3.0 * half, 2.4 * half}}};
    return Moved(Rotated(Union(arrow), angle), from.x, from.y);
}

void AddFeedWater(AssetPack* pack) {
    AddFill(pack, "WaterPipe", FeedPipe(false));
    AddFill(pack, "WaterPipeFilter", FeedPipe(true));
    AddFill(pack, "WaterPipeLines", EdgeBand(FeedPipe(false), kEngineLineWidth));
    // Flow arrows beside the pipe: up the riser into the boiler, and (with a filter) in past it; the drain arrow
    // points down out of the drain.
    const Shape riser = Arrow({-0.0270, -0.0420}, {-0.0270, -0.0220}, 0.0006);
    AddFill(pack, "WaterFlowArrow", riser);
    AddFill(pack, "WaterFlowArrowFilter",
            Union(riser, Arrow({-0.0800, kFeedY + 0.0030}, {-0.0760, kFeedY + 0.0030}, 0.0005)));
    AddFill(pack, "WaterDrainArrow",
            Arrow({kDrainAt.x + 0.0030, kDrainAt.y - 0.0040}, {kDrainAt.x + 0.0030, kDrainAt.y - 0.0110}, 0.0006));

    // The drain cock: a plug on the pipe with a lever along x, turned from -45 to -135 degrees.
    const Shape drain = Union({Disc({0.0, 0.0}, 0.0016), Capsule({0.0, 0.0}, {0.0060, 0.0}, 0.0006)});
    AddFill(pack, "DrainValve", drain);
    AddFill(pack, "DrainValveLines", EdgeBand(drain, kEngineLineWidth));

    // Filters of three grades: canisters round the pipe, bigger with each grade, with ribs.
    for (int level = 1; level <= 3; ++level) {
        const double half = 0.0022 + 0.0004 * level;
        const double height = 0.0050 + 0.0015 * level;
        const double pipeY = kFeedY - kFilterAt.y;
        Shape canister = {
            RoundedRectangle(-half, pipeY - height * 0.5, half, pipeY + height * 0.5, 0.0008, 3),
            Rectangle(-half - 0.0008, pipeY + height * 0.5 - 0.0008, half + 0.0008, pipeY + height * 0.5)};
        Shape ribs;
        for (int i = 0; i < level + 1; ++i) {
            const double y = pipeY - height * 0.5 + (i + 1) * height / (level + 2);
            ribs.push_back(Rectangle(-half + 0.0006, y - 0.0002, half - 0.0006, y + 0.0002));
        }
        AddFill(pack, "WaterFilter" + std::to_string(level), Difference(Union(canister), ribs));
    }
    // The sensor on the pipe after the filter, with its lead; with a filter the lead runs on to the canister.
    const Point sensor = {-0.0630, kFeedY + kPipeHalf + 0.0010};
    const Shape box = Union({Rectangle(sensor.x - 0.0011, sensor.y - 0.0010, sensor.x + 0.0011, sensor.y + 0.0010)},
                            Stroke({{sensor.x, sensor.y}, {sensor.x + 0.0020, sensor.y + 0.0030}}, 0.00025));
    AddFill(pack, "WaterFilterSensor_WithoutFilter", box);
    AddFill(pack, "WaterFilterSensor_WithFilter",
            Union(box, Stroke({{sensor.x - 0.0011, sensor.y}, {kFilterAt.x + 0.0040, sensor.y}}, 0.00025)));

    // Overflow: a ball that the scene slides in its sight glass at the spout, and an arrow out of the vent.
    AddFill(pack, "WaterOverflowBall", {Disc({0.0, 0.0}, 0.0007)});
    AddFill(pack, "WaterOverflowArrow", Arrow({-0.0090, 0.0236 + 0.0024}, {-0.0160, 0.0236 + 0.0024}, 0.0005));
}

// ---- Scythe ----

void AddScythe(AssetPack* pack) {
    // A snath leaning right with two grips and a curved blade out to the left at its top.
    Shape scythe =
        Union(Stroke({{0.004, -0.024}, {-0.002, 0.000}, {0.001, 0.022}}, 0.0007),
              {Capsule({-0.001, -0.004}, {0.005, -0.006}, 0.0006), Capsule({0.000, 0.010}, {0.006, 0.009}, 0.0006)});
    Contour blade;
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        blade.push_back({0.001 - 0.026 * t, 0.022 + 0.006 * std::sin(kPi * t) - 0.004 * t * t});
    }
    for (int i = 24; i >= 0; --i) {
        const double t = i / 24.0;
        blade.push_back({0.001 - 0.026 * t, 0.022 + 0.006 * std::sin(kPi * t) - 0.004 * t * t - 0.0035 * (1.0 - t)});
    }
    scythe = Union(scythe, {blade});
    AddFill(pack, "Scythe", scythe);
}

} // namespace

void AddPipingArt(AssetPack* pack) {
    AddValves(pack);
    AddWhistleAndHose(pack);
    AddFeedWater(pack);
    AddScythe(pack);
}

} // namespace assetgen
