// The generator's speed gauge: a face from 0 to 1200 rpm on the dial angles of the scene's needles (220 degrees
// at the scale's start round to -40 at its end), with the regulated band from 500 to 700 rpm marked, and its
// needle along +x about the pivot.
#include "generator_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

constexpr double kGaugeScaleStart = 220.0 * kDegree;
constexpr double kScaleSweep = 260.0 * kDegree;
constexpr double kFullScale = 1200.0; // rpm
constexpr double kDial = 0.0115;      // m, the face's radius inside the bezel
constexpr double kBezel = 0.0014;
constexpr double kLetterHeight = 0.0017;

double DialAngle(double rpm) {
    return kGaugeScaleStart - kScaleSweep * rpm / kFullScale;
}

Point OnDial(double r, double rpm) {
    return {r * std::cos(DialAngle(rpm)), r * std::sin(DialAngle(rpm))};
}

// Text centred on a point.
Shape Centred(const TrueTypeFont& font, const std::string& text, Point at, double height) {
    double width = 0.0;
    const Shape letters = TextShape(font, text, height, &width);
    return Moved(letters, at.x - 0.5 * width, at.y - 0.5 * height);
}

Shape Face(const TrueTypeFont& font) {
    const Point o = {0.0, 0.0};
    Shape cuts;
    // A tick every 50 rpm, longer every 100, and a figure in hundreds every 300.
    for (int step = 0; step <= 24; ++step) {
        const double rpm = 50.0 * step;
        const bool major = step % 2 == 0;
        cuts.push_back(Bar(OnDial(major ? kDial - 0.0026 : kDial - 0.0017, rpm), OnDial(kDial - 0.0006, rpm),
                           major ? 0.00022 : 0.00013));
        if (step % 6 == 0) {
            const Shape figure = Centred(font, std::to_string(step / 2), OnDial(kDial - 0.0044, rpm), kLetterHeight);
            cuts.insert(cuts.end(), figure.begin(), figure.end());
        }
    }
    // The regulated band, 500 to 700 rpm, as a bar inside the ticks.
    cuts.push_back(ArcBand(o, kDial - 0.0034, kDial - 0.0029, DialAngle(700.0), DialAngle(500.0)));
    // The unit between the pivot and the scale's open end, clear of the end figures; 0xD7 is the multiplication
    // sign.
    const Shape units = Centred(font, std::string("\xD7") + "100 RPM", {0.0, -0.0030}, 0.7 * kLetterHeight);
    cuts.insert(cuts.end(), units.begin(), units.end());
    return Union(Difference({Disc(o, kDial)}, Union(cuts)), Ring(o, kDial + 0.0004, kDial + 0.0004 + kBezel));
}

// The needle: from a short tail behind the pivot to a tip reaching into the ticks, on a hub.
Shape GaugeNeedle() {
    const double length = kDial - 0.0012;
    return Union(
        {{{-0.0025, -0.00055}, {length, -0.00012}, {length, 0.00012}, {-0.0025, 0.00055}}, Disc({0.0, 0.0}, 0.0011)});
}

} // namespace

void AddGeneratorGaugeArt(const TrueTypeFont& font, AssetPack* pack) {
    AddFill(pack, "GeneratorSpeedGaugeFace", Face(font));
    AddFill(pack, "GeneratorSpeedGaugeNeedle", GaugeNeedle());
}

} // namespace assetgen
