// Steam-engine mechanism: the cylinder force, the piston friction row and the pre-physics step (crank
// friction, revolution counting, reverser and valve gear, masses, joint loads). Simulation thread.
#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/common_controls_extension.h"
#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

constexpr double kCylinderPressureCap = 17236886.973773945; // Pa (2500 psi) on the piston

constexpr double kFlywheelRadius = 0.0425;
constexpr double kCrankMass = 0.02;

// Valve gear (m): eccentric throw, sheave bearing offset, reverser arc, link and rod anchors.
constexpr double kEccentricThrow = 0.0025;
constexpr double kSheaveOffsetX = 0.05;
constexpr double kReverserArcX = 0.05;
constexpr double kReverserArcY = 0.0375;
constexpr double kReverserArcRadius = 0.02;
constexpr double kRadiusLinkHalf = 0.01;
constexpr double kEccentricRodHalf = 0.03125;
constexpr double kRadiusJointOnRod = kEccentricRodHalf - 0.4 * 0.0625; // 0.00625
constexpr double kValveRodHalf = 0.01765;
constexpr double kReverserHalfSwing = 0.7853981633975; // rad

// Force-table block of a constraint that belongs to the given body (block 0 is the lower system index).
int BlockOf(const qor_scs::Constraint& constraint, const qor_scs::RigidBody& body) {
    if (constraint.bodyCount < 2) {
        return 0;
    }
    const qor_scs::RigidBody* other = constraint.bodies[0] == &body ? constraint.bodies[1] : constraint.bodies[0];
    return body.index < other->index ? 0 : 1;
}

float JointLoad(const qor_scs::Constraint& constraint) {
    const float fx = static_cast<float>(constraint.forceX[0][0]);
    const float fy = static_cast<float>(constraint.forceY[1][0]);
    return std::sqrt(fx * fx + fy * fy);
}

} // namespace

// ============================================================================================================
// Cylinder force and piston friction
// ============================================================================================================

void CylinderForceGenerator::Apply(qor_scs::SystemState* state) {
    const int index = piston->index;
    if (!state->HasBody(index)) {
        return;
    }
    state->ApplyForce(0.0, 0.0, 0.0, Force(state->velocityY[index]), index);
}

double CylinderForceGenerator::Force(double v) const {
    // P = E / (f/2 * V); 0 for a zero volume or a non-positive quotient; capped at 2500 psi.
    double pressure = 0.0;
    if (cylinderGas->volume != 0.0) {
        const double quotient = cylinderGas->energy / (0.5 * cylinderGas->degreesOfFreedom * cylinderGas->volume);
        pressure = quotient > 0.0 ? std::min(quotient, kCylinderPressureCap) : 0.0;
    }
    const double ramp = Clamp01(std::max(std::fabs(v) - 0.0001, 0.0) / 0.001);
    const double sign = v < 0.0 ? -1.0 : 1.0;
    return pistonArea * ambientPressure - pistonArea * pressure - ramp * sign * normalForce * frictionCoefficient;
}

PistonFrictionConstraint::PistonFrictionConstraint() : qor_scs::Constraint(1, 1) {}

void PistonFrictionConstraint::Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) {
    output->C[0] = 0.0;
    for (int k = 0; k < 3; ++k) {
        output->J[0][0][k] = 0.0;
        output->JDot[0][0][k] = 0.0;
    }
    output->J[0][0][1] = 1.0; // the piston's vertical velocity
    output->velocityBias[0] = 0.0;
    output->limits[0][0] = -frictionLimit;
    output->limits[0][1] = frictionLimit;
    output->ks[0] = 10.0;
    output->kd[0] = 1.0;
}

// ============================================================================================================
// Pre-physics step
// ============================================================================================================

void Varnholt::BeforePhysicsStep(double dt) {
    UpdateCrankFriction();
    CountRevolutions();
    slideValveVelocity[0] = slideValveVelocity[1];
    slideValveVelocity[1] = bodies[kSlideValve].velocityX;
    lastTimeStep = dt;
    UpdateValveGear();
    UpdateCylinderForce();
    const double pistonVelocity = bodies[kPiston].velocityY;
    energy.AddWork(cylinderForce.Force(pistonVelocity), pistonVelocity, dt);
    UpdateMasses();
    std::copy(std::begin(jointLoads), std::end(jointLoads), std::begin(previousJointLoads));
    UpdateJointLoads();
}

// Friction torque T (N m) on the crank, from ft lbf terms: a constant, a rise to 500 rpm, a bump around
// 100 rpm, the brake, and a steep governor term above 700 rpm (4000 rpm in demon mode).
void Varnholt::UpdateCrankFriction() {
    const double w = std::fabs(bodies[kCrank].angularVelocity);
    const double c = DemonBlend();
    const double b = ClampLow(w / 52.3598775, 0.0, 1.0);
    const double s = ClampLow(w / 10.4719755, 0.0, 1.0) - ClampLow((w - 10.4719755) / 10.4719755, 0.0, 1.0);
    const double f0 = (1.0 - c) * 73.3038285 + c * 418.87902;
    const double f1 = (1.0 - c) * 104.719755 + c * 471.2388975;
    const double g = ClampLow((w - f0) / (f1 - f0), 0.0, 100.0);
    const double torque = 0.000338954364 + kFootPound * (0.00025 * b + 0.0036 * s + 0.5 * current.brake + 0.25 * g);
    crankFriction.minimumTorque = -torque;
    crankFriction.maximumTorque = torque;
}

