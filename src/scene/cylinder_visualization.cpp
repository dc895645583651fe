// Mechanism sprites: creation, kinematic posing and the brake, brake-stop and starter animation.
//
// Sections: creation | poses | frame steps
#include "scene/cylinder_visualization.h"

#include "app/game_application.h"
#include "app/math_constants.h"
#include "scene/follower_setup.h"
#include "scene/spring_object.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

constexpr float kScrewOffset = 0.00934253f;               // m, the reverser screw's line above the pivot
constexpr double kScrewTravelPerRadian = 0.00014833239;   // m of nut travel per radian of screw turn
constexpr double kFullBlurSpeed = 20.943951;              // rad/s (200 rpm)
constexpr double kStarterLeverSwing = 0.6108652381980555; // rad (35 degrees)
constexpr double kBrakeSwing = 0.5235987755983333;        // rad (30 degrees)

// The w of 1 makes this a position, which transforms move as well as turn; directions are written
// out with a w of 0.
koMath::Vector Point(float x, float y) {
    return {x, y, 0.0f, 1.0f};
}

// Marks the transform dirty when the angle really changes, so repeating a pose causes no extra
// work.
void SetAngleX(Transform* transform, double angle) {
    if (transform->angleX != angle) {
        transform->angleX = angle;
        transform->dirty = true;
    }
}

