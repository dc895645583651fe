// Gauges of the engine scene, each about its own pivot: bodies, faces drawn as their scales alone (open between
// the ticks, so that a needle of the face's shade shows against what lies behind), needles and markers pointing
// along +x (the scene turns them to the reading), the temperature probe and the speed gauge's lettering. Dial
// angles follow the scene's needles: 220 degrees at the scale's start round to -40 at its end.
//
// Sections: scales | pressure and temperature | water level | speed | markers
#include "engine_art.h"
#include "vector_art.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

namespace {

constexpr double kScaleStart = 220.0 * kDegree;
constexpr double kScaleEnd = -40.0 * kDegree;

// ---- Scales ----

// Tick marks as thin radial bars between r0 and r1 at the given angles; every majorEvery-th one longer.
Shape Ticks(Point centre, double r0, double r1, double a0, double a1, int count, int majorEvery) {
    Shape ticks;
    for (int i = 0; i <= count; ++i) {
        const double a = a0 + (a1 - a0) * i / count;
        const bool major = i % majorEvery == 0;
        const double inner = major ? r0 : r0 + 0.4 * (r1 - r0);
        const double half = major ? 0.00022 : 0.00013;
        ticks.push_back(Bar({centre.x + inner * std::cos(a), centre.y + inner * std::sin(a)},
                            {centre.x + r1 * std::cos(a), centre.y + r1 * std::sin(a)}, half));
    }
    return ticks;
}

// A needle along +x from a tail behind the pivot to its tip, on a hub.
Shape Needle(double length, double width, double hub) {
    return Union({{{-0.18 * length, -0.5 * width},
                   {length, -0.15 * width},
                   {length, 0.15 * width},
                   {-0.18 * length, 0.5 * width}},
                  Disc({0.0, 0.0}, hub)});
}

// ---- Pressure and temperature ----

constexpr double kDialRadius = 0.0132;
constexpr Point kRateDial = {-0.0121448, 0.0}; // the rate needle's pivot on the gauge body
constexpr double kRateRadius = 0.0050;

Shape GaugeFaceArea() {
    return Union({Disc({0.0, 0.0}, kDialRadius), Disc(kRateDial, kRateRadius)});
}

// The body: a bezel round the face and its rate dial, and a stem down to its pipe.
Shape GaugeBody() {
    const Shape area = GaugeFaceArea();
    return Union(Difference(Offset(area, 0.0022), Offset(area, 0.0008)),
                 {Rectangle(-0.0012, -0.0200, 0.0012, -0.0140)});
}

// A face's scale: ticks from the start to the end angle in count steps on a thin arc, a zero mark at zeroAngle,
// and the rate dial's half scale (-180 to 0 degrees, zero straight up).
Shape GaugeFace(int count, int majorEvery, double zeroAngle) {
    Shape scale =
        Ticks({0.0, 0.0}, kDialRadius - 0.0030, kDialRadius - 0.0009, kScaleStart, kScaleEnd, count, majorEvery);
    scale.push_back(ArcBand({0.0, 0.0}, kDialRadius - 0.0012, kDialRadius - 0.0009, kScaleEnd, kScaleStart));
    scale.push_back(Bar({0.0105 * std::cos(zeroAngle), 0.0105 * std::sin(zeroAngle)},
                        {0.0085 * std::cos(zeroAngle), 0.0085 * std::sin(zeroAngle)}, 0.0004));
    const Shape rate = Ticks(kRateDial, kRateRadius - 0.0016, kRateRadius - 0.0006, kPi, 0.0, 4, 2);
    scale.insert(scale.end(), rate.begin(), rate.end());
    return Union(scale);
}

void AddDialGauges(AssetPack* pack) {
    AddFill(pack, "GaugeBody", GaugeBody());
    // 350 psi in 35 steps over the upper 7/8 of the dial, from 187.5 degrees.
    const double zeroPressure = kScaleStart + (kScaleEnd - kScaleStart) * 0.125;
    Shape pressure = GaugeFace(40, 5, zeroPressure);
    AddFill(pack, "PressureGaugeFace", pressure);
    // 0 to 300 degrees Celsius in steps of 10.
    AddFill(pack, "TemperatureGaugeFace", GaugeFace(30, 5, kScaleStart));
    AddFill(pack, "GaugeNeedle", Needle(0.0118, 0.0011, 0.0012));
    AddFill(pack, "RateOfChangeNeedle", Needle(0.0040, 0.0007, 0.0007));
    AddFill(pack, "LimitNeedle",
            Union({Rectangle(0.0080, -0.0002, 0.0128, 0.0002), {{0.0128, -0.0006}, {0.0136, 0.0}, {0.0128, 0.0006}}}));

    // The steam-temperature gauge: a smaller face with its own bezel, 0 to 600 degrees Celsius.
    const double r = 0.0098;
    const Shape ticks = Ticks({0.0, 0.0}, r - 0.0026, r - 0.0009, kScaleStart, kScaleEnd, 30, 5);
    const Shape face = Union(ticks, Ring({0.0, 0.0}, r + 0.0007, r + 0.0020));
    AddFill(pack, "SteamTempGaugeFace", face);
    AddFill(pack, "SteamTempGaugeNeedle", Needle(0.0085, 0.0010, 0.0010));

    // The probe: a rod into the boiler along -y and the capillary up its y axis towards the gauge.
    const Shape probe = Union({Rectangle(-0.0005, -0.0090, 0.0005, 0.0), Rectangle(-0.0011, -0.0006, 0.0011, 0.0012),
                               Rectangle(-0.00025, 0.0012, 0.00025, 0.0140)});
    AddFillAndLines(pack, "TemperatureProbe", "TemperatureProbe_Lines", probe, kEngineLineWidth);
}

// ---- Water level ----

constexpr Point kLevelDial = {0.0, 0.0124079};
constexpr Point kFlowDial = {0.0, -0.014094};
constexpr Point kLevelRateDial = {0.0, 0.00241325};
constexpr double kSmallDial = 0.0088;

void AddWaterGauge(AssetPack* pack) {
    // Two dials one above the other in one plate's outline, the level's rate dial in the gap under the level dial.
    const Shape plate = Union({Disc(kLevelDial, kSmallDial + 0.0012), Disc(kFlowDial, kSmallDial + 0.0012),
                               Rectangle(-0.0060, kFlowDial.y, 0.0060, kLevelDial.y)});
    Shape scales = Ticks(kLevelDial, kSmallDial - 0.0024, kSmallDial - 0.0008, kScaleStart, kScaleEnd, 16, 4);
    const Shape flow = Ticks(kFlowDial, kSmallDial - 0.0024, kSmallDial - 0.0008, kScaleStart, kScaleEnd, 16, 4);
    const Shape rate = Ticks(kLevelRateDial, 0.0020, 0.0030, kPi, 0.0, 4, 2);
    scales.insert(scales.end(), flow.begin(), flow.end());
    scales.insert(scales.end(), rate.begin(), rate.end());
    for (const Point& c : {kLevelDial, kFlowDial}) {
        scales.push_back(ArcBand(c, kSmallDial, kSmallDial + 0.0004, -kPi, kPi));
    }
    AddFill(pack, "WaterLevelGaugeFace", Union(Union(scales), EdgeBand(plate, 0.0008)));
    AddFill(pack, "WaterGaugeNeedle", Needle(0.0075, 0.0009, 0.0009));
}

// ---- Speed ----

constexpr double kRpmDial = 0.0125;

void AddSpeedGauge(const TrueTypeFont& font, AssetPack* pack) {
    const Point o = {0.0, 0.0};
    const Shape ticks = Ticks(o, kRpmDial - 0.0032, kRpmDial - 0.0002, 130.0 * kDegree, -130.0 * kDegree, 14, 2);
    AddFill(pack, "RpmGaugeBody", Union(Ring(o, kRpmDial, kRpmDial + 0.0018), ticks));
    // The darker fill is a bezel inside the rim only: a full disc at that shade left the needle, the ticks and the
    // letters, a shade lighter, hardly visible on it; over the open face they stand out like the other gauges'.
    AddFill(pack, "RpmGaugeBodyDark", {Ring(o, kRpmDial - 0.0006, kRpmDial + 0.0002)});
    AddFill(pack, "RpmGaugeOutline", EdgeBand({Disc(o, kRpmDial + 0.0018)}, kEngineLineWidth));
    AddFill(pack, "RpmGaugeNeedle", Needle(0.0110, 0.0011, 0.0012));
    // "RPM" under the pivot, capitals 0.0028 high, centred.
    double width = 0.0;
    const Shape letters = TextShape(font, "RPM", 0.0028, &width);
    AddFill(pack, "Rpm", Moved(letters, -0.5 * width, -0.0070));
}

// ---- Markers ----

// A marker along +x: a pointer whose tip touches the dial at tip, a stem out to a grip ring at grip.
Shape Marker(double tip, double grip, double gripRadius) {
    const double base = tip + 0.0030;
    return Difference(Union({{{tip, 0.0}, {base, -0.0011}, {base, 0.0011}},
                             Bar({base - 0.0002, 0.0}, {grip, 0.0}, 0.00035),
                             Disc({grip, 0.0}, gripRadius)}),
                      {Disc({grip, 0.0}, 0.45 * gripRadius)});
}

void AddMarkers(AssetPack* pack) {
    const struct {
        const char* name;
        Shape shape;
    } markers[] = {
        {"GaugeTargetLarge", Marker(0.0140, 0.0214, 0.0022)},
        {"GaugeTargetWater", Marker(0.0076, 0.0105, 0.0014)},
        {"GaugeTargetSpeed", Marker(0.0116, 0.0145, 0.0018)},
    };
    for (const auto& marker : markers) {
        AddFillAndLines(pack, marker.name, std::string(marker.name) + "_Outline", marker.shape, kEngineLineWidth);
    }
}

} // namespace

void AddGaugeArt(const TrueTypeFont& font, AssetPack* pack) {
    AddDialGauges(pack);
    AddWaterGauge(pack);
    AddSpeedGauge(font, pack);
    AddMarkers(pack);
}

} // namespace assetgen
