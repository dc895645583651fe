// Vector drawing for the generated art: primitives, Clipper booleans and offsets, fills and outlines.
#include "vector_art.h"

#include "fonts.h"

#include "clipper_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace assetgen {

namespace {

// Clipper works in integers: 1e8 per unit keeps a hundredth of a micrometre in metre-sized art and stays within
// Clipper's fast coordinate range for shapes up to ten units across.
constexpr double kScale = 1.0e8;
constexpr double kArcStep = 0.0004;      // units between circle corners
constexpr double kArcTolerance = 2.0e-6; // units, how far Clipper's round joins may stray from the true arc

// Both operands go in as closed paths under the non-zero rule, so a region counts as filled when
// its windings don't cancel, whatever way its contours turn.
Shape Boolean(ClipperLib::ClipType type, const Shape& a, const Shape& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToPaths(a, kScale), ClipperLib::ptSubject, true);
    // Without a clip operand a union still merges the subject's own overlapping contours, which is
    // how Union(shape) is used in this code; a difference then gives the merged subject and an
    // intersection gives nothing.
    if (!b.empty()) {
        clipper.AddPaths(ToPaths(b, kScale), ClipperLib::ptClip, true);
    }
    ClipperLib::Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return FromPaths(result, kScale);
}

// Both coordinates are computed from the old point before the assignment. A matrix with a negative
// determinant flips the winding, and the caller has to reverse the contours itself.
Shape Transform(const Shape& shape, double xx, double xy, double yx, double yy, double dx, double dy) {
    Shape result = shape;
    for (Contour& contour : result) {
        for (Point& p : contour) {
            p = {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy};
        }
    }
    return result;
}

} // namespace

// A radius of 0.001 gives 15.7, so 16 corners. Below about 0.00076 the minimum holds, and above
// about 0.0061 the maximum, so the sides of larger circles grow longer than kArcStep.
int CircleCorners(double r) {
    return std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi * r / kArcStep)), 12, 96);
}

Contour Rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Contour Disc(Point centre, double r, int corners) {
    return Circle(centre.x, centre.y, r, corners > 0 ? corners : CircleCorners(r));
}

// Two half circles, counter-clockwise: round b from 90 degrees right of the direction to 90
// degrees left, then round a. The straight sides are the edges that join the arcs. Equal ends give
// a full circle, since the angle is then 0.
Contour Capsule(Point a, Point b, double r) {
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    const int half = CircleCorners(r) / 2;
    Contour contour;
    for (int end = 0; end < 2; ++end) {
        const Point c = end == 0 ? b : a;
        const double start = angle - 0.5 * std::numbers::pi + end * std::numbers::pi;
        for (int i = 0; i <= half; ++i) {
            const double t = start + std::numbers::pi * i / half;
            contour.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    }
    return contour;
}

// (nx, ny) is the left normal with length h. The ends must differ, because it is divided by their
// distance.
Contour Bar(Point a, Point b, double h) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / length * h;
    const double ny = (b.x - a.x) / length * h;
    return {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
}

Contour ArcBand(Point centre, double r0, double r1, double a0, double a1) {
    // The band takes its share of the full circle's corners: r1 = 0.001 has 16, so 60 degrees
    // gives 2.67, rounded up to 3 steps and 4 points on each arc.
    const int steps =
        std::max(2, static_cast<int>(std::ceil(CircleCorners(r1) * (a1 - a0) / (2.0 * std::numbers::pi))));
    Contour contour;
    for (int i = 0; i <= steps; ++i) {
        const double t = a0 + (a1 - a0) * i / steps;
        contour.push_back({centre.x + r1 * std::cos(t), centre.y + r1 * std::sin(t)});
    }
    // The inner arc runs backwards so that both arcs form one closed loop that doesn't cross
    // itself.
    for (int i = steps; i >= 0; --i) {
        const double t = a0 + (a1 - a0) * i / steps;
        contour.push_back({centre.x + r0 * std::cos(t), centre.y + r0 * std::sin(t)});
    }
    return contour;
}

// The reversed inner circle cancels the outer one's winding, 1 - 1 = 0, which makes the hole;
// turning the same way, it would be filled.
Shape Ring(Point centre, double r0, double r1) {
    return {Disc(centre, r1), Reversed(Disc(centre, r0))};
}

Shape Stroke(const std::vector<Point>& points, double h) {
    Shape shape;
    // Written as i + 1 < size so that an empty list can't wrap the unsigned count; fewer than two
    // points give an empty shape.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        shape.push_back(Capsule(points[i], points[i + 1], h));
    }
    return Union(shape);
}

