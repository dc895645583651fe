// The shape tessellator's protocol and its primitive shapes. Main thread only.
#include "graphics/geometry_generator.h"

#include "app/frame_digest.h"
#include "graphics/geometry_math.h"
#include "kos_gpu_buffer.h"
#include "model_asset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kMaxCurveSegments = 4096; // a curve that asks for more (tolerance 0) gets this many
const koMath::Vector kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const koMath::Vector kLineNormal = {0.0f, 0.0f, 1.0f, 0.0f};

} // namespace

// The step is the angle whose chord is as long as the tolerance, held between minStep and maxStep;
// the sweep divided by it, rounded up, is the count. Radius 10 and tolerance 1 give 2 * asin(0.05)
// = 0.10004 rad, so a full turn of 6.2832 takes 62.8, rounded up to 63 segments, if the step
// limits leave that angle alone.
int32_t CurveSegmentCount(float radius, float sweep, float tolerance, float minStep, float maxStep) {
    float step = 2.0f * std::asin(std::clamp(tolerance / (2.0f * radius), 0.0f, 1.0f));
    // The negated test also catches NaN, which radius 0 with tolerance 0 produces, and replaces it
    // with minStep.
    if (!(step > minStep)) {
        step = minStep;
    } else if (step > maxStep) {
        step = maxStep;
    }
    const double count = std::ceil(static_cast<double>(sweep) / static_cast<double>(step));
    // Has to come before the conversion to int32_t, which is undefined for infinity, NaN or a
    // value out of range. A step of 0 ends here.
    if (!(step > 0.0f) || !std::isfinite(count) || count > kMaxCurveSegments) {
        return kMaxCurveSegments;
    }
    // Three is the fewest segments that enclose an area. Even an empty sweep gets three, so
    // callers can divide by the count.
    return std::max(3, static_cast<int32_t>(count));
}

// ---------------------------------------------------------------------------------------------------------------
// Protocol
// ---------------------------------------------------------------------------------------------------------------

void GeometryGenerator::Allocate(int32_t newVertexCapacity, int32_t newIndexCapacity) {
    // Sets the fixed capacity that BeginPrimitive checks against; the arrays do not grow while
    // shapes are generated. Negative requests count as 0.
    vertexCapacity = std::max(newVertexCapacity, 0);
    indexCapacity = std::max(newIndexCapacity, 0);
    vertices.assign(static_cast<std::size_t>(vertexCapacity), GeometryVertex{});
    indices.assign(static_cast<std::size_t>(indexCapacity), 0);
    // Reset has to precede StartShape, which takes its start from the counters. StartShape also
    // renews firstVertex, since assign may have moved the vertex storage.
    Reset();
    StartShape();
}

// Rewinds the counters only: old vertices and indices stay in the arrays until overwritten, and
// the shape still describes its old range. Call StartShape before generating again.
void GeometryGenerator::Reset() {
    vertexCount = 0;
    indexCount = 0;
    primitive.relativeOffset = 0;
}

// Opens a shape at the current end of both arrays. Primitives generated from here on join it until
// the next call, and their indices count from baseVertex rather than from the start of the array.
void GeometryGenerator::StartShape() {
    shape.firstIndex = indexCount;
    shape.baseVertex = vertexCount;
    shape.indexCount = 0;
    shape.firstVertex = vertices.data() + vertexCount;
}

// Digests the indices and the vertices they reach. As indices are relative to the shape's base,
// the same geometry gives the same key wherever it lies in the arrays.
uint64_t GeometryGenerator::ContentKey(const ShapeRange& range) const {
    const uint16_t* first = indices.data() + range.firstIndex;
    const uint16_t* last = first + range.indexCount;
    // The highest index tells how many vertices belong to the range: 0, 1, 2, 1, 3, 2 means four.
    // An empty range is handled apart because max_element would return its end, which must not be
    // dereferenced.
    const size_t vertexCount = (range.indexCount > 0) ? size_t{*std::max_element(first, last)} + 1 : 0;
    FrameDigest digest;
    digest.Add(first, static_cast<size_t>(range.indexCount) * sizeof(uint16_t));
    digest.Add(vertices.data() + range.baseVertex, vertexCount * sizeof(GeometryVertex));
    // A digest of 0 becomes 1, so 0 is not returned as a key.
    return std::max<uint64_t>(digest.Value(), 1);
}

