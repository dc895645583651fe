// The kit the town's buildings are drawn with: a building is a flat silhouette (its structure, tinted with the
// ground colour of its row) and the windows on it (its light model, tinted with the window light), in plot
// cells: one cell wide, the base centred on the origin at the back edge of its plot, up is +y. The kit's pieces
// stand on what is below them, so a finished building is one piece that stands on y = 0. One thread.
#pragma once

#include "shapes.h"

#include <vector>

namespace assetgen {

// Heights of the town's storeys and windows (cells).
constexpr double kStorey = 0.14;
constexpr double kWindowHeight = 0.075;

struct BuildingArt {
    Shape structure;
    Shape windows; // each window lies on the structure

    void Solid(const Contour& contour) { structure.push_back(contour); }
    void Solid(const Shape& shape);
    void Window(const Contour& contour) { windows.push_back(contour); }
    void Windows(const Shape& shape);
    // A wall block from y0 to y1, centred at cx.
    void Block(double cx, double width, double y0, double y1);
    // A block of storeys from y0 with a row of cols windows on each storey; returns its top.
    double Storeys(double cx, double width, double y0, int storeys, int cols, double windowWidth = 0.05);
    // cols x rows windows spread over the rectangle (windows fill `fill` of their column's width).
    void WindowGrid(double cx, double width, double y0, double y1, int cols, int rows, double fill = 0.5);
    // A door (lit like a window) of the given size standing on y0.
    void Door(double cx, double width, double height, double y0 = 0.0);
    // A pitched roof over [cx - width / 2, cx + width / 2] from y, with eaves of 0.03 either side.
    void Gable(double cx, double width, double y, double rise);
    // A hipped roof: a trapezoid from width at y to topWidth at y + rise.
    void Hip(double cx, double width, double y, double rise, double topWidth);
    // A half disc of radius r on y.
    void Dome(double cx, double y, double r);
    // A rectangle (chimney, mast, post) from y0 to y1, centred at cx.
    void Post(double cx, double width, double y0, double y1);
    // A lattice mast from y0 to y1, base half-width and top half-width, with cross bracing.
    void Lattice(double cx, double y0, double y1, double baseHalf, double topHalf);
    // Columns between y0 and y1 across [cx - width / 2, cx + width / 2]: the gaps between them are windows.
    void Colonnade(double cx, double width, double y0, double y1, int columns);
    // A scalloped awning below y, hanging depth deep, across width.
    void Awning(double cx, double width, double y, double depth);
    // A sign board from y0 to y1 on a post if lifted; the board's face carries a lit band.
    void Sign(double cx, double width, double y0, double y1);
    // Round windows (portholes) of radius r at the given centres.
    void RoundWindow(double cx, double cy, double r);
    // An arched window from y0 to y1 (the top half-round).
    void ArchedWindow(double cx, double width, double y0, double y1);
};

// The building mirrored left for right (its windows too).
BuildingArt Mirrored(const BuildingArt& art);

} // namespace assetgen
