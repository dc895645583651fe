// The mechanism's models, each drawn in its own body's frame with the pivot at the origin and every pin on the
// joint where the engine model links the bodies (mechanism_dimensions.h). The "_Lines" twins outline each fill and
// ring every pin, so joints read as pins even where a part covers another.
//
// Sections: links | crank and flywheel | piston and cylinder | valve gear | reverser
#include "engine_art.h"
#include "mechanism_dimensions.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

namespace {

using namespace mechanism;
constexpr double kPinRadius = 0.0007; // m, the ring drawn round every pin

// ---- Links ----

// Rings round the pins.
Shape PinRings(const std::vector<Point>& pins, double r = kPinRadius) {
    Shape rings;
    for (const Point& p : pins) {
        const Shape ring = EdgeBand({Disc(p, r)}, kEngineLineWidth);
        rings.insert(rings.end(), ring.begin(), ring.end());
    }
    return rings;
}

// A straight link through its joints: an eye of radius eye on each joint, joined by a bar of half-width h.
Shape Link(const std::vector<Point>& joints, double eye, double h) {
    Shape shape;
    for (std::size_t i = 0; i < joints.size(); ++i) {
        shape.push_back(Disc(joints[i], eye));
        if (i + 1 < joints.size()) {
            shape.push_back(Bar(joints[i], joints[i + 1], h));
        }
    }
    return Union(shape);
}

void AddLink(AssetPack* pack, const std::string& name, const std::vector<Point>& joints, double eye, double h) {
    AddFillAndLines(pack, name, name + "_Lines", Link(joints, eye, h), kEngineLineWidth, PinRings(joints));
}

// ---- Crank and flywheel ----

// Flywheel teeth: the starter gear's pitch radius is the crank-to-starter distance over (ratio + 1).
const double kStarterDistance =
    std::hypot(kStarterGearCentre.x - kCrankCentre.x, kStarterGearCentre.y - kCrankCentre.y);
const double kGearPitch = kStarterDistance / (kStarterRatio + 1.0);
const double kFlywheelPitch = kGearPitch * kStarterRatio;
constexpr int kFlywheelTeeth = kStarterGearTeeth * static_cast<int>(kStarterRatio);
constexpr double kToothDepth = 0.0004; // m, from the pitch circle to tip and to root
constexpr double kRimInner = 0.0365;
constexpr double kHubRadius = 0.0062;

// The direction from the crank to the starter gear, on which a flywheel tooth faces a gap of the gear at angle 0.
double MeshAngle() {
    return std::atan2(kStarterGearCentre.y - kCrankCentre.y, kStarterGearCentre.x - kCrankCentre.x);
}

Shape FlywheelRim() {
    return Ring({0.0, 0.0}, kRimInner, kFlywheelPitch - kToothDepth * 0.5);
}

// The flywheel's web for its four weights: spokes from light to a heavy solid web with weights.
Shape FlywheelInside(int variant) {
    const Point o = {0.0, 0.0};
    Shape web = {Disc(o, kHubRadius)};
    switch (variant) {
    case 0: {
        const Shape spoke = {Bar({0.0, 0.0}, {kRimInner + 0.001, 0.0}, 0.0014)};
        const Shape spokes = RotationalCopies(spoke, 4);
        web.insert(web.end(), spokes.begin(), spokes.end());
        break;
    }
    case 1: {
        const Shape spoke = {Bar({0.0, 0.0}, {kRimInner + 0.001, 0.0}, 0.0021)};
        const Shape spokes = RotationalCopies(spoke, 6);
        web.insert(web.end(), spokes.begin(), spokes.end());
        break;
    }
    case 2: {
        Shape disc = {Disc(o, kRimInner + 0.001)};
        const Shape holes = RotationalCopies({Disc({0.022, 0.0}, 0.0085)}, 6);
        return Difference(Union(disc), holes);
    }
    default: {
        const Shape holes = RotationalCopies({Disc({0.021, 0.0}, 0.0055)}, 8);
        const Shape weights = RotationalCopies({ArcBand(o, 0.030, kRimInner + 0.001, -0.45, 0.45)}, 3);
        return Union(Difference({Disc(o, kRimInner + 0.001)}, holes), weights);
    }
    }
    return Union(web);
}

// The demon's flywheel: a five-pointed star inside a ring.
Shape FlywheelInsideEvil() {
    Contour star;
    for (int k = 0; k < 5; ++k) {
        const double a = kPi / 2.0 + 4.0 * kPi * k / 5.0;
        star.push_back({(kRimInner + 0.0005) * std::cos(a), (kRimInner + 0.0005) * std::sin(a)});
    }
    Shape lines;
    for (int k = 0; k < 5; ++k) {
        lines.push_back(Capsule(star[k], star[(k + 1) % 5], 0.0016));
    }
    lines.push_back(Disc({0.0, 0.0}, kHubRadius));
    return Union(lines);
}

void AddCrankAndFlywheel(AssetPack* pack) {
    const Point o = {0.0, 0.0};
    Shape web = {Capsule(o, kCrankPin, 0.0032), Disc(o, 0.0040), ArcBand(o, 0.0030, 0.0062, kPi - 0.85, kPi + 0.85)};
    AddFillAndLines(pack, "Crankshaft", "Crankshaft_Lines", web, kEngineLineWidth, PinRings({o, kCrankPin}, 0.0011));
    AddFill(pack, "CrankshaftPin", {Disc(kCrankPin, 0.0011)});
    AddFill(pack, "CrankshaftConstraintPin", {Disc(o, 0.0014)});

    const Shape teeth =
        GearTeeth(o, kFlywheelPitch, kFlywheelTeeth, MeshAngle(), kToothDepth, kFlywheelPitch - 3.0 * kToothDepth);
    AddFill(pack, "FlywheelTeeth", teeth);
    AddFill(pack, "FlywheelTeethOutline", EdgeBand(teeth, kEngineLineWidth));
    AddFill(pack, "FlywheelTeethBlur", Ring(o, kFlywheelPitch - kToothDepth, kFlywheelPitch + kToothDepth));

    const Shape rim = FlywheelRim();
    AddFill(pack, "FlywheelOutside", rim);
    AddFill(pack, "FlywheelInsideOutline", EdgeBand({Disc(o, kHubRadius)}, kEngineLineWidth));
    for (int variant = 0; variant < 4; ++variant) {
        const Shape inside = FlywheelInside(variant);
        const Shape outline = EdgeBand(Union(rim, inside), kEngineLineWidth);
        const std::string digit = std::to_string(variant);
        AddFill(pack, "FlyWheelInside" + digit, inside);
        AddFill(pack, "FlywheelOutline" + digit, outline);
        if (variant == 1) {
            // The scene creates the sprites under these names and then picks a variant.
            AddFill(pack, "FlywheelInside", inside);
            AddFill(pack, "FlywheelOutline", outline);
        }
    }
    const Shape evil = FlywheelInsideEvil();
    AddFill(pack, "FlywheelInsideEvil", evil);
    AddFill(pack, "FlywheelOutlineEvil", EdgeBand(Union(rim, evil), kEngineLineWidth));
}

// ---- Piston and cylinder ----

constexpr double kPistonHalfWidth = kBoreRadius - 0.00012;
constexpr double kPistonCrownBottom = 0.0021;
constexpr double kPistonSkirtBottom = -0.0042;
constexpr double kGrooveDepth = 0.00055;
constexpr double kGrooveHeight = 0.00055;
constexpr double kGrooveTops[3] = {kPistonTop - 0.0010, kPistonTop - 0.0022, kPistonTop - 0.0034};

// Crown, two skirt walls and the pin boss; the connecting rod shows between the walls.
Shape Piston(bool grooved) {
    const double w = kPistonHalfWidth;
    Shape piston = Union({Rectangle(-w, kPistonCrownBottom, w, kPistonTop),
                          Rectangle(-w, kPistonSkirtBottom, -w + 0.0013, kPistonCrownBottom),
                          Rectangle(w - 0.0013, kPistonSkirtBottom, w, kPistonCrownBottom), Disc({0.0, 0.0}, 0.0013)});
    if (grooved) {
        Shape grooves;
        for (double top : kGrooveTops) {
            grooves.push_back(Rectangle(-w - 0.001, top - kGrooveHeight, -w + kGrooveDepth, top));
            grooves.push_back(Rectangle(w - kGrooveDepth, top - kGrooveHeight, w + 0.001, top));
        }
        piston = Difference(piston, grooves);
    }
    return piston;
}

// Rings in the grooves: one, two, three, and three that stand proud against the bore.
Shape PistonRings(int variant) {
    const int count = variant == 0 ? 1 : (variant == 1 ? 2 : 3);
    const double outer = variant == 3 ? kBoreRadius : kPistonHalfWidth;
    const double inset = variant >= 2 ? 0.00005 : 0.0001;
    Shape rings;
    for (int i = 0; i < count; ++i) {
        const double top = kGrooveTops[i] - inset;
        const double bottom = kGrooveTops[i] - kGrooveHeight + inset;
        rings.push_back(Rectangle(-outer, bottom, -kPistonHalfWidth + kGrooveDepth - 0.00005, top));
        rings.push_back(Rectangle(kPistonHalfWidth - kGrooveDepth + 0.00005, bottom, outer, top));
    }
    return rings;
}

// Scene positions of the cylinder's parts (their sprites' origins).
constexpr Point kCylinderWallAt = {0.134453, 0.0191299};
constexpr Point kCylinderHeadAt = {0.134176, 0.0273006};
constexpr Point kExhaustAt = {0.134397, 0.0339012};
constexpr double kWallThickness = 0.0024;
constexpr double kChestHeight = 0.0050; // m, the steam chest's inside above the valve face
constexpr double kChestWall = 0.0012;

void AddPistonAndCylinder(AssetPack* pack) {
    AddFillAndLines(pack, "Piston", "Piston_Lines", Piston(false), kEngineLineWidth, PinRings({{0.0, 0.0}}));
    AddFillAndLines(pack, "PistonWithGrooves", "PistonWithGrooves_Lines", Piston(true), kEngineLineWidth,
                    PinRings({{0.0, 0.0}}));
    for (int variant = 0; variant < 4; ++variant) {
        AddFill(pack, "PistonRing" + std::to_string(variant), PistonRings(variant));
    }

    // The wall: both sides of the bore from just under the head down past the piston's lowest crown, with a foot.
    const double top = (kValveFaceHeight - 0.0020) - kCylinderWallAt.y;
    const double bottom = 0.0026 - kCylinderWallAt.y;
    const double r = kBoreRadius;
    const Shape wall =
        Union({Rectangle(-r - kWallThickness, bottom, -r, top), Rectangle(r, bottom, r + kWallThickness, top),
               Rectangle(-r - kWallThickness - 0.0015, bottom, -r, bottom + 0.0015),
               Rectangle(r, bottom, r + kWallThickness + 0.0015, bottom + 0.0015)});
    AddFillAndLines(pack, "CylinderWall", "CylinderWall_Lines", wall, kEngineLineWidth);

    // The head: a block from the wall's top to the valve face, and the hollow steam chest above the face with a
    // gland on the right where the valve's rod leaves.
    const double bore = kCylinderWallAt.x - kCylinderHeadAt.x; // the bore's centre in the head's frame
    const double face = kValveFaceHeight - kCylinderHeadAt.y;
    const double left = bore - r - kWallThickness;
    const double right = bore + r + kWallThickness;
    const double chestLeft = bore - 0.0072;
    const double chestRight = bore + 0.0135;
    Shape head = {Rectangle(left, top + kCylinderWallAt.y - kCylinderHeadAt.y, right + 0.004, face)};
    head.push_back(Rectangle(chestLeft - kChestWall, face, chestLeft, face + kChestHeight + kChestWall));
    head.push_back(Rectangle(chestLeft - kChestWall, face + kChestHeight, chestRight + kChestWall,
                             face + kChestHeight + kChestWall));
    head.push_back(Rectangle(chestRight, face + 0.0009, chestRight + kChestWall, face + kChestHeight + kChestWall));
    head.push_back(Rectangle(chestRight + kChestWall, face + 0.0009, chestRight + kChestWall + 0.0012, face + 0.0030));
    AddFill(pack, "CylinderHead", Union(head));

    // Exhaust stacks for the five exhaust grades: narrow to wide, and the last one capped.
    const double stackBase = face + kChestHeight + kChestWall - (kExhaustAt.y - kCylinderHeadAt.y);
    auto stack = [&](double halfWidth, bool capped) {
        Shape shape = {Rectangle(-halfWidth, stackBase - 0.0002, halfWidth, 0.010),
                       Rectangle(-halfWidth - 0.0008, 0.0095, halfWidth + 0.0008, 0.0112)};
        if (!capped) {
            shape = Difference(Union(shape), {Rectangle(-halfWidth + 0.0006, 0.0020, halfWidth - 0.0006, 0.0113)});
        } else {
            shape.push_back(Rectangle(-halfWidth - 0.0012, 0.0112, halfWidth + 0.0012, 0.0122));
        }
        return Union(shape);
    };
    const double widths[5] = {0.0014, 0.0019, 0.0024, 0.0030, 0.0019};
    for (int level = 0; level < 5; ++level) {
        AddFill(pack, "Exhaust" + std::to_string(level), stack(widths[level], level == 4));
    }
    AddFill(pack, "Exhaust", stack(widths[1], false));

    // The steam pipe from the throttle valve's outlet over to the steam chest's left side, in the scene frame.
    const double chestSide = kCylinderHeadAt.x + chestLeft - kChestWall;
    const double inletY = kValveFaceHeight + 0.0026;
    AddFill(pack, "HeadInlet",
            Stroke({{0.0098, 0.0352}, {0.1150, 0.0352}, {0.1150, inletY}, {chestSide + 0.0004, inletY}}, 0.0011));
}

// ---- Valve gear ----

void AddValveGear(AssetPack* pack) {
    const double eye = 0.0016;
    AddLink(pack, "ValveLowerLinkage", {{-kRadiusLinkHalf, 0.0}, {kRadiusLinkHalf, 0.0}}, eye, 0.0009);
    AddLink(pack, "ValveArm", {kArmSheaveEnd, kArmRadiusJoint, kArmValveEnd}, eye, 0.0009);
    AddLink(pack, "ValveLinkage", {{-kValveRodHalf, 0.0}, {kValveRodHalf, 0.0}}, 0.0014, 0.0008);
    AddLink(pack, "ConnectingRod", {kRodPistonEnd, kRodCrankEnd}, 0.0022, 0.0013);
    AddLink(pack, "CouplingRod", {{-kCouplingRodHalf, 0.0}, {kCouplingRodHalf, 0.0}}, 0.0012, 0.0006);
    // The crank's eccentric: its pin lies at -x, turned onto the coupling rods' pins by the scene's angles.
    AddLink(pack, "Eccentric", {{0.0, 0.0}, {-kCouplingThrow, 0.0}}, 0.0016, 0.0014);

    // The slide valve: a D-shaped slide on the face line with its rod out to the joint.
    const Shape slide =
        Difference({Rectangle(-0.0045, 0.0, 0.0045, 0.0031)}, {Rectangle(-0.0025, -0.001, 0.0025, 0.0012)});
    const Shape valve = Union(slide, {Bar({0.0045, 0.0}, kValveJoint, 0.0004), Disc(kValveJoint, 0.0010)});
    AddFill(pack, "Valve", valve);

    // The sheave with the eccentric pin and the coupling rods' two pins, and the shaft through it.
    const Point o = {0.0, 0.0};
    const std::vector<Point> pins = {o, kEccentricPin, {kCouplingThrow, 0.0}, {0.0, -kCouplingThrow}};
    const Shape sheave =
        Union({Disc(o, 0.0048), Disc({kCouplingThrow, 0.0}, 0.0014), Disc({0.0, -kCouplingThrow}, 0.0014)});
    AddFillAndLines(pack, "ValveShaftEccentric", "ValveShaftEccentric_Lines", sheave, kEngineLineWidth, PinRings(pins));
    AddFillAndLines(pack, "ValveShaft", "ValveShaft_Lines", {Disc(o, 0.0013)}, kEngineLineWidth);
}

// ---- Reverser ----

void AddReverser(AssetPack* pack) {
    const Point o = {0.0, 0.0};
    // A bell crank: the radius link's pin out along x, the slotted arm for the nut up along y.
    const double slotLow = kReverserScrewHeight - 0.0016;
    const double slotHigh = kReverserScrewHeight / std::sin(kPi / 4.0) + 0.0012;
    Shape arm = Union({Disc(o, 0.0022), Capsule(o, kReverserPin, 0.0012), Disc(kReverserPin, 0.0016),
                       Capsule(o, {0.0, slotHigh + 0.0012}, 0.0019)});
    arm = Difference(arm, {Capsule({0.0, slotLow}, {0.0, slotHigh}, 0.0006)});
    AddFillAndLines(pack, "ReverserArm", "ReverserArm_Lines", arm, kEngineLineWidth, PinRings({o, kReverserPin}));

    // The nut: a square block with a bore, centred where the arm crosses the screw.
    const Shape nut = Difference({Rectangle(-0.0013, -0.0012, 0.0013, 0.0012)}, {Disc(o, 0.0004)});
    AddFill(pack, "Nut", nut);
    AddFill(pack, "NutShadow", EdgeBand(nut, kEngineLineWidth));

    // The screw along x from the handwheel on the left to a bearing on the right, threaded.
    const double from = -0.0156;
    const double to = 0.0125;
    const Shape screw =
        Union(ThreadedRod(from, to, from + 0.0015, to - 0.0005), {Rectangle(to, -0.0011, to + 0.0016, 0.0011)});
    AddFillAndLines(pack, "ReverserArmScrew", "ReverserArmScrew_Lines", screw, kEngineLineWidth);
}

} // namespace

void AddMechanismArt(AssetPack* pack) {
    AddCrankAndFlywheel(pack);
    AddPistonAndCylinder(pack);
    AddValveGear(pack);
    AddReverser(pack);
}

} // namespace assetgen