// Reserves room for v vertices and i indices and notes where the primitive starts. It checks
// everything before changing anything, so a refused primitive leaves no trace. PutVertex and
// PutIndex do no checks of their own, so a caller must not write more than it reserved here.
bool GeometryGenerator::BeginPrimitive(int32_t v, int32_t i) {
    // Vertices already in this shape. With the shape based at 100 and 104 vertices stored, it is
    // 4, and PutIndex(0) then writes 4. The sums are 64-bit so that large requests cannot wrap
    // past the limits.
    const int64_t relativeOffset = int64_t{vertexCount} - shape.baseVertex;
    if (v < 0 || i < 0 || int64_t{vertexCount} + v > vertexCapacity || int64_t{indexCount} + i > indexCapacity ||
        relativeOffset + v > kMaxShapeVertices) {
        return false;
    }
    primitive = {static_cast<int32_t>(relativeOffset), vertexCount, indexCount, v, i};
    return true;
}

void GeometryGenerator::PutVertex(float x, float y, float z, float w, float u, float v, const koMath::Vector& color) {
    vertices[static_cast<std::size_t>(vertexCount++)] = {{x, y, z, w}, {u, v}, {color.x, color.y, color.z, color.w}};
}

// Takes an index local to the primitive and makes it relative to the shape. The narrowing to 16
// bits relies on the per-shape vertex limit checked in BeginPrimitive.
void GeometryGenerator::PutIndex(int32_t local) {
    indices[static_cast<std::size_t>(indexCount++)] = static_cast<uint16_t>(primitive.relativeOffset + local);
    ++shape.indexCount;
}

// Expects a-b and c-d to be opposite edges, with a facing c and b facing d. The triangles share
// the diagonal b-c and wind the same way; corners listed around the perimeter would give a wrong
// shape.
void GeometryGenerator::PutQuadIndices(int32_t a, int32_t b, int32_t c, int32_t d) {
    PutTriangle(a, b, c);
    PutTriangle(b, d, c);
}

// Drops everything added since the checkpoint by rewinding the counters; the next primitive
// overwrites the leftover data. Shapes built from several primitives use it to be added whole or
// not at all.
void GeometryGenerator::Restore(const Checkpoint& c) {
    vertexCount = c.vertexCount;
    indexCount = c.indexCount;
    shape = c.shape;
    primitive = c.primitive;
}

// ---------------------------------------------------------------------------------------------------------------
// Quads and triangles
// ---------------------------------------------------------------------------------------------------------------

