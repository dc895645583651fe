// Linear prediction: a sine continued from its history, and the short blocks the audio output meets when the
// simulation delivers only a few samples.
#include "app/burg_predictor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/audio_output.h"
#include "audio_test_doubles.h"

namespace {

// Fitted to 135 samples, a sine is continued closely at first; over longer stretches the fitted frequency's
// small bias shows as a phase drift, least at 1 kHz.
TEST(BurgPredictor, ContinuesASine) {
    struct Case {
        double period;    // samples
        int32_t samples;  // predicted samples compared
        double tolerance; // of an amplitude of 10,000
    };
    const Case cases[] = {{44.1, 540, 20.0}, {20.0, 50, 60.0}, {50.0, 50, 60.0}, {100.0, 50, 60.0}};
    for (const Case& c : cases) {
        BurgPredictor predictor;
        predictor.Initialize(135, 110, 540);
        ASSERT_EQ(predictor.PredictionLength(), 544);
        std::vector<int16_t> x(270);
        for (int32_t i = 0; i < 270; ++i) {
            x[static_cast<size_t>(i)] = Sine(i, c.period);
        }
        predictor.ComputeCoefficients(x.data(), 270); // fits the last 135
        predictor.Extrapolate();
        double worst = 0.0;
        for (int32_t k = 0; k < c.samples; ++k) {
            worst = std::max(worst, std::fabs(predictor.Prediction(k) - Sine(270 + k, c.period)));
        }
        EXPECT_LT(worst, c.tolerance) << "period " << c.period << " over " << c.samples << " samples";
    }
}

TEST(BurgPredictor, ShortAndEmptyInputsStayInBoundsAndFinite) {
    BurgPredictor predictor;
    predictor.Initialize(135, 110, 540);
    std::vector<int16_t> x(140);
    for (int32_t i = 0; i < 140; ++i) {
        x[static_cast<size_t>(i)] = Sine(i);
    }
    for (int32_t count = 0; count <= 140; ++count) {
        predictor.ComputeCoefficients(x.data(), count);
        predictor.Extrapolate();
        for (int32_t k = 0; k < predictor.PredictionLength(); ++k) {
            ASSERT_TRUE(std::isfinite(predictor.Prediction(k))) << count << " samples, k " << k;
        }
        if (count == 0) {
            EXPECT_EQ(predictor.Prediction(0), 0.0) << "nothing to go on: silence";
        }
    }
    const std::vector<int16_t> silence(135, 0);
    predictor.ComputeCoefficients(silence.data(), 135);
    predictor.Extrapolate();
    EXPECT_EQ(predictor.Prediction(543), 0.0);
}

// Blocks of 1 to 110 samples are predicted from the rolling history of the stream, so their bridging tail still
// continues the signal.
TEST(BurgPredictor, ShortBlocksOfTheOutputPredictFromTheStreamHistory) {
    HandClock clock;
    ScriptedHost host;
    AudioOutput output;
    output.Initialize(&host, nullptr, &clock);
    host.available = 270;
    output.Update(false);
    for (int32_t n = 1; n <= 110; ++n) {
        host.available = n;
        output.Update(false);
        const SampleRing& ring = output.GetRing();
        const int64_t end = ring.writePosition;
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_NEAR(ring[end + k], Sine(host.next + k), 60) << "block of " << n << ", predicted sample " << k;
        }
    }
}

} // namespace
