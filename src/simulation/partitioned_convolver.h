// Long convolution without delay: a direct FIR for the first taps and frequency-domain stages of growing block
// size for the rest. Synthesiser worker thread only (the response is set on the thread that drives the worker,
// between passes).
//
// Stages: taps [0, 128) direct; then stage i with block L_i = 128 * 8^i convolves the taps [L_i, 8 L_i) (the last
// stage everything up to the response's end). A stage of block L may start no earlier than tap L, which keeps the
// sum free of delay; growing blocks keep the average cost per sample small for responses of tens of thousands of
// taps (a few hundred multiply-adds instead of one per tap).
#pragma once

#include "simulation/fft_convolution_stage.h"
#include "simulation/fir_filter.h"

#include <cstdint>
#include <memory>
#include <vector>

class PartitionedConvolver {
public:
    static constexpr int32_t kDirectTaps = 128; // also the first stage's block size
    static constexpr int32_t kStageGrowth = 8;  // each stage's block is this much longer than the last

    PartitionedConvolver() = default;
    PartitionedConvolver(const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

    // Replaces the response with h[0..length-1] (length < 1 is taken as one zero tap). Output already due from
    // earlier input carries over, faded out over its last quarter, so a change does not click. Allocates.
    void SetImpulse(int32_t length, const float* h);
    // One input sample in, one output sample out. 0 until a response is set. Allocates nothing.
    float Process(float x) {
        float y = direct.Process(x);
        for (const std::unique_ptr<FftConvolutionStage>& stage : stages) {
            y += stage->Process(x);
        }
        if (carried < static_cast<int32_t>(carry.size())) {
            y += carry[carried++];
        }
        return y;
    }
    // Drops all pending output.
    void Reset();

    int32_t Length() const { return length; }
    // The direct part's AVX2/FMA kernel when the processor has it (the default); false selects the portable one.
    bool UseVectorPath(bool enable) { return direct.UseVectorPath(enable); }

private:
    FirFilter direct;
    std::vector<std::unique_ptr<FftConvolutionStage>> stages;
    std::vector<float> carry; // the old response's pending output after a change, faded
    int32_t carried = 0;      // samples of the carry already given out
    int32_t length = 0;       // N taps
};
