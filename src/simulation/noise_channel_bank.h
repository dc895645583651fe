// Noise channels stepped side by side: every channel does what NoiseChannel::ProcessWithoutGain does, with the
// state laid out one array per filter stage, so that the compiler runs two channels per instruction (the same
// operations per channel, so the same bits). Plain values owned by one user; simulation thread, once per sample.
#pragma once

#include "simulation/filters.h"

class Serializer;

template <int kChannels> struct NoiseChannelBank {
    NoiseChannelBank() {
        OnePoleFilter smoother;
        smoother.SetCoefficient(1000.0, kAudioTimeStep);
        smootherAlpha = smoother.alpha;
    }

    // One audio sample of every channel: smooths each target (1000 Hz), retunes the channel's four-stage noise
    // filter to it and filters that channel's white noise.
    void Step(const double (&whiteNoise)[kChannels]) {
        const double a = smootherAlpha, b = 1.0 - a;
        for (int c = 0; c < kChannels; ++c) {
            smootherStage[0][c] = b * smootherStage[0][c] + a * target[c];
            smootherStage[1][c] = b * smootherStage[1][c] + a * smootherStage[0][c];
            smootherStage[2][c] = b * smootherStage[2][c] + a * smootherStage[1][c];
            smootherStage[3][c] = b * smootherStage[3][c] + a * smootherStage[2][c];
            // OnePoleFilter::SetCoefficient at the audio step, written so that it runs per lane.
            const double cutoffHz = smootherStage[3][c];
            const double wdt = kTwoPiLowPass * cutoffHz * kAudioTimeStep;
            const double alpha = cutoffHz == 0.0 ? 0.0 : wdt / (1.0 + wdt);
            const double beta = 1.0 - alpha;
            noiseStage[0][c] = beta * noiseStage[0][c] + alpha * whiteNoise[c];
            noiseStage[1][c] = beta * noiseStage[1][c] + alpha * noiseStage[0][c];
            noiseStage[2][c] = beta * noiseStage[2][c] + alpha * noiseStage[1][c];
            noiseStage[3][c] = beta * noiseStage[3][c] + alpha * noiseStage[2][c];
        }
    }

    // One channel's state in NoiseChannel::Serialize's order: the smoother's stages, the noise filter's, the
    // target.
    void Serialize(int channel, Serializer* archive) {
        NoiseChannel noise;
        for (int s = 0; s < 4; ++s) {
            noise.smoother.stage[s] = smootherStage[s][channel];
            noise.noiseFilter.stage[s] = noiseStage[s][channel];
        }
        noise.target = target[channel];
        noise.Serialize(archive);
        for (int s = 0; s < 4; ++s) {
            smootherStage[s][channel] = noise.smoother.stage[s];
            noiseStage[s][channel] = noise.noiseFilter.stage[s];
        }
        target[channel] = noise.target;
    }

    double smootherStage[4][kChannels] = {}; // [stage][channel], the smoothed target (Hz) at stage 3
    double noiseStage[4][kChannels] = {};    // [stage][channel], the filtered noise
    double target[kChannels] = {};           // Hz, each channel's cutoff before smoothing
    double smootherAlpha = 0.0;              // of the 1000 Hz smoother, the same for every channel
};
