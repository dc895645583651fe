// Glyph lookup and kerning of the game's fonts. Main thread only.
#include "graphics/geometry_font.h"

#include "asset_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Glyph index by character byte; the bytes outside the map hold 0.
constexpr std::array<uint8_t, 256> kGlyphIndexByByte = [] {
    std::array<uint8_t, 256> indices = {};
    for (int i = 0; i < kGlyphCount; ++i) {
        indices[kGlyphCodes[i]] = static_cast<uint8_t>(i);
    }
    return indices;
}();

// Maps the signed value -128..127 to 0..255, the same on platforms where plain char is unsigned:
// 'A' (65) gives 193, byte 0xE9 (-23) gives 105. Load and GetGlyph must both use it, or glyphs are
// looked up in the wrong slot.
int SlotOf(char character) {
    return static_cast<signed char>(character) + 128;
}

} // namespace

int32_t GetGlyphIndex(char character) {
    // The cast comes first because a signed char above 127 would be a negative index.
    return kGlyphIndexByByte[static_cast<uint8_t>(character)];
}

int32_t GeometryFont::Load(const obasic::AssetManager& assets, std::string_view name, float newScale,
                           const FontTables& tables) {
    scale = (std::isfinite(newScale) && newScale > 0.0f) ? newScale : 1.0f;
    metrics = tables.metrics;
    kerning = tables.kerning;
    // A second Load must not keep glyphs of the previous typeface.
    glyphs.fill(std::nullopt);
    int32_t found = 0;
    std::string objectName = "font_" + std::string(name) + "_";
    const size_t prefixLength = objectName.size();
    // The counter is an int: a signed char cannot pass 127, so the loop would not end.
    for (int code = -128; code <= 127; ++code) {
        const char character = static_cast<char>(code);
        // Cuts off the previous round's character, so the name is the prefix plus exactly one
        // byte.
        objectName.resize(prefixLength);
        objectName.push_back(character);
        const obasic::SceneObjectAsset* object = assets.GetSceneObject(objectName);
        if (object == nullptr) {
            continue;
        }
        Glyph glyph;
        glyph.model = object->model;
        glyph.character = character;
        const size_t index = static_cast<size_t>(GetGlyphIndex(character));
        // Without a metrics row the glyph still counts as found, with zero width and bearings.
        if (index < metrics.size()) {
            glyph.leftBearing = metrics[index].leftBearing;
            glyph.width = metrics[index].width;
            glyph.rightBearing = metrics[index].rightBearing;
        }
        glyphs[SlotOf(character)] = glyph;
        ++found;
    }
    return found;
}

float GeometryFont::GetKerning(char first, char second) const {
    // The key takes the characters as unsigned bytes, so pairs with characters above 127 are found too.
    const uint16_t key = KerningKey(static_cast<uint8_t>(first), static_cast<uint8_t>(second));
    // Needs the table sorted by ascending key. The search stops at the first key not below the
    // wanted one, which may belong to another pair, hence the comparison below.
    const auto pair = std::lower_bound(kerning.begin(), kerning.end(), key,
                                       [](const KerningPair& entry, uint16_t wanted) { return entry.key < wanted; });
    return (pair != kerning.end() && pair->key == key) ? pair->adjustment : 0.0f;
}

const GeometryFont::Glyph* GeometryFont::GetGlyph(char character) const {
    const std::optional<Glyph>& glyph = glyphs[SlotOf(character)];
    // Points into the font's own array, so the next Load invalidates what it refers to.
    return glyph.has_value() ? &*glyph : nullptr;
}
