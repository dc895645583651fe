// The generator and the belt pulleys. The generator picture stacks, from the bottom: the two blur rings, the
// rotor's coils (turning with the pulley), the housing with a round window onto the rotor, and the pulley on top.
// The rotor fills the window with a small air gap, so the housing never needs to cover a turning part; the blur
// rings are what the coils sweep when they turn too fast to follow.
//
// Sections: housing | rotor and blurs | pulleys | test-bench wiring
#include "engine_art.h"
#include "generator_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

const Point kAxis = {0.0, 0.0};

// ---- Housing ----

constexpr double kStatorOuter = 0.0215; // m, the housing's round body
constexpr double kRotorWindow = 0.0168; // the opening onto the rotor
constexpr double kBoltCircle = 0.0192;
constexpr int kBolts = 8;
constexpr double kTerminalTop = 0.0255; // the terminal box on top, where the wiring leaves
constexpr double kFootBottom = -0.0250;

Shape Housing() {
    const Shape body = Union({Disc(kAxis, kStatorOuter),
                              // Feet: a splayed pedestal onto a base plate.
                              {{-0.0120, -0.0150}, {0.0120, -0.0150}, {0.0170, -0.0226}, {-0.0170, -0.0226}},
                              Rectangle(-0.0205, kFootBottom, 0.0205, -0.0222),
                              // The terminal box with its lid.
                              Rectangle(-0.0050, 0.0180, 0.0050, kTerminalTop - 0.0012),
                              Rectangle(-0.0058, kTerminalTop - 0.0014, 0.0058, kTerminalTop)});
    // Holes for the base plate's anchor bolts.
    const Shape holes = {Disc({-0.0180, -0.0236}, 0.0006), Disc({0.0180, -0.0236}, 0.0006)};
    return Difference(body, Union({Disc(kAxis, kRotorWindow)}, holes));
}

// The outline: every edge of the housing, the stator's bolt heads and the seam under the terminal box's lid.
Shape HousingLines(const Shape& housing) {
    Shape lines = EdgeBand(housing, kEngineLineWidth);
    // Bolts between the compass points, clear of the terminal box and the pedestal.
    const Shape bolts = Rotated(
        RotationalCopies(EdgeBand({Disc({kBoltCircle, 0.0}, 0.00065)}, kEngineLineWidth), kBolts), kPi / kBolts);
    lines.insert(lines.end(), bolts.begin(), bolts.end());
    lines.push_back(Rectangle(-0.0050, 0.0195, 0.0050, 0.0195 + kEngineLineWidth));
    return Union(lines);
}

// ---- Rotor and blurs ----

constexpr int kPoles = 6;
constexpr double kRotorOuter = 0.0164; // pole shoes' face, just inside the window
constexpr double kShoeInner = 0.0136;
constexpr double kCoilInner = 0.0070; // windings round each pole's shank
constexpr double kCoilOuter = 0.0128;
constexpr double kCoilHalfWidth = 0.0028;
constexpr double kShankHalfWidth = 0.0012;
constexpr double kTurnPitch = 0.0008; // m between the drawn turns of wire
constexpr double kGap = 0.00012;      // half-width of the cuts between turns

// The rotor's outermost winding corner, the reach of the inner blur.
double CoilCornerRadius() {
    return std::hypot(kCoilOuter, kCoilHalfWidth);
}

// One pole along +x: a shank out to a shoe that spans most of the pole's sector, wound between the two with a
// coil cut into turns.
Shape Pole() {
    const Contour coil = Rectangle(kCoilInner, -kCoilHalfWidth, kCoilOuter, kCoilHalfWidth);
    Shape turns;
    for (double r = kCoilInner + kTurnPitch; r < kCoilOuter - 0.5 * kTurnPitch; r += kTurnPitch) {
        turns.push_back(Rectangle(r - kGap, -kCoilHalfWidth + 0.0004, r + kGap, kCoilHalfWidth - 0.0004));
    }
    const double shoeHalf = kPi / kPoles - 0.12;
    const Shape core = Union({Bar({0.0, 0.0}, {kShoeInner + 0.0002, 0.0}, kShankHalfWidth),
                              ArcBand(kAxis, kShoeInner, kRotorOuter, -shoeHalf, shoeHalf)});
    return Union(Difference(core, {coil}), Difference({coil}, turns));
}

Shape Rotor() {
    return Difference(Union(RotationalCopies(Pole(), kPoles), {Disc(kAxis, 0.0045)}), {Disc(kAxis, 0.0010)});
}

