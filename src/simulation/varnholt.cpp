// Steam-engine model: construction, resets, attach and detach, the input and state channels, and the
// boiler queries. Simulation thread, except construction and destruction (main thread, while detached).
//
// Sections: constants and construction; resets; attach and detach; input; state; boiler queries.
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/common_controls_extension.h"
#include "simulation/model_math.h"
#include "simulation/simulation_host.h"
#include "simulation/water_vapor.h"

using namespace varnholt;

namespace {

// Shared by all six volumes filled in ResetGas. A gas with f degrees of freedom holds energy f/2 *
// p * V, here 2.5 * p * V, so 100 m^3 at 101325 Pa hold about 25.3 MJ.
constexpr int kDegreesOfFreedom = 5;

// Mechanism dimensions (m) and masses (kg).
constexpr double kRodLength = 0.0408074;
constexpr double kRodMass = 0.004;
constexpr double kRadiusLinkMass = 0.006;
constexpr double kEccentricRodMass = 0.006;
constexpr double kValveRodMass = 0.003;
constexpr double kSlideValveMass = 0.008;

// Boiler vessel and firebox.
constexpr double kBoilerShape = 0.28;
constexpr double kBoilerHeight = 0.038;                  // m
constexpr double kTopPipeRadius = 0.00257;               // m
constexpr double kTopPipeLength = 0.0104;                // m
constexpr double kSteamPipeRadius = 0.0025;              // m
constexpr double kSteamPipeLength = 0.085;               // m
constexpr double kExhaustVolume = 1.4137166941155e-5;    // m^3
constexpr double kAtmosphereVolume = 100.0;              // m^3
constexpr double kWhistleChamberVolume = 7.5e-7;         // m^3
constexpr double kResetFireboxHeat = 213924.49340717887; // J/m^3, firebox at 298.15 K
constexpr double kResetWaterMoles = 0.11101687012358397; // 2 g

// Vapour fraction of air saturated at 25 degrees C.
const double kSaturatedAirVapour = std::pow(10.0, 8.07131 - 1730.63 / (233.426 + 25.0)) * 133.322 / 101325.0;

// Initial poses at crank angle 0 with the reverser in mid position: x, y, angle.
struct InitialPose {
    // Metres and radians.
    double x, y, angle;
};
// Indexed by Varnholt::Body, so the rows must keep that enum's order. The poses must also close
// the joints: the rod's centre x 0.139203 less half its length times cos(1.33584), 0.00475, gives
// the piston's x of 0.134453. A change to kRodLength or the stroke needs new poses, or the solver
// starts with the links pulled apart.
constexpr InitialPose kInitialPoses[Varnholt::kBodyCount] = {
    {0.134453, 0.0052861927, 0.0},
    {0.139203, -0.0145569036, -1.3358395875},
    {kCrankCentreX, kCrankCentreY, 0.0},
    {0.1945306258, 0.0043497943, -0.1252978999},
    {0.1845825129, -0.0006505020, 1.5666973601},
    {0.1671265844, 0.0290605640, 3.2289150352},
    {0.1383781757, 0.0275210260, 0.0},
    {kCrankCentreX + 0.05, kCrankCentreY, 0.0},
};

} // namespace

// ============================================================================================================
// Construction
// ============================================================================================================

Varnholt::Varnholt() {
    // Position 0 is the closed valve and -1 full lift, so the limits keep the lift between 0 and
    // 1. FillState flips the sign when it publishes the lift.
    SpringFollower::Settings relief;
    relief.position = 0.0;
    relief.velocity = 0.0;
    relief.frequency = 2.0;
    relief.damping = 0.5;
    relief.lowerLimit = -1.0;
    relief.upperLimit = 0.0;
    relief.bounce = 0.0;
    // The largest double, so the speed limit never takes hold.
    relief.speedLimit = std::numeric_limits<double>::max();
    reliefValve.Configure(relief);
    // The rate of AudioSampleStep, whose step is 1/44100 s.
    reliefValve.stepRate = 44100.0;

    whistleInletArea = RatedOrificeArea(0.015);
    whistleOutletArea = RatedOrificeArea(0.015);
    // Must come before InitializeMechanism, which ends in ResetState; the gas reset there already
    // asks the boiler for its water and sediment levels.
    boiler.Initialize(kBoilerShape, kBoilerHeight, kTopPipeRadius, kTopPipeLength);
    InitializeMechanism();
    sedimentMass = 0.0;
}

