// Steps per second of the rigid-body system at the host's step (1/4900 s): the running engine model's own
// physics step, the engine-sized test linkage, chains of 8 and 50 links, and, where Box2D is installed, the same
// chains built from Box2D revolute joints at the same step and iteration count. Single-threaded. Only equal work
// is set side by side: the chains run a fixed number of sweeps on both sides.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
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

void SetRateCounters(benchmark::State& state, int stepsPerIteration = 1) {
    const double steps = static_cast<double>(state.iterations()) * stepsPerIteration;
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

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one pair of wall-clock reads costs on its own, taken off every timed call below.
double WallPairSeconds() {
    constexpr int kPairs = 100000;
    const double start = WallSeconds();
    for (int i = 0; i < kPairs; ++i) {
        benchmark::DoNotOptimize(WallSeconds());
        benchmark::DoNotOptimize(WallSeconds());
    }
    return (WallSeconds() - start) / kPairs;
}

// The engine model's mechanism as it runs: burner on, throttle open, cranked, then stepped as the host steps it.
// Only the rigid-body system's Process is timed; the model's own work before and after it is not. Reading the
// thread's CPU clock around a call of a few microseconds would cost more than the call here (it is a system
// call), so each batch of steps times Process on the wall clock and scales that by the batch's share of CPU
// time: what a shared core takes away from the thread is taken away in that proportion, and none of it counts.
void BM_RunningEngineProcess(benchmark::State& state) {
    constexpr int kBatch = 490; // 0.1 simulated second
    EngineRig rig;
    rig.OpenUp();
    rig.Run(5.0);
    rig.Crank(0.5, 0.05);
    rig.Run(2.0);
    const double clockCost = WallPairSeconds();
    int64_t sweeps = 0;
    for (auto _ : state) {
        const double batchCpuStart = ThreadCpuSeconds(), batchWallStart = WallSeconds();
        double processWall = 0.0;
        for (int step = 0; step < kBatch; ++step) {
            rig.model->BeforePhysicsStep(EngineRig::kPhysicsStep);
            const double start = WallSeconds();
            rig.system.Process(EngineRig::kPhysicsStep, 1);
            processWall += WallSeconds() - start - clockCost;
            sweeps += rig.solver.iterations;
            rig.model->AfterPhysicsStep();
            for (int i = 0; i < 9; ++i) {
                rig.model->AudioSampleStep(EngineRig::kSampleStep, i / 9.0);
            }
        }
        const double cpuShare = (ThreadCpuSeconds() - batchCpuStart) / (WallSeconds() - batchWallStart);
        state.SetIterationTime(std::max(processWall * std::min(cpuShare, 1.0), 0.0));
    }
    SetRateCounters(state, kBatch);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps) / (state.iterations() * kBatch));
    state.counters["crank rad/s"] = rig.model->bodies[Varnholt::kCrank].angularVelocity;
}
BENCHMARK(BM_RunningEngineProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProcessEngineMechanism(benchmark::State& state) {
    EngineMechanism engine;
    StepScene(state, &engine);
}
BENCHMARK(BM_ProcessEngineMechanism);

// Args: links, sweeps. Tolerance 0 and exactly that many sweeps every step, to set beside Box2D at the same
// velocity iteration count.
void BM_ProcessChain(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    chain.solver.tolerance = 0.0;
    chain.solver.maxIterations = static_cast<int>(state.range(1));
    StepScene(state, &chain);
}
BENCHMARK(BM_ProcessChain)->ArgNames({"links", "sweeps"})->Args({50, kIterationBudget})->Args({8, 6});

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
