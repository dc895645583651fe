// FIR convolution against a direct sum, on both kernels, including the carry-over across a response change.
#include "simulation/fir_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compares the FIR filter, sample by sample, with convolutions summed directly in double
// precision, using repeatable pseudo-random signals and responses. The parameterised tests run
// once on the portable kernel and once on the vector kernel. For a response change the expected
// output has two parts: new input through the new response, and a faded remainder of old input
// through the old one.
std::vector<float> Signal(int32_t count, uint32_t seed) {
    std::vector<float> v(count);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so values run from -1 up to just
        // below 1.
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Output due k samples after the change from input before it, with the old response.
double Pending(const std::vector<float>& x, const std::vector<float>& h, int32_t change, int32_t k) {
    double sum = 0.0;
    for (int32_t m = 0; m < change; ++m) {
        // With the change at 1337, the last old input (m = 1336) has already reached tap 1 at k =
        // 0; taps past the end of the response add nothing.
        const int32_t tap = change + k - m;
        sum += tap < static_cast<int32_t>(h.size()) ? static_cast<double>(x[m]) * h[tap] : 0.0;
    }
    return sum;
}

double Direct(const std::vector<float>& x, const std::vector<float>& h, int32_t from, int32_t n) {
    double sum = 0.0;
    // Input before `from` is left out, so after a change only the samples the new response has
    // seen are counted.
    for (int32_t m = std::max(from, n - static_cast<int32_t>(h.size()) + 1); m <= n; ++m) {
        sum += static_cast<double>(x[m]) * h[n - m];
    }
    return sum;
}

class FirFilterKernels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !FirFilter::ProcessorHasVectorPath()) {
            GTEST_SKIP() << "no AVX2/FMA on this processor";
        }
    }
};

TEST_P(FirFilterKernels, MatchesDirectConvolution) {
    // Lengths around the block size, and one long enough that the window moves back several times.
    for (int32_t length : {1, 7, 8, 9, 100, 1001}) {
        const std::vector<float> h = Signal(length, 7u + length);
        const std::vector<float> x = Signal(1500, 99u);
        FirFilter filter;
        // The call returns the path in use, so a vector run that fell back to the portable kernel
        // fails here.
        EXPECT_EQ(filter.UseVectorPath(GetParam()), GetParam());
        filter.SetImpulse(length, h.data());
        for (int32_t n = 0; n < static_cast<int32_t>(x.size()); ++n) {
            ASSERT_NEAR(filter.Process(x[n]), Direct(x, h, 0, n), 2e-5 * std::sqrt(length) + 1e-6)
                << "length " << length << " sample " << n;
        }
    }
}

TEST_P(FirFilterKernels, CarriesPendingOutputAcrossAResponseChange) {
    struct Change {
        int32_t before, after;
    };
    for (const Change change : {Change{300, 77}, Change{77, 300}, Change{1000, 1000}}) {
        const std::vector<float> oldH = Signal(change.before, 3u);
        const std::vector<float> newH = Signal(change.after, 4u);
        const std::vector<float> x = Signal(2600, 5u);
        // Later than the longest old response, so its history is full, and not a multiple of 8, so
        // the change falls inside a block.
        const int32_t at = 1337;
        FirFilter filter;
        filter.UseVectorPath(GetParam());
        filter.SetImpulse(change.before, oldH.data());
        for (int32_t n = 0; n < at; ++n) {
            filter.Process(x[n]);
        }
        filter.SetImpulse(change.after, newH.data());
        // Responses are counted in whole blocks of 8: 300 becomes 304 and 77 becomes 80. Old
        // output is carried only for the shorter of the two, so going from 300 to 77 cuts it off
        // after 80 samples.
        const int32_t oldLanes = 8 * ((change.before + 7) / 8), newLanes = 8 * ((change.after + 7) / 8);
        for (int32_t k = 0; at + k < static_cast<int32_t>(x.size()); ++k) {
            double expected = Direct(x, newH, at, at + k);
            if (k < std::min(oldLanes, newLanes)) {
                // The remainder keeps full weight for three quarters of the old length, then fades
                // to 0. With 80 lanes, k = 59 still gives 1, k = 60 gives about 0.96 (squared
                // 0.93) and k = 79 gives 0.
                const double c = std::clamp(4.0 * (1.0 - k / (oldLanes - 1.0)), 0.0, 1.0);
                expected += c * c * Pending(x, oldH, at, k);
            }
            ASSERT_NEAR(filter.Process(x[at + k]), expected, 1e-3)
                << change.before << "->" << change.after << " k " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FirFilterKernels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Vector" : "Portable"; });

TEST(FirFilter, IsSilentWithoutAResponseAndAfterReset) {
    FirFilter filter;
    EXPECT_EQ(filter.Process(1.0f), 0.0f);
    const float h[] = {0.5f, 0.25f};
    filter.SetImpulse(2, h);
    // 0.5 and not 0.75: the sample processed before there was a response is not heard later.
    EXPECT_EQ(filter.Process(1.0f), 0.5f);
    filter.Reset();
    EXPECT_EQ(filter.Process(0.0f), 0.0f);
}

} // namespace
