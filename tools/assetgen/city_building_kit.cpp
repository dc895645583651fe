// The building kit's pieces: walls, roofs, domes, masts, colonnades, awnings, signs and windows.
#include "city_building_kit.h"

#include "vector_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

// Builds a building by appending contours to two lists: structure for the silhouette and windows
// for what is lit. Walls, roofs and posts go to the first, while WindowGrid, Door, RoundWindow and
// ArchedWindow add light only and rely on the caller to supply the wall behind them. Heights are
// absolute, so pieces stack by passing the top of one as the base of the next, which is why
// Storeys returns its top.
void BuildingArt::Solid(const Shape& shape) {
    structure.insert(structure.end(), shape.begin(), shape.end());
}

void BuildingArt::Windows(const Shape& shape) {
    windows.insert(windows.end(), shape.begin(), shape.end());
}

void BuildingArt::Block(double cx, double width, double y0, double y1) {
    Solid(Rectangle(cx - 0.5 * width, y0, cx + 0.5 * width, y1));
}

double BuildingArt::Storeys(double cx, double width, double y0, int storeys, int cols, double windowWidth) {
    const double top = y0 + storeys * kStorey;
    Block(cx, width, y0, top);
    const double pitch = width / cols;
    for (int row = 0; row < storeys; ++row) {
        // Windows sit slightly above the middle of their storey: from y0 = 0 the first row centres
        // on 0.55 * 0.14 = 0.077 and the second on 0.217.
        const double mid = y0 + (row + 0.55) * kStorey;
        for (int col = 0; col < cols; ++col) {
            const double x = cx - 0.5 * width + (col + 0.5) * pitch;
            Window(Rectangle(x - 0.5 * windowWidth, mid - 0.5 * kWindowHeight, x + 0.5 * windowWidth,
                             mid + 0.5 * kWindowHeight));
        }
    }
    return top;
}

void BuildingArt::WindowGrid(double cx, double width, double y0, double y1, int cols, int rows, double fill) {
    const double pitchX = width / cols;
    const double pitchY = (y1 - y0) / rows;
    const double w = fill * pitchX;
    // Rows closer than 0.125 get shorter windows so that wall still shows between them: a pitch of
    // 0.1 gives a height of 0.06.
    const double h = std::min(kWindowHeight, 0.6 * pitchY);
    for (int row = 0; row < rows; ++row) {
        const double mid = y0 + (row + 0.5) * pitchY;
        for (int col = 0; col < cols; ++col) {
            const double x = cx - 0.5 * width + (col + 0.5) * pitchX;
            Window(Rectangle(x - 0.5 * w, mid - 0.5 * h, x + 0.5 * w, mid + 0.5 * h));
        }
    }
}

void BuildingArt::Door(double cx, double width, double height, double y0) {
    Window(Rectangle(cx - 0.5 * width, y0, cx + 0.5 * width, y0 + height));
}

void BuildingArt::Gable(double cx, double width, double y, double rise) {
    const double half = 0.5 * width + 0.03;
    // The base is sunk 0.015 below y so the roof overlaps the wall instead of merely touching it;
    // Hip and Dome do the same with 0.005.
    Solid(Contour{{cx - half, y - 0.015}, {cx + half, y - 0.015}, {cx, y + rise}});
}

void BuildingArt::Hip(double cx, double width, double y, double rise, double topWidth) {
    Solid(Contour{{cx - 0.5 * width, y - 0.005},
                  {cx + 0.5 * width, y - 0.005},
                  {cx + 0.5 * topWidth, y + rise},
                  {cx - 0.5 * topWidth, y + rise}});
}

void BuildingArt::Dome(double cx, double y, double r) {
    Solid(ArcBand({cx, y - 0.005}, 0.0, r, 0.0, std::numbers::pi));
}

void BuildingArt::Post(double cx, double width, double y0, double y1) {
    Solid(Rectangle(cx - 0.5 * width, y0, cx + 0.5 * width, y1));
}

