// Sample format of a sound buffer or file: shared by the audio system and the wave-file reader. Plain record.
#pragma once

#include <cstdint>

struct koAudioParameters {
    int32_t channelCount = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;       // Hz

    int32_t GetBytesPerFrame() const { return bitsPerSample / 8 * channelCount; }
};
static_assert(sizeof(koAudioParameters) == 12, "three 32-bit fields");
