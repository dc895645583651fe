// The shape tessellator: turns 2-D shapes (lines, rectangles, circles, arcs, outlines, grids, model copies,
// strokes, filled bands, belts and springs) into triangles or line segments in the one vertex array and 16-bit
// index array that everything the game draws in a frame shares. Main thread only.
//
// Sections: vertices and ranges | description records | the generator (protocol, primitives, paths)
#pragma once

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
    bool GenerateCircle(const CircleDescription& d);
    bool GenerateRingSector(const RingSectorDescription& d);
    bool GenerateLine(const LineDescription& d);
    bool GenerateLineStrip(const LineDescription& d); // a line list; only the end points and segment count count
    // Several primitives that are written whole or not at all.
    bool GenerateFrame(const FrameDescription& d);
    bool GenerateGrid(const GridDescription& d);
    // False without a model or without the RAM copy of its buffers.
    bool GenerateModel(const ModelDescription& d);

    // ---- Inspection ----

    const GeometryVertex* GetVertices() const { return vertices.data(); }
    const uint16_t* GetIndices() const { return indices.data(); }
    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetIndexCount() const { return indexCount; }
    int32_t GetVertexCapacity() const { return vertexCapacity; }
    int32_t GetIndexCapacity() const { return indexCapacity; }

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
};

// Segments of a curve of the given radius and swept angle (rad) for the tolerance and step limits; at least 3.
int32_t CurveSegmentCount(float radius, float sweep, float tolerance, float minStep, float maxStep);
