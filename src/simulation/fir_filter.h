// Long FIR convolution in transposed form, eight lanes per block. Used by the synthesiser's worker thread only.
#pragma once

#include <cstdint>
#include <memory>

class FirFilter {
public:
    FirFilter();
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;

    // Replaces the response with h[0..length-1] (length < 1 is taken as one zero tap). Output already due
    // from earlier input carries over, faded out over its last quarter, so a change does not click.
    void SetImpulse(int32_t length, const float* h);
    // One input sample in, one output sample out. 0 until a response is set.
    float Process(float x);
    // Drops all pending output.
    void Reset();

    int32_t Length() const { return length; }
    // Chooses the AVX2/FMA kernel when the processor has it (the default); false selects the portable one.
    // Returns whether the vector kernel is now in use.
    bool UseVectorPath(bool enable);
    static bool ProcessorHasVectorPath();

private:
    struct AlignedDelete {
        void operator()(float* p) const;
    };
    using AlignedFloats = std::unique_ptr<float[], AlignedDelete>;
    static AlignedFloats AllocateBlocks(int32_t blocks);

    AlignedFloats accumulator;  // (blocks + 64) blocks of 8 floats
    AlignedFloats coefficients; // blocks of 8 floats; block i, lane j holds h[i + j * blocks]
    int32_t length = 0;         // N taps
    int32_t blocks = 0;         // B = ceil(N / 8)
    int32_t position = 0;       // 0..64, accumulator block of the next output
    bool vectorPath = false;
};
