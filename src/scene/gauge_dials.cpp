// Needle positions and angles of the engine scene's gauges.
#include "scene/gauge_dials.h"

#include <algorithm>

namespace {
// Converts engine readings to dial positions by linear scales, and dial positions to needle
// angles. A reading takes two steps: a position function first, then the angle function of that
// kind of dial. Only the limit and water temperature positions are clamped here; the others can
// leave 0..1 when a reading is off the scale.
constexpr double kDialStart = 3.8397243543877777;     // rad, 220 degrees
constexpr double kDialEnd = 0.6981317007977778;       // rad, 40 degrees below +x
constexpr double kVacuumFullScalePa = 101591.66;      // 30 inHg
constexpr double kDialZeroCelsius = 273.15;           // K
constexpr double kDialCcPerMinute = 1.666666666666667e-8; // m^3/s
} // namespace

double DialAngle(double s) {
    // The end angle is stored positive and subtracted: s = 0.5 gives 110 - 20 = 90 degrees,
    // straight up.
    return (1.0 - s) * kDialStart - s * kDialEnd;
}

double RateDialAngle(double s) {
    return (1.0 - s) * 3.14159265359;
}

double WhistleHandleAngle(double s) {
    return -s * 0.448549617763;
}

double PressureDialPosition(double pressurePa, double ambientPa) {
    const double g = pressurePa - ambientPa;
    if (g >= 0.0) {
        // Both branches give 0.125 at ambient, so the needle does not jump there. 175 psi gives
        // 0.125 + 0.4375 = 0.5625.
        return 0.125 + 0.875 * g / kPressureFullScalePa;
    }
    return 0.125 * (g + kVacuumFullScalePa) / kVacuumFullScalePa;
}

double LimitDialPosition(double rupturePa, double ambientPa) {
    // Clamping before the offset keeps the result in 0.125..1, out of the vacuum part.
    return 0.125 + 0.875 * std::clamp((rupturePa - ambientPa) / kPressureFullScalePa, 0.0, 1.0);
}

double PressureRateDialPosition(double paPerSecond) {
    return (paPerSecond + 1723.6886973773946) / 3447.3773947547893;
}

double WaterTemperatureDialPosition(double kelvin) {
    return std::clamp((kelvin - kDialZeroCelsius) / 300.0, 0.0, 1.0);
}

double WaterTemperatureRateDialPosition(double kPerSecond) {
    return (kPerSecond + 0.25) * 2.0;
}

double SteamTemperatureDialPosition(double kelvin) {
    return (kelvin - kDialZeroCelsius) / 600.0;
}

double LevelDialPosition(double volumeM3) {
    return volumeM3 / 0.00008000000000000002;
}

double LevelRateDialPosition(double m3PerSecond) {
    return (m3PerSecond + kDialCcPerMinute) / (2.0 * kDialCcPerMinute);
}

double FlowDialPosition(double m3PerSecond) {
    // The offset is half the span, which puts zero flow at 0.5; 4 CC/min gives 12 / 16 = 0.75.
    return (m3PerSecond + 8.0 * kDialCcPerMinute) / (16.0 * kDialCcPerMinute);
}

double SpeedFullScale(double demonFactor) {
    // A factor of 0.5 multiplies the span by 5.5, giving 3850 rpm.
    return kSpeedFullScale * (1.0 + 9.0 * demonFactor);
}

double SpeedDialPosition(double speed, double demonFactor) {
    return speed / SpeedFullScale(demonFactor);
}
