// The fourteen linear RGBA colours of the interface, and the fixed light, dark and demon palettes that the
// application blends into the active one each frame. Main thread only.
#pragma once

#include "kos_math.h"

struct ColorPalette {
    static constexpr int kColorCount = 14;

    // Colour by colour (1 - t) this + t other.
    ColorPalette Lerp(const ColorPalette& other, float t) const;

    static ColorPalette Light();
    static ColorPalette Dark();
    static ColorPalette Demon();

    koMath::Vector colors[kColorCount] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                          {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                          {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
};
