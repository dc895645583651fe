// A synthesiser set up as the simulation host sets up its own (leveler, five channels at 44,100 Hz) with the engine
// room's impulse response loaded, for tests and benchmarks. Calling thread only.
#pragma once

#include <cstdint>
#include <span>

#include "simulation/engine_room_impulse_response.h"
#include "simulation/synthesizer.h"

inline void SetUpAsHostSynthesizer(Synthesizer& synth) {
    synth.levelerTarget = 0.15f;
    synth.levelerMaximumGain = 1.0f;
    synth.levelerMinimumGain = 0.0001f;
    synth.Initialize(Synthesizer::kChannelCount, 44100, 44100, 44100); // Hz: sample, input and output rates
    const std::span<const int16_t> response = EngineRoomImpulseResponse();
    synth.LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
}
