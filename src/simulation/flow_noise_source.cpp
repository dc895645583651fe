// Flow-noise source: monopole and turbulence sound of a gas jet. Simulation thread, once per audio sample.
#include "simulation/flow_noise_source.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/serializer.h"
#include "simulation/model_math.h"
#include "simulation/varnholt_constants.h"

namespace {

using varnholt::kPi;
using varnholt::kTwoPi;
constexpr double kKinematicViscosity = 1.48e-5; // m^2/s of air
constexpr double kGateFloor = 1e-18;            // mean squared flow below which the source is silent
constexpr double kGateSpan = 9.9e-17;           // ... and above which it is fully open
constexpr double kFlowNoiseLevel = 0.58;        // typical level of the filtered noise
// Reciprocals of the constants the per-sample law divides by.
constexpr double kPerGateSpan = 1.0 / kGateSpan;
constexpr double kPerViscosity = 1.0 / kKinematicViscosity; // s/m^2
constexpr double kPerNoiseLevel = 1.0 / kFlowNoiseLevel;
constexpr double kPerTwoAudioSteps = 1.0 / (2.0 * kAudioTimeStep); // 1/s, the central differences' factor

} // namespace

double ListenerLevel(const double* position, const double* listener) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double d = position[i] - listener[i];
        sum += d * d;
    }
    return 1.0 / (kTwoPi * std::max(std::sqrt(sum), 0.01));
}

FlowNoiseSource::FlowNoiseSource() {
    SetFlowCutoff(2100.0);
    slowVelocityFilter.SetCutoff(10.0);
    flowPowerFilter.SetCutoff(10.0);
}

void FlowNoiseSource::SetFlowCutoff(double cutoffHz) {
    if (cutoffHz == velocityFilters[0].cutoff && cutoffHz == velocityFilters[1].cutoff) {
        return; // already tuned: owners set their cutoffs every sample
    }
    velocityFilters[0].SetCutoff(cutoffHz);
    velocityFilters[1].SetCutoff(cutoffHz);
}

void FlowNoiseSource::SetArea(double areaM2) {
    area = areaM2;
    width = std::sqrt(areaM2 / kPi);
}

// Monopole: M = d(h)/dt rho A k(d), h the twice-filtered jet speed, as a central difference over two samples.
// Turbulence: T = (sqrt(g) w + 1 - w) I v_slow n / 0.58 with the intensity I = 0.16 / Re^(1/4) of a jet of
// Reynolds number Re = (|v_slow| + 0.1) 2 r / nu, and its pressure dT/dt rho A k(d) likewise.
double FlowNoiseSource::Sample(double v, double q, double rho, double noise, double dt, const double* listener) {
    const double power = flowPowerFilter.Process(q * q);
    v *= ClampLow((power - kGateFloor) * kPerGateSpan, 0.0, 1.0);

    const double s = ClampLow((std::fabs(v) - minimumSpeed) / (maximumSpeed - minimumSpeed), 0.0, 1.0);
    turbulenceNoise.SetTarget((1.0 - s) * minimumCutoff + s * maximumCutoff);
    turbulenceNoise.Process(noise);

    const double h = velocityFilters[1].Process(velocityFilters[0].Process(v));
    const double slow = slowVelocityFilter.Process(v);
    const double level = LevelAt(listener);

    // Both central differences share 1 / (2 dt) and the level factor; every owner steps at the audio rate, whose
    // factor is a constant.
    const double perTwoSteps = dt == kAudioTimeStep ? kPerTwoAudioSteps : 1.0 / (2.0 * dt);
    const double monopole = (h - velocityHistory[1]) * perTwoSteps * rho * area * monopoleGain * level;
    velocityHistory[1] = velocityHistory[0];
    velocityHistory[0] = h;

    const double reynolds = (std::fabs(slow) + 0.1) * 2.0 * width * kPerViscosity;
    // The fourth root and its division are the longest chain of a sample; a quiet jet keeps its Reynolds number
    // from sample to sample (its slow speed settles at zero), so the last intensity serves again.
    if (reynolds != intensityReynolds) {
        intensityReynolds = reynolds;
        lastIntensity = reynolds > 0.0 ? ClampLow(0.16 / std::sqrt(std::sqrt(reynolds)), 0.0, 1.0) : 0.0;
    }
    const double intensity = lastIntensity;
    const OnePoleFilter& noiseFilter = turbulenceNoise.noiseFilter;
    const double w = normalizationWeight;
    const double source =
        (noiseFilter.gainRoot * w + (1.0 - w)) * intensity * slow * noiseFilter.stage[1] * kPerNoiseLevel;
    const double turbulence = (source - turbulenceHistory[1]) * perTwoSteps * rho * area * turbulenceGain * level;
    turbulenceHistory[1] = turbulenceHistory[0];
    turbulenceHistory[0] = source;

    lastMonopole = monopole;
    lastTurbulence = turbulence;
    return monopole + turbulence;
}

double FlowNoiseSource::LevelAt(const double* listener) {
    bool same = levelAtCoordinates >= 0.0;
    for (int i = 0; i < 4 && same; ++i) {
        same = levelCoordinates[i] == position[i] && levelCoordinates[4 + i] == listener[i];
    }
    if (!same) {
        for (int i = 0; i < 4; ++i) {
            levelCoordinates[i] = position[i];
            levelCoordinates[4 + i] = listener[i];
        }
        levelAtCoordinates = ListenerLevel(position, listener);
    }
    return levelAtCoordinates;
}

void FlowNoiseSource::Serialize(Serializer* archive) {
    turbulenceNoise.Serialize(archive);
    secondNoise.Serialize(archive);
    velocityFilters[0].Serialize(archive);
    velocityFilters[1].Serialize(archive);
    slowVelocityFilter.Serialize(archive);
    flowPowerFilter.Serialize(archive);
    for (double* value : {&velocityHistory[0], &velocityHistory[1], &turbulenceHistory[0], &turbulenceHistory[1],
                          &lastMonopole, &lastTurbulence}) {
        archive->SerializeDouble(*value, 0.0, -DBL_MAX, DBL_MAX);
    }
}
