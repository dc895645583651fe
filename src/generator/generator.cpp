// Generator drivetrain and electrical model (simulation thread).
#include "generator/generator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "app/math_constants.h"
#include "app/serializer.h"
#include "scs/rigid_body_system.h"
#include "simulation/varnholt_constants.h"

namespace {

// Shares of a coupling's limit: the solver's near-rest share while |w0 + ratio w1| < 0.5 rad/s, the running
// share otherwise.
constexpr double kInStepFactor = 0.75;
constexpr double kSlippingFactor = 0.25;
constexpr double kRotorSpeedFilterCutoff = 200.0;    // Hz, filtered rotor speed
constexpr double kPowerTimeConstant = 0.0001;        // s, smoothed power
constexpr double kDisengagedLimit = 0.001;           // N m
constexpr double kMaximumClutchCapacity = 10.0;      // N m
constexpr double kMaximumFilteredSpeed = 10471.9755; // rad/s (100,000 rpm)
constexpr double kMinimumRotorMass = 0.1;            // kg
constexpr double kMaximumRotorMass = 1000.0;         // kg
constexpr int32_t kClutchCapacityVersion = 60;

// Overall ratios of the range gears 1..6 (rotor over belt-side pulley): 1.75^(n - 1).
constexpr double kRangeSteps[6] = {1.0, 1.75, 3.0625, 5.359375, 9.37890625, 16.4130859375};
// Splitter positions 1..4 including the belt: 35/17 (1 + 0.175 (k - 1)).
constexpr double kSplitterRatios[4] = {2.058823529411765, 2.419117647058824, 2.7794117647058827, 3.1397058823529416};

// Both bodies only turn, at the origin. A loaded one's speed is held below the fastest crank in the top gear
// (about 18,350 rad/s), far above the 10,500 rad/s the rotor reaches behind the demon-mode governor; its angle,
// unwrapped, is brought back by whole turns beyond 1e9 rad, where the step would lose its precision.
constexpr double kFastestBodyTurn =
    varnholt::kFastestCrank * kSplitterRatios[3] * kRangeSteps[5] / Generator::kBeltRatio; // rad/s
constexpr double kLargestBodyAngle = 1e9;                                                  // rad
constexpr double kBodyReach = 1.0; // m, of position, and m/s of velocity

double RangeRatioOf(int32_t n) {
    const double step = n >= 1 && n <= 6 ? kRangeSteps[n - 1] : kRangeSteps[0];
    return step / Generator::kBeltRatio;
}

double SplitterRatioOf(int32_t k) {
    return k >= 1 && k <= 4 ? kSplitterRatios[k - 1] : kSplitterRatios[0];
}

// 0..1, and 0 for a value that is not a number: a negative or NaN engagement would invert or lift the limit.
double Engagement(double e) {
    return e > 0.0 ? std::min(e, 1.0) : 0.0;
}

double DiscInertia(double massKg) {
    return massKg * 0.5 * Generator::kRotorRadius * Generator::kRotorRadius;
}

void PutAtRest(qor_scs::RigidBody* body) {
    body->positionX = body->positionY = 0.0;
    body->previousPositionX = body->previousPositionY = 0.0;
    body->velocityX = body->velocityY = 0.0;
    body->previousVelocityX = body->previousVelocityY = 0.0;
    body->angle = body->previousAngle = 0.0;
    body->angularVelocity = body->previousAngularVelocity = 0.0;
}

void BoundLoadedBody(qor_scs::RigidBody* body) {
    for (double* linear : {&body->positionX, &body->positionY, &body->previousPositionX, &body->previousPositionY,
                           &body->velocityX, &body->velocityY, &body->previousVelocityX, &body->previousVelocityY}) {
        *linear = std::clamp(*linear, -kBodyReach, kBodyReach);
    }
    body->angularVelocity = std::clamp(body->angularVelocity, -kFastestBodyTurn, kFastestBodyTurn);
    body->previousAngularVelocity = std::clamp(body->previousAngularVelocity, -kFastestBodyTurn, kFastestBodyTurn);
    if (std::fabs(body->angle) > kLargestBodyAngle) {
        const double turns = body->angle - std::remainder(body->angle, 2.0 * std::numbers::pi);
        body->angle -= turns;
        body->previousAngle -= turns;
    }
}

void OpenCoupling(qor_scs::SimpleGearConstraint* coupling) {
    coupling->runningFactor = kSlippingFactor;
    coupling->nearRestFactor = kInStepFactor;
    coupling->ratio = 1.0;
    coupling->maximumForce = 0.0;
    coupling->disabled = 0;
}

// The rotor's nine rattle voices: spring frequency (Hz) and damping, kick amplitude and randomness, reference
// and rest rates (Hz), modulation frequency (Hz) and depth, output gain and cutoff (Hz).
struct VoiceRow {
    double frequency, damping, kick, randomness, referenceRate, restRate, modulationFrequency, modulationDepth, gain,
        cutoff;
};
constexpr VoiceRow kVoices[] = {
    {200, 2, 1, 0.1, 60, -10, 5, 0.3, 1, 300},          // 1
    {200, 2, 1, 0.1, 240, -5, 1.05, 0.3, 0.5, 200},     // 2
    {200, 2, 1, 0.1, 123, -20, 5.1, 0.2, 0.5, 100},     // 3
    {1000, 2, 0.1, 0.1, 126, -60, 5.25, 0.2, 0.5, 300}, // 4
    {500, 2, 0.2, 0.1, 189, 50, 7.14, 0.2, 0.5, 100},   // 5
    {100, 2, 0.1, 0.1, 151.188, 0, 6.4, 0.2, 0.5, 500}, // 6
    {500, 2, 0.1, 0.1, 480, -120, 6.1, 0.1, 0.5, 500},  // 7
    {200, 1, 0.1, 0.1, 960, -200, 6.12, 0.1, 0.2, 500}, // 8
    {200, 1, 0.2, 0.1, 1920, 0, 4.16, 0.2, 0.2, 500},   // 9
};
constexpr double kVoiceSpeedReference = 62.8319; // drive speed of the reference rate (4 x 15.71 rad/s)
constexpr int kLoadModulatedVoices = 4;          // the first voices pulse deeper under load

} // namespace

