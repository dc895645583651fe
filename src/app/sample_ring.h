// A ring of 16-bit samples that mirrors a looping device buffer sample for sample, and the exact conversions
// between sample counts and nanoseconds at 44,100 Hz. Used by the audio output on the simulation thread.
#pragma once

#include <cstdint>
#include <memory>

// Whole samples at 44,100 Hz in ns nanoseconds, rounded down; exact for every 64-bit value.
constexpr uint64_t SamplesFromNanoseconds(uint64_t ns) {
    return (ns / 10'000'000) * 441 + (ns % 10'000'000) * 441 / 10'000'000;
}

// Nanoseconds of samples at 44,100 Hz, rounded down; exact for every 64-bit value.
constexpr uint64_t NanosecondsFromSamples(uint64_t samples) {
    return (samples / 441) * 10'000'000 + (samples % 441) * 10'000'000 / 441;
}

class SampleRing {
public:
    // sampleCount zeroed samples at sampleRate Hz, write position 0. Allocates; nothing else does.
    void Initialize(int32_t sampleRate, int32_t sampleCount);
    void Release();

    // Any index, negative or past the end, taken modulo the size. Size must be positive.
    int32_t Wrap(int64_t index) const { return static_cast<int32_t>(((size + index % size) % size)); }
    int16_t& operator[](int64_t index) { return samples[Wrap(index)]; }
    int16_t operator[](int64_t index) const { return samples[Wrap(index)]; }
    // Copies count samples from index start on into destination, wrapping at the end.
    void Read(int16_t* destination, int64_t start, int32_t count) const;

    int32_t writePosition = 0;
    int32_t sampleRate = 0;      // Hz
    int32_t size = 0;            // samples
    double sampleInterval = 0.0; // s

private:
    std::unique_ptr<int16_t[]> samples;
};
