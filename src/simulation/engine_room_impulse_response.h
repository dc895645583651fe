// The synthesiser's built-in impulse response: computed once, deterministically, then read-only (any thread).
#pragma once

#include <cstdint>
#include <span>

constexpr int32_t kEngineRoomImpulseResponseLength = 44444; // samples at 44,100 Hz

// A small engine room heard through the engine's own body: a direct tap, two damped body modes of the
// boiler shell and base plate, and a diffuse, band-limited reverberant tail decaying over about 0.1 s.
// About 90 % of the energy lies in the first 4,000 samples and 99 % in the first 10,000.
std::span<const int16_t> EngineRoomImpulseResponse();
