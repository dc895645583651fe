// Steam-engine model benchmark: a running engine (hot boiler, open throttle) stepped as the host steps it.
// Reports physics steps per second and the real-time factor (simulated seconds per real second).
#include <benchmark/benchmark.h>

#include <span>

#include "../../tests/simulation/engine_sound_rig.h"
#include "simulation/engine_room_impulse_response.h"
#include "simulation/synthesizer.h"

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

// The whole model as the host runs it: physics step, nine per-sample steps, each rendered into the channels.
void BM_EngineWithSound(benchmark::State& state) {
    EngineSoundRig rig;
    WarmUp(rig);
    double sum = 0.0;
    for (auto _ : state) {
        rig.StepWithSound([&](const std::array<double, 5>& c) { sum += c[0] + c[1]; });
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime x"] = benchmark::Counter(static_cast<double>(state.iterations()) * EngineRig::kPhysicsStep,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineWithSound)->Unit(benchmark::kMicrosecond);

// The same with the synthesiser rendering on the same thread, as one core would. Arg: the audio quality in
// percent (the game's default is 25).
void BM_EngineWithSynthesizer(benchmark::State& state) {
    EngineSoundRig rig;
    WarmUp(rig);
    Synthesizer synthesizer;
    synthesizer.Initialize(Synthesizer::kChannelCount, 44100, 44100, 44100);
    const std::span<const int16_t> response = EngineRoomImpulseResponse();
    synthesizer.LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
    synthesizer.SetAudioQuality(static_cast<double>(state.range(0)) / 100.0);
    int pending = 0;
    int16_t block[Synthesizer::kMaxPassSamples];
    uint8_t flag = 0;
    const auto sink = [&](const std::array<double, 5>& c) {
        for (int k = 0; k < Synthesizer::kChannelCount; ++k) {
            synthesizer.WriteInput(k == 2 ? 1.0 : c[k], k);
        }
        if (++pending == Synthesizer::kMaxPassSamples) {
            synthesizer.RenderPassInline();
            synthesizer.ReadOutput(pending, block, &flag);
            pending = 0;
        }
    };
    for (auto _ : state) {
        rig.StepWithSound(sink);
    }
    state.counters["realtime x"] = benchmark::Counter(static_cast<double>(state.iterations()) * EngineRig::kPhysicsStep,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineWithSynthesizer)->ArgName("quality%")->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
