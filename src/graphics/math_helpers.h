// Small shared helpers: colour blending, the anchor points of a rectangle and the save routine of a value with
// a flag. Pure functions and constants; any thread.
#pragma once

#include "kos_math.h"

class Serializer;

// (1 - t) a + t b per component.
inline koMath::Vector LerpColor(koMath::Vector a, koMath::Vector b, float t) {
    return koMath::Lerp(a, b, t);
}

// Fractions (x, y) of a rectangle's width and height from its minimum corner, y up.
struct Anchor {
    float x;
    float y;
};
inline constexpr Anchor AnchorCenter{0.5f, 0.5f};
inline constexpr Anchor AnchorTopLeft{0.0f, 1.0f};
inline constexpr Anchor AnchorTopRight{1.0f, 1.0f};
inline constexpr Anchor AnchorTop{0.5f, 1.0f};
inline constexpr Anchor AnchorBottomRight{1.0f, 0.0f};
inline constexpr Anchor AnchorBottom{0.5f, 0.0f};
inline constexpr Anchor AnchorLeft{0.0f, 0.5f};
inline constexpr Anchor AnchorRight{1.0f, 0.5f};

// The point of a rectangle (min x, min y, max x, max y) at an anchor; z = 0, w = 1.
inline koMath::Vector AnchorPoint(koMath::Vector rect, Anchor anchor) {
    return {rect.x + (rect.z - rect.x) * anchor.x, rect.y + (rect.w - rect.y) * anchor.y, 0.0f, 1.0f};
}

// The point (x, y) of the drawing plane: z = 0, w = 1.
inline koMath::Vector PlanePoint(float x, float y) {
    return {x, y, 0.0f, 1.0f};
}

struct ValueAndFlag {
    double value = 0.0;
    bool flag = false;
};

// The value (default 0, at least 0) and then the flag, in the archive's current direction.
void SerializeValueAndFlag(ValueAndFlag* record, Serializer* archive);
