// The town's per-sample step: one iteration is one simulated second (44,100 steps at 400 game seconds per
// simulated second, so 6.7 plot updates). `realtime x` is simulated seconds per second; the campaign needs at
// least 1 with room for the engine beside it.
#include <benchmark/benchmark.h>

#include "campaign/city_model.h"

namespace {

void CitySecond(benchmark::State& state) {
    campaign::CityModel model(1234);
    model.state.requestedPrice = 1e-7;
    model.state.moodSuspended = false;
    for (auto _ : state) {
        for (int32_t i = 0; i < 44100; ++i) {
            model.Update(1.0 / 44100.0, true, false, 1.1e-7, 0.2);
        }
        benchmark::DoNotOptimize(model.state.demand);
    }
    state.counters["realtime x"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CitySecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
