// The tessellator's paths: stroke and fill counts and offsets, patterns, two spans, degenerate points, polylines,
// belts and springs.
#include "graphics/geometry_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Checks the shapes that GeometryGenerator builds from lists of points: strokes, fills, polylines,
// belts and springs. Strokes and fills are resumable: a caller-owned state names the points, a
// Begin call accepts or refuses the whole path, and one Continue call follows for each value of
// the state's index, which the caller advances. Polylines, belts and springs are single calls. The
// tests compare counts with formulas, then check positions, winding and area, and finally feed in
// degenerate input that must still give finite vertices.
constexpr float kPi = std::numbers::pi_v<float>;

struct Counts {
    int32_t vertices;
    int32_t indices;
    // Lets a whole case be compared in one EXPECT_EQ.
    bool operator==(const Counts&) const = default;
};

// Also checks that each index stays below the vertex count. Indices are relative to their shape,
// so this bound is right only while the arrays hold a single shape that starts at vertex 0.
void ExpectFinite(const GeometryGenerator& g) {
    for (int32_t i = 0; i < g.GetVertexCount(); ++i) {
        for (float f : g.GetVertices()[i].position) {
            ASSERT_TRUE(std::isfinite(f)) << "vertex " << i;
        }
    }
    for (int32_t i = 0; i < g.GetIndexCount(); ++i) {
        ASSERT_LT(g.GetIndices()[i], g.GetVertexCount()) << "index " << i;
    }
}

// Strokes the points in one span the way a renderer does.
Counts Stroke(GeometryGenerator& g, const std::vector<koMath::Vector>& points, bool closed, StrokeState* state) {
    g.Reset();
    g.StartShape();
    // The state borrows the points and keeps no copy. When the caller passes a temporary vector,
    // the pointer is stale once this function has returned, so the state must go through here
    // again before it is used.
    state->firstSpan = points.data();
    state->firstCount = static_cast<int32_t>(points.size());
    state->closed = closed;
    // Width 2 puts the edges exactly 1 from the path. The pattern fields are not touched here, so
    // whatever the caller set, or left from an earlier stroke, still applies.
    state->width = 2.0f;
    EXPECT_TRUE(g.BeginStroke(state));
    // ContinueStroke reads the index from the state, so the loop counts in the state itself and
    // visits each point once, in order, for closed strokes too.
    for (state->index = 0; state->index < static_cast<int32_t>(points.size()); ++state->index) {
        EXPECT_TRUE(g.ContinueStroke(state));
    }
    ExpectFinite(g);
    return {g.GetVertexCount(), g.GetIndexCount()};
}

TEST(GeometryPathsTest, StrokeCounts) {
    GeometryGenerator g;
    g.Allocate(1000, 3000);
    // A closed outline repeats its first point at the end, so these 5 points have 4 distinct
    // corners.
    const std::vector<koMath::Vector> square = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    struct Case {
        const char* name;
        std::vector<koMath::Vector> points;
        bool closed;
        Counts expected;
    };
    // An open stroke of n points has a start pair plus a pair per point, and n quads. Closed, the
    // repeated point and the start pair share others: 5 points give 4 pairs (8 vertices) and 4
    // quads (24 indices). Repeated or reversing points are not dropped, so the same formulas hold
    // for them: 4 open points give 10 and 24. A single point succeeds with nothing written.
    const Case cases[] = {
        {"one point", {{0, 0, 0, 1}}, false, {0, 0}},
        {"open of 5", square, false, {2 * 5 + 2, 6 * 5}},
        {"closed of 5", square, true, {2 * 5 - 2, 6 * 5 - 6}},
        {"repeated point", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, false, {10, 24}},
        {"reversal", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}}, false, {8, 18}},
        {"all points equal", {{3, 3, 0, 1}, {3, 3, 0, 1}, {3, 3, 0, 1}}, true, {4, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so nothing carries over from the previous stroke.
        StrokeState state;
        EXPECT_EQ(Stroke(g, c.points, c.closed, &state), c.expected);
    }
}