Shape GearTeeth(Point centre, double pitch, int n, double phase, double depth, double rootInner) {
    const double step = 2.0 * std::numbers::pi / n;
    Shape teeth;
    for (int k = 0; k < n; ++k) {
        const double a = phase + step * k;
        const auto at = [&](double r, double da) {
            return Point{centre.x + r * std::cos(a + da), centre.y + r * std::sin(a + da)};
        };
        teeth.push_back({at(pitch - depth, -0.32 * step), at(pitch + depth, -0.17 * step),
                         at(pitch + depth, 0.17 * step), at(pitch - depth, 0.32 * step)});
    }
    // The root's rim lies 0.1 depth outside the tooth feet, so the two overlap and the union fuses
    // them. With pitch 10 and depth 1 the feet are at 9 and the rim at 9.1.
    const Shape root =
        rootInner > 0.0 ? Ring(centre, rootInner, pitch - 0.9 * depth) : Shape{Disc(centre, pitch - 0.9 * depth)};
    teeth.insert(teeth.end(), root.begin(), root.end());
    return Union(teeth);
}

Shape ThreadedRod(double from, double to, double threadFrom, double threadTo) {
    Shape rod = {Rectangle(from, -0.0005, to, 0.0005)};
    // Ridge bases lie 0.0001 inside the rod so that the union joins them. A ridge that starts
    // before threadTo is drawn whole: from 0 to 0.002 they start at 0, 0.0008 and 0.0016, and the
    // last tip reaches 0.0022.
    for (double x = threadFrom; x < threadTo; x += 0.0008) {
        rod.push_back({{x, 0.0004}, {x + 0.0004, 0.0004}, {x + 0.0006, 0.0007}});
        rod.push_back({{x + 0.0002, -0.0007}, {x + 0.0004, -0.0004}, {x, -0.0004}});
    }
    return Union(rod);
}

Shape Union(const Shape& a, const Shape& b) {
    return Boolean(ClipperLib::ctUnion, a, b);
}

Shape Difference(const Shape& a, const Shape& b) {
    return Boolean(ClipperLib::ctDifference, a, b);
}

Shape Intersection(const Shape& a, const Shape& b) {
    return Boolean(ClipperLib::ctIntersection, a, b);
}

Shape Offset(const Shape& shape, double delta) {
    ClipperLib::Paths filled;
    // Overlaps must be merged before offsetting, or each contour would move by itself: two squares
    // overlapping by 0.1 and shrunk by 0.1 would come apart.
    ClipperLib::SimplifyPolygons(ToPaths(shape, kScale), filled, ClipperLib::pftNonZero);
    // The mitre limit 2.0 has no effect on round joins; the arc tolerance comes to 200 Clipper
    // units.
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kScale);
    offset.AddPaths(filled, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, delta * kScale);
    return FromPaths(result, kScale);
}

// Where the shape is thinner than width, the shrunken copy vanishes and the band fills that part
// completely.
Shape EdgeBand(const Shape& shape, double width) {
    return Difference(Offset(shape, 0.5 * width), Offset(shape, -0.5 * width));
}

