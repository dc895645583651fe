// Conversion between the generator's shapes and Clipper's integer paths, at a given number of integer units per
// shape unit. One thread.
#pragma once

#include "shapes.h"

#include <clipper.hpp>

#include <cmath>

namespace assetgen {

inline ClipperLib::Paths ToPaths(const Shape& shape, double scale) {
    ClipperLib::Paths paths;
    for (const Contour& contour : shape) {
        ClipperLib::Path path;
        for (const Point& p : contour) {
            path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                            static_cast<ClipperLib::cInt>(std::llround(p.y * scale))});
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

inline Shape FromPaths(const ClipperLib::Paths& paths, double scale) {
    Shape shape;
    for (const ClipperLib::Path& path : paths) {
        Contour contour;
        for (const ClipperLib::IntPoint& p : path) {
            contour.push_back({static_cast<double>(p.X) / scale, static_cast<double>(p.Y) / scale});
        }
        shape.push_back(std::move(contour));
    }
    return shape;
}

} // namespace assetgen
