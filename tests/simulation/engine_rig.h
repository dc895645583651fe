// Test rig: one steam-engine model on its own rigid-body system, stepped the way the host steps it
// (a pre-step, the solver, nine audio samples; input and state every 1/600 s, the state read back at once). Test thread
// only.
#pragma once

#include <memory>

#include "scs/gauss_seidel_sle_solver.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/varnholt.h"

// Drives the crank with a constant torque, as a starter would.
class CrankDrive : public qor_scs::ForceGenerator {
public:
    CrankDrive(const qor_scs::RigidBody* body, double torqueNm) : crank(body), torque(torqueNm) {}
    void Apply(qor_scs::SystemState* state) override { state->torque[crank->index] += torque; }

    const qor_scs::RigidBody* crank;
    double torque; // N m
};

struct EngineRig {
    static constexpr double kPhysicsStep = 1.0 / 4900.0; // s
    static constexpr double kSampleStep = 1.0 / 44100.0; // s

    EngineRig() : model(new Varnholt()) {
        solver.maxIterations = 128;
        solver.tolerance = 0.01;
        system.Initialize(&solver);
        system.stabilisationFactor = 0.25;
        model->AttachTo(&system);
    }
    ~EngineRig() { model->DetachFrom(&system); }

    // The controls the rig's interface side publishes at every state tick.
    EngineInput& Input() { return model->inputChannel.PendingRecord(); }

    // One physics step with its nine audio samples; a state tick (input, then state) every 1/600 s.
    void Step() {
        model->BeforePhysicsStep(kPhysicsStep);
        system.Process(kPhysicsStep, 1);
        model->AfterPhysicsStep();
        for (int i = 0; i < 9; ++i) {
            model->AudioSampleStep(kSampleStep, i / 9.0);
            ++samples;
        }
        stateTimer -= kPhysicsStep;
        if (stateTimer <= 0.0) {
            stateTimer += 1.0 / 600.0;
            const uint64_t t = samples * 1000000000ull / 44100ull;
            model->inputChannel.Publish(t);
            model->ConsumeInput(t);
            model->PublishState(t);
            model->stateChannel.Consume(t);
        }
    }

    // Burner on, throttle open, reverser forward, relief valve at 150 psi, water topped up automatically.
    void OpenUp() {
        EngineInput& input = Input();
        input.heat = 1.0;
        input.throttle = 0.0;
        input.reverser = 1.0;
        input.reliefSetting = 0.5;
        input.flags[kFlagAutoFill] = 1;
    }

    // Turns the crank with a constant torque (N m) for a while, as a starter would.
    void Crank(double seconds, double torqueNm) {
        CrankDrive drive(&model->bodies[Varnholt::kCrank], torqueNm);
        system.AddForceGenerator(&drive);
        Run(seconds);
        system.RemoveForceGenerator(&drive);
    }

    void Run(double seconds) {
        const long steps = static_cast<long>(seconds / kPhysicsStep + 0.5);
        for (long i = 0; i < steps; ++i) {
            Step();
        }
    }

    qor_scs::GaussSeidelSleSolver solver;
    qor_scs::OptimizedNsvRigidBodySystem system;
    std::unique_ptr<Varnholt> model;
    uint64_t samples = 0;
    double stateTimer = 0.0;
};
