// One stage of a partitioned convolution: the taps [L, L + P*L) of a response, convolved block by block in the
// frequency domain (uniformly partitioned overlap-save with FFTs of 2L points). Synthesiser worker thread only.
//
// With x_m the m-th input block of L samples, F_m = FFT(x_{m-1} ++ x_m) and H_j the FFT of the taps
// [L + jL, 2L + jL) zero-padded to 2L, output block k receives the last L samples of IFFT(sum_j F_{k-1-j} H_j).
// Every term uses input blocks up to k - 1 only, so the stage's output for block k is ready the moment block
// k - 1 has come in: together with a direct convolution of the first L taps the whole filter has no delay.
#pragma once

#include <cstdint>
#include <memory>

class FftConvolutionStage {
public:
    // Block size L (a power of two) and the taps h[L .. L + count - 1] it convolves; missing taps count as 0.
    // Plans the transforms and allocates everything here, never while processing.
    FftConvolutionStage(int32_t blockSize, const float* taps, int32_t count);
    ~FftConvolutionStage();
    FftConvolutionStage(const FftConvolutionStage&) = delete;
    FftConvolutionStage& operator=(const FftConvolutionStage&) = delete;

    // The stage's part of the output due with input x, which joins the current block.
    float Process(float x) {
        const float y = output[position];
        input[blockSize + position] = x;
        if (++position == blockSize) {
            FinishBlock();
        }
        return y;
    }
    void Reset(); // drops all input history and pending output

private:
    struct Transforms;
    struct FftwFree {
        void operator()(float* p) const;
    };
    using Floats = std::unique_ptr<float[], FftwFree>; // aligned for the transforms' vector code
    static Floats Allocate(int32_t count);             // zeroed
    void FinishBlock(); // the block is complete: its spectrum into the ring, the next output block computed

    int32_t blockSize;  // L
    int32_t partitions; // P
    int32_t bins;       // L + 1 complex bins of a 2L-point real transform
    int32_t stride;     // floats per stored spectrum: 2 x bins rounded up so every spectrum starts aligned
    int32_t position = 0;
    int32_t newest = 0; // ring slot of the most recent input spectrum
    std::unique_ptr<Transforms> transforms;
    Floats input;       // 2L: the previous block, then the current one
    Floats output;      // L: this stage's output for the current block
    Floats frame;       // 2L scratch of the inverse transform
    Floats spectra;     // P x stride (re, im pairs): the ring of input spectra
    Floats responses;   // P x stride: H_j, scaled by 1 / 2L for the unnormalised inverse
    Floats accumulator; // bins x 2
};