// What the turning shoes sweep: a ring with a faint seam where the shoes' tips pass.
Shape ShoeBlur() {
    return Difference(Ring(kAxis, kShoeInner, kRotorOuter), Ring(kAxis, 0.0149, 0.0151));
}

// What the turning windings sweep: rings for the turns, as a blurred coil shows its wire.
Shape WindingBlur() {
    Shape grooves;
    for (double r = kCoilInner + kTurnPitch; r < kCoilOuter - 0.5 * kTurnPitch; r += 2.0 * kTurnPitch) {
        const Shape groove = Ring(kAxis, r - kGap, r + kGap);
        grooves.insert(grooves.end(), groove.begin(), groove.end());
    }
    return Difference(Ring(kAxis, kCoilInner, CoilCornerRadius()), grooves);
}

// ---- Pulleys ----

// A grooved pulley face-on: a rim with the belt's groove line, and a web with lightening holes or spokes round a
// keyed bore.
Shape Pulley(double radius, int openings, bool spoked) {
    const double rimInner = radius - 0.0016;
    const double hub = 0.2 * radius + 0.0007;
    Shape wheel = {Disc(kAxis, radius)};
    Shape cuts = Ring(kAxis, radius - 0.0009, radius - 0.0007); // the groove
    if (spoked) {
        const Shape inner = Ring(kAxis, hub, rimInner);
        Shape spokes = RotationalCopies({Bar(kAxis, {radius, 0.0}, 0.05 * radius)}, openings);
        const Shape between = Difference(inner, spokes);
        cuts.insert(cuts.end(), between.begin(), between.end());
    } else {
        const double at = 0.5 * (hub + rimInner);
        const double hole = 0.42 * (rimInner - hub);
        const Shape holes = RotationalCopies({Disc({at, 0.0}, hole)}, openings);
        cuts.insert(cuts.end(), holes.begin(), holes.end());
    }
    cuts.push_back(Disc(kAxis, 0.0007));
    cuts.push_back(Rectangle(-0.00025, 0.0005, 0.00025, 0.0010)); // the key way
    return Difference(Union(wheel), Union(cuts));
}

// ---- Test-bench wiring ----

// Two cables from the generator's terminal box, up and over to the bench's load: a resistor grid in a frame.
Shape BenchWiring() {
    const double top = kTerminalTop + 0.0060;
    Shape cables =
        Union(Stroke({{-0.0018, kTerminalTop - 0.0004}, {-0.0018, top}, {0.0250, top}}, 0.00045),
              Stroke({{0.0018, kTerminalTop - 0.0004}, {0.0018, top - 0.0036}, {0.0250, top - 0.0036}}, 0.00045));
    // The load: a frame holding a resistor that zig-zags out along the upper cable's line and returns along the
    // lower one's.
    const double x0 = 0.0250;
    const double x1 = 0.0370;
    const double low = top - 0.0036;
    const Shape load = Difference({Rectangle(x0, low - 0.0030, x1, top + 0.0030)},
                                  {Rectangle(x0 + 0.0008, low - 0.0022, x1 - 0.0008, top + 0.0022)});
    std::vector<Point> resistor = {{x0, top}, {x0 + 0.0016, top}};
    for (int i = 0; i < 7; ++i) {
        resistor.push_back({x0 + 0.0024 + 0.0011 * i, i % 2 == 0 ? top + 0.0008 : top - 0.0008});
    }
    resistor.push_back({x1 - 0.0020, top});
    resistor.push_back({x1 - 0.0020, low});
    resistor.push_back({x0, low});
    return Union(Union(cables, load), Stroke(resistor, 0.00025));
}

} // namespace

void AddGeneratorMachineArt(AssetPack* pack) {
    const Shape housing = Housing();
    AddFill(pack, "GeneratorHousing", housing);
    AddFill(pack, "GeneratorHousingOutline", HousingLines(housing));
    AddFill(pack, "Coils", Rotor());
    AddFill(pack, "CoilsBlur", ShoeBlur());
    AddFill(pack, "CoilsBlurInner", WindingBlur());

    AddFillAndLines(pack, "SmallPulleyWheel", "SmallPulleyWheelOutline", Pulley(kSmallPulleyRadius, 5, false),
                    kEngineLineWidth);
    AddFillAndLines(pack, "BigPulleyWheel", "BigPulleyWheelOutline", Pulley(kBigPulleyRadius, 6, true),
                    kEngineLineWidth);
    AddFill(pack, "WireSandbox", BenchWiring());
}

} // namespace assetgen