Varnholt::~Varnholt() = default;

// Gives the links their mass, binds constraints and forces to the bodies, then resets. The
// constraints keep pointers into this object's own arrays, so the model must stay at one address
// for its whole life.
void Varnholt::InitializeMechanism() {
    crankBearing.bodies[0] = &bodies[kCrank];
    crankBearing.SetLocalPosition1(0.0, 0.0);
    // With a single body bound, the second position is a point in the world rather than on another
    // body.
    crankBearing.SetLocalPosition2(kCrankCentreX, kCrankCentreY);

    bodies[kConnectingRod].mass = kRodMass;
    // Inertia of a thin uniform rod about its centre, m * L^2 / 12: 0.004 kg and 0.0408 m give
    // 5.55e-7 kg m^2. The other links below use the same formula with their own lengths.
    bodies[kConnectingRod].inertia = kRodMass / 12.0 * kRodLength * kRodLength;
    UpdateMasses();
    bodies[kRadiusLink].mass = kRadiusLinkMass;
    bodies[kRadiusLink].inertia = kRadiusLinkMass / 12.0 * 0.0275 * 0.0275;
    bodies[kEccentricRod].mass = kEccentricRodMass;
    bodies[kEccentricRod].inertia = kEccentricRodMass / 12.0 * 0.054 * 0.054;
    bodies[kValveRod].mass = kValveRodMass;
    bodies[kValveRod].inertia = kValveRodMass / 12.0 * 0.01 * 0.01;
    bodies[kSlideValve].mass = kSlideValveMass;
    bodies[kSlideValve].inertia = kSlideValveMass / 12.0 * 0.022332 * 0.022332;

    qor_scs::LinkConstraint& crankPin = links[kCrankPin];
    crankPin.bodies[0] = &bodies[kConnectingRod];
    crankPin.bodies[1] = &bodies[kCrank];
    crankPin.SetLocalPosition1(kRodLength / 2.0, 0.0);
    // The pin sits half a stroke from the crank's centre, since the piston travels twice the crank
    // radius per half turn.
    crankPin.SetLocalPosition2(kStroke / 2.0, 0.0);
    qor_scs::LinkConstraint& pistonPin = links[kPistonPin];
    pistonPin.bodies[0] = &bodies[kConnectingRod];
    pistonPin.bodies[1] = &bodies[kPiston];
    // The rod's negative end carries the piston and its positive end the crank. kInitialPoses
    // relies on these signs.
    pistonPin.SetLocalPosition1(-kRodLength / 2.0, 0.0);
    pistonPin.SetLocalPosition2(0.0, 0.0);

    pistonGuide.bodies[0] = &bodies[kPiston];
    // The guide and the piston pin both act at the piston's centre, so neither has a lever arm
    // that could turn it.
    pistonGuide.localX = 0.0;
    pistonGuide.localY = 0.0;
    // The guide line runs vertically through the crank's centre, so the cylinder axis has no
    // offset from the crankshaft.
    pistonGuide.linePointX = kCrankCentreX;
    pistonGuide.linePointY = kCrankCentreY;
    pistonGuide.directionX = 0.0;
    pistonGuide.directionY = 1.0;
    valveGuide.bodies[0] = &bodies[kSlideValve];
    valveGuide.localX = 0.0;
    valveGuide.localY = 0.0;
    valveGuide.linePointX = 0.0;
    valveGuide.linePointY = kValveFaceHeight;
    valveGuide.directionX = 1.0;
    valveGuide.directionY = 0.0;
    // The guide holds one point of the valve on its line and leaves rotation free; this lock keeps
    // the valve parallel to its face.
    valveRotationLock.bodies[0] = &bodies[kSlideValve];
    valveRotationLock.targetAngle = 0.0;

    cylinderForce.piston = &bodies[kPiston];
    // A pointer rather than a copy, so the force follows the cylinder gas as the steam circuit
    // changes it.
    cylinderForce.cylinderGas = &volumes[kCylinder];
    cylinderForce.pistonArea = kPi * kBoreRadius * kBoreRadius;
    pistonFriction.bodies[0] = &bodies[kPiston];
    crankFriction.bodies[0] = &bodies[kCrank];

    starter.Initialize(&bodies[kCrank], 44100);
    feedPump.Bind(&volumes[kBoilerSteam], this);
    UpdateValveGear();
    // Comes last because it places the bodies and fills the volumes that the lines above have only
    // wired together.
    ResetState();
}

