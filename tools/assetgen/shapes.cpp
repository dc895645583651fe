// Shared shape helpers: triangulation through the GLU tessellator, outlines through Clipper.
#include "shapes.h"

#include "clipper_paths.h"
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace assetgen {

namespace {

// Clipper works in integers: shapes are scaled by this factor on the way in and back on the way out.
constexpr double kClipperScale = 1.0e6;

// What the tessellator's callbacks fill. Vertex data handed to GLU is an index into mesh.points.
struct TessellationState {
    // Starts as the points of all contours in order. OnCombine only appends behind them, so the
    // indices handed to GLU stay valid.
    Mesh mesh;
    // Raised by OnError and read once tessellation has ended; the whole result is then dropped.
    bool failed = false;
};

// The pointer is the index itself and must not be dereferenced. One call adds one corner, and
// three calls in a row make a triangle because OnEdgeFlag is registered.
void OnVertex(void* vertex, void* data) {
    auto* state = static_cast<TessellationState*>(data);
    state->mesh.indices.push_back(static_cast<int>(reinterpret_cast<intptr_t>(vertex)));
}

// GLU calls this when it needs a vertex the input lacks, as where two edges cross. The size is
// read before the push, so with 8 points present the new one gets index 8. The weights go unused
// because a vertex carries nothing but its position.
void OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** out, void* data) {
    auto* state = static_cast<TessellationState*>(data);
    *out = reinterpret_cast<void*>(static_cast<intptr_t>(state->mesh.points.size()));
    state->mesh.points.push_back({coords[0], coords[1]});
}

void OnError(GLenum /*error*/, void* data) {
    static_cast<TessellationState*>(data)->failed = true;
}

// Registered so that the tessellator emits separate triangles only (no fans or strips).
void OnEdgeFlag(GLboolean /*flag*/, void* /*data*/) {}

// Half the cross product of two sides: positive when a, b, c run counter-clockwise. (0,0), (1,0),
// (0,1) gives 0.5, and swapping two corners gives -0.5.
double SignedArea(Point a, Point b, Point c) {
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

} // namespace

// Gathers all points, lets GLU fill state through the callbacks, then copies the usable triangles
// into a fresh mesh. Failures are reported to the caller only as an empty mesh.
Mesh Triangulate(const Shape& shape) {
    TessellationState state;
    for (const Contour& contour : shape) {
        state.mesh.points.insert(state.mesh.points.end(), contour.begin(), contour.end());
    }
    // Also catches a shape whose contours are all empty.
    if (state.mesh.points.empty()) {
        return {};
    }
    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr) {
        return {};
    }
    using Callback = void (*)();
    // The _DATA variants pass on the pointer given to gluTessBeginPolygon, which is how the
    // callbacks reach state.
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // A fixed normal spares GLU from deriving a plane from the points and makes it see the
    // contours from +z.
    gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    // GLU may read coordinates as late as gluTessEndPolygon, so each vertex needs a place of its
    // own that does not move. The buffer is therefore allocated whole, before the first vertex.
    std::vector<GLdouble> coords(state.mesh.points.size() * 3);
    gluTessBeginPolygon(tessellator, &state);
    // Runs on across contours in the order the points were copied. After a contour of 4 points,
    // the next one starts at index 4.
    std::size_t index = 0;
    for (const Contour& contour : shape) {
        gluTessBeginContour(tessellator);
        for (std::size_t i = 0; i < contour.size(); ++i, ++index) {
            GLdouble* xyz = &coords[index * 3];
            xyz[0] = contour[i].x;
            xyz[1] = contour[i].y;
            xyz[2] = 0.0;
            gluTessVertex(tessellator, xyz, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        }
        gluTessEndContour(tessellator);
    }
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    // Callbacks may run until gluTessEndPolygon returns, so the result is judged only here.
    if (state.failed || state.mesh.indices.size() % 3 != 0) {
        return {};
    }

    // Keep the triangles with area, each counter-clockwise, and only the points they use, in order of use.
    Mesh mesh;
    // Old index to new index; -1 marks a point no kept triangle has used yet.
    std::vector<int> renumbered(state.mesh.points.size(), -1);
    for (std::size_t t = 0; t < state.mesh.indices.size(); t += 3) {
        int corner[3] = {state.mesh.indices[t], state.mesh.indices[t + 1], state.mesh.indices[t + 2]};
        const double area =
            SignedArea(state.mesh.points[corner[0]], state.mesh.points[corner[1]], state.mesh.points[corner[2]]);
        // Skipped before renumbering, so points used only by such slivers never reach the result.
        if (std::abs(area) < 1e-12) {
            continue;
        }
        if (area < 0.0) {
            std::swap(corner[1], corner[2]);
        }
        for (int c : corner) {
            // First use assigns the next free number: old indices 5, 2, 7 become 0, 1, 2, and a
            // later 5 becomes 0 again.
            if (renumbered[c] < 0) {
                renumbered[c] = static_cast<int>(mesh.points.size());
                mesh.points.push_back(state.mesh.points[c]);
            }
            mesh.indices.push_back(renumbered[c]);
        }
    }
    return mesh;
}

// The last corner stops one step short of the full turn, so the first is not repeated: 4 corners
// lie at 0, 90, 180 and 270 degrees. A count of zero or less gives an empty contour.
Contour Circle(double cx, double cy, double r, int corners) {
    Contour contour;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / corners;
        contour.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return contour;
}

Contour RoundedRectangle(double x0, double y0, double x1, double y1, double radius, int cornerSteps) {
    if (radius <= 0.0 || cornerSteps < 1) {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    // Arc centres in the order the outline visits them, starting at (x1, y0). The arcs stay clear
    // of each other while radius is at most half the shorter side.
    const Point centres[4] = {
        {x1 - radius, y0 + radius}, {x1 - radius, y1 - radius}, {x0 + radius, y1 - radius}, {x0 + radius, y0 + radius}};
    Contour contour;
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= cornerSteps; ++step) {
            // Corner 0 sweeps from -90 to 0 degrees, corner 1 from 0 to 90, and so on. Both ends
            // of each arc are included, so 4 steps give 20 points, and the straight sides arise
            // from joining one arc to the next.
            const double angle = (corner - 1 + static_cast<double>(step) / cornerSteps) * 0.5 * std::numbers::pi;
            contour.push_back(
                {centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
        }
    }
    return contour;
}

// Subtracts a shrunken copy of the shape from the shape itself. Where the shape is narrower than
// twice the width, the copy vanishes and the band fills that part.
Shape InnerOutline(const Shape& shape, double width) {
    const ClipperLib::Paths outer = ToPaths(shape, kClipperScale);
    ClipperLib::Paths filled;
    // Resolves overlaps and crossings first, so that the offset moves only the outer boundary of
    // the filled area.
    ClipperLib::SimplifyPolygons(outer, filled, ClipperLib::pftNonZero);
    ClipperLib::ClipperOffset offset;
    offset.AddPaths(filled, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths inner;
    // A negative distance shrinks the polygons. It must be in Clipper's units: a width of 0.05
    // becomes -50000.
    offset.Execute(inner, -width * kClipperScale);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(filled, ClipperLib::ptSubject, true);
    clipper.AddPaths(inner, ClipperLib::ptClip, true);
    ClipperLib::Paths band;
    clipper.Execute(ClipperLib::ctDifference, band, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return FromPaths(band, kClipperScale);
}

// Scales about the origin before moving: with scale 2 and dx 1, x = 3 becomes 7.
Shape Transformed(const Shape& shape, double scale, double dx, double dy) {
    Shape result = shape;
    for (Contour& contour : result) {
        for (Point& p : contour) {
            p = {p.x * scale + dx, p.y * scale + dy};
        }
    }
    return result;
}

koInterchangeObject MeshObject(const std::string& name, const Mesh& mesh, double uvScale, Point uvOffset) {
    koInterchangeObject object;
    object.name = name;
    object.type = kSceneObjectMesh;
    // One normal serves the whole flat mesh, so every corner below refers to normal 0.
    object.normals = {{0.0f, 0.0f, 1.0f}};
    object.textureCoordinates.resize(1);
    for (const Point& p : mesh.points) {
        object.positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
        object.textureCoordinates[0].push_back(
            {static_cast<float>(p.x * uvScale + uvOffset.x), static_cast<float>(p.y * uvScale + uvOffset.y)});
    }
    object.textureCoordinateFaces.resize(1);
    // The bound leaves out an incomplete triple at the end and, by adding to t, avoids unsigned
    // underflow on an empty mesh.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const koIndexTriple corners = {{mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]}};
        object.positionFaces.push_back(corners);
        // Positions and texture coordinates were pushed pairwise, one of each per point, so the
        // same indices fit both.
        object.textureCoordinateFaces[0].push_back(corners);
        object.normalFaces.push_back({{0, 0, 0}});
    }
    return object;
}

koInterchangeObject PlaceholderObject(const std::string& name) {
    koInterchangeObject object;
    object.name = name;
    object.type = kSceneObjectPlain1;
    return object;
}

} // namespace assetgen
