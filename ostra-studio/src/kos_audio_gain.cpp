// Loudness arithmetic of audio sources. Pure functions, any thread.
#include "kos_audio_gain.h"

#include <cmath>

namespace koAudioGain {

namespace {
constexpr double kQuarterTurn = 1.5707964f;   // rad, the float constant of the pan law
constexpr double kRightAngle = 1.5707963267948966;   // rad
constexpr double kHundredthsPerDecade = 2000.0;       // 20 dB per decade, in hundredths of a dB
constexpr double kPanHundredthsPerDecade = 20000.0;   // the pan law's larger factor
constexpr double kAttenuationCeiling = 10000.0;

// Converts a finite or infinite value to an integer only after clamping it in floating point.
int32_t TruncateClamped(double value, double low, double high) {
    if (std::isnan(value)) {
        return static_cast<int32_t>(low);
    }
    return static_cast<int32_t>(std::trunc(std::fmin(std::fmax(value, low), high)));
}
} // namespace

int32_t LinearToAttenuation(float linear) {
    if (!(linear > 0.0f)) {
        return kSilence;
    }
    const double hundredths = kHundredthsPerDecade * std::log10(static_cast<double>(linear));
    return TruncateClamped(hundredths, kSilence, kAttenuationCeiling);
}

float AttenuationToLinear(int32_t attenuation) {
    if (attenuation <= kSilence) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, attenuation / kHundredthsPerDecade));
}

PanSetting PanToPlatform(float pan) {
    PanSetting setting;
    const double angle = (static_cast<double>(pan) + 1.0) * 0.5 * kQuarterTurn;
    if (angle >= kRightAngle) {
        setting.platformPan = kPanRight;
        return setting;
    }
    const double r = std::tan(angle);
    if (!(r > 0.0)) {
        setting.platformPan = kPanLeft;
        return setting;
    }
    setting.platformPan = TruncateClamped(kPanHundredthsPerDecade * std::log10(r), kPanLeft, kPanRight);
    setting.panGain = static_cast<float>(1.0 / std::sqrt(1.0 + 1.0 / std::fmax(r, 1.0 / r)));
    return setting;
}

float PanToMonoGain(int32_t platformPan) {
    const float left = (platformPan > 0) ? AttenuationToLinear(-platformPan) : 1.0f;
    const float right = (platformPan < 0) ? AttenuationToLinear(platformPan) : 1.0f;
    return 0.5f * (left + right);
}

} // namespace koAudioGain
