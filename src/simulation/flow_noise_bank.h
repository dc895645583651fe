// Flow-noise sources stepped side by side: every lane does what FlowNoiseSource::Sample does at the audio rate,
// with the state laid out one array per filter stage, so that the compiler runs two lanes per instruction (the
// same operations per lane, so the same bits). The engine's six sources; simulation thread, once per sample.
#pragma once

#include <cmath>
#include <utility>

#include "simulation/filters.h"
#include "simulation/flow_noise_source.h"
#include "simulation/varnholt_constants.h"

class Serializer;

template <int kLanes> struct FlowNoiseBank {
    FlowNoiseBank() {
        const FlowNoiseSource source;
        smootherAlpha = source.turbulenceNoise.smoother.alpha;
        for (int c = 0; c < kLanes; ++c) {
            flowCutoff[c] = source.velocityFilters[0].cutoff;
            flowAlpha[c] = source.velocityFilters[0].alpha;
            slowAlpha[c] = source.slowVelocityFilter.alpha;
            powerAlpha[c] = source.flowPowerFilter.alpha;
            minimumSpeed[c] = source.minimumSpeed;
            maximumSpeed[c] = source.maximumSpeed;
            minimumCutoff[c] = source.minimumCutoff;
            maximumCutoff[c] = source.maximumCutoff;
            monopoleGain[c] = source.monopoleGain;
            turbulenceGain[c] = source.turbulenceGain;
            normalizationWeight[c] = source.normalizationWeight;
            area[c] = source.area;
            width[c] = source.width;
        }
    }

    // Cutoff of a lane's two velocity filters (Hz).
    void SetFlowCutoff(int lane, double cutoffHz) {
        if (cutoffHz != flowCutoff[lane]) { // owners set their cutoffs every sample
            flowCutoff[lane] = cutoffHz;
            flowAlpha[lane] = Coefficient(cutoffHz);
        }
    }
    void SetSlowCutoff(int lane, double cutoffHz) { slowAlpha[lane] = Coefficient(cutoffHz); }
    // Area (m^2) with the radius of a round orifice of that area.
    void SetArea(int lane, double areaM2) {
        area[lane] = areaM2;
        width[lane] = std::sqrt(areaM2 / varnholt::kPi);
    }

    // One audio sample of every lane: FlowNoiseSource::Sample(v, q, rho, noise, kAudioTimeStep, listener) into
    // `pressure`. Its intensity is taken every sample (the single source keeps it while the Reynolds number
    // holds; the value is the same).
    void Step(const double (&v)[kLanes], const double (&q)[kLanes], const double (&rho)[kLanes],
              const double (&noise)[kLanes], const double* listener, double (&pressure)[kLanes]) {
        using namespace flow_noise;
        double level[kLanes];
        for (int c = 0; c < kLanes; ++c) {
            level[c] = levels[c].Level(position[c], listener);
        }
        for (int c = 0; c < kLanes; ++c) {
            const double gated = v[c] * Gate(Stages(powerStage, c, powerAlpha[c], q[c] * q[c]));

            target[c] = TurbulenceCutoff(gated, minimumSpeed[c], maximumSpeed[c], minimumCutoff[c], maximumCutoff[c]);
            // NoiseChannel::Process: the smoothed target retunes the noise filter, written so that it runs per lane.
            const double cutoffHz = Stages(smootherStage, c, smootherAlpha, target[c]);
            const double wdt = kTwoPiLowPass * cutoffHz * kAudioTimeStep;
            // The root is taken for every lane and kept by those at zero. Adding 0 gives back every value the root
            // holds (none is -0), and keeps the compiler from making the store conditional, which would stop the
            // lanes running together.
            const double root = NoiseGainRoot(cutoffHz);
            gainRoot[c] = cutoffHz != 0.0 ? root : gainRoot[c] + 0.0;
            Stages(noiseStage, c, cutoffHz == 0.0 ? 0.0 : wdt / (1.0 + wdt), noise[c]);

            const double h =
                Stages(velocityStage[1], c, flowAlpha[c], Stages(velocityStage[0], c, flowAlpha[c], gated));
            const double slow = Stages(slowStage, c, slowAlpha[c], gated);

            const double monopole =
                Pressure(h - velocityHistory[1][c], kPerTwoAudioSteps, rho[c], area[c], monopoleGain[c], level[c]);
            velocityHistory[1][c] = velocityHistory[0][c];
            velocityHistory[0][c] = h;

            const double source = TurbulenceSource(gainRoot[c], normalizationWeight[c],
                                                   Intensity(Reynolds(slow, width[c])), slow, noiseStage[1][c]);
            const double turbulence = Pressure(source - turbulenceHistory[1][c], kPerTwoAudioSteps, rho[c], area[c],
                                               turbulenceGain[c], level[c]);
            turbulenceHistory[1][c] = turbulenceHistory[0][c];
            turbulenceHistory[0][c] = source;

            lastMonopole[c] = monopole;
            lastTurbulence[c] = turbulence;
            pressure[c] = monopole + turbulence;
        }
    }

    // One lane's state in FlowNoiseSource::Serialize's format.
    void Serialize(int lane, Serializer* archive) {
        FlowNoiseSource source;
        Exchange(lane, source);
        source.Serialize(archive);
        Exchange(lane, source);
    }

    // Parameters per lane (FlowNoiseSource's defaults).
    double minimumSpeed[kLanes];  // m/s
    double maximumSpeed[kLanes];  // m/s
    double minimumCutoff[kLanes]; // Hz at the minimum speed
    double maximumCutoff[kLanes]; // Hz at the maximum speed
    double monopoleGain[kLanes];
    double turbulenceGain[kLanes];
    double normalizationWeight[kLanes]; // how far the noise is normalised by its filter gain
    double area[kLanes];                // m^2
    double width[kLanes];               // m, orifice radius
    double position[kLanes][4] = {};

    // State, [stage][lane]: the turbulence noise's smoother and filter, the velocity filters, the slow velocity
    // and the mean squared flow.
    double smootherStage[4][kLanes] = {};
    double noiseStage[4][kLanes] = {};
    double target[kLanes] = {};
    double gainRoot[kLanes] = {}; // of the noise filter at its last cutoff that was not zero
    double velocityStage[2][4][kLanes] = {};
    double slowStage[4][kLanes] = {};
    double powerStage[4][kLanes] = {};
    double velocityHistory[2][kLanes] = {};
    double turbulenceHistory[2][kLanes] = {};
    double lastMonopole[kLanes] = {};   // Pa
    double lastTurbulence[kLanes] = {}; // Pa
    NoiseChannel secondNoise[kLanes];   // saved with each lane, not sounded

private:
    static double Coefficient(double cutoffHz) {
        OnePoleFilter filter;
        filter.SetCoefficient(cutoffHz, kAudioTimeStep);
        return filter.alpha;
    }

    // OnePoleFilter::Process on one lane of `stage`; returns stage 4.
    static double Stages(double (&stage)[4][kLanes], int c, double alpha, double x) {
        const double b = 1.0 - alpha;
        stage[0][c] = b * stage[0][c] + alpha * x;
        stage[1][c] = b * stage[1][c] + alpha * stage[0][c];
        stage[2][c] = b * stage[2][c] + alpha * stage[1][c];
        stage[3][c] = b * stage[3][c] + alpha * stage[2][c];
        return stage[3][c];
    }

    // Swaps a lane's saved state with a single source's.
    void Exchange(int lane, FlowNoiseSource& source) {
        for (int s = 0; s < 4; ++s) {
            std::swap(smootherStage[s][lane], source.turbulenceNoise.smoother.stage[s]);
            std::swap(noiseStage[s][lane], source.turbulenceNoise.noiseFilter.stage[s]);
            std::swap(velocityStage[0][s][lane], source.velocityFilters[0].stage[s]);
            std::swap(velocityStage[1][s][lane], source.velocityFilters[1].stage[s]);
            std::swap(slowStage[s][lane], source.slowVelocityFilter.stage[s]);
            std::swap(powerStage[s][lane], source.flowPowerFilter.stage[s]);
        }
        std::swap(target[lane], source.turbulenceNoise.target);
        std::swap(secondNoise[lane], source.secondNoise);
        for (int i = 0; i < 2; ++i) {
            std::swap(velocityHistory[i][lane], source.velocityHistory[i]);
            std::swap(turbulenceHistory[i][lane], source.turbulenceHistory[i]);
        }
        std::swap(lastMonopole[lane], source.lastMonopole);
        std::swap(lastTurbulence[lane], source.lastTurbulence);
    }

    double flowCutoff[kLanes];  // Hz, of both velocity filters
    double flowAlpha[kLanes];   // their coefficient
    double slowAlpha[kLanes];   // of the slow velocity's filter
    double powerAlpha[kLanes];  // of the mean squared flow's filter
    double smootherAlpha = 0.0; // of the 1000 Hz target smoother, the same for every lane
    ListenerLevelCache levels[kLanes];
};
