// Transposed-form FIR convolution, eight lanes per block (synthesiser worker thread).
//
// With B = ceil(N/8) blocks, lane j of accumulator block (position + i) holds the output due i + j*B samples
// ahead, and coefficient block i lane j holds h[i + j*B]. An input x adds x*h[k] to the output due k ahead
// for every k < 8B: one eight-wide multiply-add per block. The output due now is lane 0 of block `position`;
// that block, shifted down one lane, becomes block position + B (the outputs due (j+1)*B - 1 ahead). The
// window slides one block per sample and is moved back to the start of the buffer every 65 samples.
#include "simulation/fir_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <immintrin.h>

namespace {

constexpr int32_t kLanes = 8;
constexpr int32_t kWindowSlack = 64; // blocks the window may slide before it is moved back

// Fixed eight-lane inner loop over non-aliasing blocks, which the compiler turns into two SSE multiply-adds.
void MultiplyAddPortable(float* __restrict acc, const float* __restrict coef, float x, int32_t blocks) {
    for (int32_t i = 0; i < blocks; ++i) {
        float* __restrict a = acc + i * kLanes;
        const float* __restrict c = coef + i * kLanes;
        for (int32_t j = 0; j < kLanes; ++j) {
            a[j] += x * c[j];
        }
    }
}

__attribute__((target("avx2,fma"))) void MultiplyAddVector(float* acc, const float* coef, float x, int32_t blocks) {
    const __m256 vx = _mm256_set1_ps(x);
    for (int32_t i = 0; i < blocks; ++i) {
        const __m256 a = _mm256_load_ps(acc + i * kLanes);
        _mm256_store_ps(acc + i * kLanes, _mm256_fmadd_ps(vx, _mm256_load_ps(coef + i * kLanes), a));
    }
}

} // namespace

void FirFilter::AlignedDelete::operator()(float* p) const {
    ::operator delete[](p, std::align_val_t(32));
}

FirFilter::AlignedFloats FirFilter::AllocateBlocks(int32_t count) {
    const size_t floats = static_cast<size_t>(count) * kLanes;
    float* p = static_cast<float*>(::operator new[](floats * sizeof(float), std::align_val_t(32)));
    std::fill(p, p + floats, 0.0f);
    return AlignedFloats(p);
}

FirFilter::FirFilter() : vectorPath(ProcessorHasVectorPath()) {}

bool FirFilter::ProcessorHasVectorPath() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool FirFilter::UseVectorPath(bool enable) {
    vectorPath = enable && ProcessorHasVectorPath();
    return vectorPath;
}

void FirFilter::SetImpulse(int32_t newLength, const float* h) {
    const bool zeroTap = newLength < 1 || h == nullptr;
    newLength = std::max(newLength, 1);
    const int32_t newBlocks = (newLength + kLanes - 1) / kLanes;
    AlignedFloats newAccumulator = AllocateBlocks(newBlocks + kWindowSlack);

    // Pending output k of the old layout sits in block position + k mod B0, lane k / B0; it moves to block
    // k mod B, lane k / B of the new layout, faded by c(k)^2 (full for three quarters, then down to 0).
    if (blocks > 0) {
        const int32_t pendingCount = std::min(kLanes * blocks, kLanes * newBlocks);
        const float last = static_cast<float>(kLanes * blocks - 1);
        for (int32_t k = 0; k < pendingCount; ++k) {
            const float c = std::clamp(4.0f * (1.0f - static_cast<float>(k) / last), 0.0f, 1.0f);
            const float value = accumulator[(position + k % blocks) * kLanes + k / blocks];
            newAccumulator[(k % newBlocks) * kLanes + k / newBlocks] = value * c * c;
        }
    }

    AlignedFloats newCoefficients = AllocateBlocks(newBlocks);
    for (int32_t k = 0; k < newLength && !zeroTap; ++k) {
        newCoefficients[(k % newBlocks) * kLanes + k / newBlocks] = h[k];
    }
    accumulator = std::move(newAccumulator);
    coefficients = std::move(newCoefficients);
    length = newLength;
    blocks = newBlocks;
    position = 0;
}

void FirFilter::Reset() {
    if (blocks > 0) {
        std::fill(accumulator.get(), accumulator.get() + (blocks + kWindowSlack) * kLanes, 0.0f);
    }
    position = 0;
}

float FirFilter::Process(float x) {
    if (blocks == 0) {
        return 0.0f;
    }
    float* window = accumulator.get() + position * kLanes;
    if (vectorPath) {
        MultiplyAddVector(window, coefficients.get(), x, blocks);
    } else {
        MultiplyAddPortable(window, coefficients.get(), x, blocks);
    }
    float saved[kLanes];
    std::memcpy(saved, window, sizeof(saved));
    if (position == kWindowSlack) {
        std::memmove(accumulator.get(), accumulator.get() + (kWindowSlack + 1) * kLanes,
                     sizeof(float) * kLanes * static_cast<size_t>(blocks - 1));
        position = 0;
    } else {
        position += 1;
    }
    float* incoming = accumulator.get() + (position + blocks - 1) * kLanes;
    for (int32_t j = 0; j < kLanes - 1; ++j) {
        incoming[j] = saved[j + 1];
    }
    incoming[kLanes - 1] = 0.0f;
    return saved[0];
}
