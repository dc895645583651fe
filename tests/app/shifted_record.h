// Mangled copies of a saved record for the load envelope tests: a stretch of the record moved by a few bytes, so
// that the fields inside it are read from the wrong place while the record keeps its length (and, past the
// stretch, its section tags), as a multi-byte insertion and a later deletion leave it. Test thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// `whole` with the stretch from the fraction `at` to `at + span` (of its length) moved `shift` bytes later (shift >
// 0: `fill` bytes enter at its start) or -shift bytes earlier (its first bytes are lost, `fill` enters at its end).
inline std::vector<uint8_t> ShiftedRecord(const std::vector<uint8_t>& whole, double at, int shift, uint8_t fill,
                                          double span = 0.05) {
    std::vector<uint8_t> bytes = whole;
    const auto size = static_cast<double>(bytes.size());
    const auto begin = static_cast<std::ptrdiff_t>(at * size);
    const auto end =
        std::min(static_cast<std::ptrdiff_t>((at + span) * size), static_cast<std::ptrdiff_t>(bytes.size()));
    const auto count = static_cast<std::ptrdiff_t>(shift < 0 ? -shift : shift);
    if (end - begin <= count) {
        return bytes;
    }
    auto first = bytes.begin() + begin;
    auto last = bytes.begin() + end;
    if (shift > 0) {
        std::copy_backward(first, last - count, last);
        std::fill(first, first + count, fill);
    } else {
        std::copy(first + count, last, first);
        std::fill(last - count, last, fill);
    }
    return bytes;
}