// A wrap of the reduced crank angle in the same direction as the previous wrap is one revolution; a wrap back
// across zero only records the new direction.
void Varnholt::CountRevolutions() {
    const double angle = bodies[kCrank].angle;
    const double w = std::fabs(bodies[kCrank].angularVelocity);
    if (!std::isfinite(angle) || !(w < 5000.0)) {
        return;
    }
    double m = std::fmod(angle, kTwoPi);
    if (m < 0.0) {
        m += kTwoPi;
    }
    if (std::fabs(lastCrankAngle - m) > kPi) {
        const int32_t direction = m < lastCrankAngle ? 1 : -1;
        if (direction == lastWrapDirection && lastWrapDirection != 0) {
            ++revolutions;
            ++revolutionsNotHandedOver;
        }
        lastWrapDirection = direction;
    }
    lastCrankAngle = m;
}

void Varnholt::UpdateValveGear() {
    const double c = Clamp01((current.reverser + 1.0) / 2.0);
    reverserAngle = c * kReverserHalfSwing - (1.0 - c) * kReverserHalfSwing;
    const double pointX = kCrankCentreX + kReverserArcX + kReverserArcRadius * std::cos(reverserAngle);
    const double pointY = kCrankCentreY + kReverserArcY + kReverserArcRadius * std::sin(reverserAngle);

    qor_scs::LinkConstraint& valveRodJoint = links[kValveRodJoint];
    valveRodJoint.bodies[0] = &bodies[kEccentricRod];
    valveRodJoint.bodies[1] = &bodies[kValveRod];
    valveRodJoint.SetLocalPosition1(kEccentricRodHalf, 0.0);
    valveRodJoint.SetLocalPosition2(-kValveRodHalf, 0.0);

    qor_scs::LinkConstraint& valveJoint = links[kValveJoint];
    valveJoint.bodies[0] = &bodies[kValveRod];
    valveJoint.bodies[1] = &bodies[kSlideValve];
    valveJoint.SetLocalPosition1(kValveRodHalf, 0.0);
    valveJoint.SetLocalPosition2(kValveAnchor, 0.0);

    reverserPivot.bodies[0] = &bodies[kRadiusLink];
    reverserPivot.SetLocalPosition1(kRadiusLinkHalf, 0.0);
    reverserPivot.SetLocalPosition2(pointX, pointY);

    qor_scs::LinkConstraint& eccentric = links[kEccentric];
    eccentric.bodies[0] = &bodies[kSheave];
    eccentric.bodies[1] = &bodies[kEccentricRod];
    eccentric.SetLocalPosition1(0.0, kEccentricThrow);
    eccentric.SetLocalPosition2(-kEccentricRodHalf, 0.0);

    qor_scs::LinkConstraint& radiusJoint = links[kRadiusJoint];
    radiusJoint.bodies[0] = &bodies[kEccentricRod];
    radiusJoint.bodies[1] = &bodies[kRadiusLink];
    radiusJoint.SetLocalPosition1(kRadiusJointOnRod, 0.0);
    radiusJoint.SetLocalPosition2(-kRadiusLinkHalf, 0.0);

    clutch.bodies[0] = &bodies[kCrank];
    clutch.bodies[1] = &bodies[kSheave];
    clutch.minimumTorque = std::numeric_limits<double>::lowest();
    clutch.maximumTorque = std::numeric_limits<double>::max();
    sheaveBearing.bodies[0] = &bodies[kSheave];
    sheaveBearing.SetLocalPosition1(0.0, 0.0);
    sheaveBearing.SetLocalPosition2(kCrankCentreX + kSheaveOffsetX, kCrankCentreY);
}

// The side force of the last step presses the piston on its bore: the friction row may hold up to mu times it.
void Varnholt::UpdateCylinderForce() {
    const double sideForce = std::fabs(pistonGuide.forceX[0][0]);
    cylinderForce.ambientPressure = parameters.ambientPressure;
    cylinderForce.normalForce = sideForce;
    cylinderForce.frictionCoefficient = 0.0;
    pistonFriction.frictionLimit = sideForce * parameters.pistonFrictionCoefficient;
}

void Varnholt::UpdateMasses() {
    qor_scs::RigidBody& piston = bodies[kPiston];
    piston.mass = parameters.pistonMass + parameters.pistonExtraMass;
    piston.inertia = parameters.pistonMass * 0.5 * 0.01 * 0.01;
    qor_scs::RigidBody& crank = bodies[kCrank];
    crank.mass = kCrankMass + parameters.flywheelMass;
    crank.inertia = parameters.flywheelMass * 0.5 * kFlywheelRadius * kFlywheelRadius +
                    kCrankMass * 0.5 * (kStroke * 1.1) * (kStroke * 1.1);
    bodies[kSheave].mass = 0.01;
    bodies[kSheave].inertia = 0.01;
}

// Loads for the joint sounds, in single precision: the signed piston side force, then the force magnitudes of
// the crank pin, reverser pivot, radius joint, valve-rod joint and valve joint.
void Varnholt::UpdateJointLoads() {
    jointLoads[0] = pistonGuide.forceX[0][0];
    jointLoads[1] = JointLoad(links[kCrankPin]);
    jointLoads[2] = JointLoad(reverserPivot);
    jointLoads[3] = JointLoad(links[kRadiusJoint]);
    jointLoads[4] = JointLoad(links[kValveRodJoint]);
    jointLoads[5] = JointLoad(links[kValveJoint]);
}

double Varnholt::PistonPinForceOnRod(int row) const {
    const qor_scs::LinkConstraint& pin = links[kPistonPin];
    const int block = BlockOf(pin, bodies[kConnectingRod]);
    return row == 0 ? pin.forceX[0][block] : pin.forceY[1][block];
}
