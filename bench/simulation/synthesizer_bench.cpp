// Synthesiser throughput (samples per second; real time is 44,100) at three audio qualities, on the AVX2/FMA
// kernel and on the portable one. Each iteration renders one 270-sample pass on the calling thread: the work
// the worker thread does per pass. Then the convolution alone with the engine-room response: the partitioned
// convolver beside the direct filter it replaced, and, where it is installed, a packaged partitioned convolver
// on the same taps as the reference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../../tests/simulation/host_synthesizer.h"

#include "simulation/engine_room_impulse_response.h"
#include "simulation/fir_filter.h"
#include "simulation/partitioned_convolver.h"
#include "simulation/synthesizer.h"

#ifdef VNH_HAVE_ZITA_CONVOLVER
#include <sched.h>
#include <zita-convolver.h>

#include <map>
#endif

namespace {

void SynthesizerPass(benchmark::State& state) {
    const double quality = static_cast<double>(state.range(0)) / 100.0;
    const bool vector = state.range(1) != 0;
    Synthesizer synth;
    SetUpAsHostSynthesizer(synth);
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

#ifdef VNH_HAVE_ZITA_CONVOLVER
constexpr uint32_t kReferenceBlock = 128;

// A started reference convolver for the given taps of the engine-room response, or null. Each is started once
// and left running until the process ends: stopping one soon after it started can free its buffers while its
// threads still use them.
Convproc* StartedReference(size_t taps) {
    static std::map<size_t, Convproc*> started;
    Convproc*& convolver = started[taps];
    if (convolver != nullptr) {
        return convolver;
    }
    const auto room = EngineRoomImpulseResponse();
    std::vector<float> h(taps);
    for (size_t k = 0; k < taps; ++k) {
        h[k] = room[k] / 32768.0f;
    }
    auto* candidate = new Convproc();
    if (candidate->configure(1, 1, static_cast<uint32_t>(taps), kReferenceBlock, kReferenceBlock, Convproc::MAXPART,
                             0.0f) != 0 ||
        candidate->impdata_create(0, 0, 1, h.data(), 0, static_cast<int32_t>(taps)) != 0 ||
        candidate->start_process(0, SCHED_OTHER) != 0) {
        return nullptr; // never started, so it is left alone too
    }
    convolver = candidate;
    return convolver;
}

// The reference: a packaged partitioned convolver on the same taps, 128-sample blocks (its latency; ours has
// none) and partitions from 128 to 8192. Its longer partitions run on its own threads, so the time counted is the
// whole process's CPU time.
void ReferenceConvolution(benchmark::State& state) {
    const size_t taps = EngineRoomImpulseResponse().size() * static_cast<size_t>(state.range(0)) / 100;
    Convproc* convolver = StartedReference(taps);
    if (convolver == nullptr) {
        state.SkipWithError("the reference convolver did not start");
        return;
    }
    int64_t n = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        float* in = convolver->inpdata(0);
        for (uint32_t i = 0; i < kReferenceBlock; ++i, ++n) {
            in[i] = static_cast<float>(std::sin(static_cast<double>(n % Synthesizer::kMaxPassSamples) * 0.031));
        }
        convolver->process(true);
        const float* out = convolver->outdata(0);
        for (uint32_t i = 0; i < kReferenceBlock; ++i) {
            sum += out[i];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kReferenceBlock / 44100.0, benchmark::Counter::kIsRate);
    state.counters["taps"] = static_cast<double>(taps);
}

BENCHMARK(ReferenceConvolution)->ArgName("quality%")->Arg(25)->Arg(50)->Arg(100)->MeasureProcessCPUTime();
#endif

} // namespace

BENCHMARK_MAIN();
