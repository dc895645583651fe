// A generator attached to a stand-in engine body in a rigid-body system set up as the simulation host sets its
// own (1/4900 s steps, 128 sweeps, tolerance 0.01, stabilisation 0.25), stepped like the host: one physics step,
// then nine audio samples. Single-threaded; shared by the generator's tests.
#pragma once

#include "generator/generator.h"
#include "scs/gauss_seidel_sle_solver.h"
#include "scs/optimized_nsv_rigid_body_system.h"

namespace generator_test {

constexpr double kPhysicsStep = 1.0 / 4900.0; // s
constexpr int kSamplesPerStep = 9;
constexpr double kRpm = 3.14159265358979323846 / 30.0; // rad/s per rpm

struct GeneratorRig {
    // engineInertia: kg m^2 of the stand-in crank-and-flywheel body (about the engine's with its 10 kg wheel).
    explicit GeneratorRig(double engineInertia = 0.05) {
        solver.maxIterations = 128;
        solver.tolerance = 0.01;
        system.Initialize(&solver);
        system.stabilisationFactor = 0.25;
        engine.mass = 10.0;
        engine.inertia = engineInertia;
        system.AddRigidBody(&engine);
        generator.Attach(&engine);
        generator.AddToSystem(&system);
    }
    ~GeneratorRig() { generator.RemoveFromSystem(&system); }

    // Gears and engagements as the owner's input step applies them.
    void Shift(int range, double rangeEngagement, int splitter, double splitterEngagement) {
        generator.SetRangeGear(range);
        generator.SetRangeEngagement(rangeEngagement);
        generator.SetSplitterGear(splitter);
        generator.SetSplitterEngagement(splitterEngagement);
    }

    // Runs for `seconds`; a positive `holdEngineSpeed` (rad/s) drives the engine at that speed every step.
    void Run(double seconds, double holdEngineSpeed = 0.0) {
        const int steps = static_cast<int>(seconds / kPhysicsStep + 0.5);
        for (int i = 0; i < steps; ++i) {
            if (holdEngineSpeed > 0.0) {
                engine.angularVelocity = holdEngineSpeed;
            }
            system.Process(kPhysicsStep, 1);
            for (int k = 0; k < kSamplesPerStep; ++k) {
                generator.UpdateElectrical(Generator::kSampleStep);
            }
        }
    }

    // J of the three turning bodies.
    double KineticEnergy() const {
        const auto e = [](const qor_scs::RigidBody& b) {
            return 0.5 * b.inertia * b.angularVelocity * b.angularVelocity;
        };
        return e(engine) + e(generator.shaft) + e(generator.rotor);
    }

    qor_scs::GaussSeidelSleSolver solver;
    qor_scs::OptimizedNsvRigidBodySystem system;
    qor_scs::RigidBody engine;
    Generator generator;
};

} // namespace generator_test
