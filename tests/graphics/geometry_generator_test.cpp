// The shape tessellator's primitives: counts, capacity refusals and roll-backs, relative indices, and the
// degenerate shapes that must stay finite.
#include "graphics/geometry_generator.h"

#include "kos_gpu_buffer.h"
#include "model_asset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Feeds GeometryGenerator one shape at a time and compares what lands in its vertex and index
// arrays with counts and coordinates worked out by hand. Each generator is given its capacities
// with Allocate before use; StartShape then marks where the shape begins, the Generate calls
// append, and EndShape reports the range. Emit wraps that sequence for the table-driven tests. The
// capacity tests copy the arrays before a refused call and compare afterwards, so they check that
// counters and contents both survive.
constexpr float kPi = std::numbers::pi_v<float>;
const koMath::Vector kRed = {1.0f, 0.0f, 0.0f, 1.0f};

// Uses one colour in all three colour slots. The 0.5f is the line's width, so vertices lie 0.25 to
// either side of the centre line, which the skewed line in PrimitivePositionsAndColours relies on.
LineDescription Line(float x0, float y0, float x1, float y1, int32_t segments, bool dashed = false) {
    return {kRed, kRed, kRed, x0, y0, x1, y1, 0.0f, 0.5f, segments, dashed};
}

// The case tables fill this by position, vertices first, so swapping the fields would silently
// swap every expected pair.
struct Counts {
    int32_t vertices;
    int32_t indices;
};

// Runs one generator on a fresh frame and returns what it appended.
template <typename F> Counts Emit(GeometryGenerator& g, F&& generate) {
    // Dropping earlier output makes the totals belong to this shape alone. The range check below
    // holds only because nothing precedes the shape in the arrays.
    g.Reset();
    g.StartShape();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function returning
    // void and this one returns the counts.
    EXPECT_TRUE(generate(g));
    const ShapeRange range = g.EndShape();
    EXPECT_EQ(range.indexCount, g.GetIndexCount());
    return {g.GetVertexCount(), g.GetIndexCount()};
}

// Walks only the vertices in use, and looks at positions and texture coordinates, not at normals.
// The ASSERT leaves just this function, so a caller's loop still goes on to its next case.
void ExpectFinite(const GeometryGenerator& g) {
    for (int32_t i = 0; i < g.GetVertexCount(); ++i) {
        const GeometryVertex& v = g.GetVertices()[i];
        for (float f : {v.position[0], v.position[1], v.position[2], v.position[3], v.texCoord[0], v.texCoord[1]}) {
            ASSERT_TRUE(std::isfinite(f)) << "vertex " << i;
        }
    }
}

TEST(GeometryGeneratorTest, CurveSegmentCountsFollowTheToleranceAndLimits) {
    struct Case {
        float radius, sweep, tolerance, minStep, maxStep;
        int32_t expected;
    };
    // The expected counts are the sweep divided by the step, rounded up, then held between 3 and
    // 4096. For radius 1 and tolerance 0.01 the step is 2 asin(0.01 / 2), about 0.01, and 6.2832 /
    // 0.01 gives 628.3, hence 629. With a maximum step of 0.5 it is 12.57, hence 13.
    const Case cases[] = {
        {1.0f, 2 * kPi, 0.01f, 0.0f, 10.0f, 629}, // step 2 asin(0.005)
        {1.0f, 2 * kPi, 5.0f, 0.0f, 10.0f, 3},    // tolerance beyond the diameter: step pi, at least three
        {1.0f, 2 * kPi, 5.0f, 0.0f, 0.5f, 13},    // the maximum step wins
        {1.0f, 2 * kPi, 0.0001f, 1.0f, 10.0f, 7}, // a step below the minimum becomes the minimum
        {1.0f, 0.0f, 0.01f, 0.0f, 10.0f, 3},      // an empty sweep still has three
        {1.0f, 2 * kPi, 0.0f, 0.0f, 10.0f, 4096}, // tolerance 0: the cap, not a division by zero
        {0.0f, 2 * kPi, 0.01f, 0.0f, 10.0f, 3},   // a point
    };
    for (const Case& c : cases) {
        // The rows have no names, so the failure message prints the inputs that identify the case.
        EXPECT_EQ(CurveSegmentCount(c.radius, c.sweep, c.tolerance, c.minStep, c.maxStep), c.expected)
            << "radius " << c.radius << " tolerance " << c.tolerance << " steps " << c.minStep << ".." << c.maxStep;
    }
}

