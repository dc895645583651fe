// Fitting word-wrapped text into a box by closing up its lines, then shrinking it.
#include "graphics/wrapped_text_fit.h"

#include "graphics/geometry_text_renderer.h"
#include "graphics/text_instance_list.h"

#include <algorithm>

namespace {

constexpr float kDescent = 0.25f;     // below the baseline, in text heights: room for the descenders
constexpr float kSpacingStep = 0.9f;  // each try closes the lines up by this factor
constexpr float kSizeStep = 0.95f;    // then shrinks the size by this one
constexpr int32_t kMaximumTries = 40; // enough to go from any preferred size to the minimum

} // namespace

float MeasureWrappedHeight(GeometryTextRenderer& renderer, std::string_view text, float width, float size,
                           float lineSpacing) {
    if (size <= 0.0f) {
        return 0.0f;
    }
    const float savedSize = renderer.Size;
    const float savedSpacing = renderer.LineSpacing;
    const float savedX = renderer.CursorX;
    const float savedY = renderer.CursorY;
    // Laid out at unit size from a box top at y = 1, so the first baseline lies at 0.
    renderer.Size = 1.0f;
    renderer.LineSpacing = lineSpacing;
    TextInstanceList glyphs;
    renderer.DrawWrapped(text, {0.0f, -1.0e6f, width / size, 1.0f}, false, &glyphs);
    renderer.Size = savedSize;
    renderer.LineSpacing = savedSpacing;
    renderer.CursorX = savedX;
    renderer.CursorY = savedY;
    if (glyphs.items.empty()) {
        return 0.0f;
    }
    float lowest = 0.0f;
    for (const GlyphInstance& glyph : glyphs.items) {
        lowest = std::min(lowest, glyph.y);
    }
    return size * (1.0f - lowest + kDescent);
}

WrappedTextFit FitWrappedText(GeometryTextRenderer& renderer, std::string_view text, float width, float height,
                              WrappedTextFit preferred, float minLineSpacing, float minSize) {
    WrappedTextFit fit = preferred;
    for (int32_t i = 0; i < kMaximumTries; ++i) {
        if (MeasureWrappedHeight(renderer, text, width, fit.size, fit.lineSpacing) <= height) {
            return fit;
        }
        if (fit.lineSpacing > minLineSpacing) {
            fit.lineSpacing = std::max(fit.lineSpacing * kSpacingStep, minLineSpacing);
        } else if (fit.size > minSize) {
            fit.size = std::max(fit.size * kSizeStep, minSize);
        } else {
            break;
        }
    }
    return fit;
}