// ============================================================================================================
// Resets
// ============================================================================================================

void Varnholt::ResetState() {
    // The bodies go first: ResetGas sizes the cylinder gas from the piston's position. Wear and
    // damage outlive a reset: sediment, boiler integrity, seal condition and the burst flag are
    // not touched.
    ResetBodies();
    ResetGas();

    pumpWaterFlow = 0.0;
    exhaustOutflow = reliefOutflow = whistleOutflow = drainOutflow = burstOutflow = 0.0;
    for (int j = 0; j < kOutletCount; ++j) {
        // Emissions still waiting here would otherwise be added to the first record published
        // after the reset.
        gasEmission[j] = visibleSteamEmission[j] = jetSpeed[j] = 0.0;
    }
    fuelRate = 0.0;
    revolutions = 0;
    revolutionsNotHandedOver = 0;
    lastCrankAngle = 0.0;
    waterLost = 0.0;
    feedPump.waterFlow = 0.0;
    starter.Reset();

    // The copy carries the five gauge targets across the return to defaults. A new field of
    // EngineControls is reset too unless it is copied back below.
    const EngineControls gauges = target;
    target = EngineControls{};
    target.pressureTarget = gauges.pressureTarget;
    target.waterTemperatureTarget = gauges.waterTemperatureTarget;
    target.waterLevelTarget = gauges.waterLevelTarget;
    target.inflowTarget = gauges.inflowTarget;
    target.speedTarget = gauges.speedTarget;
    // The smoothed values jump to their defaults, with the throttle at 1 and the rest at 0,
    // instead of gliding there from the old settings.
    current = SmoothedControls{};
    overflowFlag = 0.0;
}

void Varnholt::ResetBodies() {
    for (int i = 0; i < kBodyCount; ++i) {
        qor_scs::RigidBody& body = bodies[i];
        // Current and previous values get the same numbers, so whatever compares or interpolates
        // between the two sees no movement across the reset.
        body.positionX = body.previousPositionX = kInitialPoses[i].x;
        body.positionY = body.previousPositionY = kInitialPoses[i].y;
        body.angle = body.previousAngle = kInitialPoses[i].angle;
        body.velocityX = body.velocityY = body.previousVelocityX = body.previousVelocityY = 0.0;
        body.angularVelocity = body.previousAngularVelocity = 0.0;
    }
    // Matches the crank's initial angle of 0, so the reset does not look like a turn of the crank.
    lastCrankAngle = 0.0;
}

