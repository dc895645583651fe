// Test rig with sound: the engine rig's model stepped as the host steps it, rendering each audio sample into the
// five channels after its per-sample step, for a listener at the engine. Test thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine_rig.h"

struct EngineSoundRig : EngineRig {
    // Listener at the crank, at distance 0.5, w 1, as the base mode places it.
    std::array<double, 4> listener = {0.134453, -0.0344, 0.5, 1.0};
    std::array<double, 5> channels = {};

    // One physics step, nine samples each rendered into `channels` and handed to `sink(channels)`, and a state
    // tick every 1/600 s.
    template <typename Sink> void StepWithSound(Sink&& sink) {
        model->BeforePhysicsStep(kPhysicsStep);
        system.Process(kPhysicsStep, 1);
        model->AfterPhysicsStep();
        for (int i = 0; i < 9; ++i) {
            model->AudioSampleStep(kSampleStep, i / 9.0);
            channels.fill(0.0);
            model->RenderAudio(channels.data(), listener.data());
            sink(channels);
            ++samples;
        }
        stateTimer -= kPhysicsStep;
        if (stateTimer <= 0.0) {
            stateTimer += 1.0 / 600.0;
            const uint64_t t = samples * 1000000000ull / 44100ull;
            model->inputChannel.Publish(t);
            model->ConsumeInput(t);
            model->PublishState(t);
            model->stateChannel.Consume(t);
        }
    }

    template <typename Sink> void RunWithSound(double seconds, Sink&& sink) {
        const long steps = static_cast<long>(seconds / kPhysicsStep + 0.5);
        for (long i = 0; i < steps; ++i) {
            StepWithSound(sink);
        }
    }
};
