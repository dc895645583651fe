// The four built-in eight-colour palettes that the campaign's city view copies into its colour tables, as linear
// RGBA colours. Built before main runs; read-only afterwards, so any thread may read them.
#pragma once

#include "kos_math.h"

#include <array>

using EightColorPalette = std::array<koMath::Vector, 8>;

extern const std::array<EightColorPalette, 4> kEightColorPalettes;
