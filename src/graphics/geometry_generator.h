// The shape tessellator: turns 2-D shapes (lines, rectangles, circles, arcs, outlines, grids, model copies,
// strokes, filled bands, belts and springs) into triangles or line segments in the one vertex array and 16-bit
// index array that everything the game draws in a frame shares. Main thread only.
//
// Sections: vertices and ranges | description records | the generator (protocol, primitives, paths)
#pragma once

#include "graphics/float_buffer.h"
#include "graphics/vec4_buffer.h"
#include "kos_math.h"
#include "standard_shader_data.h"

#include <cstdint>
#include <vector>

namespace obasic {
class ModelAsset;
}

// ---- Vertices and ranges ----

// The 40-byte vertex of the device vertex buffer: position (x, y, z, w) in the object's local space, texture
// coordinate (u, v), and four floats on the normal channel (the vertex colour for colour-carrying shapes, the
// normal (0, 0, 1, 0) for line strips).
using GeometryVertex = obasic::StandardVertex;

// One shape of the frame's arrays. Indices are relative to the base vertex (the draw passes it), so a shape holds
// at most 65,536 vertices. Valid only for the frame that made it.
struct ShapeRange {
    int32_t firstIndex = 0;
    int32_t baseVertex = 0;
    int32_t indexCount = 0;
    int32_t spare = 0;
    GeometryVertex* firstVertex = nullptr;
};

// ---- Description records (lengths in the object's local units, angles in radians, colours RGBA) ----

struct GradientRectDescription {
    float x, y, z, height, width;
    koMath::Vector topColor, bottomColor;
};

struct ParallelogramDescription {
    float x, y, height, skew, width; // skew: how far the top edge moves right and the bottom edge left
    koMath::Vector color;
};

struct TrapezoidDescription {
    float x, y, z, height, bottomWidth, topWidth;
    koMath::Vector color;
};

struct OrientedQuadDescription {
    koMath::Matrix transform;
    float alpha, halfSize, grey;
};

// Curves pick their angular step from the tolerance: the angle whose chord deviates from the arc by it, clamped
// to [minStep, maxStep] (rad), with at least three segments.
struct CircleDescription {
    float x, y, radius, tolerance, minStep, maxStep;
    koMath::Vector color;
};

// A band along an arc whose radius changes linearly from startRadius to endRadius; either end may taper to a
// point over taperLength (rad).
struct RingSectorDescription {
    float x, y, startAngle, endAngle, thickness, startRadius, endRadius, tolerance, minStep, maxStep;
    koMath::Vector color;
    bool taperEnd, taperStart;
    float taperLength;
};

// A thick line of segmentCount pieces; endSkew slants the far end along the line (positive moves the left edge
// forward, negative the right edge). Dashed lines fill only the odd pieces.
struct LineDescription {
    koMath::Vector startColor, middleColor, endColor;
    float x0, y0, x1, y1, endSkew, width;
    int32_t segmentCount;
    bool dashed;
};

struct FrameDescription {
    float x, y, width, height, lineWidth;
    koMath::Vector color;
};

// Line strips every xSpacing and ySpacing from the centre outwards; the k-th offset of each direction is left
// out when skipInterval is not 0 and k is a multiple of it (so a finer grid leaves the lines of a coarser one).
struct GridDescription {
    float x, y, width, height, xSpacing, ySpacing, lineWidth; // lineWidth: unused, line strips are one pixel
    int32_t skipInterval;
};

// A copy of a model's triangle mesh, read from the RAM copy of its shared buffers. axis 0 turns about x, 1 about
// y, anything else about z. When gradientLow and gradientHigh differ the alpha fades with the model-space height.
struct ModelDescription {
    const obasic::ModelAsset* model;
    koMath::Vector position, offset;
    float color[4];
    uint8_t axis;
    float angle, scale, gradientLow, gradientHigh;
};

// ---- Paths: a point sequence may be split over two spans (a ring buffer drawn without copying) ----

