// Acoustic model of gas leaving an orifice: the flow's acceleration (a monopole) plus turbulence noise whose
// brightness and level follow the jet speed, heard at a listener. Owned by value by the engine model, the
// starter and the generator; stepped once per audio sample on the simulation thread.
#pragma once

#include "simulation/filters.h"

class Serializer;

// Level factor 1 / (2 pi max(d, 0.01)) of a source at `position` heard at `listener`, d the distance over all
// four coordinates.
double ListenerLevel(const double* position, const double* listener);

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
    // ListenerLevel for the current position and listener; the owners move neither most samples, so the last
    // level is kept with the coordinates it was computed for.
    double LevelAt(const double* listener);

    double intensityReynolds = -1.0; // Reynolds number of lastIntensity; -1: none computed yet
    double lastIntensity = 0.0;      // turbulence intensity I at intensityReynolds
    double levelCoordinates[8] = {}; // position, then listener, of levelAtCoordinates
    double levelAtCoordinates = -1.0; // -1: none computed yet
};
