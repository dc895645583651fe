// A 64-bit digest of the bytes a frame's drawing reads (draw calls, their object data, the stages' screen data,
// the shared vertices, indices and instances), to tell a frame that would only repeat the picture on screen.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class FrameDigest {
public:
    // Mixes in size bytes at data (none when size is 0). Word-wise, so a few megabytes cost well under a
    // millisecond.
    void Add(const void* data, size_t size);

    // Mixes in one value's bytes; for plain records without padding.
    template <typename T>
    void AddValue(const T& value) {
        Add(&value, sizeof(T));
    }

    uint64_t Value() const { return state; }

private:
    void Mix(uint64_t word);

    uint64_t state = 0x9E3779B97F4A7C15u;
};