// Twice the signed area of each triangle written: all counter-clockwise (none culled), summing to the shape.
std::vector<float> TriangleAreas(const GeometryGenerator& g) {
    std::vector<float> areas;
    const GeometryVertex* v = g.GetVertices();
    for (int32_t i = 0; i + 2 < g.GetIndexCount(); i += 3) {
        const float* a = v[g.GetIndices()[i]].position;
        const float* b = v[g.GetIndices()[i + 1]].position;
        const float* c = v[g.GetIndices()[i + 2]].position;
        // The cross product of two edges in the xy plane, positive when a, b, c run
        // counter-clockwise: (0, 0), (1, 0), (0, 1) gives 1, twice the area of 0.5.
        areas.push_back((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
    return areas;
}

TEST(GeometryPathsTest, StrokesCoverTheirBandWithFrontFacingTriangles) {
    GeometryGenerator g;
    g.Allocate(1000, 3000);
    std::vector<koMath::Vector> circle;
    for (int k = 0; k <= 64; ++k) {
        // The k % 64 makes point 64 bit for bit equal to point 0. Computing cos and sin of 2 pi
        // instead could leave a tiny gap at the closure.
        const float a = 2 * kPi * static_cast<float>(k % 64) / 64;
        circle.push_back({10 * std::cos(a), 10 * std::sin(a), 0, 1});
    }
    struct Case {
        const char* name;
        std::vector<koMath::Vector> points;
        bool closed;
        float area, tolerance; // width 2
    };
    // Area is length times width: 10 * 2 for the straight line, and circumference times 2 for the
    // circle. The circle is really 64 chords, slightly shorter than the arc, hence its wider
    // tolerance.
    const Case cases[] = {
        {"open", {{0, 0, 0, 1}, {4, 0, 0, 1}, {10, 0, 0, 1}}, false, 2 * 10, 1e-3f},
        {"closed circle", circle, true, 2 * kPi * 10 * 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrokeState state;
        Stroke(g, c.points, c.closed, &state);
        float total = 0.0f;
        for (float twiceArea : TriangleAreas(g)) {
            // Zero must pass, because an open stroke has one more quad than it has segments and
            // that quad covers no area. The small negative limit leaves room for rounding.
            EXPECT_GE(twiceArea, -1e-4f);
            total += twiceArea / 2;
        }
        EXPECT_NEAR(total, c.area, c.tolerance);
    }
}

TEST(GeometryPathsTest, StrokeOffsetsAndPattern) {
    GeometryGenerator g;
    g.Allocate(1000, 3000);
    std::vector<koMath::Vector> line;
    for (int i = 0; i < 9; ++i) {
        line.push_back({static_cast<float>(i), 0, 0, 1});
    }
    StrokeState state;
    // Set before Stroke, which leaves these fields alone. With period 4, points 0 and 4 are
    // pattern points, and their right edge moves out from 1 to 1 * 2.
    state.pattern = true;
    state.period = 4;
    state.patternFactor = 2.0f;
    Stroke(g, line, false, &state);
    // Pair j + 1 belongs to point j (pair 0 is the start); left at +1, right at -1 or -2 on pattern points.
    const GeometryVertex* v = g.GetVertices();
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[2 * (k + 1)].position[1], 1.0f);
        // For k = 4 this is vertex 11, the right one of pair 5, expected at -2; its neighbours
        // stay at -1.
        EXPECT_FLOAT_EQ(v[2 * (k + 1) + 1].position[1], (k % 4 == 0) ? -2.0f : -1.0f);
    }
    // Period 0 turns the pattern off instead of dividing by zero.
    state = StrokeState{};
    state.pattern = true;
    Stroke(g, line, false, &state);
    // Vertex 3 belongs to point 0, a pattern point for any working period, so an unchanged -1
    // shows that the pattern is off.
    EXPECT_FLOAT_EQ(v[3].position[1], -1.0f);

    // A right angle: the joint normal bisects, without lengthening.
    Stroke(g, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, false, &state);
    // The edge normals (0, 1) and (-1, 0) average to the unit vector (-0.707, 0.707), so the left
    // vertex is (0.293, 0.707). A mitred corner would be sqrt(2) long and land on (0, 1).
    EXPECT_NEAR(v[4].position[0], 1.0f - std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(v[4].position[1], std::sqrt(0.5f), 1e-6f);
}

TEST(GeometryPathsTest, StrokeThatDoesNotFitWritesNothing) {
    GeometryGenerator g;
    g.Allocate(11, 100); // an open stroke of 5 points needs 12
    const std::vector<koMath::Vector> points(5, {0, 0, 0, 1});
    StrokeState state;
    state.firstSpan = points.data();
    state.firstCount = 5;
    g.StartShape();
    // The refusal comes from BeginStroke, before any ContinueStroke, so a caller never ends up
    // with half a stroke.
    EXPECT_FALSE(g.BeginStroke(&state));
    EXPECT_EQ(g.GetVertexCount(), 0);
    EXPECT_EQ(g.GetIndexCount(), 0);
}

TEST(GeometryPathsTest, FillOverTwoSpans) {
    GeometryGenerator g;
    g.Allocate(100, 100);
    const koMath::Vector first[] = {{0, 2, 0, 1}, {1, 3, 0, 1}};
    const koMath::Vector second[] = {{2, 1, 0, 1}, {3, 4, 0, 1}};
    FillState state;
    state.firstSpan = first;
    state.firstCount = 2;
    state.secondSpan = second;
    state.secondCount = 2;
    state.baselineY = -1.0f;
    g.StartShape();
    ASSERT_TRUE(g.BeginFill(&state));
    // One index runs across both spans: 0 and 1 are in the first, 2 and 3 in the second.
    for (state.index = 0; state.index < 4; ++state.index) {
        ASSERT_TRUE(g.ContinueFill(&state));
    }
    // A start pair and one pair per point, as in an open stroke, but only one quad per gap between
    // neighbours: 3 for 4 points.
    EXPECT_EQ(g.GetVertexCount(), 2 * 4 + 2);
    EXPECT_EQ(g.GetIndexCount(), 6 * 3);
    ExpectFinite(g);
    const GeometryVertex* v = g.GetVertices();
    for (int k = 0; k < 4; ++k) {
        const koMath::Vector& p = (k < 2) ? first[k] : second[k - 2];
        // Compared exactly, since the top vertex takes the point's height unchanged and the bottom
        // one takes the baseline.
        EXPECT_EQ(v[2 * (k + 1)].position[1], p.y);
        EXPECT_EQ(v[2 * (k + 1) + 1].position[0], p.x) << "bottom under its own point";
        EXPECT_EQ(v[2 * (k + 1) + 1].position[1], -1.0f);
    }
    // The band between points 1 and 2 joins pair 2 (point 1) to pair 3 (point 2).
    EXPECT_EQ(std::vector<uint16_t>(g.GetIndices() + 6, g.GetIndices() + 12),
              (std::vector<uint16_t>{4, 5, 6, 5, 7, 6}));
}

TEST(GeometryPathsTest, PolylineSamplesThroughItsEnds) {
    GeometryGenerator g;
    g.Allocate(1000, 3000);
    const koMath::Vector points[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}};
    const koMath::Vector white = {1, 1, 1, 1};
    struct Case {
        int32_t pointCount;
        int64_t samples;
        Counts expected;
    };
    // One point is accepted and draws nothing. With two points the sample count is ignored, and
    // with too few samples the path shrinks to its two ends, so both give the counts of a
    // two-point stroke.
    const Case cases[] = {
        {4, 20, {2 * 20 + 2, 6 * 20}}, // an open stroke of the samples
        {2, 20, {2 * 2 + 2, 6 * 2}},   // two points: a plain stroke between them
        {1, 20, {0, 0}},
        {4, 1, {2 * 2 + 2, 6 * 2}}, // fewer than two samples: just the ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointCount);
        g.Reset();
        g.StartShape();
        ASSERT_TRUE(g.GeneratePolyline({white, points, c.pointCount, c.samples, 0.2f, 0.1f}));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Counts{g.GetVertexCount(), g.GetIndexCount()}), c.expected);
        ExpectFinite(g);
    }
    // Samples 0 and S - 1 are the end points: the stroke's first and last pairs straddle them.
    g.Reset();
    g.StartShape();
    ASSERT_TRUE(g.GeneratePolyline({white, points, 4, 20, 0.2f, 0.1f}));
    const GeometryVertex* v = g.GetVertices();
    EXPECT_NEAR(v[0].position[0], 0.0f, 1e-6f);
    // Half of the width 0.1, to the left of a first segment that runs along x.
    EXPECT_NEAR(v[0].position[1], 0.05f, 1e-6f);
    const int32_t last = g.GetVertexCount() - 2;
    EXPECT_NEAR((v[last].position[0] + v[last + 1].position[0]) / 2, 2.0f, 1e-5f);
    EXPECT_NEAR((v[last].position[1] + v[last + 1].position[1]) / 2, 1.0f, 1e-5f);
    // Rounded corners stay inside the corner's bounding box.
    for (int32_t i = 0; i < g.GetVertexCount(); ++i) {
        // Half the width, 0.05, plus a margin of 0.01 beyond the end points at x = 0 and x = 2.
        EXPECT_GE(v[i].position[0], -0.06f);
        EXPECT_LE(v[i].position[0], 2.06f);
    }
}

