// The AC generator the steam engine drives: two gear couplings (belt and splitter, range gearbox) from the
// engine's crank body through an intermediate shaft to the rotor, a speed-regulated electrical model feeding a
// resistive load, an energy counter and the rotor's sound. Simulation thread only: owned by a generator mode's
// simulation extension, stepped by the host's solver (bodies), the owner's input step (gears) and audio step.
#pragma once

#include <cstdint>

#include "generator/generator_snapshot.h"
#include "generator/rattle_synth.h"
#include "scs/rigid_body.h"
#include "scs/rotation_friction_constraint.h"
#include "scs/simple_gear_constraint.h"
#include "simulation/flow_noise_source.h"

class Serializer;
namespace qor_scs {
class RigidBodySystem;
}

class Generator {
public:
    static constexpr double kBeltRatio = 35.0 / 17.0;               // engine pulley over splitter pulley
    static constexpr double kNominalVoltage = 120.0;                // V
    static constexpr double kBandLow = 52.3598775;                  // rad/s, 500 rpm
    static constexpr double kBandHigh = 73.3038285;                 // rad/s, 700 rpm
    static constexpr double kRotorRadius = 0.07;                    // m, solid disc
    static constexpr double kDefaultRotorMass = 2.5;                // kg
    static constexpr double kShaftMass = 0.1;                       // kg
    static constexpr double kShaftInertia = 0.00002;                // kg m^2
    static constexpr double kBearingDrag = 0.001;                   // N m
    static constexpr double kSampleStep = RattleSynth::kSampleStep; // s, one audio sample

    Generator();
    virtual ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Wires the couplings and the friction to the shaft, the rotor and the engine's crank body (not owned; it
    // must outlive the generator's membership in a system), then resets.
    void Attach(qor_scs::RigidBody* engine);
    // Adds rotor, shaft, splitter coupling, range coupling and bearing friction to `system`.
    void AddToSystem(qor_scs::RigidBodySystem* system);
    // Removes them again, in the reverse order.
    void RemoveFromSystem(qor_scs::RigidBodySystem* system);
    // Bodies at rest at the origin, default masses, couplings open, counters zeroed, sound restarted. Gear
    // numbers, engagements, clutch capacity and the filtered speed are kept.
    void Reset();

    // Store the gear number and set the coupling's ratio from the gear table; return the ratio.
    double SetRangeGear(int32_t n);
    double SetSplitterGear(int32_t k);
    // Store the engagement (0..1) and set the coupling's torque limit to e^3 C; return the limit (N m).
    double SetRangeEngagement(double e);
    double SetSplitterEngagement(double e);
    // Rotor mass (kg) and its disc inertia m 0.5 r^2.
    void SetRotorMass(double kg);

    // One electrical step of dt seconds (once per audio sample, dt = 1/44100 s).
    void UpdateElectrical(double dt);
    // Adds one sample of generator sound at the listener (x, y, distance, w) to *sample.
    void RenderAudio(double* sample, double dt, const double* listener);

    // Terminal voltage (V) at rotor speed w (rad/s, w >= 0).
    double VoltageAtSpeed(double w) const;
    double Frequency() const;        // Hz at the filtered rotor speed
    double BandTopFrequency() const; // Hz at the top of the regulation band
    double RatedLoadPower() const;   // W the load draws at 120 V; 0 with no load
    double KineticEnergy() const;    // J of the rotor
    // True when both couplings' torque limits are within 0.001 N m of zero.
    bool IsDisengaged() const;

    // Reads or writes the saved state.
    void Serialize(Serializer* archive);
    void FillSnapshot(GeneratorSnapshot* snapshot) const;

    double RangeRatio() const { return rangeCoupling.ratio; }
    double SplitterRatio() const { return splitterCoupling.ratio; }

    double loadResistance = 0.0; // ohm, 0 = no load; written by the owner every audio sample
    qor_scs::RigidBody shaft;
    qor_scs::RigidBody rotor;
    qor_scs::RigidBody* engineBody = nullptr;            // not owned
    qor_scs::SimpleGearConstraint rangeCoupling;         // rotor = r_range shaft
    qor_scs::SimpleGearConstraint splitterCoupling;      // shaft = r_split engine
    qor_scs::RotationFrictionConstraint bearingFriction; // load torque and bearing drag on the rotor
    int32_t rangeGear = -1;
    int32_t splitterGear = 0;
    double reserved = 1.0;       // saved and restored, no other use
    double noiseGain = 1.0;      // rattle gain, 4 once running
    double bandLow = kBandLow;   // w_min, rad/s
    double bandHigh = kBandHigh; // w_max, rad/s
    double energy = 0.0;         // J delivered since the last reset
    double smoothedPower = 0.0;  // W
    double filteredSpeed = 0.0;  // w_f, rad/s, signed
    double rangeEngagement = 0.0;
    double splitterEngagement = 0.0;
    double clutchCapacity = 1.0; // C, N m, 0..10
    FlowNoiseSource noiseSource;
    RattleSynth rattle;
};
