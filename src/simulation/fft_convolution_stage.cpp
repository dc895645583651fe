// Uniformly partitioned overlap-save convolution stage (synthesiser worker thread; built on the thread that sets
// the response).
#include "simulation/fft_convolution_stage.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// The transform library's planner keeps shared tables: plans are made and destroyed one at a time. Running a
// plan needs no lock.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

fftwf_complex* AsComplex(float* p) {
    return reinterpret_cast<fftwf_complex*>(p);
}

} // namespace

struct FftConvolutionStage::Transforms {
    fftwf_plan forward = nullptr; // 2L reals -> L + 1 bins
    fftwf_plan inverse = nullptr; // L + 1 bins -> 2L reals, unnormalised

    ~Transforms() {
        std::lock_guard<std::mutex> guard(PlannerLock());
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
    }
};

void FftConvolutionStage::FftwFree::operator()(float* p) const {
    fftwf_free(p);
}

FftConvolutionStage::Floats FftConvolutionStage::Allocate(int32_t count) {
    Floats floats(fftwf_alloc_real(static_cast<size_t>(count)));
    std::fill(floats.get(), floats.get() + count, 0.0f);
    return floats;
}

FftConvolutionStage::FftConvolutionStage(int32_t size, const float* taps, int32_t count)
    : blockSize(size), partitions(std::max(1, (count + size - 1) / size)), bins(size + 1),
      stride((bins * 2 + 15) / 16 * 16), transforms(std::make_unique<Transforms>()), input(Allocate(2 * size)),
      output(Allocate(size)), frame(Allocate(2 * size)), spectra(Allocate(partitions * stride)),
      responses(Allocate(partitions * stride)), accumulator(Allocate(bins * 2)) {
    {
        // Planned on arrays of the same alignment as every array the plans later run on; estimating touches none.
        std::lock_guard<std::mutex> guard(PlannerLock());
        transforms->forward = fftwf_plan_dft_r2c_1d(2 * size, frame.get(), AsComplex(accumulator.get()), FFTW_ESTIMATE);
        transforms->inverse = fftwf_plan_dft_c2r_1d(2 * size, AsComplex(accumulator.get()), frame.get(), FFTW_ESTIMATE);
    }
    const float scale = 1.0f / static_cast<float>(2 * size);
    for (int32_t j = 0; j < partitions; ++j) {
        std::fill(frame.get(), frame.get() + 2 * size, 0.0f);
        for (int32_t t = 0; t < size && j * size + t < count; ++t) {
            frame[t] = taps[j * size + t] * scale;
        }
        fftwf_execute_dft_r2c(transforms->forward, frame.get(), AsComplex(responses.get() + j * stride));
    }
    std::fill(frame.get(), frame.get() + 2 * size, 0.0f);
}

FftConvolutionStage::~FftConvolutionStage() = default;

void FftConvolutionStage::Reset() {
    std::fill(input.get(), input.get() + 2 * blockSize, 0.0f);
    std::fill(output.get(), output.get() + blockSize, 0.0f);
    std::fill(spectra.get(), spectra.get() + partitions * stride, 0.0f);
    position = 0;
    newest = 0;
}

void FftConvolutionStage::FinishBlock() {
    // F_{k-1}: the spectrum of the previous and the just completed block; then the completed block moves down.
    newest = newest + 1 == partitions ? 0 : newest + 1;
    fftwf_execute_dft_r2c(transforms->forward, input.get(), AsComplex(spectra.get() + newest * stride));
    std::memcpy(input.get(), input.get() + blockSize, sizeof(float) * static_cast<size_t>(blockSize));

    // sum_j F_{k-1-j} H_j, one complex multiply-add per bin and partition.
    float* __restrict acc = accumulator.get();
    std::fill(acc, acc + bins * 2, 0.0f);
    int32_t slot = newest;
    for (int32_t j = 0; j < partitions; ++j) {
        const float* __restrict f = spectra.get() + slot * stride;
        const float* __restrict h = responses.get() + j * stride;
        for (int32_t b = 0; b < bins * 2; b += 2) {
            acc[b] += f[b] * h[b] - f[b + 1] * h[b + 1];
            acc[b + 1] += f[b] * h[b + 1] + f[b + 1] * h[b];
        }
        slot = slot == 0 ? partitions - 1 : slot - 1;
    }
    fftwf_execute_dft_c2r(transforms->inverse, AsComplex(acc), frame.get());
    std::memcpy(output.get(), frame.get() + blockSize, sizeof(float) * static_cast<size_t>(blockSize));
    position = 0;
}
