// Placed characters that a caller keeps, to re-add them to a text renderer later at an offset and scale
// (GeometryTextRenderer::AddGlyphInstances). Main thread only.
#pragma once

#include "kos_math.h"

#include <cstdint>
#include <vector>

// One placed character.
struct GlyphInstance {
    float x = 0.0f; // world position of the glyph model's origin
    float y = 0.0f;
    uint32_t color = 0xFFFFFFFF; // 0xRRGGBBAA, sRGB-encoded
    float scale = 1.0f;          // the model's scale (text size / font scale)
    int16_t character = 0;       // the character as a signed byte
    uint16_t layer = 0;          // draw layer
};

class TextInstanceList {
public:
    void SetColor(koMath::Vector color); // linear RGBA, packed into every item
    void SetLayer(int16_t layer);        // into every item
    void ClearOwnedPointers();           // drops every item

    std::vector<GlyphInstance> items; // in layout order; owned by the list
};