void Varnholt::ResetGas() {
    // All volumes start at the same pressure and temperature, so no pressure difference drives
    // steam through the orifices at first.
    const double t0 = kReferenceTemperature;
    const double p0 = 101325.0;
    // The body's position is the piston pin, while CylinderVolumeFor expects the piston's top,
    // hence the added offset. In the mixture the first fraction is air and the second water
    // vapour.
    volumes[kCylinder].Initialize(p0, CylinderVolumeFor(bodies[kPiston].positionY + kPistonTopAbovePin), t0, {1.0, 0.0},
                                  kDegreesOfFreedom);
    volumes[kExhaust].Initialize(p0, kExhaustVolume, t0, {1.0, 0.0}, kDegreesOfFreedom);
    // A plain cylinder: pi * 0.0025^2 * 0.085 gives about 1.67e-6 m^3.
    volumes[kSteamPipe].Initialize(p0, kPi * kSteamPipeRadius * kSteamPipeRadius * kSteamPipeLength, t0, {1.0, 0.0},
                                   kDegreesOfFreedom);

    fireboxHeatContent = kResetFireboxHeat;
    // The water is set before the boiler gas, whose volume is what the water and sediment leave
    // free.
    waterMoles = kResetWaterMoles;
    // Energy counts from kReferenceTemperature, so 0 means water at that temperature, not at
    // absolute zero.
    waterEnergy = 0.0;
    // The air above the water starts saturated: the formula gives about 3158 Pa of vapour at 25
    // degrees C, a fraction of roughly 0.031, so water and steam space begin close to equilibrium.
    volumes[kBoilerSteam].Initialize(p0, SteamSpaceVolume(), t0, {1.0 - kSaturatedAirVapour, kSaturatedAirVapour},
                                     kDegreesOfFreedom);
    // About seven million times the exhaust volume, so vented steam hardly changes its pressure.
    volumes[kAtmosphere].Initialize(p0, kAtmosphereVolume, t0, {1.0, 0.0}, kDegreesOfFreedom);
    volumes[kWhistleChamber].Initialize(p0, kWhistleChamberVolume, t0, {1.0, 0.0}, kDegreesOfFreedom);
    // The levels are stored values derived from the volumes and go stale unless refreshed after
    // the water changes.
    UpdateWaterLevels();
}

// ============================================================================================================
// Attach and detach
// ============================================================================================================

void Varnholt::Attach(SimulationHost* host) {
    AttachTo(host->GetRigidBodySystem());
}

void Varnholt::Detach(SimulationHost* host) {
    DetachFrom(host->GetRigidBodySystem());
}

void Varnholt::AttachTo(qor_scs::RigidBodySystem* system) {
    // The system receives addresses of this object's members, so the model has to be detached
    // before it is destroyed.
    for (qor_scs::RigidBody& body : bodies) {
        system->AddRigidBody(&body);
    }
    // DetachFrom walks the same array, so a constraint added to it is both registered and removed.
    for (qor_scs::Constraint* constraint : MechanismConstraints()) {
        system->AddConstraint(constraint);
    }
    system->AddForceGenerator(&cylinderForce);
    system->AddConstraint(&pistonFriction);
    starter.Attach(system);
}

void Varnholt::DetachFrom(qor_scs::RigidBodySystem* system) {
    for (qor_scs::RigidBody& body : bodies) {
        system->RemoveRigidBody(&body);
    }
    for (qor_scs::Constraint* constraint : MechanismConstraints()) {
        system->RemoveConstraint(constraint);
    }
    system->RemoveForceGenerator(&cylinderForce);
    // The cylinder force and this friction stand outside the shared array; anything added by hand
    // in AttachTo needs its counterpart here.
    system->RemoveConstraint(&pistonFriction);
    starter.Detach(system);
}

// The array size must match the list. Too many entries fail to compile, but too few leave null
// pointers at the end, which AttachTo would hand to the system.
std::array<qor_scs::Constraint*, 14> Varnholt::MechanismConstraints() {
    return {&crankBearing,
            &reverserPivot,
            &valveRotationLock,
            &crankFriction,
            &pistonGuide,
            &valveGuide,
            &links[kCrankPin],
            &links[kPistonPin],
            &links[kEccentric],
            &links[kRadiusJoint],
            &links[kValveRodJoint],
            &links[kValveJoint],
            &clutch,
            &sheaveBearing};
}

// ============================================================================================================
// Input
// ============================================================================================================