// A thick path with mitred joins, built by BeginStroke and one ContinueStroke per point index. Owned by the
// caller; the generator keeps its progress here.
struct StrokeState {
    const koMath::Vector* firstSpan = nullptr;  // points 0 .. firstCount - 1
    const koMath::Vector* secondSpan = nullptr; // the following points
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    bool closed = false;  // a loop whose last point repeats the first
    bool pattern = false; // every period-th point gets patternFactor times the right-hand half width
    int32_t period = 0;
    float patternFactor = 1.0f;
    koMath::Vector color = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t index = 0; // the point the next ContinueStroke processes; the caller advances it
    float width = 0.0f;
    int32_t left = 0; // local vertices of the last emitted pair
    int32_t right = 0;
    koMath::Vector previousDirection;
    koMath::Vector previousNormal;
};

// The band between a point sequence and a horizontal baseline, as under a graph; BeginFill and one ContinueFill
// per point index.
struct FillState {
    const koMath::Vector* firstSpan = nullptr;
    const koMath::Vector* secondSpan = nullptr;
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    float baselineY = 0.0f;
    koMath::Vector color = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t index = 0;
    int32_t left = 0;
    int32_t right = 0;
};

// A smooth curve through the points with its corners rounded over cornerRadius, sampled sampleCount times and
// stroked. Two points give a plain stroke between them.
struct PolylineDescription {
    koMath::Vector color;
    const koMath::Vector* points;
    int32_t pointCount;
    int64_t sampleCount;
    float cornerRadius, width;
};

// A closed drive belt around two pulleys, drawn as pointCount points whose every patternPeriod-th point is a
// tooth (patternFactor times the right-hand half width, moved by toothFraction of the spacing); phase is a
// distance along the belt that runs the teeth round.
struct BeltDescription {
    float x1, y1, x2, y2;
    uint64_t pointCount;
    int64_t patternPeriod;
    float patternFactor, toothFraction, radius1, radius2, width, phase;
};

// A stylised coil spring along x from -length/2 to +length/2.
struct SpringDescription {
    koMath::Vector frontColor, backColor;
    float length;
    int32_t coilCount;
    float radius;
};

class GeometryGenerator {
public:
    static constexpr int32_t kMaxShapeVertices = 65536; // what 16-bit indices relative to a shape can reach

    GeometryGenerator() = default;
    GeometryGenerator(const GeometryGenerator&) = delete;
    GeometryGenerator& operator=(const GeometryGenerator&) = delete;

    // ---- Protocol ----

    // Allocates both arrays (vertices zeroed) and sets the capacities. Once, at start-up.
    void Allocate(int32_t vertexCapacity, int32_t indexCapacity);
    // Empties the arrays for a new frame.
    void Reset();
    // The current shape starts at the current counts.
    void StartShape();
    ShapeRange EndShape() const { return shape; }

    // ---- Primitives: each appends one primitive to the current shape, or writes nothing and returns false when
    // either array (or the shape's 16-bit index range) would overflow. ----

    bool GenerateTriangle(float x, float y, float baseWidth, float height); // white
    bool GenerateGradientRect(const GradientRectDescription& d);
    bool GenerateParallelogram(const ParallelogramDescription& d);
    bool GenerateTrapezoid(const TrapezoidDescription& d);
    bool GenerateOrientedQuad(const OrientedQuadDescription& d);
    // The part (x0, y0)-(x1, y1) of the screen in clip space (z 0, w 1), its texture coordinates those of the
    // full-screen quad there, so that a target stretched over the whole screen shows through it unchanged. Wound
    // as the full-screen quad.
    bool GenerateScreenPart(float x0, float y0, float x1, float y1);
    bool GenerateCircle(const CircleDescription& d);
    bool GenerateRingSector(const RingSectorDescription& d);
    bool GenerateLine(const LineDescription& d);
    bool GenerateLineStrip(const LineDescription& d); // a line list; only the end points and segment count count
    // Several primitives that are written whole or not at all.
    bool GenerateFrame(const FrameDescription& d);
    bool GenerateGrid(const GridDescription& d);
    // False without a model or without the RAM copy of its buffers.
    bool GenerateModel(const ModelDescription& d);