bool Contains(const Shape& shape, Point p) {
    int winding = 0;
    for (const Contour& contour : shape) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Point& a = contour[i];
            const Point& b = contour[(i + 1) % contour.size()];
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // The half-open height test counts a vertex shared by two edges once and skips
            // horizontal edges. Only edges to the right of p count: in a counter-clockwise unit
            // square, (0.5, 0.5) meets just the right side, giving winding 1. Points on that
            // square's left and bottom sides are inside, those on its right and top sides outside.
            if (a.y <= p.y && b.y > p.y && side > 0.0) {
                ++winding;
            } else if (a.y > p.y && b.y <= p.y && side < 0.0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

Shape Moved(const Shape& shape, double dx, double dy) {
    return Transform(shape, 1.0, 0.0, 0.0, 1.0, dx, dy);
}

Shape Rotated(const Shape& shape, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Transform(shape, c, -s, s, c, 0.0, 0.0);
}

Shape MirroredX(const Shape& shape) {
    Shape result = Transform(shape, -1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    // Mirroring turns counter-clockwise contours clockwise; reversing the points restores outer
    // contours and holes.
    for (Contour& contour : result) {
        contour = Reversed(std::move(contour));
    }
    return result;
}

Shape Scaled(const Shape& shape, double sx, double sy) {
    Shape result = Transform(shape, sx, 0.0, 0.0, sy, 0.0, 0.0);
    // Only a single negative factor mirrors; two make a half turn, which keeps the winding.
    if (sx * sy < 0.0) {
        for (Contour& contour : result) {
            contour = Reversed(std::move(contour));
        }
    }
    return result;
}

Contour Reversed(Contour contour) {
    std::reverse(contour.begin(), contour.end());
    return contour;
}

// The copies are appended without a union, so overlaps remain until a later boolean or fill merges
// them.
Shape RotationalCopies(const Shape& shape, int n) {
    Shape result;
    for (int k = 0; k < n; ++k) {
        const Shape turned = Rotated(shape, 2.0 * std::numbers::pi * k / n);
        result.insert(result.end(), turned.begin(), turned.end());
    }
    return result;
}

Shape TextShape(const TrueTypeFont& font, const std::string& text, double size, double* width) {
    Shape shape;
    double pen = 0.0;
    // 0 stands for no previous character, so the first glyph gets no kerning.
    uint8_t previous = 0;
    for (const char c : text) {
        const uint8_t code = static_cast<uint8_t>(c);
        const uint32_t codepoint = Cp1252ToUnicode(code);
        const HorizontalMetrics metrics = font.Metrics(codepoint);
        // The pen is in font size units. Glyph outlines start at x = 0, so the bearing is added
        // here: after a glyph with bearing 0.1, width 0.6 and right bearing 0.1 the pen is at 0.8,
        // and kerning -0.05 with bearing 0.1 puts the next at 0.85.
        pen += (previous != 0 ? font.Kerning(Cp1252ToUnicode(previous), codepoint) : 0.0) + metrics.leftBearing;
        const Shape glyph = Transformed(font.GlyphShape(codepoint, kGlyphTolerance), size, pen * size, 0.0);
        shape.insert(shape.end(), glyph.begin(), glyph.end());
        pen += metrics.width + metrics.rightBearing;
        previous = code;
    }
    if (width != nullptr) {
        *width = pen * size;
    }
    return shape;
}

void AddFill(AssetPack* pack, const std::string& name, const Shape& shape) {
    // The union resolves overlaps first, so that no area is triangulated twice.
    const Mesh mesh = Triangulate(Union(shape));
    if (mesh.indices.empty()) {
        std::fprintf(stderr, "assetgen: the model %s has no area\n", name.c_str());
    }
    pack->Add(MeshObject(name, mesh));
}

void AddLayers(AssetPack* pack, const std::string& name, const std::vector<Shape>& layers) {
    Mesh mesh;
    for (const Shape& layer : layers) {
        const Mesh part = Triangulate(Union(layer));
        // Taken before the layer's points are appended, since its indices count from its own first
        // point: after a layer of 4 points, index 0 becomes 4.
        const int first = static_cast<int>(mesh.points.size());
        mesh.points.insert(mesh.points.end(), part.points.begin(), part.points.end());
        for (const int index : part.indices) {
            mesh.indices.push_back(first + index);
        }
    }
    if (mesh.indices.empty()) {
        std::fprintf(stderr, "assetgen: the model %s has no area\n", name.c_str());
    }
    pack->Add(MeshObject(name, mesh));
}

void AddFillAndLines(AssetPack* pack, const std::string& name, const std::string& linesName, const Shape& shape,
                     double lineWidth, const Shape& extraLines) {
    AddFill(pack, name, shape);
    Shape lines = EdgeBand(Union(shape), lineWidth);
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    // The extra lines may overlap the band, because AddFill merges them before triangulating.
    AddFill(pack, linesName, lines);
}

} // namespace assetgen
