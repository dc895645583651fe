// The engine's electric starter: a rotor geared 18:1 to the crank that engages and lets go by itself, driven by
// a torque that follows the starter command, and the crackle, whine and clunks it makes. Simulation thread only,
// except the preview settings, which the main menu writes once right after attaching its preview model.
#pragma once

#include <cstdint>
#include <random>

#include "scs/force_generator.h"
#include "scs/rigid_body.h"
#include "scs/rigid_body_system.h"
#include "scs/rotation_friction_constraint.h"
#include "scs/simple_gear_constraint.h"
#include "simulation/flow_noise_source.h"
#include "simulation/followers.h"

class Serializer;

class StarterMotor {
public:
    // Adds `torque` to the rotor every solver step.
    class ForceGenerator : public qor_scs::ForceGenerator {
    public:
        void Apply(qor_scs::SystemState* state) override;

        const qor_scs::RigidBody* rotor = nullptr;
        double torque = 0.0; // N m
    };

    static constexpr int32_t kBufferSize = 16;              // sound samples one step may produce
    static constexpr double kGearRatio = 18.0;              // rotor turns per crank turn
    static constexpr double kPreviewFullSpeed = 1047.19755; // rad/s of the rotor (10,000 rpm)

    StarterMotor();
    StarterMotor(const StarterMotor&) = delete;
    StarterMotor& operator=(const StarterMotor&) = delete;

    // Rotor mass and inertia, gear to `crank`, friction, drive and followers; then the sample rate and Reset.
    void Initialize(qor_scs::RigidBody* crank, int32_t rate);
    // Rotor at rest at the origin, followers, timer, direction and command at 0, gear let go.
    void Reset();
    // Stores the rate and retunes the load smoothing when the rate changed (Hz).
    void SetSampleRate(int32_t rate);
    // Rotor, gear, drive and pinion friction, in this order; Detach removes them in the same order.
    void Attach(qor_scs::RigidBodySystem* system);
    void Detach(qor_scs::RigidBodySystem* system);
    bool IsEngaged() const { return gear.disabled == 0; }
    // One audio sample of dt seconds, split into 44100 / sample rate substeps, each leaving one sound sample.
    void Step(double dt);
    // Adds a quarter of the sound source's pressure for the first sound sample to *channel.
    void RenderSound(double* channel, double dt, const double* listener);
    // Rotor, then timer (0..0.1 s), direction and command (-1..1); a loaded starter is engaged when
    // |direction| >= 0.1.
    void Serialize(Serializer* archive);

    qor_scs::RigidBody body;            // the rotor
    qor_scs::SimpleGearConstraint gear; // disabled = let go
    qor_scs::RotationFrictionConstraint pinionFriction;
    FlowNoiseSource soundSource;
    SpringFollower crackle;
    DampedFollower whine[2];
    SpringFollower clunk[2];
    double load = 0.0;                            // N m, |gear torque| within [0, 0.1 ft lbf]
    double smoothedLoad = 0.0;                    // N m
    double loadSmoothing = 7.123285417185124e-05; // one-pole factor per sample
    double rateValue = 44100.0;                   // Hz
    SpringFollower torqueFollower;                // target: the engaged torque
    SpringFollower speedFollower;                 // follows the rotor's angular velocity
    ForceGenerator drive;
    std::mt19937_64 random{5489u};    // crackle
    double samples[kBufferSize] = {}; // sound of the current step
    double previewSpeed = 0.0;        // share of kPreviewFullSpeed the preview drive holds
    double timer = 0.0;               // s; engaging and letting go wait while positive
    double direction = 0.0;           // smoothed command, -1..1
    double command = 0.0;             // the model's current starter value
    double targetCopy = 0.0;          // the model's starter target (not read by the step)
    double phase = 0.0;               // whine phase, turns
    uint8_t previewDrive = 0;         // 1: hold the preview speed
    int32_t sampleRate = 0;           // Hz
    bool settled = false;             // the followers, direction and load were settled at zero by a resting step

private:
    // A substep of h seconds at rest: let go, not held by the lockout, no command, the rotor standing, no load.
    bool Undriven(double h) const;
    // Every sound follower decayed to silence and the smoothed load to nothing.
    bool Silent() const;
    void SetGear(double sign);
    void Engage(double sign);
    void LetGo();
};