    // ---- Paths ----

    // Reserves room for the whole stroke and emits its start; true with nothing emitted for fewer than 2 points,
    // false (nothing written) when it does not fit.
    bool BeginStroke(StrokeState* state);
    // Processes the point at state->index (nothing past the last). Always true.
    bool ContinueStroke(StrokeState* state);
    bool BeginFill(FillState* state);
    bool ContinueFill(FillState* state);
    bool GeneratePolyline(const PolylineDescription& d);
    bool GenerateBelt(const BeltDescription& d);
    // Parts written before one that does not fit stay.
    bool GenerateSpring(const SpringDescription& d);
    // Length of the belt's centre line, for turning belt speed into phase.
    static float BeltLength(const BeltDescription& d);

    // ---- Inspection ----

    const GeometryVertex* GetVertices() const { return vertices.data(); }
    const uint16_t* GetIndices() const { return indices.data(); }
    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetIndexCount() const { return indexCount; }
    int32_t GetVertexCapacity() const { return vertexCapacity; }
    int32_t GetIndexCapacity() const { return indexCapacity; }
    // A name for the shape's contents (its indices and the vertices they reach), the same for the same contents in
    // any frame and never 0: what lets the engine keep the picture of a shape drawn again unchanged.
    uint64_t ContentKey(const ShapeRange& range) const;

private:
    // The last primitive written; its relative offset is added to every index it writes.
    struct Primitive {
        int32_t relativeOffset = 0; // first vertex minus the shape's base vertex
        int32_t firstVertex = 0;
        int32_t firstIndex = 0;
        int32_t vertexCount = 0;
        int32_t indexCount = 0;
    };
    // What a group of primitives restores when one of them does not fit.
    struct Checkpoint {
        int32_t vertexCount, indexCount;
        ShapeRange shape;
        Primitive primitive;
    };

    // Checks room for v vertices and i indices and records the primitive; false (nothing changed) without room.
    bool BeginPrimitive(int32_t v, int32_t i);
    void PutVertex(float x, float y, float z, float w, float u, float v, const koMath::Vector& color);
    void PutIndex(int32_t local);
    void PutQuadIndices(int32_t a, int32_t b, int32_t c, int32_t d); // (a, b, c), (b, d, c)
    void PutTriangle(int32_t a, int32_t b, int32_t c);
    bool StrokeWhole(StrokeState* s); // BeginStroke, then every point
    void JoinPairs(int32_t left, int32_t right, int32_t newLeft, int32_t newRight);
    void PutPoint(koMath::Vector p, const koMath::Vector& color); // uv (0, 0)
    // Point k of n can be processed and one more vertex pair with its six indices fits: a stroke or fill step
    // never writes past the arrays, even when called without its begin step.
    bool CanStep(int32_t n, int32_t k) const;
    Checkpoint Save() const { return {vertexCount, indexCount, shape, primitive}; }
    void Restore(const Checkpoint& c);

    std::vector<GeometryVertex> vertices;
    std::vector<uint16_t> indices;
    int32_t vertexCapacity = 0;
    int32_t indexCapacity = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    ShapeRange shape;
    Primitive primitive;
    // Path scratch: grown on demand, never shrunk, so a steady frame allocates nothing.
    std::vector<koMath::Vector> directions;
    std::vector<koMath::Vector> controls;
    std::vector<koMath::Vector> cubics;
    Vec4Buffer pathPoints; // polyline samples and belt points
    Vec4Buffer beltPath;   // the belt's centre line
    FloatBuffer beltLengths;
};

// Segments of a curve of the given radius and swept angle (rad) for the tolerance and step limits; at least 3.
int32_t CurveSegmentCount(float radius, float sweep, float tolerance, float minStep, float maxStep);
