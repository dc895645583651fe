// Look-ahead gain stage: delay and gain limits.
#include "simulation/synthesizer_leveler.h"

#include <gtest/gtest.h>

namespace {

TEST(SynthesizerLeveler, DelaysBy63SamplesAndStaysSilentUntilFull) {
    SynthesizerLeveler leveler;
    leveler.minimumGain = leveler.maximumGain = 1.0f;
    for (int32_t n = 0; n < 63; ++n) {
        EXPECT_EQ(leveler.Process(static_cast<float>(n + 1)), 0.0f) << n;
    }
    for (int32_t n = 63; n < 200; ++n) {
        EXPECT_FLOAT_EQ(leveler.Process(static_cast<float>(n + 1)), static_cast<float>(n - 63 + 1)) << n;
    }
}

TEST(SynthesizerLeveler, GainSettlesWithinItsLimits) {
    struct Case {
        float amplitude, expectedGain;
    };
    // target 0.15: a loud signal is held at the minimum gain, a quiet one at the maximum, a middle one levelled.
    for (const Case c : {Case{1e6f, 0.0001f}, Case{1e-3f, 1.0f}, Case{0.3f, 0.5f}}) {
        SynthesizerLeveler leveler;
        leveler.targetLevel = 0.15f;
        leveler.maximumGain = 1.0f;
        leveler.minimumGain = 0.0001f;
        float out = 0.0f;
        for (int32_t n = 0; n < 2000; ++n) {
            out = leveler.Process(c.amplitude);
        }
        EXPECT_NEAR(leveler.gain, c.expectedGain, c.expectedGain * 1e-3) << c.amplitude;
        EXPECT_NEAR(out, c.amplitude * c.expectedGain, c.amplitude * c.expectedGain * 1e-3);
    }
    SynthesizerLeveler silent;
    EXPECT_EQ(silent.Process(0.0f), 0.0f);
    EXPECT_EQ(silent.gain, 1.0f) << "no envelope, no gain change";
}

} // namespace
