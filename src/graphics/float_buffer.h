// A growable float array with a search for the fractional position of a value in an ascending table, used to
// turn distances along a path into path parameters. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class FloatBuffer {
public:
    FloatBuffer() = default;
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    FloatBuffer(FloatBuffer&&) = default;
    FloatBuffer& operator=(FloatBuffer&&) = default;

    // A new array of `newCount` floats (contents unspecified; callers write them). False when out of memory,
    // leaving the buffer empty.
    bool Allocate(uint64_t newCount);
    void Clear(); // frees the array; count 0

    // The position of x in the ascending values as a fraction of the table (0 at the first, 1 at the last),
    // interpolated between neighbours. The walk starts at `hint` (an index; out-of-range hints are clamped) and
    // the nearest index is written to *newHint, so increasing x over successive calls is cheap. Empty table: 0
    // (hint untouched); one value, a NaN x: 0; x beyond either end: 0 or 1.
    float FindNormalized(float x, int64_t hint, int64_t* newHint) const;

    float* GetValues() { return values.get(); }
    const float* GetValues() const { return values.get(); }
    float& operator[](uint64_t index) { return values[index]; }
    uint64_t GetCount() const { return count; }

private:
    std::unique_ptr<float[]> values;
    uint64_t count = 0;
};
