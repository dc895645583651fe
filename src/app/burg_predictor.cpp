// Burg's method (simulation thread, audio output).
//
// With forward errors f and backward errors b, both starting as the signal itself, each stage k chooses the
// reflection coefficient mu = -2 sum(f[j+k+1] b[j]) / D that minimises the summed forward and backward error
// power D, folds it into the coefficients (Levinson step) and updates the errors; D shrinks by (1 - mu^2) and
// by the two error samples that leave the window. The predictor is x[n] = sum_{j>=1} a[j] x[n-j] with the
// coefficients negated at the end.
#include "app/burg_predictor.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinimumPower = 1e-11;       // below this the recursion stops (a silent or exhausted signal)
constexpr double kRelativePowerFloor = 1e-12; // of the initial power: what is left is rounding noise
} // namespace

void BurgPredictor::Initialize(int32_t history, int32_t newOrder, int32_t predictionSamples) {
    historyLength = std::max(history, 1);
    order = std::max(newOrder, 1);
    predictionLength = (std::max(predictionSamples, 1) + 7) / 8 * 8;
    coefficients = std::make_unique<double[]>(static_cast<size_t>(order + 1));
    forward = std::make_unique<double[]>(static_cast<size_t>(historyLength));
    backward = std::make_unique<double[]>(static_cast<size_t>(historyLength));
    prediction = std::make_unique<double[]>(static_cast<size_t>(order + predictionLength));
    coefficients[0] = 1.0;
}

void BurgPredictor::ComputeCoefficients(const int16_t* x, int32_t count) {
    if (count <= 0 || x == nullptr) {
        std::fill(prediction.get(), prediction.get() + order, 0.0);
        fittedOrder = 0; // a silent seed stays silent whatever the weights
        return;
    }
    const int32_t n = std::min(count, historyLength);
    for (int32_t j = 0; j < n; ++j) {
        forward[j] = backward[j] = x[count - n + j];
    }
    // Seed: the last `order` samples, zeros before the first one when there are fewer.
    for (int32_t i = 0; i < order; ++i) {
        const int32_t j = n - order + i;
        prediction[i] = j >= 0 ? forward[j] : 0.0;
    }
    coefficients[0] = 1.0;
    std::fill(coefficients.get() + 1, coefficients.get() + order + 1, 0.0);

    double d = -forward[0] * forward[0] - backward[n - 1] * backward[n - 1];
    for (int32_t j = 0; j < n; ++j) {
        d += 2.0 * forward[j] * forward[j];
    }
    // Stage k reads f[k+1 .. n-1] and b[0 .. n-k-2], so at most n - 2 stages fit the window.
    // In exact arithmetic |mu| <= 1 and the model is stable; once the error power has cancelled down to
    // rounding noise that no longer holds, so the recursion stops there instead of fitting the noise.
    const int32_t stages = std::min(order, n - 2);
    const double floor = std::max(kMinimumPower, d * kRelativePowerFloor);
    int32_t k = 0;
    for (; k < stages && d >= floor; ++k) {
        double dot = 0.0;
        for (int32_t j = 0; j <= n - k - 2; ++j) {
            dot += forward[j + k + 1] * backward[j];
        }
        const double mu = -2.0 / d * dot;
        if (!(std::fabs(mu) < 1.0)) {
            break;
        }
        for (int32_t j = 0; j <= (k + 1) / 2; ++j) {
            const double a = coefficients[j];
            const double b = coefficients[k + 1 - j];
            coefficients[j] = a + mu * b;
            coefficients[k + 1 - j] = b + mu * a;
        }
        for (int32_t j = 0; j <= n - k - 2; ++j) {
            const double f = forward[j + k + 1];
            const double b = backward[j];
            forward[j + k + 1] = f + mu * b;
            backward[j] = b + mu * f;
        }
        d = (1.0 - mu * mu) * d - forward[k + 1] * forward[k + 1] - backward[n - k - 2] * backward[n - k - 2];
    }
    for (int32_t j = 1; j <= order; ++j) {
        coefficients[j] = -coefficients[j];
    }
    fittedOrder = k; // weights past the stages fitted stay exactly 0
}

void BurgPredictor::Extrapolate() {
    for (int32_t i = 0; i < predictionLength; ++i) {
        double sum = 0.0;
        for (int32_t j = 1; j <= fittedOrder; ++j) {
            sum += coefficients[j] * prediction[order + i - j];
        }
        prediction[order + i] = sum;
    }
}
