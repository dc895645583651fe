// Starter motor: engage and let-go logic, drive torque, cut-out under load, and its crackle, whine and clunks.
// Simulation thread.
#include "simulation/starter_motor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/serializer.h"
#include "simulation/model_math.h"
#include "simulation/varnholt_constants.h"

namespace {

using varnholt::kTwoPi;
constexpr double kRotorMass = 0.1;                         // kg
constexpr double kRotorInertia = 5e-6;                     // kg m^2
constexpr double kLoadCeiling = 0.1355817456;              // N m (0.1 ft lbf)
constexpr double kCutOutLoad = 0.02711634912;              // N m (0.02 ft lbf)
constexpr double kPinionFriction = 0.00027116349120000005; // N m (0.0002 ft lbf), also the engaged torque
constexpr double kRatedSmoothing = 0.00014245556082751208; // a 1 Hz one-pole at 44,100 Hz
constexpr double kEngageDelay = 0.1;                       // s between engaging and letting go
constexpr double kPreviewTorque = 0.4;                     // N m
constexpr double kSegmentStart = 1.119769515;              // rad of the commutator phase where sparks start
constexpr double kSegmentEnd = 5.16341579218;              // ... and end
constexpr double kToothStart = 0.523598775598;             // rad of the gear-mesh phase where a tooth strikes
constexpr double kToothEnd = 5.759586531582;
constexpr double kFollowerRate = 44100.0;             // substeps per second of the sound followers
constexpr double kFollowerSubstep = 1.0 / 44100.0;    // s

// x mod 2 pi in [0, 2 pi), through the whole turns x / 2 pi.
double TurnPhase(double x) {
    const double turns = x / kTwoPi;
    return (turns - std::floor(turns)) * kTwoPi;
}

// Below these the starter is at rest. Its sound followers swing by hundreds while it runs, so 1e-9 is silence
// (below -230 dB); the command and direction engage at 0.1, the cut-out acts at a smoothed load of 0.027 N m.
// The values only approach zero as they decay, so at rest they are settled to exactly zero.
constexpr double kRestingSound = 1e-9;
constexpr double kRestingCommand = 1e-9;
constexpr double kRestingSpeed = 1e-9; // rad/s of the rotor
constexpr double kRestingLoad = 1e-12; // N m

// A spring follower at rest: its target, position and speed all but zero, no extra force, and its clock where
// a substep of the followers' own rate leaves it (it steps whenever a whole substep has gathered).
bool FollowerAtRest(const SpringFollower& f) {
    return std::fabs(f.target) < kRestingSound && std::fabs(f.position) < kRestingSound &&
           std::fabs(f.velocity) < kRestingSound && f.force == 0.0 && f.leftoverTime == 0.0 &&
           f.stepRate == kFollowerRate;
}

// ... and a damped follower, which steps only once more than a substep has gathered, so it holds one substep.
bool FollowerAtRest(const DampedFollower& f) {
    return std::fabs(f.target) < kRestingSound && std::fabs(f.position) < kRestingSound &&
           std::fabs(f.velocity) < kRestingSound && f.leftoverTime == kFollowerSubstep && f.stepRate == kFollowerRate;
}

template <typename Follower> void Settle(Follower& f) {
    f.target = f.position = f.velocity = 0.0;
}

SpringFollower::Settings FollowerSettings(double frequencyHz, double damping, double range) {
    SpringFollower::Settings s;
    s.frequency = frequencyHz;
    s.damping = damping;
    s.lowerLimit = -range;
    s.upperLimit = range;
    s.bounce = 0.0;
    s.speedLimit = DBL_MAX;
    return s;
}

} // namespace

void StarterMotor::ForceGenerator::Apply(qor_scs::SystemState* state) {
    if (state->HasBody(rotor->index)) {
        state->torque[rotor->index] += torque;
    }
}

StarterMotor::StarterMotor() = default;

void StarterMotor::Initialize(qor_scs::RigidBody* crank, int32_t rate) {
    body.mass = kRotorMass;
    body.inertia = kRotorInertia;
    gear.bodies[0] = &body;
    gear.bodies[1] = crank;
    gear.ratio = kGearRatio;
    pinionFriction.bodies[0] = &body;
    drive.rotor = &body;

    crackle.Configure(FollowerSettings(90.0, 5.0, 10000.0));
    clunk[0].Configure(FollowerSettings(200.0, 10.0, 10000.0));
    clunk[1].Configure(FollowerSettings(500.0, 10.0, 10000.0));
    torqueFollower.Configure(FollowerSettings(5.0, 2.0, DBL_MAX));
    speedFollower.Configure(FollowerSettings(20.0, 2.0, DBL_MAX));
    for (SpringFollower* f : {&crackle, &clunk[0], &clunk[1], &torqueFollower, &speedFollower}) {
        f->stepRate = 44100.0;
    }
    const double responses[2] = {500.0, 1000.0};
    const double dampings[2] = {10.0, 30.0};
    for (int i = 0; i < 2; ++i) {
        DampedFollower::Settings s;
        s.response = responses[i];
        s.damping = dampings[i];
        s.stepRate = 44100.0;
        s.speedLimit = DBL_MAX;
        s.lowerStop = -10000.0;
        s.upperStop = 10000.0;
        whine[i].Configure(s);
    }
    SetSampleRate(rate);
    Reset();
}

