// The town view's colour scheme: sky, horizon, ground and per-row colours from the hour, the season position,
// the weather and the story's tints, computed once at the start of every frame's drawing. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/vec4_buffer.h"
#include "kos_math.h"

namespace campaign {

// a x b per channel.
koMath::Vector MulColor(koMath::Vector a, koMath::Vector b);
// Smootherstep of x clamped to 0..1.
float ClampedSmootherStep(float x);
// Time-of-day index 0..2 over the palettes night, morning, midday, evening, night: 0 before 03:00, 1 from 12:00
// to 14:00, 2 at midnight.
float SkyTimeIndex(float hour);

// What the scheme is computed from.
struct CitySkyInputs {
    float hour = 0.0f;   // 0..24
    float season = 0.0f; // 0..4, wrapping
    float cloudLevel = 0.0f;
    float deviceLevel = 0.0f;
    float summerBlend = 0.0f;
    float compoundGlow = 0.0f; // 0.05 x the compound's event x its light, 0 without a compound
    float mapFade = 0.0f;      // 0 postcard .. 1 map
    float darkMode = 0.0f;     // the application's dark-mode blend
    int32_t gridSize = 3;
    koMath::Vector palette1{0.0f, 0.0f, 0.0f, 1.0f}; // the active palette's colours 1 and 2
    koMath::Vector palette2{1.0f, 1.0f, 1.0f, 1.0f};
};

struct CityColors {
    static constexpr int32_t kRows = 11;

    float light = 1.0f; // 1 - dark mode (smoothed)
    float dark = 0.0f;
    float overcast = 0.0f;
    koMath::Vector dim{1.0f, 1.0f, 1.0f, 1.0f};
    koMath::Vector skyTop;
    koMath::Vector horizon;
    koMath::Vector groundNear; // G0, before the dark-mode mix
    koMath::Vector lowerBandTop;
    koMath::Vector lowerBandBottom;
    koMath::Vector frameCorner;
    std::array<koMath::Vector, kRows> ground; // row 0 is the front row
    std::array<koMath::Vector, kRows> rowLight;
};

class CitySky {
public:
    static constexpr int32_t kMorning = 0;
    static constexpr int32_t kMidday = 1;
    static constexpr int32_t kEvening = 2;
    static constexpr int32_t kNight = 3;

    // Fills each time-of-day palette's top and horizon gradients over the season position 0..4, wrapping.
    void Initialize();
    CityColors Compute(const CitySkyInputs& in) const;
    // Palette `palette`'s top (0) or horizon (1) colour at the season position.
    koMath::Vector Sample(int32_t palette, int32_t which, float season) const;

private:
    std::array<std::array<ColorGradient, 2>, 4> gradients;
};

} // namespace campaign