Generator::Generator() = default;

Generator::~Generator() {
    rattle.Clear();
}

void Generator::Attach(qor_scs::RigidBody* engine) {
    engineBody = engine;
    splitterCoupling.bodies[0] = &shaft;
    splitterCoupling.bodies[1] = engine;
    rangeCoupling.bodies[0] = &rotor;
    rangeCoupling.bodies[1] = &shaft;
    bearingFriction.bodies[0] = &rotor;
    Reset();
}

void Generator::AddToSystem(qor_scs::RigidBodySystem* system) {
    system->AddRigidBody(&rotor);
    system->AddRigidBody(&shaft);
    system->AddConstraint(&splitterCoupling);
    system->AddConstraint(&rangeCoupling);
    system->AddConstraint(&bearingFriction);
}

void Generator::RemoveFromSystem(qor_scs::RigidBodySystem* system) {
    system->RemoveConstraint(&bearingFriction);
    system->RemoveConstraint(&rangeCoupling);
    system->RemoveConstraint(&splitterCoupling);
    system->RemoveRigidBody(&shaft);
    system->RemoveRigidBody(&rotor);
}

void Generator::Reset() {
    PutAtRest(&rotor);
    PutAtRest(&shaft);
    SetRotorMass(kDefaultRotorMass);
    shaft.mass = kShaftMass;
    shaft.inertia = kShaftInertia;
    OpenCoupling(&rangeCoupling);
    OpenCoupling(&splitterCoupling);
    bearingFriction.minimumTorque = 0.0;
    bearingFriction.maximumTorque = 0.0;
    noiseGain = 4.0;
    loadResistance = 0.0;
    reserved = 1.0;
    energy = 0.0;
    smoothedPower = 0.0;

    // A fresh sound: the radiating source's filters forget the previous run, the voices restart their generators.
    noiseSource = FlowNoiseSource();
    rattle.Clear();
    for (const VoiceRow& row : kVoices) {
        RattleVoice::Parameters parameters;
        parameters.spring = SpringFollower::Bounded(row.frequency, row.damping, -DBL_MAX, DBL_MAX);
        parameters.kickAmplitude = row.kick;
        parameters.kickRandomness = row.randomness;
        parameters.speedReference = kVoiceSpeedReference;
        parameters.referenceRate = row.referenceRate;
        parameters.restRate = row.restRate;
        parameters.modulationFrequency = row.modulationFrequency;
        parameters.modulationDepth = row.modulationDepth;
        parameters.outputGain = row.gain;
        parameters.outputCutoff = row.cutoff;
        rattle.AddVoice(parameters);
    }
}

double Generator::SetRangeGear(int32_t n) {
    rangeGear = n;
    rangeCoupling.ratio = RangeRatioOf(n);
    return rangeCoupling.ratio;
}