void StarterMotor::SetSampleRate(int32_t rate) {
    if (rate == sampleRate) {
        return;
    }
    sampleRate = rate;
    loadSmoothing = kRatedSmoothing;
    rateValue = 44100.0;
    torqueFollower.stepRate = 44100.0;
    speedFollower.stepRate = 44100.0;
}

void StarterMotor::Reset() {
    body.positionX = body.positionY = body.previousPositionX = body.previousPositionY = 0.0;
    body.velocityX = body.velocityY = body.previousVelocityX = body.previousVelocityY = 0.0;
    body.angle = body.previousAngle = 0.0;
    body.angularVelocity = body.previousAngularVelocity = 0.0;
    load = smoothedLoad = 0.0;
    torqueFollower.target = torqueFollower.position = torqueFollower.velocity = 0.0;
    crackle.target = crackle.position = crackle.velocity = 0.0;
    whine[0].Reset();
    whine[1].Reset();
    timer = 0.0;
    gear.torque[0][0] = 0.0;
    direction = 0.0;
    command = 0.0;
    pinionFriction.minimumTorque = -0.0;
    pinionFriction.maximumTorque = 0.0;
    gear.disabled = 1;
    settled = false;
}

void StarterMotor::Attach(qor_scs::RigidBodySystem* system) {
    system->AddRigidBody(&body);
    system->AddConstraint(&gear);
    system->AddForceGenerator(&drive);
    system->AddConstraint(&pinionFriction);
}

void StarterMotor::Detach(qor_scs::RigidBodySystem* system) {
    system->RemoveRigidBody(&body);
    system->RemoveConstraint(&gear);
    system->RemoveForceGenerator(&drive);
    system->RemoveConstraint(&pinionFriction);
}

// Engaged (sign +-1): the gear transmits, the pinion runs free and the torque follows +-0.0002 ft lbf.
// Let go (sign 0): the gear is disabled and the pinion drags with 0.0002 ft lbf.
void StarterMotor::SetGear(double sign) {
    const bool engage = sign != 0.0;
    const double friction = engage ? 0.0 : kPinionFriction;
    pinionFriction.minimumTorque = -friction;
    pinionFriction.maximumTorque = friction;
    torqueFollower.target = sign * kPinionFriction;
    gear.disabled = engage ? 0 : 1;
}

void StarterMotor::Engage(double sign) {
    SetGear(sign);
    clunk[0].velocity += 60.0;
    clunk[1].velocity += 60.0;
    timer = kEngageDelay;
}

void StarterMotor::LetGo() {
    SetGear(0.0);
    clunk[0].velocity += 30.0;
    clunk[1].velocity += 30.0;
    timer = kEngageDelay;
}

