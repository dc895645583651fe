// Loudness arithmetic of audio sources: linear volume and pan to attenuations in hundredths of a decibel and
// back to the linear gain the mixer applies. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace koAudioGain {

constexpr int32_t kSilence = -10000;     // hundredths of a dB; this and below play nothing
constexpr int32_t kFullLevel = 0;        // hundredths of a dB; the loudest a source may be set
constexpr int32_t kPanLeft = -10000;     // hundredths of a dB taken off the right channel
constexpr int32_t kPanRight = 10000;     // hundredths of a dB taken off the left channel

// trunc(2000 log10(linear)) in hundredths of a dB, at least kSilence. Zero, negative and NaN give kSilence;
// the result is clamped to +10000 before it becomes an integer, so infinity gives 10000 (a value above
// kFullLevel, which sources refuse).
int32_t LinearToAttenuation(float linear);

// 10^(attenuation / 2000); 0 for kSilence and below.
float AttenuationToLinear(int32_t attenuation);

struct PanSetting {
    int32_t platformPan = 0;             // hundredths of a dB, kPanLeft .. kPanRight
    float panGain = 1.0f;                // loudness correction folded into the volume
};

// Pan -1 (left) .. 1 (right); the caller refuses other values. r = tan((pan + 1) / 2 * 1.5707964) is 0 at -1,
// 1 at 0 and counts as infinite at 1 (and wherever the rounded angle reaches a right angle); the platform pan is
// trunc(20000 log10 r) clamped to the pan range, the gain 1 / sqrt(1 + 1 / max(r, 1 / r)).
PanSetting PanToPlatform(float pan);

// The mono output's share of a panned source: the mean of the left and right channel gains, where a positive
// platform pan attenuates the left channel and a negative one the right. 1 at pan 0, 1/2 at either end.
float PanToMonoGain(int32_t platformPan);

} // namespace koAudioGain