// Both pulleys sit on the x axis, at 0 and at the given distance, so for equal radii the straight
// runs lie at y = +r and -r. The 40 is the number of points on the belt.
BeltDescription Belt(float distance, float r1, float r2) {
    return {0, 0, distance, 0, 40, 4, 1.5f, 0.5f, r1, r2, 0.01f, 0};
}

TEST(GeometryPathsTest, BeltLength) {
    struct Case {
        float distance, r1, r2, expected;
    };
    // Equal radii give two runs of the distance and one full circle: 6 + 2 pi, about 12.28. For
    // distance 4 and radii 1 and 2 the runs are 2 * 3.873, and the wraps 1 * 2.636 and 2 * 3.647,
    // about 17.68 in all.
    const Case cases[] = {
        {3.0f, 1.0f, 1.0f, 2 * 3.0f + kPi * 2.0f},
        {5.0f, 0.5f, 0.5f, 2 * 5.0f + kPi * 1.0f},
        // Unequal radii: straight runs of sqrt(D^2 - (r2 - r1)^2) and wraps of pi -/+ 2 asin((r2 - r1) / D).
        {4.0f, 1.0f, 2.0f,
         2 * std::sqrt(15.0f) + 1.0f * (kPi - 2 * std::asin(0.25f)) + 2.0f * (kPi + 2 * std::asin(0.25f))},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GeometryGenerator::BeltLength(Belt(c.distance, c.r1, c.r2)), c.expected, 1e-4f)
            << c.distance << " " << c.r1 << " " << c.r2;
    }
}

