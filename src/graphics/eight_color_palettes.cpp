// The eight-colour palettes, given in sRGB and converted to linear colours at start-up.
#include "graphics/eight_color_palettes.h"

#include "kos_color.h"

#include <cstdint>

namespace {

// Holds four rows of eight packed sRGB values and converts them once, row p giving palette p in
// the same colour order.
constexpr uint32_t kSrgbPalettes[4][8] = {
    {0x3A98D2, 0xDF9E99, 0x82AEDA, 0xFFB3BB, 0x507AAB, 0xD8C2E5, 0xAABAFF, 0xE8BCD1},
    {0x36A2FF, 0xA6CDF3, 0xACE0FF, 0xE4BD9B, 0x3C94E9, 0xD3CDE6, 0x6F91D1, 0xB1C9FF},
    {0xBD7BB1, 0xE7CAA4, 0xCAB3B9, 0xF87E6A, 0xAF94E9, 0xD3B2A2, 0x84528E, 0xC5B29B},
    {0x333A79, 0x5E4D6F, 0x6A61A5, 0x334C79, 0x333A79, 0x5E4D6F, 0x333A58, 0x574573},
};

} // namespace

// Filled by an initialiser, so those in other source files mustn't read it: they may run first.
const std::array<EightColorPalette, 4> kEightColorPalettes = [] {
    std::array<EightColorPalette, 4> palettes;
    for (size_t p = 0; p < palettes.size(); ++p) {
        for (size_t c = 0; c < palettes[p].size(); ++c) {
            palettes[p][c] = koColor::SrgbHexToLinear(kSrgbPalettes[p][c], 1.0f);
        }
    }
    return palettes;
}();