double Generator::SetSplitterGear(int32_t k) {
    splitterGear = k;
    splitterCoupling.ratio = SplitterRatioOf(k);
    return splitterCoupling.ratio;
}

double Generator::SetRangeEngagement(double e) {
    rangeEngagement = Engagement(e);
    rangeCoupling.maximumForce = rangeEngagement * rangeEngagement * rangeEngagement * clutchCapacity;
    return rangeCoupling.maximumForce;
}

double Generator::SetSplitterEngagement(double e) {
    splitterEngagement = Engagement(e);
    splitterCoupling.maximumForce = splitterEngagement * splitterEngagement * splitterEngagement * clutchCapacity;
    return splitterCoupling.maximumForce;
}

void Generator::SetRotorMass(double kg) {
    rotor.mass = kg;
    rotor.inertia = DiscInertia(kg);
}

// The load draws its rated current 120 / R at any voltage, so P = 120 V / R, and brakes the rotor with
// tau = P / |w_f| plus the bearing drag. A resistance of 0 or below is no load: a negative one would feed power
// in and invert the friction's limits.
void Generator::UpdateElectrical(double dt) {
    const double alpha = dt / (dt + 1.0 / (kTwoPi * kRotorSpeedFilterCutoff));
    filteredSpeed = alpha * rotor.angularVelocity + (1.0 - alpha) * filteredSpeed;
    const double speed = std::fabs(filteredSpeed);

    rattle.SetSpeed(4.0 * speed);
    rattle.Update(dt);
    noiseGain = 4.0;

    const double voltage = VoltageAtSpeed(speed);
    double power = 0.0;
    double torque = kBearingDrag;
    if (voltage >= 0.001 && loadResistance > 0.0) {
        power = kNominalVoltage * voltage / loadResistance;
        torque = power / speed + kBearingDrag;
    }
    bearingFriction.maximumTorque = torque;
    bearingFriction.minimumTorque = -torque;
    shaft.positionX = 0.0;
    shaft.positionY = 0.0;

    energy += power * dt;
    const double beta = dt / (dt + kPowerTimeConstant);
    smoothedPower = (1.0 - beta) * smoothedPower + beta * power;
}

// Band position q of |w_f| and the smoothstep s(q) = 6q^5 - 15q^4 + 10q^3: the rattle is loudest at the band
// edges (d = 2 |s - 0.5| = 1) and half as loud at its centre, faded in with the square of the speed up to
// 300 rpm, radiated as the flow acceleration of a source at the generator and scaled by the load current.
void Generator::RenderAudio(double* sample, double dt, const double* listener) {
    const double speed = std::fabs(filteredSpeed);
    const double q = std::clamp((speed - bandLow) / (bandHigh - bandLow), 0.0, 1.0);
    const double s = ((6.0 * q - 15.0) * q + 10.0) * q * q * q;
    const double d = std::clamp(2.0 * std::fabs(s - 0.5), 0.0, 1.0);
    const double v = std::clamp(speed / 31.4159265, 0.0, 1.0);
    rattle.gain = (0.5 + 0.5 * d) * noiseGain * v * v;

    double x = 0.0;
    rattle.Render(&x);

    noiseSource.position[0] = 0.325;
    noiseSource.position[1] = -0.04;
    noiseSource.position[2] = 0.0;
    noiseSource.position[3] = 0.0;
    noiseSource.turbulenceGain = 0.0;
    noiseSource.SetFlowCutoff(4000.0);
    const double p = noiseSource.Sample(x, 1.0, 1.0, 0.0, dt, listener);

    const double current = loadResistance > 0.0 ? kNominalVoltage / loadResistance : 0.0;
    *sample += 0.5 * (current + 0.015) * p;

    const double depth = 0.2 + 0.8 * std::clamp(bearingFriction.maximumTorque / 0.1, 0.0, 1.0);
    for (size_t i = 0; i < kLoadModulatedVoices && i < rattle.VoiceCount(); ++i) {
        rattle.Voice(i).modulationDepth = depth;
    }
}

// Proportional below the band, regulated to 120 V inside it, and rising at 35 % of the low-speed slope above.
double Generator::VoltageAtSpeed(double w) const {
    if (w < bandLow) {
        return kNominalVoltage * w / bandLow;
    }
    if (w < bandHigh) {
        return kNominalVoltage;
    }
    return kNominalVoltage + 0.35 * (kNominalVoltage / bandLow) * (w - bandHigh);
}

