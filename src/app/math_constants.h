// Angle constants of the game's drawing and interface code, in one place so that their sources can be compiled
// together. The engine model keeps its own (simulation/varnholt_constants.h). Header-only, any thread.
#pragma once

#include <numbers>

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr float kTwoPiF = 2.0f * std::numbers::pi_v<float>;
