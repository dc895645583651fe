// Vector drawing for the generated art: primitive contours (polygons, circles, arcs, capsules), boolean
// operations and offsets through Clipper, and the step from a filled shape to a pack's mesh object with its
// outline twin. Lengths are in the model's own units (metres for the engine scene). One thread.
#pragma once

#include "asset_pack.h"
#include "shapes.h"
#include "true_type_font.h"

#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0; // radians

// Corners of a circle of radius r: about one every kArcStep units, at least 12 and at most 96.
int CircleCorners(double r);

Contour Rectangle(double x0, double y0, double x1, double y1);
// A circle with CircleCorners(r) corners (or the given number), counter-clockwise.
Contour Disc(Point centre, double r, int corners = 0);
// A stadium from a to b with end radius r: a thick line with round ends.
Contour Capsule(Point a, Point b, double r);
// A straight bar from a to b, half-width h, with square ends.
Contour Bar(Point a, Point b, double h);
// The ring sector between radii r0 < r1 from angle a0 to a1 (radians, counter-clockwise, a1 > a0).
Contour ArcBand(Point centre, double r0, double r1, double a0, double a1);
// A ring (annulus) as one shape: the outer circle and the inner one as a hole.
Shape Ring(Point centre, double r0, double r1);
// A thick polyline with round joins and round ends, half-width h.
Shape Stroke(const std::vector<Point>& points, double h);

// Gear teeth: n trapezoids round a pitch circle, the first centred at angle phase, reaching depth inside and
// outside it, standing on a root ring from rootInner (0 for a solid wheel).
Shape GearTeeth(Point centre, double pitch, int n, double phase, double depth, double rootInner);
// A screw along x from `from` to `to`, 0.001 thick, with thread ridges between threadFrom and threadTo.
Shape ThreadedRod(double from, double to, double threadFrom, double threadTo);

// Boolean operations under the non-zero rule; the results have outer contours counter-clockwise and holes
// clockwise.
Shape Union(const Shape& a, const Shape& b = {});
Shape Difference(const Shape& a, const Shape& b);
Shape Intersection(const Shape& a, const Shape& b);
// Grows (delta > 0) or shrinks the shape with round joins.
Shape Offset(const Shape& shape, double delta);
// The outline band of the given width centred on the shape's edges: it hugs the fill half inside, half outside.
Shape EdgeBand(const Shape& shape, double width);

// Whether p lies inside the shape by the non-zero winding rule.
bool Contains(const Shape& shape, Point p);

// Moves, rotates (radians, about the origin) and mirrors shapes.
Shape Moved(const Shape& shape, double dx, double dy);
Shape Rotated(const Shape& shape, double angle);
Shape MirroredX(const Shape& shape); // x -> -x, contours kept in their winding
Shape Scaled(const Shape& shape, double sx, double sy);
Contour Reversed(Contour contour);
// n copies of the shape turned about the origin by 2 pi k / n.
Shape RotationalCopies(const Shape& shape, int n);

// A line of text in the font, size units per font size unit, its baseline on y = 0 from x = 0; width gets the
// advance when given.
Shape TextShape(const TrueTypeFont& font, const std::string& text, double size, double* width = nullptr);

// Adds the filled shape as a mesh object named name; an empty or degenerate shape still adds the (empty) model
// so that every name exists.
void AddFill(AssetPack* pack, const std::string& name, const Shape& shape);
// Adds the layers as one mesh without joining them: where layers overlap their triangles are drawn over each
// other, so a translucent model is brighter there (a beam's core inside its glow).
void AddLayers(AssetPack* pack, const std::string& name, const std::vector<Shape>& layers);
// Adds the fill and, as linesName, the band of width lineWidth along its edges plus any extra line shape.
void AddFillAndLines(AssetPack* pack, const std::string& name, const std::string& linesName, const Shape& shape,
                     double lineWidth, const Shape& extraLines = {});

} // namespace assetgen