float Dot(const koMath::Vector& a, const koMath::Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

// ---- Creation ----

CylinderVisualization* CylinderVisualization::Create(GameApplication* app) {
    // Leaves the mechanism without sprites or engine data. Build must follow before Process,
    // Update or Render, which dereference both.
    auto* mechanism = new CylinderVisualization();
    app->AddObject(mechanism);
    mechanism->Initialize(app);
    return mechanism;
}

// Order matters: the crank group comes first because BuildBrake hangs parts on the crankshaft and
// changes flywheelInside, and ApplyPoses comes last because it needs the finished sprites. The
// state and input that engineIo points to must outlive this object's use of them.
void CylinderVisualization::Build(const EngineIo& engineIo) {
    io = engineIo;
    reverserPivot.parent = &transform;
    crankEccentric.parent = &transform;
    leverStop.parent = &transform;
    BuildCrankAndValveGear();
    BuildBrake();

    SetUpUnitFollower(&starterFollower, 50.0, 20.0, 0.5);

    SpringFollower::Settings brake;
    brake.frequency = 5.0;
    brake.damping = 0.75;
    // The brake runs from 0, released, to 1, full swing; Update later raises this lower limit to
    // the brake stop.
    brake.lowerLimit = 0.0;
    brake.upperLimit = 1.0;
    brake.bounce = 1.0;
    brake.speedLimit = DBL_MAX;
    brakeFollower.Configure(brake);
    brakeFollower.stepRate = 1000.0;
    ApplyPoses();
}

void CylinderVisualization::BuildCrankAndValveGear() {
    auto add = [](GameObject* parent, const char* model, float shade, int32_t layer, float x = 0.0f, float y = 0.0f,
                  float angle = 0.0f) {
        return AddStaticObject(parent, {model, shade, layer, Point(x, y), angle});
    };
    // A child of the mechanism whose transform hangs from one of the mechanism's own transforms.
    auto addOn = [this, &add](Transform* pivot, const char* model, float shade, int32_t layer, float x = 0.0f,
                              float y = 0.0f) {
        StaticObject* sprite = add(this, model, shade, layer, x, y);
        // The sprite stays a child object of the mechanism while its transform follows the pivot.
        // The dirty flag makes it drop a matrix worked out under the former parent.
        sprite->transform.parent = pivot;
        sprite->transform.dirty = true;
        return sprite;
    };

    crankshaft = add(this, "Crankshaft", 0.85f, 9);
    add(crankshaft, "Crankshaft_Lines", 0.0f, 9);
    add(crankshaft, "CrankshaftPin", 0.85f, 9);
    add(crankshaft, "CrankshaftConstraintPin", 0.85f, 9);
    connectingRod = add(this, "ConnectingRod", 0.85f, 17);
    add(connectingRod, "ConnectingRod_Lines", 0.0f, 17);
    piston = add(this, "Piston", 0.85f, 17);
    pistonLines = add(piston, "Piston_Lines", 0.0f, 17);
    pistonRing = add(piston, "PistonRing0", 0.85f, 17);
    pistonRing->Hidden = true;
    valveLowerLinkage = add(this, "ValveLowerLinkage", 0.85f, 18);
    add(valveLowerLinkage, "ValveLowerLinkage_Lines", 0.0f, 18);
    // The arm and its screw share reverserPivot, so PoseReverser can work out their crossing in
    // one common frame.
    reverserArm = addOn(&reverserPivot, "ReverserArm", 0.65f, 17);
    add(reverserArm, "ReverserArm_Lines", 0.0f, 17);
    reverserNut = add(reverserArm, "Nut", 0.65f, 17);
    add(reverserNut, "NutShadow", 0.0f, 17);
    reverserArmScrew = addOn(&reverserPivot, "ReverserArmScrew", 0.65f, 16);
    add(reverserArmScrew, "ReverserArmScrew_Lines", 0.0f, 16);
    valveArm = add(this, "ValveArm", 0.85f, 17);
    add(valveArm, "ValveArm_Lines", 0.0f, 17);
    valveLinkage = add(this, "ValveLinkage", 0.85f, 18);
    add(valveLinkage, "ValveLinkage_Lines", 0.0f, 17);
    valve = add(this, "Valve", 0.85f, 5);

    // Two eccentrics a quarter turn apart, each with a coupling rod that circles with the crank without turning.
    const float eccentricAngles[2] = {static_cast<float>(kPi), static_cast<float>(kPi / 2.0)};
    // Both offsets are the vector (-0.0035, 0) turned by the matching eccentric angle: half a turn
    // gives (0.0035, 0), a quarter turn gives (0, -0.0035). Change an angle and its offset
    // together.
    const koMath::Vector rodOffsets[2] = {Point(0.0035f, 0.0f), Point(0.0f, -0.0035f)};
    for (int i = 0; i < 2; ++i) {
        StaticObject* eccentric = add(crankshaft, "Eccentric", 0.65f, 8, 0.0f, 0.0f, eccentricAngles[i]);
        add(eccentric, "Eccentric_Lines", 0.0f, 8);
        couplingRods[i] = addOn(&crankEccentric, "CouplingRod", 0.85f, 8, rodOffsets[i].x, rodOffsets[i].y);
        couplingRods[i]->transform.InheritRotation = false;
        add(couplingRods[i], "CouplingRod_Lines", 0.0f, 8);
        // Made once, in the first pass; the valve shaft is hung on it after the loop.
        if (i == 0) {
            valveShaftEccentric = add(this, "ValveShaftEccentric", 0.85f, 8);
            add(valveShaftEccentric, "ValveShaftEccentric_Lines", 0.0f, 8);
        }
    }
    add(valveShaftEccentric, "ValveShaft", 0.85f, 9);
    add(valveShaftEccentric, "ValveShaft_Lines", 0.0f, 8);
    add(this, "CylinderHead", 0.85f, 6, 0.134176f, 0.0273006f);
    cylinderWall = add(this, "CylinderWall", 0.85f, 17, 0.134453f, 0.0191299f);
    add(cylinderWall, "CylinderWall_Lines", 0.0f, 17);
    exhaust = add(this, "Exhaust", 0.85f, 6, 0.134397f, 0.0339012f);
    add(this, "HeadInlet", 0.85f, 6, 0.0f, -0.00004166f);
    flywheelTeethOutline = add(crankshaft, "FlywheelTeethOutline", 0.0f, 6);
    flywheelTeeth = add(crankshaft, "FlywheelTeeth", 0.3f, 6);
    flywheelInside = add(crankshaft, "FlywheelInside", 0.65f, 7);
    add(crankshaft, "FlywheelInsideOutline", 0.0f, 7);
}

void CylinderVisualization::BuildBrake() {
    auto add = [](GameObject* parent, const char* model, float shade, int32_t layer, float x = 0.0f, float y = 0.0f) {
        return AddStaticObject(parent, {model, shade, layer, Point(x, y), 0.0f});
    };
    add(this, "LeverStop", 0.65f, 9, 0.181994f, -0.0701895f);
    brakeHoldScrew = add(this, "BrakeHoldScrew", 0.65f, 9, 0.1693f, -0.07898f);
    add(brakeHoldScrew, "BrakeHoldScrew_Lines", 0.0f, 9);
    brakeNut = add(brakeHoldScrew, "Nut", 0.65f, 9);
    add(brakeNut, "NutShadow", 0.0f, 9);
    brakeLever = add(this, "BrakeLever", 0.65f, 9, 0.179927f, -0.0701895f);
    add(brakeLever, "BrakeLever_Lines", 0.0f, 9);
    brakeBracket = add(this, "BrakeBracket", 0.65f, 7, 0.177366f, -0.0636738f);
    add(brakeBracket, "BrakeBracket_Lines", 0.0f, 7);
    brakeBody = add(brakeBracket, "BrakeBody", 0.65f, 9, -0.011837f, -0.0065157f);
    add(brakeBody, "BrakeBody_Lines", 0.0f, 7);
    add(brakeBody, "BrakePads", 0.4875f, 7);
    add(brakeBody, "BrakePads_Lines", 0.0f, 7);
    // The two retainers sit on different parts, one on the brake body and one on the lever, so the
    // gap between them changes as the brake moves. The spring is a child of the first and lies
    // along its x axis.
    springRetainers[0] = add(brakeBody, "SpringRetainer", 0.65f, 9);
    add(springRetainers[0], "SpringRetainer_Lines", 0.0f, 9);
    springRetainers[1] = add(brakeLever, "SpringRetainer", 0.65f, 9, -0.00025234f, -0.00647414f);
    add(springRetainers[1], "SpringRetainer_Lines", 0.0f, 9);
    spring = springRetainers[0]->AddChild<SpringObject>();
    spring->Shade = 0.65f;
    add(crankshaft, "FlywheelOutside", 0.65f, 7);
    flywheelOutline = add(crankshaft, "FlywheelOutline", 0.0f, 7);
    // Needs flywheelOutline from the line above and flywheelInside from BuildCrankAndValveGear, as
    // it swaps the model of both.
    SetFlywheelVariant(1);
    flywheelTeethBlur = add(crankshaft, "FlywheelTeethBlur", 0.3f, 4);
    StaticObject* starterBody = add(this, "StarterMotorBody", 0.3f, 5, 0.100379f, -0.0627533f);
    starterMotorGear = add(starterBody, "StarterMotorGear", 0.3f, 5);
    add(this, "StarterSymbol", 0.85f, 3, 0.0827049f, 0.00567071f);
    starterControlLever = add(this, "StarterControlLever", 0.85f, 0, 0.08278f, -0.00504f);
}

// The crankshaft's position is stored in its parent's space, so it goes through the parent's
// transform and not its own. Without a parent it is already a world position.
koMath::Vector CylinderVisualization::GetCrankshaftPosition() {
    const koMath::Vector local = Point(crankshaft->transform.position.x, crankshaft->transform.position.y);
    Transform* holder = crankshaft->transform.parent;
    return holder != nullptr ? holder->LocalToWorld(local) : local;
}

// Out-of-range numbers go to the nearest variant, and asking for the current one does no model
// lookup. An index of 2 picks the models ending in 2 for both the inside and the outline.
void CylinderVisualization::SetFlywheelVariant(int32_t index) {
    index = std::clamp(index, 0, kFlywheelVariants - 1);
    if (index == flywheelVariant) {
        return;
    }
    const std::string digit = std::to_string(index);
    flywheelInside->Model = FindSpriteModel(app, "FlyWheelInside" + digit);
    flywheelOutline->Model = FindSpriteModel(app, "FlywheelOutline" + digit);
    flywheelVariant = index;
}

// ---- Poses ----

void CylinderVisualization::ApplyPoses() {
    const EngineState& state = *io.state;
    const BodyPose* poses[8] = {&state.crank,        &state.connectingRod, &state.piston,     &state.radiusLink,
                                &state.eccentricRod, &state.valveRod,      &state.slideValve, &state.sheave};
    // Paired with the pose list by position: the radius link's pose, for example, drives
    // valveLowerLinkage. A new body needs an entry at the same place in both lists and a larger
    // count.
    StaticObject* sprites[8] = {crankshaft, connectingRod, piston, valveLowerLinkage,
                                valveArm,   valveLinkage,  valve,  valveShaftEccentric};
    for (int i = 0; i < 8; ++i) {
        sprites[i]->SetPose(*poses[i]);
    }
    // Read after the loop so that the eccentric and the reverser pivot are placed from this
    // frame's crank position, not the last one.
    const koMath::Vector crank = crankshaft->transform.position;
    SetRotation(&crankEccentric, WrapAngle(state.crank.angle));
    crankEccentric.SetPosition(Point(crank.x + 0.025f, crank.y));
    reverserPivot.SetPosition(Point(crank.x + 0.05f, crank.y + 0.0375f));
    PoseReverser(state.reverserAngle);
}

// The nut sits where the arm crosses the screw's line; the screw turns in proportion to the nut's travel.
// The arm is taken within its travel of a quarter turn either way, so the crossing always exists.
void CylinderVisualization::PoseReverser(double armAngle) {
    SetRotation(&reverserArm->transform, armAngle);
    reverserArmScrew->transform.SetPosition(Point(0.0f, kScrewOffset));
    // The arm's direction measured from the x axis, between 45 and 135 degrees. Its sine stays
    // above 0.7, so the division below cannot blow up.
    const float phi = static_cast<float>(std::clamp(armAngle, -kPi / 4.0, kPi / 4.0) + kPi / 2.0);
    // Distance along the arm to the screw's line: 0.00934 m with the arm upright, about 0.0132 m
    // at 45 degrees. The nut is a child of the arm, so this is simply its local y.
    const float r = kScrewOffset / std::sin(phi);
    reverserNut->transform.SetPosition(Point(0.0f, r));
    // r * cos(phi) is the nut's x along the screw. The added offset puts the zero of the turn at
    // an arm angle of +45 degrees; upright gives about -63 radians and -45 degrees about -126.
    SetAngleX(&reverserArmScrew->transform, -(r * std::cos(phi) + kScrewOffset) / kScrewTravelPerRadian);
}

// ---- Frame steps ----

void CylinderVisualization::Process(float dt) {
    const EngineInput& input = *io.input;
    // Maps a starter input of -1..1 to the follower's 0..1, so no input rests the lever in the
    // middle.
    starterFollower.target = 0.5 * input.starter + 0.5;
    const double p = starterFollower.Update(dt);
    // Blends between the two ends of the swing: 0 gives -35 degrees, 0.5 gives 0 and 1 gives +35.
    SetRotation(&starterControlLever->transform, p * kStarterLeverSwing - (1.0 - p) * kStarterLeverSwing);
    brakeFollower.target = input.brake;
    brakeFollower.Update(dt);
}

// Poses run from parents to dependants: lever and bracket first, then the retainers that hang on
// them, then the stop, and last the hold screw that reads the stop.
void CylinderVisualization::Update(float dt) {
    ApplyPoses();
    const EngineInput& input = *io.input;
    brakeFollower.lowerLimit = input.brakeStop;
    // The new limit alone would wait for the follower's next step. Raising the position here keeps
    // the lever from being drawn short of the stop: at a stop of 0.4, a position of 0.1 becomes
    // 0.4 at once.
    brakeFollower.position = std::max(brakeFollower.position, input.brakeStop);
    const double s = brakeFollower.position;
    SetRotation(&brakeLever->transform, -s * kBrakeSwing);
    // The bracket finishes its move in the first tenth of the lever's travel, from 1 degree down
    // to 0. At s = 0.05 it stands at half a degree.
    const double e = std::clamp(s / 0.1, 0.0, 1.0);
    SetRotation(&brakeBracket->transform, (1.0 - e) * 0.017453292519944444);
    PoseSpringRetainers();
    leverStop.SetPosition(brakeLever->transform.position);
    // Shares the lever's pivot and swing but takes the stop's own setting, so the lever can move
    // past it while the stop stays put.
    SetRotation(&leverStop, -input.brakeStop * kBrakeSwing);
    PoseBrakeHoldScrew();
}

void CylinderVisualization::PoseSpringRetainers() {
    // Both origins can be read once up front, because turning a retainer about its own origin does
    // not move that origin.
    const koMath::Vector origins[2] = {springRetainers[0]->transform.LocalToWorld(Point(0.0f, 0.0f)),
                                       springRetainers[1]->transform.LocalToWorld(Point(0.0f, 0.0f))};
    for (int i = 0; i < 2; ++i) {
        // Aimed from the parent's space, not by turning the last angle further: the same pose gives the same
        // angle bit for bit, so a still engine draws identical frames.
        Transform& own = springRetainers[i]->transform;
        const koMath::Vector target = own.parent->WorldToLocal(origins[1 - i]);
        // The target and own.position are both in the parent's space, so their difference is the
        // direction in which the x axis must point.
        SetRotation(&own, std::atan2(target.y - own.position.y, target.x - own.position.x));
        if (i == 0) {
            // Must follow the SetRotation above: the first retainer now faces the second, and the
            // spring can be laid along its x axis.
            const koMath::Vector other = own.WorldToLocal(origins[1]);
            const float d = std::hypot(other.x, other.y);
            spring->Length = d;
            // The spring is placed by its middle: with the retainers 0.02 m apart it sits at 0.01.
            spring->transform.SetPosition(Point(d / 2.0f, 0.0f));
            spring->CoilRadius = 0.0012f;
            spring->CoilCount = 12;
            spring->LayerOffset = 8;
        }
    }
}

// The nut goes to the point of the screw's axis on the line through the stop's contact point square to the
// stop; the screw turns with the nut's travel and the nut turns back so it does not spin.
void CylinderVisualization::PoseBrakeHoldScrew() {
    Transform& screw = brakeHoldScrew->transform;
    const koMath::Vector p = leverStop.LocalToWorld(Point(0.0001942f, 0.0f));
    const koMath::Vector s = screw.LocalToWorld(Point(0.0f, 0.0f));
    // The w of 0 makes u and q directions, turned by their transforms but not moved: u is the
    // stop's x axis, q the screw's.
    const koMath::Vector u = leverStop.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    const koMath::Vector q = screw.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    const float qu = Dot(q, u);
    // With the two axes at right angles the line never crosses the screw at a single point, so the
    // nut and screw keep their last pose.
    if (qu == 0.0f) {
        return;
    }
    // Solves (s + k * q - p) . u = 0 for k. With p - s = (0.01, 0.02), u = (0.8, 0.6) and q = (1,
    // 0), k is 0.02 / 0.8 = 0.025.
    const float k = Dot(p - s, u) / qu;
    const koMath::Vector x = s + k * q;
    brakeNut->transform.SetPosition(Point(0.0f, 0.0f));
    // The crossing was found in world space, but the nut is a child of the screw, so it needs the
    // point in the screw's space. Its x is the travel used for the turn.
    const koMath::Vector local = screw.WorldToLocal(Point(x.x, x.y));
    brakeNut->transform.SetPosition(Point(local.x, local.y));
    // One radian less for each 0.000148 m the nut moves out; the constant puts the zero at about
    // 0.00726 m.
    const double turn = 48.9148636 - local.x / kScrewTravelPerRadian;
    SetAngleX(&screw, turn);
    SetAngleX(&brakeNut->transform, -turn);
}

void CylinderVisualization::Render() {
    const EngineState& state = *io.state;
    // Absolute speed, so both directions blur alike: half of kFullBlurSpeed gives 0.5, and
    // anything faster than the full value stays at 1.
    const float a = static_cast<float>(std::clamp(std::fabs(state.engineSpeed) / kFullBlurSpeed, 0.0, 1.0));
    flywheelTeethOutline->Opacity = 1.0f - a;
    // Sharp teeth fade into the blurred sprite as speed rises. At full blur the outline is gone
    // and the teeth and the blur both stand at 0.25, so the ring never vanishes.
    flywheelTeeth->Opacity = 1.0f - 0.75f * a;
    flywheelTeethBlur->Opacity = 0.25f * a;
    if (state.starterEngaged != 0.0) {
        // While engaged the gear's angle comes straight from the crank, 18 times as far and the
        // opposite way, so the two cannot drift apart. Otherwise it follows the starter's own
        // angle.
        SetRotation(&starterMotorGear->transform, -WrapAngle(state.crank.angle * 18.0));
        // Engaged, the gear moves to the layer of the flywheel teeth; the other branch must set it
        // back to 5, because the value persists between frames.
        starterMotorGear->SpriteLayer = 6;
    } else {
        SetRotation(&starterMotorGear->transform, WrapAngle(state.starterAngle));
        starterMotorGear->SpriteLayer = 5;
    }
}
