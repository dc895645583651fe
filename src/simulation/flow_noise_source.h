// Acoustic model of gas leaving an orifice: the flow's acceleration (a monopole) plus turbulence noise whose
// brightness and level follow the jet speed, heard at a listener. Owned by value by the engine model, the
// starter and the generator; stepped once per audio sample on the simulation thread.
#pragma once

#include <cmath>

#include "simulation/filters.h"
#include "simulation/model_math.h"

class Serializer;

// Level factor 1 / (2 pi max(d, 0.01)) of a source at `position` heard at `listener`, d the distance over all
// four coordinates.
double ListenerLevel(const double* position, const double* listener);

// ListenerLevel with the last level kept with the coordinates it was computed for: the sources' owners move
// neither most samples.
struct ListenerLevelCache {
    double Level(const double* position, const double* listener);

    double coordinates[8] = {}; // position, then listener, of `level`
    double level = -1.0;        // -1: none computed yet
};

// The per-sample law of a flow-noise source, shared by the single source and the engine's bank of six (which
// runs it per lane, so each piece is branch-free arithmetic).
namespace flow_noise {

constexpr double kKinematicViscosity = 1.48e-5; // m^2/s of air
constexpr double kGateFloor = 1e-18;            // mean squared flow below which the source is silent
constexpr double kGateSpan = 9.9e-17;           // ... and above which it is fully open
constexpr double kFlowNoiseLevel = 0.58;        // typical level of the filtered noise
// Reciprocals of the constants the per-sample law divides by.
constexpr double kPerGateSpan = 1.0 / kGateSpan;
constexpr double kPerViscosity = 1.0 / kKinematicViscosity; // s/m^2
constexpr double kPerNoiseLevel = 1.0 / kFlowNoiseLevel;
constexpr double kPerTwoAudioSteps = 1.0 / (2.0 * kAudioTimeStep); // 1/s, the central differences' factor

// 0..1: how far the mean squared flow opens the source.
inline double Gate(double power) {
    return ClampLow((power - kGateFloor) * kPerGateSpan, 0.0, 1.0);
}

// Turbulence cutoff (Hz) for jet speed v, between the cutoffs at the minimum and maximum speeds.
inline double TurbulenceCutoff(double v, double minimumSpeed, double maximumSpeed, double minimumCutoff,
                               double maximumCutoff) {
    const double s = ClampLow((std::fabs(v) - minimumSpeed) / (maximumSpeed - minimumSpeed), 0.0, 1.0);
    return (1.0 - s) * minimumCutoff + s * maximumCutoff;
}

// Reynolds number Re = (|v_slow| + 0.1) 2 r / nu of a jet of radius r.
inline double Reynolds(double slow, double width) {
    return (std::fabs(slow) + 0.1) * 2.0 * width * kPerViscosity;
}

// Turbulence intensity I = 0.16 / Re^(1/4), within 0..1.
inline double Intensity(double reynolds) {
    return reynolds > 0.0 ? ClampLow(0.16 / std::sqrt(std::sqrt(reynolds)), 0.0, 1.0) : 0.0;
}

// Turbulence source T = (sqrt(g) w + 1 - w) I v_slow n / 0.58, n the filtered noise, sqrt(g) its gain's root.
inline double TurbulenceSource(double gainRoot, double weight, double intensity, double slow, double noise) {
    return (gainRoot * weight + (1.0 - weight)) * intensity * slow * noise * kPerNoiseLevel;
}

// Sound pressure of a central difference `difference` over two samples: d / (2 dt) rho A gain k(d).
inline double Pressure(double difference, double perTwoSteps, double rho, double area, double gain, double level) {
    return difference * perTwoSteps * rho * area * gain * level;
}

} // namespace flow_noise

struct FlowNoiseSource {
    FlowNoiseSource();

    // Cutoff of both velocity filters (Hz).
    void SetFlowCutoff(double cutoffHz);
    void SetSlowCutoff(double cutoffHz) { slowVelocityFilter.SetCutoff(cutoffHz); }
    // Area (m^2) with the radius of a round orifice of that area.
    void SetArea(double areaM2);
    // Sound pressure of one sample: v jet speed (m/s), q flow (gates the source), rho density (kg/m^3), noise
    // in [-1, 1], dt (s), listener (four coordinates).
    double Sample(double v, double q, double rho, double noise, double dt, const double* listener);
    // Filter and history states only; the parameters are set again by the owner every sample.
    void Serialize(Serializer* archive);

    double minimumSpeed = 0.0;     // m/s
    double maximumSpeed = 30.0;    // m/s
    double minimumCutoff = 500.0;  // Hz at the minimum speed
    double maximumCutoff = 5000.0; // Hz at the maximum speed
    double monopoleGain = 1.0;
    double turbulenceGain = 1.0;
    double area = 1e-6;                   // m^2
    double width = 0.0005641895835477377; // m, orifice radius
    double normalizationWeight = 1.0;     // how far the noise is normalised by its filter gain
    double position[4] = {};              // m
    NoiseChannel turbulenceNoise;
    NoiseChannel secondNoise;         // saved with the source, not sounded
    OnePoleFilter velocityFilters[2]; // smooth the velocity for the monopole
    OnePoleFilter slowVelocityFilter; // velocity for the Reynolds number and turbulence level
    OnePoleFilter flowPowerFilter;    // mean squared flow, gates the source
    double velocityHistory[2] = {};   // filtered velocity one and two samples ago
    double turbulenceHistory[2] = {}; // turbulence source one and two samples ago
    double lastMonopole = 0.0;        // Pa
    double lastTurbulence = 0.0;      // Pa

private:
    double intensityReynolds = -1.0; // Reynolds number of lastIntensity; -1: none computed yet
    double lastIntensity = 0.0;      // turbulence intensity I at intensityReynolds
    ListenerLevelCache listenerLevel;
};
