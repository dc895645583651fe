// Look-ahead automatic gain stage of the synthesiser: the gain follows the envelope of the input while the
// signal itself is delayed by 63 samples, so the gain has come down before a peak leaves. Worker thread only.
#pragma once

#include <cstdint>

class SynthesizerLeveler {
public:
    static constexpr int32_t kDelay = 64; // ring length; the output is the input of kDelay - 1 samples earlier

    // One sample in, one out: 0 until the delay ring has filled, then the delayed sample times the gain.
    float Process(float x);

    float envelope = 0.0f;
    float gain = 1.0f;
    float maximumGain = 1.0f;
    float minimumGain = 0.5f;
    float targetLevel = 0.95f;

private:
    float delay[kDelay] = {};
    int32_t delayStart = 0;
    int32_t delayCount = 0;
};