void Varnholt::ConsumeInput(uint64_t t) {
    inputChannel.Consume(t);
    const EngineInput& input = inputChannel.InterpolatedRecord();
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        // Both the model and the interface must regard the control as interactive. Otherwise the
        // target keeps its last value, so a control the model has taken over is not overwritten by
        // the input.
        if (!IsInteractiveState(controlStates[slot]) || !IsInteractiveState(input.controlStates[slot])) {
            continue;
        }
        const ControlSlotInfo& info = kControlSlots[slot];
        // The same member pointer reads the input and writes the target, so the table row alone
        // decides which control is moved and how it is limited.
        const double value = input.*(info.field);
        switch (info.clamp) {
        case SlotClamp::None:
            target.*(info.field) = value;
            break;
        case SlotClamp::Range:
            target.*(info.field) = ClampLow(value, info.lower, info.upper);
            break;
        case SlotClamp::BrakeRange:
            // The lower limit is the smoothed brake stop, not its target. With the stop at 0.2 on
            // its way to 0.5, an input of 0.1 gives 0.2 now and more as the stop rises.
            target.*(info.field) = ClampLow(value, current.brakeStop, info.upper);
            break;
        }
    }
    // The voicing and the two flags bypass the slot gate and are taken on each call, even while
    // controls are locked.
    target.whistleVoicing = input.whistleVoicing;
    mortality = input.flags[kFlagMortality];
    autoFill = input.flags[kFlagAutoFill];
}

// ============================================================================================================
// State
// ============================================================================================================

void Varnholt::PublishState(uint64_t t) {
    // Plain values are overwritten on each call, while emissions add up in the pending record
    // until it is published.
    EngineState& staging = stateChannel.PendingRecord();
    FillState(&staging);
    for (int j = 0; j < kOutletCount; ++j) {
        // The cap holds for the staged total, and the excess is dropped because the source is
        // zeroed below: 1.5e-8 staged plus 1e-8 new gives 2e-8.
        staging.gasEmission[j] = std::clamp(staging.gasEmission[j] + gasEmission[j], 0.0, 2e-8);
        staging.visibleSteamEmission[j] =
            std::clamp(staging.visibleSteamEmission[j] + visibleSteamEmission[j], 0.0, 2e-8);
        gasEmission[j] = 0.0;
        visibleSteamEmission[j] = 0.0;
        // A smoothed speed rather than an amount, so it is replaced instead of summed and is not
        // cleared.
        staging.jetSpeed[j] = std::clamp(jetSpeed[j], -7.0, 7.0);
    }
    // When Publish returns false the staged emissions stay, and the next call adds to them.
    if (stateChannel.Publish(t)) {
        staging.ClearBlocks();
    }
}

