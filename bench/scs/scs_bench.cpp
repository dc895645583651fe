// Steps per second of the rigid-body system at the host's step (1/4900 s): the running engine model's own
// physics step, the engine-sized test linkage, chains of 8 and 50 links, and, where Box2D is installed, the same
// chains built from Box2D revolute joints at the same step and iteration count. Single-threaded.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/scs/scenes.h"
#include "tests/simulation/engine_rig.h"

#ifdef VNH_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using qor_scs::test_scenes::Chain;
using qor_scs::test_scenes::EngineMechanism;
using qor_scs::test_scenes::kStep;
using qor_scs::test_scenes::Scene;

constexpr int kIterationBudget = 128; // the host's Gauss-Seidel sweep limit

void SetRateCounters(benchmark::State& state) {
    const double steps = static_cast<double>(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(steps * kStep, benchmark::Counter::kIsRate);
}

// Counters: steps per second, the real-time factor at 4900 steps per simulated second and the mean number of
// Gauss-Seidel sweeps per step.
void StepScene(benchmark::State& state, Scene* scene) {
    scene->Run(1); // grows the work storage once
    int64_t sweeps = 0;
    for (auto _ : state) {
        scene->system.Process(kStep, 1);
        sweeps += scene->solver.iterations;
    }
    SetRateCounters(state);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps) / state.iterations());
    benchmark::DoNotOptimize(scene->ConstraintError());
}

// The engine model's mechanism as it runs: burner on, throttle open, cranked, then stepped as the host steps it.
// Only the rigid-body system's Process is timed; the model's own work before and after it is not.
void BM_RunningEngineProcess(benchmark::State& state) {
    EngineRig rig;
    rig.OpenUp();
    rig.Run(5.0);
    rig.Crank(0.5, 0.05);
    rig.Run(2.0);
    int64_t sweeps = 0;
    for (auto _ : state) {
        rig.model->BeforePhysicsStep(EngineRig::kPhysicsStep);
        const auto start = std::chrono::steady_clock::now();
        rig.system.Process(EngineRig::kPhysicsStep, 1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        sweeps += rig.solver.iterations;
        rig.model->AfterPhysicsStep();
        for (int i = 0; i < 9; ++i) {
            rig.model->AudioSampleStep(EngineRig::kSampleStep, i / 9.0);
        }
    }
    SetRateCounters(state);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps) / state.iterations());
    state.counters["crank rad/s"] = rig.model->bodies[Varnholt::kCrank].angularVelocity;
}
BENCHMARK(BM_RunningEngineProcess)->UseManualTime();

void BM_ProcessEngineMechanism(benchmark::State& state) {
    EngineMechanism engine;
    StepScene(state, &engine);
}
BENCHMARK(BM_ProcessEngineMechanism);

// Args: links, sweeps. Sweeps 0: the host's tolerance (0.01, stops early); otherwise tolerance 0 and exactly
// that many sweeps every step, to set beside Box2D at the same iteration count.
void BM_ProcessChain(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    if (state.range(1) > 0) {
        chain.solver.tolerance = 0.0;
        chain.solver.maxIterations = static_cast<int>(state.range(1));
    }
    StepScene(state, &chain);
}
BENCHMARK(BM_ProcessChain)->ArgNames({"links", "sweeps"})->Args({50, 0})->Args({50, kIterationBudget})->Args({8, 6});

#ifdef VNH_HAVE_BOX2D
// The same chain: 0.05 m rods of 0.1 kg with the same inertia, no shapes (nothing collides), sleeping off, the
// given velocity iterations and 3 position iterations per step. Args: links, velocity iterations.
void BM_Box2dChain(benchmark::State& state) {
    constexpr int kPositionIterations = 3;
    const int links = static_cast<int>(state.range(0));
    const int velocityIterations = static_cast<int>(state.range(1));
    const float length = static_cast<float>(Chain::kLinkLength);
    b2World world(b2Vec2(0.0f, -9.81f));
    world.SetAllowSleeping(false);
    b2BodyDef groundDef;
    b2Body* previous = world.CreateBody(&groundDef);
    for (int i = 0; i < links; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = false;
        def.position.Set((static_cast<float>(i) + 0.5f) * length, 0.0f);
        b2Body* rod = world.CreateBody(&def);
        b2MassData mass;
        mass.mass = static_cast<float>(Chain::kLinkMass);
        mass.center.SetZero();
        mass.I = static_cast<float>(qor_scs::test_scenes::RodInertia(Chain::kLinkMass, Chain::kLinkLength));
        rod->SetMassData(&mass);
        b2RevoluteJointDef joint;
        joint.Initialize(previous, rod, b2Vec2(static_cast<float>(i) * length, 0.0f));
        world.CreateJoint(&joint);
        previous = rod;
    }
    const float step = static_cast<float>(kStep);
    world.Step(step, velocityIterations, kPositionIterations);
    for (auto _ : state) {
        world.Step(step, velocityIterations, kPositionIterations);
    }
    SetRateCounters(state);
    benchmark::DoNotOptimize(previous->GetPosition());
}
BENCHMARK(BM_Box2dChain)->ArgNames({"links", "velocity iterations"})->Args({50, kIterationBudget})->Args({8, 6});
#endif

} // namespace

BENCHMARK_MAIN();