// Substeps of h = dt / n, n = 44100 / sample rate. Each one smooths the command into the direction, engages or
// lets go (at most every 0.1 s), sets the drive torque and advances the sound followers: sparks while a
// commutator segment passes, two gear-mesh whines, and the clunks of engaging. The buffer keeps the first
// kBufferSize sound samples, so no sample rate can write past it.
void StarterMotor::Step(double dt) {
    const int32_t n = sampleRate > 0 ? 44100 / sampleRate : 0;
    if (n <= 0) {
        return;
    }
    const double h = dt / n;
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    if (n == 1 && Undriven(h) && (settled || Silent())) {
        // Nothing is heard or driven: the followers, direction and load are settled at zero once, and only the
        // whine's phase runs on and a passing commutator segment spends the crackle's draw, as the full substep
        // does.
        if (!settled) {
            for (SpringFollower* f : {&crackle, &clunk[0], &clunk[1], &torqueFollower, &speedFollower}) {
                Settle(*f);
            }
            Settle(whine[0]);
            Settle(whine[1]);
            direction = 0.0;
            smoothedLoad = 0.0;
            load = 0.0;
            drive.torque = 0.0;
            samples[0] = 0.0;
            settled = true;
        }
        const double commutator = TurnPhase(body.angle * 10.0);
        if (commutator > kSegmentStart && commutator <= kSegmentEnd) {
            random.discard(1);
        }
        phase += h * 1.25;
        return;
    }
    settled = false;
    for (int32_t i = 0; i < n; ++i) {
        timer = std::max(timer - h, 0.0);
        torqueFollower.Step();
        speedFollower.target = body.angularVelocity;
        speedFollower.Step();

        const double commutator = TurnPhase(body.angle * 10.0);
        const double s = std::fabs(speedFollower.position);
        const double e = Clamp01(s / 50.0);

        load = ClampLow(std::fabs(gear.torque[0][0]), 0.0, kLoadCeiling);
        smoothedLoad = (1.0 - loadSmoothing) * smoothedLoad + loadSmoothing * load;

        if (commutator > kSegmentStart && commutator <= kSegmentEnd) {
            crackle.velocity += uniform(random) * e * e * 1e7 * h * smoothedLoad;
        }

        phase += (2.0 * Clamp01(s / 200.0) * h + h) * 1.25;
        // (2 pi phase n) mod 2 pi for the two meshes, n = 150 and 250, from the phase in turns.
        const double meshPhases[2] = {(phase * 150.0 - std::floor(phase * 150.0)) * kTwoPi,
                                      (phase * 250.0 - std::floor(phase * 250.0)) * kTwoPi};
        for (int k = 0; k < 2; ++k) {
            if (meshPhases[k] > kToothStart && meshPhases[k] <= kToothEnd) {
                whine[k].velocity += direction * 5e7 * (smoothedLoad + 1.0) * h;
            }
        }

        direction = 0.99 * direction + 0.01 * command;
        if (std::fabs(smoothedLoad) > kCutOutLoad) {
            direction = 0.0;
        }
        if (std::fabs(direction) < 0.1) {
            if (timer == 0.0 && IsEngaged()) {
                LetGo();
            }
        } else if (timer == 0.0 && !IsEngaged()) {
            Engage(direction > 0.0 ? 1.0 : -1.0);
        }
        drive.torque = std::fabs(direction) * torqueFollower.position;

        if (previewDrive != 0) {
            if (timer == 0.0 && !IsEngaged()) {
                Engage(direction >= 0.0 ? 1.0 : -1.0);
            }
            drive.torque = previewSpeed * kPreviewFullSpeed > body.angularVelocity ? kPreviewTorque : -kPreviewTorque;
        }

        crackle.Update(h);
        whine[0].Update(h);
        whine[1].Update(h);
        clunk[0].Update(h);
        clunk[1].Update(h);
        if (i < kBufferSize) {
            samples[i] = ((whine[1].position + whine[0].position) * 0.2 + crackle.position +
                          (clunk[1].position * 0.1 + clunk[0].position) * 0.15) *
                         2.0;
        }
    }
}

bool StarterMotor::Undriven(double h) const {
    return !IsEngaged() && previewDrive == 0 && timer == 0.0 && gear.torque[0][0] == 0.0 && h == kFollowerSubstep &&
           std::fabs(command) < kRestingCommand && std::fabs(direction) < kRestingCommand &&
           std::fabs(body.angularVelocity) < kRestingSpeed;
}

bool StarterMotor::Silent() const {
    if (!(std::fabs(smoothedLoad) < kRestingLoad)) {
        return false;
    }
    for (const SpringFollower* f : {&crackle, &clunk[0], &clunk[1], &torqueFollower, &speedFollower}) {
        if (!FollowerAtRest(*f)) {
            return false;
        }
    }
    return FollowerAtRest(whine[0]) && FollowerAtRest(whine[1]);
}

void StarterMotor::RenderSound(double* channel, double dt, const double* listener) {
    soundSource.position[0] = 0.1;
    soundSource.position[1] = -0.06;
    soundSource.position[2] = 0.0;
    soundSource.position[3] = 1.0;
    soundSource.turbulenceGain = 0.0;
    soundSource.SetFlowCutoff(4000.0);
    *channel += 0.25 * soundSource.Sample(samples[0], 1.0, 1.0, 0.0, dt, listener);
}

void StarterMotor::Serialize(Serializer* archive) {
    archive->SerializeRigidBody(body);
    // Bounded to what the step can produce, so a damaged save cannot drive the rotor with a runaway torque.
    archive->SerializeDouble(timer, 0.0, 0.0, kEngageDelay);
    archive->SerializeDouble(direction, 0.0, -1.0, 1.0);
    archive->SerializeDouble(command, 0.0, -1.0, 1.0);
    // The gear's state is not saved: a loaded starter is engaged exactly when its direction holds it in.
    if (archive->IsReading()) {
        SetGear(std::fabs(direction) < 0.1 ? 0.0 : (direction > 0.0 ? 1.0 : -1.0));
    }
}