// Leaves the emissions and jet speeds to PublishState, since writing them here would break their
// accumulation.
void Varnholt::FillState(EngineState* s) const {
    BodyPose::FromRigidBody(&s->crank, bodies[kCrank]);
    BodyPose::FromRigidBody(&s->connectingRod, bodies[kConnectingRod]);
    BodyPose::FromRigidBody(&s->piston, bodies[kPiston]);
    BodyPose::FromRigidBody(&s->radiusLink, bodies[kRadiusLink]);
    BodyPose::FromRigidBody(&s->eccentricRod, bodies[kEccentricRod]);
    BodyPose::FromRigidBody(&s->valveRod, bodies[kValveRod]);
    BodyPose::FromRigidBody(&s->slideValve, bodies[kSlideValve]);
    BodyPose::FromRigidBody(&s->sheave, bodies[kSheave]);
    s->starterAngle = starter.body.angle;
    s->starterEngaged = starter.IsEngaged() ? 1.0 : 0.0;
    s->pumpWaterFlow = feedPump.waterFlow;
    s->pumpSmoothedWaterFlow = feedPump.smoothedWaterFlow;
    s->pumpDrainState = feedPump.drainState;
    // Converts mol/s to kg/s.
    s->exhaustPerRevolution = exhaustPerRevolution * kMolarMassWater;
    s->boilerFillVolume = BoilerFillVolume();
    s->waterVolume = WaterVolume();
    // Water and sediment levels are shifted by the same offset, so their difference stays the
    // depth of the water.
    s->waterLevel = waterLevel - 0.01985;
    s->sedimentLevel = sedimentLevel - 0.01985;
    s->sedimentMass = sedimentMass;
    // A capacity of 0 would divide by zero and reports 1 instead. A load of 0.004 kg in a 0.01 kg
    // filter gives 0.6.
    s->filterRemaining = parameters.filterCapacity == 0.0 ? 1.0 : 1.0 - filterLoad / parameters.filterCapacity;
    s->filterCaptureFraction = parameters.filterCaptureFraction;
    s->waterInflow = waterInflow;
    // Minerals stay behind as water leaves, so the ratio can climb past 1 and is capped; an empty
    // boiler reports 0.
    s->waterContamination = WaterMass() > 0.0 ? std::clamp(dissolvedMinerals / WaterMass(), 0.0, 1.0) : 0.0;
    s->sedimentTemperature = sedimentTemperature;
    const double speed = std::fabs(bodies[kCrank].angularVelocity);
    s->engineSpeed = speed;
    s->maximumSpeed = maximumSpeed;
    s->allTimeMaximumSpeed = allTimeMaximumSpeed;
    const GasSystem& steam = volumes[kBoilerSteam];
    const double c = DemonBlend();
    // Each factor is blended on its own before multiplying, so the midpoint is not the average of
    // the ends: the product is 0.837 at blend 0, 4.158 at 1 and about 2.387 at 0.5. At 298.15 K
    // and blend 0 the term is about 14.5.
    s->boilerTemperatureTerm =
        std::sqrt(steam.Temperature()) * ((1.0 - c) * 1.8 + c * 7.7) * ((1.0 - c) * 0.465 + c * 0.54);
    s->reliefValveLift = -reliefValve.position;
    s->overflow = current.overflow;
    s->overflowRate = overflowRate;
    s->burnerPower = fuelRate * kFuelEnergy;
    // Uses the absolute speed, so the power is positive in either running direction; 100 rad/s
    // with a brake of 1 gives about 67.8.
    s->brakePower = speed * current.brake * 0.5 * 1.355817456;
    s->admissionOpening = admissionOpening;
    s->exhaustOpening = exhaustOpening;
    s->boilerPressure = BoilerPressure();
    // BurstPressure is a gauge value; adding the ambient pressure makes it comparable with
    // boilerPressure. An intact boiler of default rating gives about 2.17 MPa, a burst one just
    // the ambient pressure.
    s->burstPressure = parameters.ambientPressure + BurstPressure();
    s->ambientPressure = parameters.ambientPressure;
    s->waterTemperature = WaterTemperature();
    s->boilerGasTemperature = steam.Temperature();
    s->fuelRate = fuelRate;
    s->temperatureTrend = temperatureTrend;
    s->pressureTrend = pressureTrend;
    s->waterVolumeTrend = waterVolumeTrend;
    s->damageTemperature = parameters.damageTemperature;
    s->burst = burst;
    s->boilerIntegrity = boilerIntegrity;
    s->pistonSealCondition = pistonSealCondition;
    s->damageOn = IsDamageOn() ? 1 : 0;
    s->damageForced = damageForced;
    // Reads back the field set earlier in this method, so it must stay below that assignment.
    s->burnerPowerCopy = s->burnerPower;
    s->energyInput = energy.input;
    s->energyOutput = energy.output;
    s->pistonSideForce = pistonGuide.forceX[0][0];
    s->pistonGuideForceY = pistonGuide.forceY[0][0];
    s->pistonPinForceX = PistonPinForceOnRod(0);
    s->pistonPinForceY = PistonPinForceOnRod(1);
    s->heatTarget = target.heat;
    s->heat = current.heat;
    s->heatOffset = target.heatOffset;
    s->drainTarget = target.drain;
    s->waterInletTarget = target.waterInlet;
    s->throttleTarget = target.throttle;
    s->whistleTarget = target.whistle;
    s->reliefSettingTarget = target.reliefSetting;
    s->starterTarget = target.starter;
    s->brakeTarget = target.brake;
    s->brakeStopTarget = target.brakeStop;
    s->reverserTarget = target.reverser;
    s->reverserAngle = reverserAngle;
    s->pressureTarget = target.pressureTarget;
    s->waterTemperatureTarget = target.waterTemperatureTarget;
    s->waterLevelTarget = target.waterLevelTarget;
    s->inflowTarget = target.inflowTarget;
    s->speedTarget = target.speedTarget;
    for (int i = 0; i < kControlSlotCount; ++i) {
        // Hiding affects just the published copy; the state the model imposes is kept and shows
        // again once the flag is cleared.
        s->controlStates[i] = hiddenFlags[i] != 0 ? kHiddenControlState : controlStates[i];
    }
}