bool GeometryGenerator::GenerateTriangle(float x, float y, float baseWidth, float height) {
    if (!BeginPrimitive(3, 3)) {
        return false;
    }
    // The point is the middle of the base and the apex lies height above it: x 10, y 0, base 4 and
    // height 3 give (8, 0), (12, 0) and (10, 3).
    PutVertex(x - baseWidth / 2, y, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    PutVertex(x + baseWidth / 2, y, 0.0f, 0.0f, 0.0f, 1.0f, kWhite);
    PutVertex(x, y + height, 0.0f, 0.0f, 1.0f, 0.0f, kWhite);
    PutTriangle(0, 1, 2);
    return true;
}

bool GeometryGenerator::GenerateGradientRect(const GradientRectDescription& d) {
    if (!BeginPrimitive(4, 6)) {
        return false;
    }
    const float hw = d.width / 2;
    const float hh = d.height / 2;
    // The point is the centre. Each colour sits on both corners of its edge, so interpolation
    // blends from top to bottom.
    PutVertex(d.x + hw, d.y + hh, d.z, 1.0f, 1.0f, 1.0f, d.topColor);
    PutVertex(d.x - hw, d.y + hh, d.z, 1.0f, 0.0f, 1.0f, d.topColor);
    PutVertex(d.x + hw, d.y - hh, d.z, 1.0f, 1.0f, 0.0f, d.bottomColor);
    PutVertex(d.x - hw, d.y - hh, d.z, 1.0f, 0.0f, 0.0f, d.bottomColor);
    PutQuadIndices(0, 1, 2, 3);
    return true;
}

bool GeometryGenerator::GenerateParallelogram(const ParallelogramDescription& d) {
    if (!BeginPrimitive(4, 6)) {
        return false;
    }
    const float hw = d.width / 2;
    const float hh = d.height / 2;
    // The skew moves the top edge right and the bottom edge left, so the edges end up twice the
    // skew apart and the centre stays put. Width 10 and skew 2 around 0 give a top from -3 to 7
    // and a bottom from -7 to 3.
    PutVertex(d.x + d.skew + hw, d.y + hh, 0.0f, 1.0f, 1.0f, 1.0f, d.color);
    PutVertex(d.x + d.skew - hw, d.y + hh, 0.0f, 1.0f, 0.0f, 1.0f, d.color);
    PutVertex(d.x - d.skew + hw, d.y - hh, 0.0f, 1.0f, 1.0f, 0.0f, d.color);
    PutVertex(d.x - d.skew - hw, d.y - hh, 0.0f, 1.0f, 0.0f, 0.0f, d.color);
    PutQuadIndices(0, 1, 2, 3);
    return true;
}

bool GeometryGenerator::GenerateTrapezoid(const TrapezoidDescription& d) {
    if (!BeginPrimitive(4, 6)) {
        return false;
    }
    const float hh = d.height / 2;
    // Starts with the bottom edge, left to right, which keeps the winding of the other quads. A
    // width of 0 merges that edge's two corners and leaves a triangle.
    PutVertex(d.x - d.bottomWidth / 2, d.y - hh, d.z, 0.0f, 1.0f, 1.0f, d.color);
    PutVertex(d.x + d.bottomWidth / 2, d.y - hh, d.z, 0.0f, 0.0f, 1.0f, d.color);
    PutVertex(d.x - d.topWidth / 2, d.y + hh, d.z, 0.0f, 1.0f, 0.0f, d.color);
    PutVertex(d.x + d.topWidth / 2, d.y + hh, d.z, 0.0f, 0.0f, 0.0f, d.color);
    PutQuadIndices(0, 1, 2, 3);
    return true;
}

bool GeometryGenerator::GenerateOrientedQuad(const OrientedQuadDescription& d) {
    if (!BeginPrimitive(4, 6)) {
        return false;
    }
    const koMath::Vector color = {d.grey, d.grey, d.grey, d.alpha};
    const float s = d.halfSize;
    const float corners[4][4] = {{s, -s, 1.0f, 1.0f}, {-s, -s, 0.0f, 1.0f}, {-s, s, 0.0f, 0.0f}, {s, s, 1.0f, 0.0f}};
    for (const auto& c : corners) {
        // Corners lie in the transform's local xy plane; w = 1 lets its translation apply.
        const koMath::Vector p = TransformVector(d.transform, {c[0], c[1], 0.0f, 1.0f});
        PutVertex(p.x, p.y, p.z, p.w, c[2], c[3], color);
    }
    // The corners run around the perimeter, which is not the order PutQuadIndices expects, so the
    // triangles are spelled out.
    PutTriangle(0, 2, 1);
    PutTriangle(0, 3, 2);
    return true;
}

bool GeometryGenerator::GenerateScreenPart(float x0, float y0, float x1, float y1) {
    if (!BeginPrimitive(4, 6)) {
        return false;
    }
    const koMath::Vector none = {0.0f, 0.0f, 1.0f, 0.0f};
    // Positions are written as given, and -1..1 on each axis maps to texture coordinates 0..1: -1
    // gives 0, 0 gives 0.5 and 1 gives 1.
    auto corner = [&](float x, float y) { PutVertex(x, y, 0.0f, 1.0f, 0.5f * (x + 1.0f), 0.5f * (y + 1.0f), none); };
    corner(x0, y1);
    corner(x1, y1);
    corner(x1, y0);
    corner(x0, y0);
    PutTriangle(2, 1, 0);
    PutTriangle(3, 2, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------------------------

bool GeometryGenerator::GenerateCircle(const CircleDescription& d) {
    const int32_t n = CurveSegmentCount(d.radius, 2.0f * kPi, d.tolerance, d.minStep, d.maxStep);
    // One centre vertex plus n on the rim, and one triangle per segment.
    if (!BeginPrimitive(n + 1, 3 * n)) {
        return false;
    }
    // The centre has w = 0 and the rim w = 1, so w interpolates from the middle outwards.
    PutVertex(d.x, d.y, 0.0f, 0.0f, 0.5f, 0.5f, d.color);
    for (int32_t k = 0; k < n; ++k) {
        const float theta = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        PutVertex(d.x + d.radius * c, d.y + d.radius * s, 0.0f, 1.0f, 0.5f + 0.5f * c, 0.5f + 0.5f * s, d.color);
    }
    for (int32_t k = 0; k < n; ++k) {
        // The modulo closes the fan on the first rim vertex: with n = 4 the last triangle is 0, 4,
        // 1.
        PutTriangle(0, k + 1, (k + 1) % n + 1);
    }
    return true;
}

bool GeometryGenerator::GenerateRingSector(const RingSectorDescription& d) {
    const float sweep = d.endAngle - d.startAngle;
    // The larger radius needs the finer step, so it sets the count for the whole band.
    const float radius = std::max(d.startRadius, d.endRadius);
    const int32_t n = CurveSegmentCount(radius, sweep, d.tolerance, d.minStep, d.maxStep);
    if (!BeginPrimitive(2 * n + 2, 6 * n)) {
        return false;
    }
    for (int32_t i = 0; i <= n; ++i) {
        const float theta = d.startAngle + sweep * static_cast<float>(i) / static_cast<float>(n);
        // An empty sweep puts every step at the start: a band of no area rather than 0 / 0.
        const float v = (sweep != 0.0f) ? std::clamp((theta - d.startAngle) / sweep, 0.0f, 1.0f) : 0.0f;
        // The centre line moves evenly from one radius to the other along the sweep: from 10 to 20
        // it is at 15 halfway, which makes a spiral band.
        const float r = (1.0f - v) * d.startRadius + v * d.endRadius;
        const float t = d.taperEnd ? Ramp(theta - (d.endAngle - d.taperLength), d.taperLength) : 0.0f;
        const float u = d.taperStart ? Ramp(d.startAngle + d.taperLength - theta, d.taperLength) : 0.0f;
        // Either taper reaching 1 brings the half thickness to 0, where the outer and inner
        // vertices meet in a point.
        const float half = (1.0f - u) * (1.0f - t) * d.thickness / 2;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        PutVertex(d.x + (r + half) * c, d.y + (r + half) * s, 0.0f, 1.0f, 0.0f, 0.0f, d.color);
        PutVertex(d.x + (r - half) * c, d.y + (r - half) * s, 0.0f, 1.0f, 0.0f, 0.0f, d.color);
    }
    for (int32_t j = 0; j < n; ++j) {
        // Even vertices are outer and odd ones inner. The two triangles of a step share the
        // diagonal from this inner vertex to the next outer one.
        PutTriangle(2 * j + 1, 2 * j + 2, 2 * j + 3);
        PutTriangle(2 * j + 1, 2 * j, 2 * j + 2);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Lines, frames and grids
// ---------------------------------------------------------------------------------------------------------------

bool GeometryGenerator::GenerateLine(const LineDescription& d) {
    const int32_t s = d.segmentCount;
    if (s < 1) {
        return true; // nothing to draw
    }
    // Dashes fill the odd segments 1, 3, 5 and so on, so 5 segments fill 3 and 4 fill 2. Vertices
    // are still written for the gaps; only their indices are left out.
    const int64_t filled = d.dashed ? (int64_t{s} + 1) / 2 : s;
    // The segment count is limited first so that 2 * s + 2 and 6 * filled cannot overflow.
    if (int64_t{s} > kMaxShapeVertices || !BeginPrimitive(2 * s + 2, static_cast<int32_t>(6 * filled))) {
        return false;
    }
    const koMath::Vector p0 = {d.x0, d.y0, 0.0f, 0.0f};
    const koMath::Vector delta = {d.x1 - d.x0, d.y1 - d.y0, 0.0f, 0.0f};
    // A line of no length keeps a fixed direction, so it collapses to nothing visible instead of NaN.
    const koMath::Vector dir = Normalize2(delta, {1.0f, 0.0f, 0.0f, 0.0f});
    // Half the width, perpendicular to the left of the direction: a line running right gets its
    // offset upwards.
    const koMath::Vector m = {-dir.y * d.width / 2, dir.x * d.width / 2, 0.0f, 0.0f};
    PutVertex(p0.x + m.x, p0.y + m.y, 0.0f, 0.0f, 0.0f, 1.0f, d.startColor);
    PutVertex(p0.x - m.x, p0.y - m.y, 0.0f, 0.0f, 0.0f, 0.0f, d.startColor);
    for (int32_t k = 1; k <= s; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(s);
        const koMath::Vector q = {p0.x + delta.x * f, p0.y + delta.y * f, 0.0f, 0.0f};
        const bool last = k == s;
        // The skew pushes just one end corner forward: 3 moves the left one by 3, -3 the right one
        // by 3. The other corner stays level with the end point, so a skew does not shorten the
        // line.
        const float leftShift = last ? std::max(d.endSkew, 0.0f) : 0.0f;
        const float rightShift = last ? -std::min(d.endSkew, 0.0f) : 0.0f;
        // With a single segment the first pair takes the start colour and the second the end
        // colour, so the middle colour goes unused.
        const koMath::Vector& color = last ? d.endColor : d.middleColor;
        PutVertex(q.x + m.x + leftShift * dir.x, q.y + m.y + leftShift * dir.y, 0.0f, 0.0f, 1.0f, 1.0f, color);
        PutVertex(q.x - m.x + rightShift * dir.x, q.y - m.y + rightShift * dir.y, 0.0f, 0.0f, 1.0f, 0.0f, color);
        if (!d.dashed || k % 2 == 1) {
            // Segment k joins vertex pairs k - 1 and k: segment 3 uses vertices 4 to 7.
            const int32_t a = 2 * (k - 1);
            PutQuadIndices(a, a + 1, a + 2, a + 3);
        }
    }
    return true;
}

// Writes two indices per segment, for drawing as separate lines: three segments give 0, 1, 1, 2,
// 2, 3. Such a shape must not be mixed with triangle primitives. Of the description it uses only
// the end points and the segment count; the colour slot carries kLineNormal.
bool GeometryGenerator::GenerateLineStrip(const LineDescription& d) {
    const int32_t s = d.segmentCount;
    if (s < 1) {
        return true;
    }
    if (int64_t{s} >= kMaxShapeVertices || !BeginPrimitive(s + 1, 2 * s)) {
        return false;
    }
    for (int32_t k = 0; k <= s; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(s);
        PutVertex(d.x0 + (d.x1 - d.x0) * f, d.y0 + (d.y1 - d.y0) * f, 0.0f, 1.0f, (k == 0) ? 0.0f : 1.0f, 1.0f,
                  kLineNormal);
        if (k > 0) {
            PutIndex(k - 1);
            PutIndex(k);
        }
    }
    return true;
}

bool GeometryGenerator::GenerateFrame(const FrameDescription& d) {
    const float l = d.lineWidth;
    const float left = d.x - d.width / 2;
    const float right = d.x + d.width / 2;
    const float top = d.y + d.height / 2;
    const float bottom = d.y - d.height / 2;
    // Lines are centred on the rectangle's edges. The horizontal ones stop half a line width short
    // and the vertical ones run half a width past, so each corner is covered once and a
    // translucent frame shows no darker corners. Width 10, height 6 and line width 2 around 0 give
    // horizontals from x -4 to 4 and verticals from y -4 to 4, whose inner sides are at x -4 and
    // 4.
    const float ends[4][4] = {{left + l / 2, top, right - l / 2, top},
                              {left + l / 2, bottom, right - l / 2, bottom},
                              {right, bottom - l / 2, right, top + l / 2},
                              {left, bottom - l / 2, left, top + l / 2}};
    // Each line reserves its own room, so a later one can fail after earlier ones were written.
    const Checkpoint before = Save();
    for (const auto& e : ends) {
        if (!GenerateLine({d.color, d.color, d.color, e[0], e[1], e[2], e[3], 0.0f, l, 1, false})) {
            Restore(before);
            return false;
        }
    }
    return true;
}

bool GeometryGenerator::GenerateGrid(const GridDescription& d) {
    const Checkpoint before = Save();
    auto strip = [&](float x0, float y0, float x1, float y1) {
        return GenerateLineStrip({kWhite, kWhite, kWhite, x0, y0, x1, y1, 0.0f, 0.0f, 1, false});
    };
    // Offsets 0, spacing, 2 spacing, ... up to the half extent; a spacing that is not positive gives the centre
    // line only, where it would otherwise never end.
    auto lines = [&](float spacing, float halfExtent, auto&& emitPair) {
        for (int64_t k = 0;; ++k) {
            // Multiplying, rather than adding the spacing each round, keeps rounding errors from
            // building up.
            const float o = static_cast<float>(k) * spacing;
            if (!(o <= halfExtent) || (k > 0 && !(spacing > 0.0f))) {
                return true;
            }
            // Leaves out every skipInterval-th offset, the centre included: 5 omits k = 0, 5, 10.
            // An interval of 0 omits none.
            if ((d.skipInterval == 0 || k % d.skipInterval != 0) && !emitPair(o)) {
                return false;
            }
        }
    };
    const float hw = d.width / 2;
    const float hh = d.height / 2;
    const bool done =
        lines(d.ySpacing, hh,
              [&](float o) {
                  // Each offset yields a line on both sides of the centre; at offset 0 the two
                  // coincide. Height 10 with spacing 2 gives offsets 0, 2 and 4, so the border at
                  // 5 gets no line.
                  return strip(d.x - hw, d.y + o, d.x + hw, d.y + o) && strip(d.x - hw, d.y - o, d.x + hw, d.y - o);
              }) &&
        lines(d.xSpacing, hw, [&](float o) {
            return strip(d.x + o, d.y - hh, d.x + o, d.y + hh) && strip(d.x - o, d.y - hh, d.x - o, d.y + hh);
        });
    if (!done) {
        Restore(before);
    }
    return done;
}

// ---------------------------------------------------------------------------------------------------------------
// Model copies
// ---------------------------------------------------------------------------------------------------------------

bool GeometryGenerator::GenerateModel(const ModelDescription& d) {
    const obasic::ModelAsset* model = d.model;
    // Reads the mesh from the buffers' RAM copies, so both must be present. A vertex must be at
    // least as large as a Vector, which is read from its start. Faces without vertices are refused
    // because the replacement index 0 below needs a vertex to point at.
    if (model == nullptr || model->vertexBuffer == nullptr || model->indexBuffer == nullptr ||
        model->vertexBuffer->ramCopy == nullptr || model->indexBuffer->ramCopy == nullptr ||
        model->vertexSize < static_cast<int32_t>(sizeof(koMath::Vector)) || model->vertexCount < 0 ||
        model->faceCount < 0 || model->baseVertex < 0 || model->baseIndex < 0 ||
        (model->vertexCount == 0 && model->faceCount > 0)) {
        return false;
    }
    // The mesh must lie inside the RAM copies; a broken asset draws nothing.
    const int64_t vertexEnd = (int64_t{model->baseVertex} + model->vertexCount) * model->vertexSize;
    // Indices are 16-bit, hence the factor 2. Sums and products are 64-bit so that large asset
    // values cannot wrap and pass the test.
    const int64_t indexEnd = (int64_t{model->baseIndex} + 3 * int64_t{model->faceCount}) * 2;
    if (vertexEnd > model->vertexBuffer->size || indexEnd > model->indexBuffer->size ||
        3 * int64_t{model->faceCount} > indexCapacity || !BeginPrimitive(model->vertexCount, 3 * model->faceCount)) {
        return false;
    }
    // The offset grows with the scale, the position does not: position 10, scale 2 and offset 3
    // translate by 16.
    koMath::Matrix m = koMath::TranslationTransform(d.position + d.scale * d.offset);
    if (d.angle != 0.0f) {
        const koMath::Vector axis = (d.axis == 0)   ? koMath::Vector{1, 0, 0, 0}
                                    : (d.axis == 1) ? koMath::Vector{0, 1, 0, 0}
                                                    : koMath::Vector{0, 0, 1, 0};
        m = koMath::MatMult(m, koMath::RotationTransform(axis, d.angle));
    }
    if (d.scale != 1.0f) {
        m = koMath::MatMult(m, koMath::ScaleTransform({d.scale, d.scale, d.scale, 1.0f}));
    }
    // Equal bounds switch the fade off, which also keeps the division below from dividing by zero.
    const bool fade = d.gradientLow != d.gradientHigh;
    const uint8_t* source = model->vertexBuffer->ramCopy.get() + int64_t{model->baseVertex} * model->vertexSize;
    for (int32_t k = 0; k < model->vertexCount; ++k) {
        koMath::Vector local;
        // Copied bytewise because an address inside the raw buffer need not have a Vector's
        // alignment.
        std::memcpy(&local, source + int64_t{k} * model->vertexSize, sizeof(local));
        const koMath::Vector p = TransformVector(m, local);
        float alpha = d.color[3];
        if (fade) {
            // Uses the height before the transform, so the fade stays with the model however it is
            // placed. With low 0 and high 2, a vertex at 1 is at 0.5 of the fade; low above high
            // turns the fade around.
            alpha *= SmootherStep(std::clamp((local.y - d.gradientLow) / (d.gradientHigh - d.gradientLow), 0.0f, 1.0f));
        }
        PutVertex(p.x, p.y, p.z, p.w, 1.0f, 1.0f, {d.color[0], d.color[1], d.color[2], alpha});
    }
    // Indices count from the mesh's own first vertex, where the copying above also began, so
    // PutIndex only has to add the primitive's offset.
    const uint8_t* faces = model->indexBuffer->ramCopy.get() + int64_t{model->baseIndex} * 2;
    for (int32_t k = 0; k < 3 * model->faceCount; ++k) {
        uint16_t local = 0;
        std::memcpy(&local, faces + int64_t{k} * 2, sizeof(local));
        // An index outside the mesh would reach another shape's vertices; it points at the first vertex instead.
        PutIndex(local < model->vertexCount ? local : 0);
    }
    return true;
}
