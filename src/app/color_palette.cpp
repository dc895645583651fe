// The interface palettes, given as sRGB and stored linear.
#include "app/color_palette.h"

#include "graphics/math_helpers.h"
#include "kos_color.h"

namespace {

koMath::Vector Hex(uint32_t rgb) {
    return koColor::SrgbHexToLinear(rgb, 1.0f);
}

ColorPalette FromHex(const uint32_t (&hex)[ColorPalette::kColorCount]) {
    ColorPalette palette;
    for (int i = 0; i < ColorPalette::kColorCount; ++i) {
        palette.colors[i] = Hex(hex[i]);
    }
    return palette;
}

} // namespace

ColorPalette ColorPalette::Lerp(const ColorPalette& other, float t) const {
    ColorPalette result;
    for (int i = 0; i < kColorCount; ++i) {
        result.colors[i] = LerpColor(colors[i], other.colors[i], t);
    }
    return result;
}

// Colours 4 and 8 are the warning red mixed with a tenth of colour 1.
ColorPalette ColorPalette::Light() {
    ColorPalette palette = FromHex({0x1F1E2B, 0x4572AE, 0xF3F3FF, 0x00000A, 0x000000, 0x556783, 0xFFFFFF, 0xDDA4A6,
                                    0x000000, 0xC7B2A5, 0xC7B299, 0x95E8A7, 0xFF6782, 0xF4802A});
    const koMath::Vector warning = LerpColor(palette.colors[1], Hex(0xFF0000), 0.9f);
    palette.colors[4] = warning;
    palette.colors[8] = warning;
    return palette;
}

// Colour 0 is the background colour with its red, green and blue at nine tenths.
ColorPalette ColorPalette::Dark() {
    ColorPalette palette = FromHex({0x04080E, 0x04080E, 0xA099F0, 0xFF4A79, 0xD5A56C, 0x1E2032, 0x454779, 0xDC5070,
                                    0x580014, 0x5F718E, 0xBE8372, 0x7AC2A5, 0xAB0046, 0xFF6835});
    koMath::Vector& ground = palette.colors[0];
    ground = {ground.x * 0.9f, ground.y * 0.9f, ground.z * 0.9f, ground.w};
    return palette;
}

// Colour 4 stays unset (opaque black).
ColorPalette ColorPalette::Demon() {
    ColorPalette palette = FromHex({0x0C100B, 0x060003, 0xFFAA80, 0xFFFFFF, 0x000000, 0x342425, 0xFFAA80, 0xFC0054,
                                    0xFC0054, 0xC7B2A5, 0xC7B299, 0x95E8A7, 0xFF0000, 0xF4802A});
    palette.colors[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return palette;
}