// ============================================================================================================
// Boiler queries
// ============================================================================================================

double Varnholt::WaterMass() const {
    return waterMoles * kMolarMassWater;
}

double Varnholt::WaterVolume() const {
    // Takes a fixed 1000 kg/m^3 with no thermal expansion, so the 2 g at reset fill 2e-6 m^3.
    return WaterMass() / 1000.0;
}

double Varnholt::WaterEnergyAt(double temperatureK) const {
    return WaterMass() * (temperatureK - kReferenceTemperature) * kWaterHeatCapacity;
}

double Varnholt::WaterTemperature() const {
    // With next to no water the division would blow up, so the steam's temperature stands in.
    if (waterMoles > 1e-12) {
        return waterEnergy / (WaterMass() * kWaterHeatCapacity) + kReferenceTemperature;
    }
    return volumes[kBoilerSteam].Temperature();
}

void Varnholt::SetWaterTemperature(double temperatureK) {
    // The energy is worked out for the water present now. Set waterMoles first, because changing
    // it afterwards without adjusting the energy shifts the temperature.
    waterEnergy = WaterEnergyAt(temperatureK);
}

double Varnholt::WaterVaporPressure(double temperatureK) {
    // The leading :: picks the free function; without it the method would call itself.
    return ::WaterVaporPressure(temperatureK);
}

double Varnholt::SedimentVolume() const {
    return sedimentMass / kSedimentDensity;
}

double Varnholt::BoilerFillVolume() const {
    return WaterVolume() + SedimentVolume();
}

bool Varnholt::RemoveSediment(double massKg) {
    // Clamping at exactly 0 makes the comparison below reliable: taking 0.005 kg from 0.003 kg
    // leaves 0 and returns true. The stored levels stay as they were until UpdateWaterLevels runs.
    sedimentMass = std::max(0.0, sedimentMass - massKg);
    return sedimentMass == 0.0;
}

void Varnholt::ClearDissolvedSolids() {
    dissolvedMinerals = 0.0;
}

double Varnholt::BurstPressure() const {
    if (burst != 0) {
        return 0.0;
    }
    // A straight blend from kTwentyPsi at integrity 0 to the full rating at 1. Integrity 0.5 with
    // a 300 psi rating gives 150 psi plus half of kTwentyPsi.
    return boilerIntegrity * parameters.burstRating + (1.0 - boilerIntegrity) * kTwentyPsi;
}

void Varnholt::UpdateWaterLevels() {
    // The water lies on top of the sediment, so its surface follows from both volumes together.
    waterLevel = boiler.LevelForVolume(BoilerFillVolume());
    sedimentLevel = boiler.LevelForVolume(SedimentVolume());
}

double Varnholt::BoilerPressure() const {
    const GasSystem& steam = volumes[kBoilerSteam];
    return steam.moles > 0.0 ? steam.Pressure() : 101325.0;
}

double Varnholt::DemonBlend() const {
    return commonControls != nullptr ? commonControls->demonBlend : 0.0;
}