TEST(GeometryPathsTest, BeltIsAClosedToothedStrokeAndDegenerateBeltsStayFinite) {
    GeometryGenerator g;
    g.Allocate(10000, 30000);
    g.StartShape();
    ASSERT_TRUE(g.GenerateBelt(Belt(3, 1, 1)));
    // The counts of a closed stroke of 40 points, so the 40 includes the repeated closing point.
    EXPECT_EQ(g.GetVertexCount(), 2 * 40 - 2);
    EXPECT_EQ(g.GetIndexCount(), 6 * 40 - 6);
    ExpectFinite(g);
    // Every point lies on the belt's centre line: within the pulleys' reach of the axis.
    for (int32_t i = 0; i < g.GetVertexCount(); ++i) {
        EXPECT_LE(std::fabs(g.GetVertices()[i].position[1]), 1.0f + 0.011f);
    }

    struct Case {
        const char* name;
        BeltDescription belt;
    };
    BeltDescription period0 = Belt(3, 1, 1);
    period0.patternPeriod = 0;
    BeltDescription tooth0 = Belt(3, 1, 1);
    tooth0.toothFraction = 0;
    BeltDescription onePoint = Belt(3, 1, 1);
    onePoint.pointCount = 1;
    // A radius difference of 1.8 over a distance of 0.5 lies outside the range of asin, and
    // concentric pulleys would divide by 0. Each belt must still be accepted, and its length must
    // be finite too.
    const Case cases[] = {
        {"period 0", period0},         {"tooth fraction 0", tooth0},      {"overlapping pulleys", Belt(0.5f, 0.2f, 2)},
        {"concentric", Belt(0, 1, 1)}, {"no size at all", Belt(0, 0, 0)}, {"one point", onePoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.Reset();
        g.StartShape();
        EXPECT_TRUE(g.GenerateBelt(c.belt));
        ExpectFinite(g);
        EXPECT_TRUE(std::isfinite(GeometryGenerator::BeltLength(c.belt)));
    }
}

TEST(GeometryPathsTest, SpringParts) {
    GeometryGenerator g;
    g.Allocate(1000, 3000);
    const koMath::Vector front = {1, 1, 1, 1};
    const koMath::Vector back = {0.2f, 0.2f, 0.2f, 1};
    g.StartShape();
    ASSERT_TRUE(g.GenerateSpring({front, back, 0.05f, 3, 0.004f}));
    // 14 parallelograms and 8 trapezoids of 4 vertices and 6 indices, and 4 one-segment lines.
    EXPECT_EQ(g.GetVertexCount(), (14 + 8 + 4) * 4);
    EXPECT_EQ(g.GetIndexCount(), (14 + 8 + 4) * 6);
    ExpectFinite(g);
    for (int32_t i = 0; i < g.GetVertexCount(); ++i) {
        // Half of the spring's 0.05 width plus half of its 0.004, so no part sticks out sideways.
        EXPECT_LE(std::fabs(g.GetVertices()[i].position[0]), 0.025f + 0.002f);
    }
    // A spring of radius 0 draws nothing rather than an infinite cap; one that does not fit keeps what fitted.
    g.Reset();
    EXPECT_TRUE(g.GenerateSpring({front, back, 0.05f, 3, 0.0f}));
    EXPECT_EQ(g.GetVertexCount(), 0);
    GeometryGenerator small;
    small.Allocate(10, 100);
    small.StartShape();
    EXPECT_FALSE(small.GenerateSpring({front, back, 0.05f, 3, 0.004f}));
    // Two parts of 4 vertices fit into 10 and the third would need 12. Unlike a frame or a grid,
    // the spring is not rolled back.
    EXPECT_EQ(small.GetVertexCount(), 8);
}

} // namespace
