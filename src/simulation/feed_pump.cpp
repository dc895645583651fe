// Feed pump of the boiler. Simulation thread.
#include "simulation/feed_pump.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/serializer.h"
#include "simulation/gas_system.h"
#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

// Levels relative to the gauge zero 0.01985 m: the dip tube is covered from 0.0065189 m to 0.0081375 m.
constexpr double kDipTubeOffset = 0.0133311;          // m
constexpr double kDipTubeSpan = 0.0016186;            // m
constexpr double kPumpHeadOffset = 0.0570169;         // m, water column below the gauge zero down to the pump
constexpr double kWaterWeight = 1000.0 * 9.81;        // Pa per m of water
constexpr double kStrongestPump = 2068426.4368528735; // Pa gauge (300 psi)

// Below these the pump is at rest: an inlet setting under 1e-9 delivers under 1e-14 kg/s, a drain state under
// 1e-9 drains under 2e-11 kg/s (70 micrograms an hour), and a smoothed flow under 1e-12 kg/s shows as zero.
constexpr double kRestingInlet = 1e-9;
constexpr double kRestingDrain = 1e-9;
constexpr double kRestingFlow = 1e-12; // kg/s

} // namespace

void FeedPump::Bind(const GasSystem* boilerSteam, const Varnholt* owner) {
    boiler = boilerSteam;
    model = owner;
}

double FeedPump::DrainOpening() const {
    const double b = model->waterLevel - kGaugeZero;
    return drainState * Clamp01(1.0 - (b + kDipTubeOffset) / kDipTubeSpan);
}

void FeedPump::Update(double dt) {
    inletCopy = waterInlet;
    // At rest the pump moves no water whatever the boiler does, so the step is skipped; the drain state and the
    // smoothed flow, which only approach zero, are settled there.
    if (waterInlet < kRestingInlet && drainSwitch == 0.0 && drainState < kRestingDrain &&
        std::fabs(smoothedWaterFlow) < kRestingFlow) {
        drainState = 0.0;
        waterFlow = 0.0;
        smoothedWaterFlow = 0.0;
        return;
    }
    const EngineParameters& p = model->parameters;
    drainState += (drainSwitch - drainState) * dt / (dt + 0.01);

    const double b = model->waterLevel - kGaugeZero;
    const double immersion = Clamp01((b + kDipTubeOffset) / kDipTubeSpan);
    const double delivery = (1.0 - drainState) * maximumPressure + p.ambientPressure;
    const double boilerSide = model->BoilerPressure() + std::max(0.0, b + kPumpHeadOffset) * kWaterWeight;
    const double smaller = std::min(delivery, boilerSide);
    const double ratio = smaller == 0.0 ? 2.0 : std::max(delivery, boilerSide) / smaller;

    const double freeFilter = p.filterCapacity > 0.0 ? 1.0 - model->filterLoad / p.filterCapacity : 1.0;
    const double open = Clamp01(freeFilter / 0.1);
    const double sedimentCover = Clamp01((model->sedimentLevel - kGaugeZero + kDipTubeOffset) / kDipTubeSpan);

    double r =
        ((0.1 * (1.0 - open) + open) * p.pumpFlowFactor * (1.0 - drainState) + drainState) * (1.0 - sedimentCover);
    r *= (ratio > 1.0 && ratio < 2.0) ? (ratio - 1.0) * flowConstant : flowConstant;
    if (delivery <= boilerSide) {
        r = -std::min(40.0 * r, 0.02);
    }
    const double w = waterInlet;
    const double w5 = w * w * w * w * w;
    waterFlow =
        (w5 * 0.999 + w * 0.001) * std::max(r, 0.0) * (1.0 - drainState) + std::min(r, 0.0) * immersion * drainState;
    smoothedWaterFlow += (waterFlow - smoothedWaterFlow) * dt / (dt + 0.1);
}

void FeedPump::Serialize(Serializer* archive) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Up to the campaign's strongest pump (300 psi); the default is the pump's own 250 psi.
    archive->SerializeDouble(&maximumPressure, FeedPump{}.maximumPressure, 0.0, kStrongestPump);
    for (double* value : {&waterFlow, &smoothedWaterFlow}) {
        archive->SerializeDouble(value, 0.0, -kLargest, kLargest);
    }
    // The rating of a damaged save falls back to the pump's own: a lost value must not stop the pump for good.
    archive->SerializeDouble(&flowConstant, FeedPump{}.flowConstant, -kLargest, kLargest);
    for (double* value : {&drainSwitch, &drainState, &inletCopy, &waterInlet}) {
        archive->SerializeDouble(value, 0.0, -kLargest, kLargest);
    }
}
