// The format of a sound buffer or source, and the one format the whole system plays. Plain record, any thread.
#pragma once

#include <cstdint>

struct koAudioParameters {
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;          // Hz

    // Bytes of one sample frame (every channel's sample).
    int32_t GetFrameBytes() const { return bitsPerSample / 8 * channels; }

    // Whether the mixer can play this format: 1 to 8 channels of 8-bit unsigned or 16-, 24- or 32-bit signed
    // little-endian samples at a positive rate.
    bool IsPlayable() const {
        const bool wholeBytes = bitsPerSample > 0 && bitsPerSample <= 32 && bitsPerSample % 8 == 0;
        return wholeBytes && channels >= 1 && channels <= 8 && sampleRate > 0;
    }

    bool operator==(const koAudioParameters&) const = default;
};
static_assert(sizeof(koAudioParameters) == 12, "three 32-bit fields");

// Mono, 16-bit, 44,100 Hz: the streamed engine sound, every sound effect and the output device.
inline constexpr koAudioParameters kStreamAudioParameters{1, 16, 44100};