TEST(GeometryGeneratorTest, ShapesHaveTheirVertexAndIndexCounts) {
    GeometryGenerator g;
    // Roomy enough for the largest case, the circle with 630 vertices, so a wrong count can't be
    // mistaken for a refusal.
    g.Allocate(60000, 180000);
    struct Case {
        const char* name;
        // Every row must return true, since Emit expects it. That includes the line of 0 segments:
        // having nothing to draw is a success with counts of zero, unlike not fitting.
        std::function<bool(GeometryGenerator&)> generate;
        Counts expected;
    };
    // A line of n segments has n + 1 pairs of vertices and 6 indices per filled segment. Dashing
    // keeps the vertices and drops the even segments: 5 segments fill 3 quads (18 indices), 4 fill
    // 2 (12). A strip has one vertex per point and two indices per segment, so 3 segments give 4
    // and 6.
    const Case cases[] = {
        {"triangle", [](GeometryGenerator& x) { return x.GenerateTriangle(0, 0, 1, 1); }, {3, 3}},
        {"gradient rect",
         [](GeometryGenerator& x) {
             return x.GenerateGradientRect({0, 0, 0, 1, 2, kRed, kRed});
         },
         {4, 6}},
        {"parallelogram",
         [](GeometryGenerator& x) {
             return x.GenerateParallelogram({0, 0, 1, 0.2f, 1, kRed});
         },
         {4, 6}},
        {"trapezoid",
         [](GeometryGenerator& x) {
             return x.GenerateTrapezoid({0, 0, 0, 1, 2, 1, kRed});
         },
         {4, 6}},
        {"oriented quad",
         [](GeometryGenerator& x) {
             return x.GenerateOrientedQuad({koMath::LoadIdentity(), 1, 1, 1});
         },
         {4, 6}},
        {"circle",
         [](GeometryGenerator& x) {
             // One centre vertex plus 629 around the rim, the count that the curve test expects
             // for the same radius and tolerance, with one triangle per segment.
             return x.GenerateCircle({0, 0, 1, 0.01f, 0, 10, kRed});
         },
         {630, 3 * 629}},
        {"ring sector",
         [](GeometryGenerator& x) {
             // The large tolerance leaves the maximum step of 0.5 in charge: pi / 0.5 = 6.28,
             // rounded up to 7 segments, with a pair of vertices at each of the 8 boundaries.
             return x.GenerateRingSector({0, 0, 0, kPi, 0.1f, 1, 1, 5, 0, 0.5f, kRed, false, false, 0});
         },
         {2 * 7 + 2, 6 * 7}},
        {"line of 5", [](GeometryGenerator& x) { return x.GenerateLine(Line(0, 0, 1, 0, 5)); }, {12, 30}},
        {"dashed line of 5", [](GeometryGenerator& x) { return x.GenerateLine(Line(0, 0, 1, 0, 5, true)); }, {12, 18}},
        {"dashed line of 4", [](GeometryGenerator& x) { return x.GenerateLine(Line(0, 0, 1, 0, 4, true)); }, {10, 12}},
        {"line strip of 3", [](GeometryGenerator& x) { return x.GenerateLineStrip(Line(0, 0, 1, 0, 3)); }, {4, 6}},
        {"line of 0 segments", [](GeometryGenerator& x) { return x.GenerateLine(Line(0, 0, 1, 0, 0)); }, {0, 0}},
        {"frame",
         [](GeometryGenerator& x) {
             // Four one-segment lines, one per side, of 4 vertices and 6 indices each.
             return x.GenerateFrame({0, 0, 4, 2, 0.1f, kRed});
         },
         {16, 24}},
        // Offsets 0, 0.5 and 1 in each direction, two strips per offset.
        {"grid",
         [](GeometryGenerator& x) {
             // Three offsets in two directions make 6 positions. Each has two one-segment strips
             // of 2 vertices and 2 indices, so both totals are 6 * 2 * 2 = 24.
             return x.GenerateGrid({0, 0, 2, 2, 0.5f, 0.5f, 0, 0});
         },
         {24, 24}},
        // Every second offset skipped: only 0.5 remains in each direction.
        {"grid skipping",
         [](GeometryGenerator& x) {
             return x.GenerateGrid({0, 0, 2, 2, 0.5f, 0.5f, 0, 2});
         },
         {8, 8}},
        // Spacing 0 would never end: the centre lines only.
        {"grid of spacing 0",
         [](GeometryGenerator& x) {
             return x.GenerateGrid({0, 0, 2, 2, 0, 0, 0, 0});
         },
         {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The generator is shared by all the cases; the Reset inside Emit is what keeps one case's
        // output out of the next one's counts.
        const Counts counts = Emit(g, c.generate);
        EXPECT_EQ(counts.vertices, c.expected.vertices);
        EXPECT_EQ(counts.indices, c.expected.indices);
        ExpectFinite(g);
    }
}

TEST(GeometryGeneratorTest, DashedLineFillsOnlyOddSegments) {
    GeometryGenerator g;
    g.Allocate(100, 100);
    Emit(g, [](GeometryGenerator& x) { return x.GenerateLine(Line(0, 0, 5, 0, 5, true)); });
    // Segments 1, 3 and 5 join pairs (0, 1), (4, 5) and (8, 9) to the next pair.
    for (int32_t quad = 0; quad < 3; ++quad) {
        // The unfilled segment between two dashes moves the next quad on by two pairs, which is
        // four vertices, so the quads begin at 0, 4 and 8.
        EXPECT_EQ(g.GetIndices()[6 * quad], 4 * quad);
    }
}

TEST(GeometryGeneratorTest, PrimitivePositionsAndColours) {
    GeometryGenerator g;
    g.Allocate(100, 100);
    const koMath::Vector top = {1, 0, 0, 1};
    const koMath::Vector bottom = {0, 0, 1, 1};
    // The centre is (1, 2) and the sizes are height 2, then width 4. Vertex 0 is therefore (1 + 4
    // / 2, 2 + 2 / 2) = (3, 3) and vertex 3, the opposite corner, is (-1, 1).
    Emit(g, [&](GeometryGenerator& x) { return x.GenerateGradientRect({1, 2, 0.5f, 2, 4, top, bottom}); });
    // This pointer is read again after the second Emit below, which works because resetting and
    // refilling does not move the array; another Allocate in between could invalidate it.
    const GeometryVertex* v = g.GetVertices();
    EXPECT_FLOAT_EQ(v[0].position[0], 3.0f);
    EXPECT_FLOAT_EQ(v[0].position[1], 3.0f);
    EXPECT_FLOAT_EQ(v[0].position[2], 0.5f);
    EXPECT_FLOAT_EQ(v[3].position[0], -1.0f);
    EXPECT_FLOAT_EQ(v[3].position[1], 1.0f);
    // The colour travels in the normal's slot: component 0 is the red of the top colour, component
    // 2 the blue of the bottom one.
    EXPECT_FLOAT_EQ(v[0].normal[0], 1.0f); // top colour
    EXPECT_FLOAT_EQ(v[3].normal[2], 1.0f); // bottom colour

    // A slanted end: the left edge moves forward along the line, the right one stays.
    LineDescription skewed = Line(0, 0, 2, 0, 1);
    // The skew is a distance, not a fraction of the length: the left end vertex goes from x = 2 to
    // 2.25, where a fraction of the length 2 would give 2.5.
    skewed.endSkew = 0.25f;
    Emit(g, [&](GeometryGenerator& x) { return x.GenerateLine(skewed); });
    EXPECT_FLOAT_EQ(v[2].position[0], 2.25f);
    EXPECT_FLOAT_EQ(v[2].position[1], 0.25f);
    EXPECT_FLOAT_EQ(v[3].position[0], 2.0f);
    EXPECT_FLOAT_EQ(v[3].position[1], -0.25f);
}

TEST(GeometryGeneratorTest, GeneratorOneVertexShortWritesNothing) {
    GeometryGenerator g;
    g.Allocate(10, 100);
    g.StartShape();
    ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
    ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
    // 6 of 10 vertices used; a line of 2 segments needs 6.
    const std::vector<GeometryVertex> before(g.GetVertices(), g.GetVertices() + 10);
    // Only 4 vertices are free, so part of the line would fit. The refusal has to come before the
    // first vertex is written.
    EXPECT_FALSE(g.GenerateLine(Line(0, 0, 1, 1, 2)));
    EXPECT_EQ(g.GetVertexCount(), 6);
    EXPECT_EQ(g.GetIndexCount(), 6);
    EXPECT_EQ(g.EndShape().indexCount, 6);
    // Compares all 10 vertices, including the 4 unused ones, so a write past the count that was
    // later taken back would still show up.
    EXPECT_EQ(std::memcmp(before.data(), g.GetVertices(), sizeof(GeometryVertex) * 10), 0);
    // The index array refuses the same way.
    GeometryGenerator h;
    h.Allocate(100, 5);
    h.StartShape();
    // The first triangle takes 3 of the 5 indices and the second finds only 2. The && alone would
    // also be false if the first were refused; the counts of 3 below rule that out.
    EXPECT_FALSE(h.GenerateTriangle(0, 0, 1, 1) && h.GenerateTriangle(0, 0, 1, 1));
    EXPECT_EQ(h.GetVertexCount(), 3);
    EXPECT_EQ(h.GetIndexCount(), 3);
}

TEST(GeometryGeneratorTest, GroupsThatDoNotFitRollBackExactly) {
    struct Case {
        const char* name;
        std::function<bool(GeometryGenerator&)> generate;
    };
    const Case cases[] = {
        // Two lines of 4 vertices fit in 11 free vertices, the third does not.
        {"frame",
         [](GeometryGenerator& x) {
             return x.GenerateFrame({0, 0, 4, 2, 0.1f, kRed});
         }},
        {"grid",
         [](GeometryGenerator& x) {
             return x.GenerateGrid({0, 0, 2, 2, 0.5f, 0.5f, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryGenerator g;
        // After the triangle 11 vertices are free, while the frame needs 16 and the grid 24, so
        // both fail part of the way through.
        g.Allocate(14, 100);
        g.StartShape();
        // A shape already in the arrays means that the roll-back has to return to 3 vertices and 3
        // indices, and not merely to zero.
        ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
        const ShapeRange shapeBefore = g.EndShape();
        const std::vector<GeometryVertex> vertices(g.GetVertices(), g.GetVertices() + 14);
        const std::vector<uint16_t> indices(g.GetIndices(), g.GetIndices() + 100);
        EXPECT_FALSE(c.generate(g));
        EXPECT_EQ(g.GetVertexCount(), 3);
        EXPECT_EQ(g.GetIndexCount(), 3);
        // EndShape can be asked again: it measures from the same StartShape, so an equal count
        // shows that the failed group left nothing in the shape.
        EXPECT_EQ(g.EndShape().indexCount, shapeBefore.indexCount);
        // Only the part in use is compared. Unlike a refused single primitive, a group may already
        // have written beyond it before rolling back.
        EXPECT_EQ(std::memcmp(vertices.data(), g.GetVertices(), sizeof(GeometryVertex) * 3), 0);
        EXPECT_EQ(std::memcmp(indices.data(), g.GetIndices(), sizeof(uint16_t) * 3), 0);
        // Later primitives still index from the right place.
        ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
        // The next vertex must again be number 3. Had two lines of the frame stayed counted, this
        // index would be 3 + 8 = 11.
        EXPECT_EQ(g.GetIndices()[3], 3);
    }
}

TEST(GeometryGeneratorTest, IndicesAreRelativeToTheShape) {
    GeometryGenerator g;
    g.Allocate(2000, 6000);
    g.StartShape();
    for (int i = 0; i < 250; ++i) {
        // 250 shapes of 4 vertices and 6 indices put the next shape at vertex 1000 and index 1500,
        // the offsets checked below.
        ASSERT_TRUE(g.GenerateParallelogram({0, 0, 1, 0, 1, kRed}));
    }
    ASSERT_EQ(g.GetVertexCount(), 1000);
    g.StartShape();
    ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
    ASSERT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
    const ShapeRange range = g.EndShape();
    EXPECT_EQ(range.baseVertex, 1000);
    EXPECT_EQ(range.firstIndex, 1500);
    EXPECT_EQ(range.indexCount, 6);
    EXPECT_EQ(range.firstVertex, g.GetVertices() + 1000);
    const uint16_t* indices = g.GetIndices() + range.firstIndex;
    // The indices restart at 0 for each shape, and baseVertex carries the 1000. Within one shape
    // the second triangle still continues at 3.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

// A shape's content key follows its indices and the vertices they reach, not where in the frame's arrays it lies:
// the same grid in a later frame, after other shapes, has the same key; another grid or colour another key.
TEST(GeometryGeneratorTest, ContentKeysNameTheShapesContents) {
    GeometryGenerator g;
    g.Allocate(20000, 40000);
    // The optional triangle is generated before StartShape, so it shifts the grid by 3 vertices
    // and 3 indices without belonging to it. The key is taken before the next Reset, while the
    // arrays still hold the grid.
    const auto grid = [&g](float spacing, bool after) {
        g.Reset();
        if (after) {
            EXPECT_TRUE(g.GenerateTriangle(0, 0, 1, 1));
        }
        g.StartShape();
        EXPECT_TRUE(g.GenerateGrid({0, 0, 2, 1, spacing, spacing, 0, 0}));
        return g.ContentKey(g.EndShape());
    };
    const uint64_t key = grid(0.1f, false);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(grid(0.1f, true), key) << "drawn again elsewhere in the arrays";
    EXPECT_NE(grid(0.05f, false), key) << "another grid";
    g.Reset();
    g.StartShape();
    ASSERT_TRUE(g.GenerateParallelogram({0, 0, 1, 0, 1, kRed}));
    // This range is hashed only after the second shape has been appended, so there must be no
    // Reset between here and the comparison.
    const ShapeRange red = g.EndShape();
    g.StartShape();
    // Same geometry and same relative indices as the red one, so the colour in the vertices is all
    // that can tell the keys apart.
    ASSERT_TRUE(g.GenerateParallelogram({0, 0, 1, 0, 1, {0, 0, 1, 1}}));
    EXPECT_NE(g.ContentKey(g.EndShape()), g.ContentKey(red)) << "another colour";
    g.StartShape();
    EXPECT_NE(g.ContentKey(g.EndShape()), 0u) << "an empty shape has a key too";
}

TEST(GeometryGeneratorTest, DegenerateShapesStayFinite) {
    GeometryGenerator g;
    g.Allocate(60000, 180000);
    struct Case {
        const char* name;
        std::function<bool(GeometryGenerator&)> generate;
    };
    // Each row makes some length, angle, radius or tolerance zero, where a plain division could
    // give infinity or NaN. Emit also expects true, so these shapes must be accepted and not
    // refused; their counts are not checked.
    const Case cases[] = {
        {"line of no length", [](GeometryGenerator& x) { return x.GenerateLine(Line(1, 1, 1, 1, 3)); }},
        {"circle of tolerance 0",
         [](GeometryGenerator& x) {
             return x.GenerateCircle({0, 0, 1, 0, 0, 1, kRed});
         }},
        {"circle of radius 0",
         [](GeometryGenerator& x) {
             return x.GenerateCircle({0, 0, 0, 0.01f, 0, 1, kRed});
         }},
        {"ring ending where it starts",
         [](GeometryGenerator& x) {
             return x.GenerateRingSector({0, 0, 1, 1, 0.1f, 1, 2, 0.01f, 0, 1, kRed, true, true, 0.5f});
         }},
        {"ring with taper length 0",
         [](GeometryGenerator& x) {
             return x.GenerateRingSector({0, 0, 0, 1, 0.1f, 1, 1, 0.01f, 0, 1, kRed, true, true, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emit(g, c.generate);
        ExpectFinite(g);
    }
}

TEST(GeometryGeneratorTest, ModelCopyTransformsAndFades) {
    // Two triangles over a unit square, 40-byte vertices, in buffers that keep their RAM copy.
    koGPUBuffer vertexBuffer(3);
    koGPUBuffer indexBuffer(3);
    // With x = k % 2 the four corners are (0, 0), (1, 0), (0, 1) and (1, 1).
    const float y[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    vertexBuffer.size = 4 * 40;
    // make_unique zeroes the array, so the 24 bytes that follow each 16-byte position are defined
    // although the test never sets them.
    vertexBuffer.ramCopy = std::make_unique<uint8_t[]>(4 * 40);
    for (int k = 0; k < 4; ++k) {
        const float position[4] = {static_cast<float>(k % 2), y[k], 0.0f, 1.0f};
        std::memcpy(vertexBuffer.ramCopy.get() + 40 * k, position, sizeof(position));
    }
    const uint16_t faces[6] = {0, 1, 2, 1, 3, 2};
    indexBuffer.size = sizeof(faces);
    indexBuffer.ramCopy = std::make_unique<uint8_t[]>(sizeof(faces));
    std::memcpy(indexBuffer.ramCopy.get(), faces, sizeof(faces));
    obasic::ModelAsset model;
    // The asset only points at the local buffers, so they have to outlive every GenerateModel
    // call.
    model.vertexBuffer = &vertexBuffer;
    model.indexBuffer = &indexBuffer;
    model.vertexCount = 4;
    model.faceCount = 2;
    model.vertexSize = 40;

    GeometryGenerator g;
    g.Allocate(100, 100);
    // The last two values are the heights where the fade starts and ends. Height is taken before
    // the turn: vertex 2 at (0, 1) ends up at (10, 0) after turning and moving, level with vertex
    // 0, yet keeps full alpha.
    ModelDescription d = {&model, {10, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 1}, 2, kPi / 2, 2, 0, 1};
    const Counts counts = Emit(g, [&](GeometryGenerator& x) { return x.GenerateModel(d); });
    EXPECT_EQ(counts.vertices, 4);
    EXPECT_EQ(counts.indices, 6);
    const GeometryVertex* v = g.GetVertices();
    // Vertex 1 = (1, 0): scaled by 2, turned a quarter about z, moved to (10, 0) + 2 (1, 0).
    EXPECT_NEAR(v[1].position[0], 12.0f, 1e-5f);
    EXPECT_NEAR(v[1].position[1], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[0].normal[3], 0.0f); // height 0 fades out
    EXPECT_FLOAT_EQ(v[2].normal[3], 1.0f);
    EXPECT_EQ(std::vector<uint16_t>(g.GetIndices(), g.GetIndices() + 6), std::vector<uint16_t>(faces, faces + 6));

    // Without the RAM copy, or with faces beyond the buffer, nothing is written.
    model.faceCount = 3;
    g.Reset();
    EXPECT_FALSE(g.GenerateModel(d));
    EXPECT_EQ(g.GetVertexCount(), 0);
    d.model = nullptr;
    EXPECT_FALSE(g.GenerateModel(d));
}

} // namespace
