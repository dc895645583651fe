// Mangled copies of a saved record for the load envelope tests: bytes inserted or removed part-way, so that every
// later field is read from the wrong place. Test thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `whole` with `shift` bytes of `fill` inserted (shift > 0) or -shift bytes removed (shift < 0) at the fraction
// `at` (0..1) of its length.
inline std::vector<uint8_t> ShiftedRecord(const std::vector<uint8_t>& whole, double at, int shift, uint8_t fill) {
    std::vector<uint8_t> bytes = whole;
    const auto where = bytes.begin() + static_cast<std::ptrdiff_t>(at * static_cast<double>(bytes.size()));
    if (shift < 0) {
        bytes.erase(where, where - shift);
    } else {
        bytes.insert(where, static_cast<size_t>(shift), fill);
    }
    return bytes;
}
