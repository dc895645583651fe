// Shared shape helpers of the asset generator: polygons, their triangulation into flat meshes, outlines and the
// interchange objects the packs hold. One thread.
#pragma once

#include "kos_interchange_file_0_1.h"

#include <string>
#include <vector>

namespace assetgen {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// A closed polygon; the last point joins the first.
using Contour = std::vector<Point>;

// Contours filled by the non-zero winding rule: holes run against their outer contour.
using Shape = std::vector<Contour>;

// Triangles in z = 0: three indices into points per triangle, every triangle counter-clockwise.
struct Mesh {
    std::vector<Point> points;
    std::vector<int> indices;
};

// Fills the shape (non-zero winding) with triangles. An empty or degenerate shape gives an empty mesh.
Mesh Triangulate(const Shape& shape);

// A circle of radius r about (cx, cy) with the given number of corners, counter-clockwise.
Contour Circle(double cx, double cy, double r, int corners);
// An axis-aligned rectangle with corners rounded by radius (0 for sharp corners), counter-clockwise.
Contour RoundedRectangle(double x0, double y0, double x1, double y1, double radius, int cornerSteps);
// The band of the given width along the inside of the shape's edges, with mitred corners.
Shape InnerOutline(const Shape& shape, double width);
// Moves and scales every point: p' = p * scale + (dx, dy).
Shape Transformed(const Shape& shape, double scale, double dx, double dy);

// A mesh object of an interchange file: the mesh's triangles with normal (0, 0, 1) everywhere and texture
// coordinates (u, v) = (x, y) * uvScale + uvOffset; placed at the origin.
koInterchangeObject MeshObject(const std::string& name, const Mesh& mesh, double uvScale = 1.0, Point uvOffset = {});
// A named transform without geometry (its scene object has no model).
koInterchangeObject PlaceholderObject(const std::string& name);

} // namespace assetgen
