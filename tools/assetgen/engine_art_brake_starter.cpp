// The brake and the starter, each part in its sprite's frame. The brake pads sit on the flywheel's rim when the
// bracket has swung in (the scene turns it by one degree away while the brake is released); the starter gear
// meshes with the flywheel's teeth on its pitch circle.
#include "engine_art.h"
#include "mechanism_dimensions.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

using namespace mechanism;

// The crank's axis seen from the brake body's origin with the bracket swung in.
Point CrankFromBrakeBody() {
    const Point body = {kBrakeBracketPivot.x + kBrakeBodyOffset.x, kBrakeBracketPivot.y + kBrakeBodyOffset.y};
    return {kCrankCentre.x - body.x, kCrankCentre.y - body.y};
}

void AddBrake(AssetPack* pack) {
    const Point o = {0.0, 0.0};
    const Point crank = CrankFromBrakeBody();
    const double facing = std::atan2(-crank.y, -crank.x); // from the crank's axis towards the body
    const double padInner = kFlywheelRadius + 0.0001;
    const double padOuter = padInner + 0.0013;
    const double shoeOuter = padOuter + 0.0013;
    const double span = 0.25;

    AddFillAndLines(pack, "BrakePads", "BrakePads_Lines",
                    {ArcBand(crank, padInner, padOuter, facing - span, facing + span)}, kEngineLineWidth);
    const Shape body =
        Union({ArcBand(crank, padOuter - 0.0002, shoeOuter, facing - span - 0.03, facing + span + 0.03),
               Capsule(o, {-0.0026 * std::cos(facing), -0.0026 * std::sin(facing)}, 0.0014), Disc(o, 0.0013)});
    AddFillAndLines(pack, "BrakeBody", "BrakeBody_Lines", body, kEngineLineWidth);

    // The bracket: an arm from its pivot down to the body it carries.
    const Shape bracket = Union({Capsule(o, kBrakeBodyOffset, 0.0011), Disc(o, 0.0017)});
    AddFillAndLines(pack, "BrakeBracket", "BrakeBracket_Lines", bracket, kEngineLineWidth,
                    EdgeBand({Disc(o, 0.0006)}, kEngineLineWidth));

    // The lever: a handle up from the pivot and an arm down to the second spring retainer.
    const Shape lever = Union({Disc(o, 0.0019), Capsule(o, {0.0, 0.0085}, 0.0011), Disc({0.0, 0.0085}, 0.0015),
                               Capsule(o, kLeverRetainer, 0.0012)});
    AddFillAndLines(pack, "BrakeLever", "BrakeLever_Lines", lever, kEngineLineWidth,
                    EdgeBand({Disc(o, 0.0007)}, kEngineLineWidth));

    // A spring retainer: a cup facing +x, towards the other retainer.
    const Shape retainer = Union({Rectangle(0.0, -0.0016, 0.0006, 0.0016), Rectangle(-0.0008, -0.0007, 0.0, 0.0007)});
    AddFillAndLines(pack, "SpringRetainer", "SpringRetainer_Lines", retainer, kEngineLineWidth);

    // The frame the lever pivots in and the hold screw is mounted on.
    const Point screw = {kHoldScrewPosition.x - kLeverStopPosition.x, kHoldScrewPosition.y - kLeverStopPosition.y};
    const Point pivot = {kBrakeLeverPivot.x - kLeverStopPosition.x, 0.0};
    const Shape frame = Union({Capsule(pivot, {pivot.x, -0.0040}, 0.0026),
                               Capsule({pivot.x, -0.0040}, {screw.x - 0.0008, screw.y}, 0.0012),
                               Rectangle(screw.x - 0.0026, screw.y - 0.0016, screw.x - 0.0008, screw.y + 0.0016)});
    AddFill(pack, "LeverStop", frame);

    // The hold screw along x from its bearing to the BRAKE STOP knob, threaded.
    const Shape holdScrew = Union(ThreadedRod(-0.0008, kHoldScrewKnob, 0.0012, kHoldScrewKnob - 0.002),
                                  {Rectangle(-0.0012, -0.0010, 0.0, 0.0010)});
    AddFillAndLines(pack, "BrakeHoldScrew", "BrakeHoldScrew_Lines", holdScrew, kEngineLineWidth);
}

void AddStarter(AssetPack* pack) {
    const Point o = {0.0, 0.0};
    const double towardCrank = std::atan2(kCrankCentre.y - kStarterGearCentre.y, kCrankCentre.x - kStarterGearCentre.x);
    const double pitch = std::hypot(kCrankCentre.x - kStarterGearCentre.x, kCrankCentre.y - kStarterGearCentre.y) /
                         (kStarterRatio + 1.0);
    // Teeth with a gap towards the crank, where a flywheel tooth faces the gear at crank angle 0.
    const double step = 2.0 * kPi / kStarterGearTeeth;
    const Shape gear = GearTeeth(o, pitch, kStarterGearTeeth, towardCrank + 0.5 * step, 0.0004, 0.0);
    AddFill(pack, "StarterMotorGear", Difference(gear, {Disc(o, 0.0005)}));

    // The motor: a can reaching away from the flywheel, with a mounting foot.
    const Point away = {-std::cos(towardCrank), -std::sin(towardCrank)};
    const Shape motor =
        Union({Bar({0.0005 * away.x, 0.0005 * away.y}, {0.0150 * away.x, 0.0150 * away.y}, 0.0042),
               Bar({0.0030 * away.x, 0.0030 * away.y}, {0.0120 * away.x, 0.0120 * away.y}, 0.0050), Disc(o, 0.0016)});
    AddFill(pack, "StarterMotorBody", motor);

    // A lightning bolt beside the STARTER control.
    AddFill(pack, "StarterSymbol",
            {{{-0.0004, 0.0030},
              {0.0014, 0.0030},
              {0.0004, 0.0006},
              {0.0016, 0.0006},
              {-0.0012, -0.0032},
              {-0.0002, -0.0004},
              {-0.0014, -0.0004}}});

    // The control lever: pointing up from its pivot, tipped with a knob.
    AddFill(pack, "StarterControlLever",
            Union({Capsule(o, {0.0, 0.0065}, 0.0006), Disc({0.0, 0.0068}, 0.0012), Disc(o, 0.0012)}));
}

} // namespace

void AddBrakeAndStarterArt(AssetPack* pack) {
    AddBrake(pack);
    AddStarter(pack);
}

} // namespace assetgen
