// sRGB curves and colour packing. Pure functions; any thread.
#include "kos_color.h"

#include <cmath>

namespace {

// One channel times 255, rounded to nearest (halves away from zero), kept within a byte (NaN gives 0).
uint32_t ToByte(float channel) {
    // The clamp comes before the cast, because converting a float outside the integer's range is
    // undefined. 0.5 becomes 127.5 and then 128.
    return static_cast<uint32_t>(std::fmin(std::fmax(std::round(channel * 255.0f), 0.0f), 255.0f));
}

float FromByte(uint32_t value) {
    return static_cast<float>(value & 0xFFu) / 255.0f;
}

} // namespace

float koColor::EncodeSrgb(float c) {
    // The exponent is 1/2.4, the inverse of the one in DecodeSrgb. Negative values take the
    // straight branch, so pow never gets a negative base.
    return (c < 0.0031308f) ? 12.92f * c : 1.055f * std::pow(c, 0.41666666f) - 0.055f;
}

float koColor::DecodeSrgb(float c) {
    // The limit is the encoded form of the one in EncodeSrgb: 12.92 * 0.0031308 is about 0.04045.
    return (c < 0.04045f) ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

koMath::Vector koColor::LinearToSrgb(koMath::Vector linear) {
    return {EncodeSrgb(linear.x), EncodeSrgb(linear.y), EncodeSrgb(linear.z), linear.w};
}

uint32_t koColor::LinearToSrgbPacked(koMath::Vector linear) {
    const koMath::Vector srgb = LinearToSrgb(linear);
    // Red is the top byte and alpha the lowest, so opaque red is 0xFF0000FF.
    return (ToByte(srgb.x) << 24) | (ToByte(srgb.y) << 16) | (ToByte(srgb.z) << 8) | ToByte(srgb.w);
}

koMath::Vector koColor::SrgbToLinear(float r, float g, float b, float a) {
    return {DecodeSrgb(r), DecodeSrgb(g), DecodeSrgb(b), a};
}

koMath::Vector koColor::SrgbPackedToLinear(uint32_t rgba) {
    return SrgbToLinear(FromByte(rgba >> 24), FromByte(rgba >> 16), FromByte(rgba >> 8), FromByte(rgba));
}

koMath::Vector koColor::SrgbiToLinear(int r, int g, int b, int a) {
    // Nothing is masked or clamped here: 510 enters the curve as 2.0.
    return SrgbToLinear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

koMath::Vector koColor::SrgbHexToLinear(uint32_t rgb, float alpha) {
    return SrgbToLinear(FromByte(rgb >> 16), FromByte(rgb >> 8), FromByte(rgb), alpha);
}
