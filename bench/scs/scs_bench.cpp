// Steps per second of the rigid-body system at the host's step (1/4900 s): the engine-sized linkage and a
// 50-link chain, and, where Box2D is installed, the same chain built from Box2D revolute joints at the same
// step and iteration budget. Single-threaded.
#include <benchmark/benchmark.h>

#include "tests/scs/scenes.h"

#ifdef VNH_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using qor_scs::test_scenes::Chain;
using qor_scs::test_scenes::EngineMechanism;
using qor_scs::test_scenes::kStep;
using qor_scs::test_scenes::Scene;

constexpr int kChainLinks = 50;
constexpr int kIterationBudget = 128; // the host's Gauss-Seidel sweep limit

// Counters: steps per second, the real-time factor at 4900 steps per simulated second and the mean number of
// Gauss-Seidel sweeps per step.
void StepScene(benchmark::State& state, Scene* scene) {
    scene->Run(1); // grows the work storage once
    int64_t sweeps = 0;
    for (auto _ : state) {
        scene->system.Process(kStep, 1);
        sweeps += scene->solver.iterations;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(steps * kStep, benchmark::Counter::kIsRate);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps) / steps);
    benchmark::DoNotOptimize(scene->ConstraintError());
}

void BM_ProcessEngineMechanism(benchmark::State& state) {
    EngineMechanism engine;
    StepScene(state, &engine);
}
BENCHMARK(BM_ProcessEngineMechanism);

// Arg 0: the host's tolerance (0.01, stops early); arg 1: tolerance 0, every step runs all 128 sweeps.
void BM_ProcessChain50(benchmark::State& state) {
    Chain chain(kChainLinks);
    if (state.range(0) == 1) {
        chain.solver.tolerance = 0.0;
    }
    StepScene(state, &chain);
}
BENCHMARK(BM_ProcessChain50)->Arg(0)->Arg(1);

#ifdef VNH_HAVE_BOX2D
// The same chain: 0.05 m rods of 0.1 kg with the same inertia, no shapes (nothing collides), sleeping off,
// 128 velocity iterations and 3 position iterations per step.
void BM_Box2dChain50(benchmark::State& state) {
    constexpr int kPositionIterations = 3;
    const float length = static_cast<float>(Chain::kLinkLength);
    b2World world(b2Vec2(0.0f, -9.81f));
    world.SetAllowSleeping(false);
    b2BodyDef groundDef;
    b2Body* previous = world.CreateBody(&groundDef);
    for (int i = 0; i < kChainLinks; ++i) {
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
    world.Step(step, kIterationBudget, kPositionIterations);
    for (auto _ : state) {
        world.Step(step, kIterationBudget, kPositionIterations);
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(steps * kStep, benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(previous->GetPosition());
}
BENCHMARK(BM_Box2dChain50);
#endif

} // namespace

BENCHMARK_MAIN();
