// Layout rectangle operations.
#include "ui/bounds.h"

#include <algorithm>

// Derives new rectangles from an existing one by arithmetic on its edges, leaving the source
// untouched. Slices scale fractions by the size, while FitHeight and FitWidth take a band length
// from FitLength and let the anchor share out what is left over.
Bounds Bounds::HorizontalSlice(float a, float b) const {
    const float width = Width();
    return {x0 + width * std::min(a, b), y0, x0 + width * std::max(a, b), y1};
}

Bounds Bounds::VerticalSlice(float a, float b) const {
    const float height = Height();
    return {x0, y0 + height * std::min(a, b), x1, y0 + height * std::max(a, b)};
}

Bounds Bounds::Inset(float marginX, float marginY) const {
    // With x from 0 to 10 and marginX 8, the left edge stops at 6 and the right edge at 4.
    return {std::min(x0 + marginX, x1 - marginX / 2), std::min(y0 + marginY, y1 - marginY / 2),
            std::max(x1 - marginX, x0 + marginX / 2), std::max(y1 - marginY, y0 + marginY / 2)};
}

namespace {

// The band length: the minimum when the span is no longer than it, else the span clamped to the maximum.
float FitLength(float span, float minLength, float maxLength) {
    return (span <= minLength) ? minLength : std::min(span, maxLength);
}

} // namespace

Bounds Bounds::FitHeight(float minHeight, float maxHeight, Anchor anchor) const {
    const float height = Height();
    const float band = FitLength(height, minHeight, maxHeight);
    // A band taller than the rectangle makes the spare height negative, so anchor y 1 keeps the
    // top edges level and lets the band hang out below.
    const float bottom = y0 + (height - band) * anchor.y;
    return {x0, bottom, x1, bottom + band};
}

Bounds Bounds::FitWidth(float minWidth, float maxWidth, Anchor anchor) const {
    const float width = Width();
    const float band = FitLength(width, minWidth, maxWidth);
    const float left = x0 + (width - band) * anchor.x;
    return {left, y0, left + band, y1};
}
