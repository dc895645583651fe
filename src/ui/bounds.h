// Layout rectangles: the value type every panel and widget cuts its parts out of (slices, insets and bands of
// clamped size placed by an anchor). Pure value computations; any thread.
#pragma once

#include "graphics/math_helpers.h"
#include "kos_math.h"

// A rectangle with y up: x0 left, y0 bottom, x1 right, y1 top. Nothing keeps it upright; the operations below
// neither check nor repair an inverted rectangle.
struct Bounds {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    float CenterX() const { return (x0 + x1) * 0.5f; }
    float CenterY() const { return (y0 + y1) * 0.5f; }

    // The part between fractions a and b of the width (given in either order; outside 0..1 reaches past the
    // edges), full height.
    Bounds HorizontalSlice(float a, float b) const;
    // The part between fractions a and b of the height, measured from the bottom edge, full width.
    Bounds VerticalSlice(float a, float b) const;
    // Each edge moved inward by its margin, but no further than half a margin short of the opposite edge; a
    // margin larger than the size therefore inverts the rectangle. Negative margins grow it.
    Bounds Inset(float marginX, float marginY) const;
    // A full-width band of height minHeight when the rectangle is no taller than that, else of the height clamped
    // to maxHeight (the minimum wins a conflict), placed at the anchor's y fraction of the spare height.
    Bounds FitHeight(float minHeight, float maxHeight, Anchor anchor) const;
    // The twin of FitHeight along x; the anchor's y has no effect.
    Bounds FitWidth(float minWidth, float maxWidth, Anchor anchor) const;

    // The rectangle form (min x, min y, max x, max y) of the graphics helpers.
    static Bounds FromRect(koMath::Vector rect) { return {rect.x, rect.y, rect.z, rect.w}; }
    koMath::Vector ToRect() const { return {x0, y0, x1, y1}; }
    // The point at the anchor, z 0, w 1.
    koMath::Vector PointAt(Anchor anchor) const { return AnchorPoint(ToRect(), anchor); }

    bool operator==(const Bounds&) const = default;
};
static_assert(sizeof(Bounds) == 16, "four floats, in the order x0, y0, x1, y1");
