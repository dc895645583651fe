// sRGB curves and colour packing.
#include "kos_color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Color, LinearToPacked) {
    struct Case {
        koMath::Vector linear;
        uint32_t packed;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},          {{0, 0, 0, 0.5f}, 0x00000080u}, // alpha 127.5 rounds up
        {{0, 0, 0, 0}, 0x00000000u},          {{1, 0, 0, 1}, 0xFF0000FFu},    // red sits in the top byte
        {{0.2140411f, 0, 0, 1}, 0x7F0000FFu},                                 // mid grey: encodes to 127/255
        {{0.001f, 0, 0, 0}, 0x03000000u}, // linear branch: 12.92 x 0.001 x 255 = 3.29
        {{2, -1, NAN, 1}, 0xFF0000FFu},   // out of range stays within its byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(koColor::LinearToSrgbPacked(c.linear), c.packed) << std::hex << c.packed;
    }
}

TEST(Color, SrgbToLinear) {
    const koMath::Vector white = koColor::SrgbPackedToLinear(0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(white.x, 1.0f);
    EXPECT_FLOAT_EQ(white.w, 1.0f);
    const koMath::Vector dark = koColor::SrgbPackedToLinear(0x0A000040u);
    EXPECT_FLOAT_EQ(dark.x, (10.0f / 255.0f) / 12.92f); // byte 10 decodes on the linear branch
    EXPECT_FLOAT_EQ(dark.w, 64.0f / 255.0f);            // alpha is not decoded
    const koMath::Vector hex = koColor::SrgbHexToLinear(0x00FF80, 0.25f);
    EXPECT_FLOAT_EQ(hex.y, 1.0f);
    EXPECT_NEAR(hex.z, 0.2158605f, 1e-6f);
    EXPECT_FLOAT_EQ(hex.w, 0.25f);
    const koMath::Vector ints = koColor::SrgbiToLinear(0, 255, 128, 51);
    EXPECT_FLOAT_EQ(ints.z, hex.z);
    EXPECT_FLOAT_EQ(ints.w, 0.2f);
}

TEST(Color, RoundTripThroughEveryByte) {
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const uint32_t packed = (byte << 24) | (byte << 16) | (byte << 8) | byte;
        EXPECT_EQ(koColor::LinearToSrgbPacked(koColor::SrgbPackedToLinear(packed)), packed) << byte;
    }
}

} // namespace