double Generator::Frequency() const {
    return 60.0 * std::fabs(filteredSpeed) / ((bandLow + bandHigh) / 2.0);
}

double Generator::BandTopFrequency() const {
    return 60.0 * bandHigh / ((bandLow + bandHigh) / 2.0);
}

double Generator::RatedLoadPower() const {
    return loadResistance > 0.0 ? kNominalVoltage * kNominalVoltage / loadResistance : 0.0;
}

double Generator::KineticEnergy() const {
    return 0.5 * rotor.inertia * rotor.angularVelocity * rotor.angularVelocity;
}

bool Generator::IsDisengaged() const {
    return std::fabs(rangeCoupling.maximumForce) < kDisengagedLimit &&
           std::fabs(splitterCoupling.maximumForce) < kDisengagedLimit;
}

// Saved fields keep their order; what a damaged or hand-edited file could set beyond what the controls produce
// is clamped: gears to their gates, engagements to 0..1, resistance and limits to non-negative values, ratios to
// the gear table's span. The archive clamps on writing too, so saving settles the gear numbers a reset leaves
// (-1 and 0) on 0 and 1, which select the same ratios. Couplings are never disabled, so the stored flag is read but not
// applied.
void Generator::Serialize(Serializer* archive) {
    const double maximumLimit = kMaximumClutchCapacity;
    archive->SerializeRigidBody(rotor);
    archive->SerializeDouble(rotor.mass, kDefaultRotorMass, kMinimumRotorMass, kMaximumRotorMass);
    rotor.inertia = DiscInertia(rotor.mass);
    archive->SerializeDouble(smoothedPower, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(reserved, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(energy, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(noiseGain, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(loadResistance, 0.0, 0.0, DBL_MAX);
    archive->SerializeDouble(filteredSpeed, 0.0, -kMaximumFilteredSpeed, kMaximumFilteredSpeed);

    archive->SerializeInt32(rangeGear, 0, 6);
    archive->SerializeDouble(rangeCoupling.maximumForce, 0.0, 0.0, maximumLimit);
    archive->SerializeDouble(rangeCoupling.ratio, RangeRatioOf(1), RangeRatioOf(1), RangeRatioOf(6));
    uint8_t rangeDisabled = rangeCoupling.disabled;
    archive->SerializeBool(rangeDisabled);

    archive->SerializeRigidBody(shaft);
    archive->SerializeInt32(splitterGear, 1, 4);
    archive->SerializeDouble(splitterCoupling.maximumForce, 0.0, 0.0, maximumLimit);
    // 1 is the ratio a reset leaves until the next input step.
    archive->SerializeDouble(splitterCoupling.ratio, SplitterRatioOf(1), 1.0, SplitterRatioOf(4));
    uint8_t splitterDisabled = splitterCoupling.disabled;
    archive->SerializeBool(splitterDisabled);

    archive->SerializeDouble(rangeEngagement, 0.0, 0.0, 1.0);
    archive->SerializeDouble(splitterEngagement, 0.0, 0.0, 1.0);
    {
        Serializer::VersionGate gate(archive, kClutchCapacityVersion);
        archive->SerializeDouble(clutchCapacity, 1.0, 0.0, kMaximumClutchCapacity);
    }
    if (archive->IsReading()) {
        BoundLoadedBody(&rotor);
        BoundLoadedBody(&shaft);
    }
}

void Generator::FillSnapshot(GeneratorSnapshot* snapshot) const {
    const double engineSpeed = engineBody != nullptr ? engineBody->angularVelocity : 0.0;
    snapshot->gearIndex = static_cast<int32_t>(4 * static_cast<int64_t>(rangeGear) + splitterGear - 5);
    snapshot->rangeGear = rangeGear;
    snapshot->splitterGear = splitterGear;
    snapshot->rangeEngagement = rangeEngagement;
    snapshot->splitterEngagement = splitterEngagement;
    snapshot->rangeRatio = rangeCoupling.ratio;
    snapshot->splitterStep = splitterCoupling.ratio / kBeltRatio;
    snapshot->transmissionRatio = snapshot->splitterStep * snapshot->rangeRatio;
    snapshot->energy = energy;
    snapshot->power = smoothedPower;
    snapshot->voltage = VoltageAtSpeed(std::fabs(filteredSpeed));
    snapshot->rotorAngle = rotor.angle;
    snapshot->splitterSlip = shaft.angularVelocity - splitterCoupling.ratio * engineSpeed;
    snapshot->rangeSlip = rotor.angularVelocity - rangeCoupling.ratio * shaft.angularVelocity;
}
