// Linear prediction by Burg's method: fits an all-pole model to the latest samples of a signal and extends it,
// so that a gap in a stream can be bridged with a plausible continuation. Simulation thread (audio output).
#pragma once

#include <cstdint>
#include <memory>

class BurgPredictor {
public:
    // Buffers for up to historyLength input samples, `order` coefficients and predictionLength (rounded up to a
    // multiple of 8) predicted samples. Allocates; nothing else does.
    void Initialize(int32_t historyLength, int32_t order, int32_t predictionLength);

    // Fits the model to the last min(count, historyLength) of the count samples x. Fewer samples than the order
    // need fit a lower order (the rest of the coefficients stay 0) and seed the prediction with zeros before
    // the first sample; no samples at all give a silent prediction.
    void ComputeCoefficients(const int16_t* x, int32_t count);
    // Runs the model on from the seed: Prediction(i) for i = 0 .. predictionLength - 1. Only the weights of the
    // stages fitted are applied (none for silence), the others being 0.
    void Extrapolate();

    // The i-th predicted sample after the last input sample (0 <= i < predictionLength).
    double Prediction(int32_t i) const { return prediction[order + i]; }
    int32_t PredictionLength() const { return predictionLength; }
    int32_t Order() const { return order; }

private:
    std::unique_ptr<double[]> coefficients; // order + 1: a[0] = 1, then the predictor's weights
    std::unique_ptr<double[]> forward;      // historyLength: forward prediction errors
    std::unique_ptr<double[]> backward;     // historyLength: backward prediction errors
    std::unique_ptr<double[]> prediction;   // order seed samples, then predictionLength predicted ones
    int32_t historyLength = 0;
    int32_t order = 0;
    int32_t fittedOrder = 0; // stages the last fit reached: the weights past it are 0
    int32_t predictionLength = 0;
};
