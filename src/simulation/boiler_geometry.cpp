// Boiler vessel geometry and circle overlap. Simulation thread.
#include "simulation/boiler_geometry.h"

#include <algorithm>
#include <cmath>

#include "simulation/varnholt_constants.h"

namespace {

using varnholt::kPi;

// x^(3/2) as x sqrt(x): within a unit in the last place of the power, and a square root costs a fraction of it
// (the wetted wall is asked for every sample). NaN for a negative x, as the power gives.
double PowerThreeHalves(double x) {
    return x * std::sqrt(x);
}

} // namespace

void BoilerGeometry::Initialize(double a, double heightM, double pipeRadiusM, double pipeLengthM) {
    shapeFactor = a;
    topPipeRadius = pipeRadiusM;
    topPipeLength = pipeLengthM;
    height = heightM;
    vesselVolume = kPi * a * a * heightM * heightM / 4.0;
    totalWallArea = 2.0 * (kPi * a / 6.0) * (PowerThreeHalves(2.0 * heightM + a * a) - a * a * a);
    totalWallAreaCopy = totalWallArea;
}

double BoilerGeometry::TopPipeVolume() const {
    return kPi * topPipeRadius * topPipeRadius * topPipeLength;
}

double BoilerGeometry::SurfaceAreaAt(double level) const {
    const double a2 = shapeFactor * shapeFactor;
    if (level <= height / 2.0) {
        return kPi * a2 * level;
    }
    return std::max(kPi * topPipeRadius * topPipeRadius, kPi * a2 * (height - level));
}

double BoilerGeometry::FootprintAt(double level) const {
    return kPi * shapeFactor * shapeFactor * std::min(level, height / 2.0);
}

double BoilerGeometry::FullFootprint() const {
    return kPi * shapeFactor * shapeFactor * height / 2.0;
}

double BoilerGeometry::WettedWallAt(double level) const {
    const double a = shapeFactor;
    const double a3 = a * a * a;
    if (level > height) {
        return totalWallArea;
    }
    if (level > height / 2.0) {
        return totalWallArea - (kPi * a / 6.0) * (PowerThreeHalves(4.0 * (height - level) + a * a) - a3);
    }
    return (kPi * a / 6.0) * (PowerThreeHalves(4.0 * level + a * a) - a3);
}

double BoilerGeometry::LevelForVolume(double volume) const {
    const double a2 = shapeFactor * shapeFactor;
    if (volume > vesselVolume) {
        return height + (volume - vesselVolume) / (kPi * topPipeRadius * topPipeRadius);
    }
    if (volume > vesselVolume / 2.0) {
        return height - std::sqrt(2.0 * (vesselVolume - volume) / (kPi * a2));
    }
    return std::sqrt(std::max(0.0, 2.0 * volume / (kPi * a2)));
}

double CircleOverlapArea(double r1, double r2, double d) {
    const double big = std::max(r1, r2);
    const double small = std::min(r1, r2);
    if (!(small > 0.0)) {
        return 0.0; // a point circle covers nothing (and would give 0 * acos(0 / 0))
    }
    if (d <= big - small) {
        return kPi * small * small;
    }
    const double x = (big * big - small * small + d * d) / (2.0 * d);
    const double y = d - x;
    const double bigChord = big * big - x * x;
    const double smallChord = small * small - y * y;
    if (bigChord < 0.0 || smallChord < 0.0) {
        return 0.0;
    }
    return big * big * std::acos(x / big) - x * std::sqrt(bigChord) + small * small * std::acos(y / small) -
           y * std::sqrt(smallChord);
}
