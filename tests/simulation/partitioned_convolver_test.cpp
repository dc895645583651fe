// Partitioned convolution against the direct sum and against the direct filter on the engine's own sound, and the
// carry-over of pending output across a response change.
#include "simulation/partitioned_convolver.h"

#include "engine_sound_rig.h"
#include "simulation/engine_room_impulse_response.h"
#include "simulation/fir_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The unsigned multiply and add wrap modulo 2^32, so a given seed yields the same sequence on each
// run. Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^23 and
// subtracting 1 puts the samples in [-1, 1).
std::vector<float> Noise(int32_t count, uint32_t seed) {
    std::vector<float> v(count);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Sums in double so that its own rounding stays far below the tolerance. n must be a valid index
// into x. With 3 coefficients and n = 5, m runs over 3..5 and meets h[2], h[1], h[0]; at n = 1 the
// start is held at 0, as there is no earlier input.
double Direct(const std::vector<float>& x, const std::vector<float>& h, int32_t n) {
    double sum = 0.0;
    for (int32_t m = std::max(0, n - static_cast<int32_t>(h.size()) + 1); m <= n; ++m) {
        sum += static_cast<double>(x[m]) * h[n - m];
    }
    return sum;
}

// Energy of the difference over the energy of the reference.
struct ErrorRatio {
    double error = 0.0;
    double signal = 0.0;
    void Add(double value, double reference) {
        error += (value - reference) * (value - reference);
        signal += reference * reference;
    }
    // The -100 dB limit used below is an energy ratio of 1e-10, an RMS error of 1e-5 of the
    // reference. A zero error gives minus infinity and passes; 0/0 gives NaN, which fails the
    // comparison.
    double Decibels() const { return 10.0 * std::log10(error / signal); }
};

TEST(PartitionedConvolver, MatchesTheDirectSumAcrossItsStages) {
    // Around the direct part's end, within the first stage, across the second and into the third.
    for (int32_t length : {1, 100, 128, 129, 1000, 1024, 1025, 9000}) {
        const std::vector<float> h = Noise(length, 11u + length);
        // At least three response lengths of input, so that every coefficient takes part for most
        // of the run.
        const std::vector<float> x = Noise(std::max(3 * length, 1500), 5u);
        PartitionedConvolver convolver;
        convolver.SetImpulse(length, h.data());
        ErrorRatio ratio;
        for (int32_t n = 0; n < static_cast<int32_t>(x.size()); ++n) {
            // Compared at the same n, so even one sample of latency would fail.
            ratio.Add(convolver.Process(x[n]), Direct(x, h, n));
        }
        EXPECT_LT(ratio.Decibels(), -100.0) << "length " << length;
    }
}

TEST(PartitionedConvolver, MatchesTheDirectFilterOnTheEngineSoundWithTheRoomResponse) {
    EngineSoundRig rig;
    rig.OpenUp();
    rig.Input().starter = 1.0;
    std::vector<float> sound;
    rig.RunWithSound(1.5, [&](const std::array<double, 5>& c) { sound.push_back(static_cast<float>(c[0] + c[1])); });

    const std::span<const int16_t> room = EngineRoomImpulseResponse();
    std::vector<float> h(room.size());
    std::transform(room.begin(), room.end(), h.begin(), [](int16_t v) { return v / 32768.0f; });
    FirFilter direct;
    PartitionedConvolver convolver;
    direct.SetImpulse(static_cast<int32_t>(h.size()), h.data());
    convolver.SetImpulse(static_cast<int32_t>(h.size()), h.data());
    ErrorRatio ratio;
    for (float x : sound) {
        ratio.Add(convolver.Process(x), direct.Process(x));
    }
    // Without this, a silent recording would surface only as a NaN or infinite ratio.
    ASSERT_GT(ratio.signal, 0.0);
    EXPECT_LT(ratio.Decibels(), -100.0);
}

TEST(PartitionedConvolver, CarriesPendingOutputFadedAcrossAResponseChange) {
    struct Change {
        int32_t before, after;
    };
    for (const Change change : {Change{3000, 77}, Change{77, 3000}, Change{1000, 1000}}) {
        const std::vector<float> oldH = Noise(change.before, 3u);
        const std::vector<float> newH = Noise(change.after, 4u);
        const std::vector<float> x = Noise(8000, 5u);
        const int32_t at = 1337;
        PartitionedConvolver convolver;
        convolver.SetImpulse(change.before, oldH.data());
        for (int32_t n = 0; n < at; ++n) {
            convolver.Process(x[n]);
        }
        convolver.SetImpulse(change.after, newH.data());
        std::vector<float> before(x.begin(), x.begin() + at);
        // Zeros after the change leave only the old response's tail, and keep at + k a valid index
        // for Direct.
        before.resize(x.size(), 0.0f);
        const std::vector<float> after(x.begin() + at, x.end());
        ErrorRatio ratio;
        for (int32_t k = 0; k < static_cast<int32_t>(after.size()); ++k) {
            // The expected fade holds at 1 for three quarters of the old length, then falls
            // linearly to 0 and is squared. For 77 coefficients, k = 57 gives c = 1, k = 66 gives
            // 0.526 (0.277 squared) and k = 76 gives 0.
            const double c = std::clamp(4.0 * (1.0 - k / (change.before - 1.0)), 0.0, 1.0);
            const double pending = k < change.before ? c * c * Direct(before, oldH, at + k) : 0.0;
            ratio.Add(convolver.Process(after[k]), Direct(after, newH, k) + pending);
        }
        EXPECT_LT(ratio.Decibels(), -100.0) << change.before << "->" << change.after;
    }
}

TEST(PartitionedConvolver, IsSilentWithoutAResponseAndAfterReset) {
    PartitionedConvolver convolver;
    EXPECT_EQ(convolver.Process(1.0f), 0.0f);
    const std::vector<float> h = Noise(500, 1u);
    convolver.SetImpulse(500, h.data());
    for (int32_t n = 0; n < 200; ++n) {
        convolver.Process(1.0f);
    }
    convolver.Reset();
    // Outlasts the 499 samples for which the earlier ones would still ring through 500
    // coefficients.
    for (int32_t n = 0; n < 1000; ++n) {
        ASSERT_EQ(convolver.Process(0.0f), 0.0f) << n;
    }
    // An empty response is accepted with a null pointer, reports length 1 and outputs silence.
    convolver.SetImpulse(0, nullptr);
    EXPECT_EQ(convolver.Length(), 1);
    EXPECT_EQ(convolver.Process(1.0f), 0.0f);
}

} // namespace
