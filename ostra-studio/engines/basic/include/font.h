// The engine's bitmap font: the glyphs of one TrueType file rasterised at one pixel height into an alpha
// atlas texture. Loaded by OstraEngine::LoadFont; main thread only.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <vector>

class koTexture;

namespace obasic {

struct Glyph {
    float x0, y0, x1, y1; // px relative to the pen on the baseline, y down
    float s0, t0, s1, t1; // atlas texture coordinates
    float advance;        // px
};
static_assert(sizeof(Glyph) == 36, "nine floats");

class Font : public koObject {
public:
    Font() : koObject("FONT") {}

    // Null for codes outside firstCode .. firstCode + glyphCount - 1.
    const Glyph* GetGlyph(int code) const;

    float size = 12.0f; // px height rasterised at
    int32_t firstCode = 0;
    int32_t glyphCount = 0;
    std::vector<Glyph> glyphs;
    koTexture* texture = nullptr; // the atlas; owned through the device
};

} // namespace obasic
