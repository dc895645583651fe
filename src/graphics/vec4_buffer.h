// A growable array of four-float samples spread evenly over a parameter range, sampled linearly: colour ramps,
// curve points and graph point lists. Main thread only.
#pragma once

#include "kos_math.h"

#include <cstdint>
#include <memory>

class Vec4Buffer {
public:
    Vec4Buffer() = default;
    Vec4Buffer(const Vec4Buffer&) = delete;
    Vec4Buffer& operator=(const Vec4Buffer&) = delete;
    Vec4Buffer(Vec4Buffer&&) = default;
    Vec4Buffer& operator=(Vec4Buffer&&) = default;

    // Takes the new range and count. Within the capacity the samples stay as they are; beyond it a new
    // zero-filled array of exactly `newCount` samples replaces them. Callers then write the samples.
    void Resize(float newMinimum, float newMaximum, uint64_t newCount);
    // The linearly interpolated sample at parameter x; sample k stands at minimum + (maximum - minimum) k /
    // (count - 1). Outside the range the end samples; with one sample that sample; with none (or a NaN x) zeros.
    koMath::Vector Sample(float x) const;

    koMath::Vector* GetSamples() { return samples.get(); }
    const koMath::Vector* GetSamples() const { return samples.get(); }
    koMath::Vector& operator[](uint64_t index) { return samples[index]; }
    const koMath::Vector& operator[](uint64_t index) const { return samples[index]; }
    uint64_t GetCount() const { return count; }
    uint64_t GetCapacity() const { return capacity; }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }

private:
    koMath::Vector Interpolate(uint64_t j, float x) const;

    float minimum = 0.0f;
    float maximum = 0.0f;
    std::unique_ptr<koMath::Vector[]> samples;
    uint64_t count = 0;
    uint64_t capacity = 0;
};

// Most buffers sampled this way are colour ramps.
using ColorGradient = Vec4Buffer;
