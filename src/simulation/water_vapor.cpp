// Antoine curves of water. Pure functions, any thread.
#include "simulation/water_vapor.h"

#include <cmath>

namespace {

constexpr double kPaPerMmHg = 133.322;
// Low-temperature curve (1 to 108.27 degrees C) and high-temperature curve.
constexpr double kLowA = 8.07131, kLowB = 1730.63, kLowC = 233.426;
constexpr double kHighA = 8.14019, kHighB = 1810.94, kHighC = 244.485;
constexpr double kCurveSwitchC = 108.2663155;  // degrees C
constexpr double kCurveSwitchPa = 135311.1242; // Pa
constexpr double kLowestPa = 651.3237283;      // Pa, pressure at 1 degree C

} // namespace

double WaterVaporPressure(double temperatureK) {
    const double t = temperatureK - 273.15;
    if (t <= 1.0) {
        return kPaPerMmHg;
    }
    if (t < kCurveSwitchC) {
        return kPaPerMmHg * std::pow(10.0, kLowA - kLowB / (kLowC + t));
    }
    return kPaPerMmHg * std::pow(10.0, kHighA - kHighB / (kHighC + t));
}

double SaturationTemperature(double pressurePa) {
    if (pressurePa <= kLowestPa) {
        return 274.15;
    }
    const double logP = std::log10(pressurePa / kPaPerMmHg);
    if (pressurePa < kCurveSwitchPa) {
        return kLowB / (kLowA - logP) - kLowC + 273.15;
    }
    return kHighB / (kHighA - logP) - kHighC + 273.15;
}
