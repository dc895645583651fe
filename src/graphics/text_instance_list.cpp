// Caller-kept lists of placed characters. Main thread only.
#include "graphics/text_instance_list.h"

#include "kos_color.h"

// Restyles or empties a kept glyph list in place; a new colour or layer overwrites that of every
// item.
void TextInstanceList::SetColor(koMath::Vector color) {
    const uint32_t packed = koColor::LinearToSrgbPacked(color);
    for (GlyphInstance& item : items) {
        item.color = packed;
    }
}

void TextInstanceList::SetLayer(int16_t layer) {
    for (GlyphInstance& item : items) {
        // A negative layer wraps: -1 is stored as 65535.
        item.layer = static_cast<uint16_t>(layer);
    }
}

void TextInstanceList::ClearOwnedPointers() {
    items.clear();
}
