// Synthesiser throughput (samples per second; real time is 44,100) at three audio qualities, on the AVX2/FMA
// kernel and on the portable one. Each iteration renders one 270-sample pass on the calling thread: the work
// the worker thread does per pass. Then the convolution alone with the engine-room response: the partitioned
// convolver beside the direct filter it replaced.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "simulation/engine_room_impulse_response.h"
#include "simulation/fir_filter.h"
#include "simulation/partitioned_convolver.h"
#include "simulation/synthesizer.h"

namespace {

void SynthesizerPass(benchmark::State& state) {
    const double quality = static_cast<double>(state.range(0)) / 100.0;
    const bool vector = state.range(1) != 0;
    Synthesizer synth;
    synth.levelerTarget = 0.15f;
    synth.levelerMaximumGain = 1.0f;
    synth.levelerMinimumGain = 0.0001f;
    synth.Initialize(Synthesizer::kChannelCount, 44100, 44100, 44100);
    const auto response = EngineRoomImpulseResponse();
    synth.LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
    if (synth.UseVectorPath(vector) != vector) {
        state.SkipWithError("no AVX2/FMA on this processor");
        return;
    }
    synth.SetAudioQuality(quality);
    synth.SetConvolutionMix(0.6f);
    std::vector<int16_t> out(Synthesizer::kMaxPassSamples);
    int64_t n = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < Synthesizer::kMaxPassSamples; ++i, ++n) {
            synth.WriteInput(0.1 * std::sin(n * 0.031), 0);
            synth.WriteInput(0.05 * std::sin(n * 0.0071), 1);
            synth.WriteInput(1.0, 2);
            synth.WriteInput(0.0, 3);
            synth.WriteInput(0.0, 4);
        }
        synth.RenderPassInline();
        benchmark::DoNotOptimize(synth.ReadOutput(Synthesizer::kMaxPassSamples, out.data(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * Synthesizer::kMaxPassSamples);
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Synthesizer::kMaxPassSamples / 44100.0, benchmark::Counter::kIsRate);
    state.SetLabel(vector ? "avx2-fma" : "portable");
}

BENCHMARK(SynthesizerPass)->ArgNames({"quality%", "vector"})->ArgsProduct({{25, 50, 100}, {1, 0}});

template <typename Convolver> void Convolution(benchmark::State& state) {
    const auto room = EngineRoomImpulseResponse();
    const size_t taps = room.size() * static_cast<size_t>(state.range(0)) / 100;
    std::vector<float> h(taps);
    for (size_t k = 0; k < taps; ++k) {
        h[k] = room[k] / 32768.0f;
    }
    Convolver convolver;
    convolver.SetImpulse(static_cast<int32_t>(taps), h.data());
    std::vector<float> input(Synthesizer::kMaxPassSamples);
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.031));
    }
    float sum = 0.0f;
    for (auto _ : state) {
        for (float x : input) {
            sum += convolver.Process(x);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Synthesizer::kMaxPassSamples / 44100.0, benchmark::Counter::kIsRate);
    state.counters["taps"] = static_cast<double>(taps);
}

BENCHMARK_TEMPLATE(Convolution, PartitionedConvolver)->ArgName("quality%")->Arg(25)->Arg(50)->Arg(100);
BENCHMARK_TEMPLATE(Convolution, FirFilter)->ArgName("quality%")->Arg(25)->Arg(100);

} // namespace

BENCHMARK_MAIN();
