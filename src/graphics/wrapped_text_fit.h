// Fitting word-wrapped text into a box: the text size and line spacing at which a text, wrapped to the box's
// width, ends above the box's bottom. Measures with a glyph renderer without drawing. Main thread only.
#pragma once

#include <string_view>

class GeometryTextRenderer;

struct WrappedTextFit {
    float size = 0.0f;        // text height, world units
    float lineSpacing = 1.0f; // line advance in text heights
};

// The wrapped text's height (the first line's top down to the descenders of its last line) at this size and
// spacing, for a box `width` wide (world units). The renderer's size, spacing and cursor are left as they were.
float MeasureWrappedHeight(GeometryTextRenderer& renderer, std::string_view text, float width, float size,
                           float lineSpacing);

// The preferred size and spacing when the text fits in width x height; otherwise the spacing is first closed
// up towards minLineSpacing, then the size shrinks, never below minSize (a text that does not fit even then
// gets minSize and runs over the bottom).
WrappedTextFit FitWrappedText(GeometryTextRenderer& renderer, std::string_view text, float width, float height,
                              WrappedTextFit preferred, float minLineSpacing, float minSize);
