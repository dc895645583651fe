// Conversions between sRGB-encoded and linear colours, and the 0xRRGGBBAA packing. Pure functions; any thread.
#pragma once

#include "kos_math.h"

#include <cstdint>

namespace koColor {

float EncodeSrgb(float linear); // one colour channel, linear -> sRGB
float DecodeSrgb(float srgb);   // one colour channel, sRGB -> linear

koMath::Vector LinearToSrgb(koMath::Vector linear);              // alpha copied
uint32_t LinearToSrgbPacked(koMath::Vector linear);              // 0xRRGGBBAA, channels clamped to 0..255
koMath::Vector SrgbToLinear(float r, float g, float b, float a); // 0..1 each, alpha copied
koMath::Vector SrgbPackedToLinear(uint32_t rgba);                // 0xRRGGBBAA
koMath::Vector SrgbiToLinear(int r, int g, int b, int a);        // 0..255 each
koMath::Vector SrgbHexToLinear(uint32_t rgb, float alpha);       // 0xRRGGBB, alpha copied

} // namespace koColor
