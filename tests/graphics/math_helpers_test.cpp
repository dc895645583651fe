// Sampled buffers, the fractional table search, colour blending and the value-with-flag save routine.
#include "app/serializer.h"
#include "graphics/float_buffer.h"
#include "graphics/math_helpers.h"
#include "graphics/vec4_buffer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares component by component within gtest's four-ULP float tolerance. A mismatch doesn't stop
// the test, so one run reports all the components that differ. A NaN component fails, since NaN
// equals nothing.
void ExpectVector(const koMath::Vector& actual, const koMath::Vector& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// Sample k holds (k, 10k, 0, 1).
void Fill(Vec4Buffer* buffer, float minimum, float maximum, uint64_t count) {
    // The resize comes first because it sets the count that makes the indexed writes below valid.
    // Every sample is then overwritten, so a buffer reused between cases carries nothing over.
    buffer->Resize(minimum, maximum, count);
    for (uint64_t k = 0; k < count; ++k) {
        (*buffer)[k] = {static_cast<float>(k), 10.0f * static_cast<float>(k), 0.0f, 1.0f};
    }
}

TEST(ColorGradientTest, SamplesInterpolateAndClampAtTheEnds) {
    ColorGradient gradient;
    Fill(&gradient, 0.0f, 1.0f, 2);
    struct Case {
        float x;
        float expectedX;
    };
    // With samples at 0 and 1, x = 0.25 blends a quarter of the way to (0.25, 2.5, 0, 1), while 2
    // and -1 return the end samples instead of extrapolating.
    const Case cases[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        ExpectVector(gradient.Sample(c.x), {c.expectedX, 10.0f * c.expectedX, 0.0f, 1.0f});
    }

    Fill(&gradient, 2.0f, 6.0f, 5); // samples at 2, 3, 4, 5, 6
    // Spacing is (6 - 2) / (5 - 1) = 1, so x = 3.4 lies 1.4 samples in.
    const Case inner[] = {{3.0f, 1.0f}, {3.4f, 1.4f}, {3.6f, 1.6f}, {5.9f, 3.9f}, {2.1f, 0.1f}};
    for (const Case& c : inner) {
        EXPECT_NEAR(gradient.Sample(c.x).x, c.expectedX, 1e-5f) << c.x;
    }
}

TEST(ColorGradientTest, DegenerateBuffersGiveSaneSamples) {
    ColorGradient gradient;
    // A gradient that was never sized returns all zeros, w included. The w of 1 in filled samples
    // tells the two results apart below.
    ExpectVector(gradient.Sample(0.5f), {0.0f, 0.0f, 0.0f, 0.0f});

    Fill(&gradient, 0.0f, 1.0f, 1);
    for (float x : {-1.0f, 0.0f, 0.5f, 2.0f}) {
        ExpectVector(gradient.Sample(x), {0.0f, 0.0f, 0.0f, 1.0f});
    }

    // A range of zero width must not divide by zero: x below it takes the first sample, x at or
    // above it the last.
    Fill(&gradient, 3.0f, 3.0f, 4);
    ExpectVector(gradient.Sample(3.0f), {3.0f, 30.0f, 0.0f, 1.0f});
    ExpectVector(gradient.Sample(2.0f), {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectVector(gradient.Sample(4.0f), {3.0f, 30.0f, 0.0f, 1.0f});

    Fill(&gradient, 0.0f, 1.0f, 3);
    // NaN yields the zero vector and no sample, whereas infinities clamp like other values outside
    // the range.
    ExpectVector(gradient.Sample(std::nanf("")), {0.0f, 0.0f, 0.0f, 0.0f});
    ExpectVector(gradient.Sample(kInf), {2.0f, 20.0f, 0.0f, 1.0f});
    ExpectVector(gradient.Sample(-kInf), {0.0f, 0.0f, 0.0f, 1.0f});
}

TEST(Vec4BufferTest, ResizeKeepsSamplesWithinCapacityAndStartsFromZerosBeyond) {
    Vec4Buffer buffer;
    Fill(&buffer, 0.0f, 1.0f, 4);
    // Shrinking keeps the storage and its samples and changes only the count and range.
    buffer.Resize(0.0f, 2.0f, 2);
    EXPECT_EQ(buffer.GetCount(), 2u);
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    ExpectVector(buffer[1], {1.0f, 10.0f, 0.0f, 1.0f});
    EXPECT_EQ(buffer.GetMaximum(), 2.0f);

    // Growing past the capacity of 4 doesn't carry the old samples over: even the first ones read
    // as zero.
    buffer.Resize(0.0f, 1.0f, 6);
    EXPECT_EQ(buffer.GetCapacity(), 6u);
    for (uint64_t k = 0; k < 6; ++k) {
        ExpectVector(buffer[k], {0.0f, 0.0f, 0.0f, 0.0f});
    }
}

FloatBuffer Table(std::initializer_list<float> values) {
    FloatBuffer table;
    table.Allocate(values.size());
    uint64_t i = 0;
    for (float v : values) {
        table[i++] = v;
    }
    return table;
}

TEST(FloatBufferTest, FindNormalizedWalksFromTheHint) {
    const FloatBuffer table = Table({0.0f, 1.0f, 3.0f});
    struct Case {
        float x;
        int64_t hint;
        float expected;
        int64_t expectedHint;
    };
    // The result is the fractional index divided by the last index: 2 lies halfway between entries
    // 1 and 2, so 1.5 / 2 = 0.75. The returned hint in these rows is that index rounded to
    // nearest, halves up: 1.5 gives 2, 0.25 gives 0. Starting hints outside the table, such as 99
    // and -7, are accepted and don't change the answer.
    const Case cases[] = {
        {2.0f, 0, 0.75f, 2}, {0.5f, 2, 0.25f, 1},   {1.0f, 0, 0.5f, 1},     {3.0f, 0, 1.0f, 2},   {-5.0f, 1, 0.0f, 0},
        {7.0f, 0, 1.0f, 2},  {0.25f, 0, 0.125f, 0}, {2.0f, 99, 0.75f, 2},   {2.0f, -7, 0.75f, 2}, {kInf, 0, 1.0f, 2},
        {-kInf, 2, 0.0f, 0}, {FLT_MAX, 0, 1.0f, 2}, {-FLT_MAX, 2, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // No valid index is negative, so a hint left unwritten fails the check.
        int64_t hint = -100;
        EXPECT_FLOAT_EQ(table.FindNormalized(c.x, c.hint, &hint), c.expected) << c.x << " from " << c.hint;
        EXPECT_EQ(hint, c.expectedHint) << c.x << " from " << c.hint;
    }
}

TEST(FloatBufferTest, FindNormalizedOnDegenerateTables) {
    int64_t hint = 5;
    // An empty table returns 0 and leaves the caller's hint untouched.
    EXPECT_EQ(FloatBuffer().FindNormalized(1.0f, 0, &hint), 0.0f);
    EXPECT_EQ(hint, 5);

    // One entry has a last index of 0 to divide by, so the result is 0 for any of these x, and the
    // out-of-range hint 3 becomes 0.
    const FloatBuffer single = Table({7.0f});
    for (float x : {7.0f, 8.0f, kInf}) {
        EXPECT_EQ(single.FindNormalized(x, 3, &hint), 0.0f);
        EXPECT_EQ(hint, 0);
    }

    // With a repeated value, the walk up from 0 stops at the first match, index 1 of 3. For 3,
    // halfway between entries 2 and 3, the result is 2.5 / 3 = 5/6.
    const FloatBuffer flat = Table({0.0f, 2.0f, 2.0f, 4.0f});
    EXPECT_FLOAT_EQ(flat.FindNormalized(2.0f, 0, &hint), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(flat.FindNormalized(3.0f, 0, &hint), 5.0f / 6.0f);
    EXPECT_EQ(flat.FindNormalized(std::nanf(""), 1, &hint), 0.0f);
}

TEST(MathHelpersTest, LerpColorAndAnchors) {
    const koMath::Vector a{0.1f, 0.2f, 0.3f, 1.0f};
    const koMath::Vector b{0.9f, 0.7f, 0.5f, 0.0f};
    ExpectVector(LerpColor(a, b, 0.0f), a);
    ExpectVector(LerpColor(a, b, 1.0f), b);
    // Alpha blends like the colour channels, here from 1 to 0.5.
    ExpectVector(LerpColor(a, b, 0.5f), {0.5f, 0.45f, 0.4f, 0.5f});

    // The rectangle is read as min x, min y, max x, max y with y up, so the top edge is y = 12.
    // Anchors come back as points, with z 0 and w 1.
    const koMath::Vector rect{2.0f, 4.0f, 6.0f, 12.0f};
    ExpectVector(AnchorPoint(rect, AnchorCenter), {4.0f, 8.0f, 0.0f, 1.0f});
    ExpectVector(AnchorPoint(rect, AnchorTopLeft), {2.0f, 12.0f, 0.0f, 1.0f});
    ExpectVector(AnchorPoint(rect, AnchorBottomRight), {6.0f, 4.0f, 0.0f, 1.0f});
}

TEST(MathHelpersTest, ValueAndFlagRoundTripsWithItsBounds) {
    struct Case {
        double value;
        double expected;
    };
    // Negative and NaN values come back as 0 after the round trip, and the flag is unaffected.
    const Case cases[] = {{12.5, 12.5}, {-3.0, 0.0}, {std::nan(""), 0.0}};
    for (const Case& c : cases) {
        Serializer archive;
        archive.BeginWrite(0, Serializer::kCurrentVersion);
        ValueAndFlag written{c.value, true};
        SerializeValueAndFlag(&written, &archive);
        // The same archive switches from writing to reading, so this must follow the write.
        archive.BeginRead();
        ASSERT_TRUE(archive.IsValid());
        ValueAndFlag read;
        SerializeValueAndFlag(&read, &archive);
        // A value out of bounds is replaced without marking the archive as failed.
        EXPECT_FALSE(archive.HasFailed());
        EXPECT_EQ(read.value, c.expected);
        EXPECT_TRUE(read.flag);
    }
}

} // namespace
