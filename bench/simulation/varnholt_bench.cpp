// Steam-engine model benchmark: a running engine (hot boiler, open throttle) stepped as the host steps it.
// Reports physics steps per second and the real-time factor (simulated seconds per real second).
#include <benchmark/benchmark.h>

#include "../../tests/simulation/engine_rig.h"

namespace {

// An engine brought to steady running: burner on, throttle open, cranked once.
void WarmUp(EngineRig& rig) {
    rig.OpenUp();
    rig.Run(5.0);
    rig.Crank(0.5, 0.05);
    rig.Run(2.0);
}

void BM_RunningEngineStep(benchmark::State& state) {
    EngineRig rig;
    WarmUp(rig);
    for (auto _ : state) {
        rig.Step();
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["realtime x"] = benchmark::Counter(static_cast<double>(state.iterations()) * EngineRig::kPhysicsStep,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunningEngineStep)->Unit(benchmark::kMicrosecond);

// The per-sample side alone (boiler, steam circuit, controls), without the solver.
void BM_AudioSampleStep(benchmark::State& state) {
    EngineRig rig;
    WarmUp(rig);
    int i = 0;
    for (auto _ : state) {
        rig.model->AudioSampleStep(EngineRig::kSampleStep, (i++ % 9) / 9.0);
    }
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioSampleStep)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