void BuildingArt::Lattice(double cx, double y0, double y1, double baseHalf, double topHalf) {
    const auto half = [&](double y) { return baseHalf + (topHalf - baseHalf) * (y - y0) / (y1 - y0); };
    constexpr double kLeg = 0.008; // half-width of a leg
    constexpr double kBrace = 0.004;
    Shape bars = {Bar({cx - half(y0), y0}, {cx - half(y1), y1}, kLeg),
                  Bar({cx + half(y0), y0}, {cx + half(y1), y1}, kLeg)};
    // Bays come out near 0.09 tall, with at least two: a mast 0.4 high rounds 4.44 to 4 bays of
    // 0.1.
    const int bays = std::max(2, static_cast<int>(std::round((y1 - y0) / 0.09)));
    for (int i = 0; i < bays; ++i) {
        const double a = y0 + (y1 - y0) * i / bays;
        const double b = y0 + (y1 - y0) * (i + 1) / bays;
        bars.push_back(Bar({cx - half(a), a}, {cx + half(b), b}, kBrace));
        bars.push_back(Bar({cx + half(a), a}, {cx - half(b), b}, kBrace));
        bars.push_back(Bar({cx - half(b), b}, {cx + half(b), b}, kBrace));
    }
    // Slanted legs have corners that dip below y0, so the clip gives the mast a flat foot. The
    // kLeg margin on top keeps the last brace whole. The box is sized by baseHalf, so a top wider
    // than the base would be cut.
    Solid(Intersection(Union(bars), {Rectangle(cx - baseHalf - kLeg, y0, cx + baseHalf + kLeg, y1 + kLeg)}));
}

void BuildingArt::Colonnade(double cx, double width, double y0, double y1, int columns) {
    Block(cx, width, y0, y1);
    const double pitch = width / columns;
    const double column = 0.4 * pitch;
    // There is one gap fewer than columns. With cx = 0, width 1 and 5 columns, the pitch is 0.2
    // and a column 0.08, so the first gap runs from -0.36 to -0.24.
    for (int i = 0; i + 1 < columns; ++i) {
        const double x0 = cx - 0.5 * width + i * pitch + 0.5 * (pitch + column);
        Window(Rectangle(x0, y0, x0 + pitch - column, y1 - 0.02));
    }
}

void BuildingArt::Awning(double cx, double width, double y, double depth) {
    const int scallops = std::max(2, static_cast<int>(std::round(width / 0.06)));
    const double r = 0.5 * width / scallops;
    Shape awning = {Contour{{cx - 0.5 * width - 0.02, y - depth + r},
                            {cx + 0.5 * width + 0.02, y - depth + r},
                            {cx + 0.5 * width, y + 0.01},
                            {cx - 0.5 * width, y + 0.01}}};
    for (int i = 0; i < scallops; ++i) {
        // Disc centres lie on the cloth's lower edge, so only their lower halves show and the
        // scallops end exactly at y - depth.
        awning.push_back(Disc({cx - 0.5 * width + (2 * i + 1) * r, y - depth + r}, r, 12));
    }
    Solid(Union(awning));
}

void BuildingArt::Sign(double cx, double width, double y0, double y1) {
    Block(cx, width, y0, y1);
    // Thin boards use a quarter of their height as border, so half of it stays lit: 0.04 high
    // gives an inset of 0.01.
    const double inset = std::min(0.02, 0.25 * (y1 - y0));
    Window(Rectangle(cx - 0.5 * width + inset, y0 + inset, cx + 0.5 * width - inset, y1 - inset));
}

void BuildingArt::RoundWindow(double cx, double cy, double r) {
    Window(Disc({cx, cy}, r, 16));
}

void BuildingArt::ArchedWindow(double cx, double width, double y0, double y1) {
    // The disc's crown touches y1 and its bottom is at y1 - width, so the window must be at least
    // as tall as it is wide or the disc drops below y0.
    const double r = 0.5 * width;
    Windows(Union({Rectangle(cx - r, y0, cx + r, y1 - r), Disc({cx, y1 - r}, r, 16)}));
}

BuildingArt Mirrored(const BuildingArt& art) {
    return {MirroredX(art.structure), MirroredX(art.windows)};
}

} // namespace assetgen
