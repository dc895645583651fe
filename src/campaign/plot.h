// One plot of the town's 11 x 11 grid and its packed coordinate. Plain values owned by the town model on the
// simulation thread (copied whole into snapshots).
#pragma once

#include <cstdint>

#include "campaign/campaign_math.h"

namespace campaign {

// Packed plot coordinate: x in the low 16 bits, y in the high 16 bits, both signed.
using PlotCoordinate = uint32_t;

constexpr PlotCoordinate kInvalidCoordinate = 0xEFFFEFFF;
constexpr int32_t kGridExtent = 5; // x and y run -5..5
constexpr int32_t kGridWidth = 11;
constexpr int32_t kPlotCount = 121;

// Plot kinds.
constexpr int32_t kKindCleared = 0;     // cleared vacant lot
constexpr int32_t kLastNatureKind = 13; // 1..13 nature; above 13 developed
constexpr int32_t kFirstBuildingKind = 256;
constexpr int32_t kSportsCourtKind = 282;
constexpr int32_t kLastBuildingKind = 282;
constexpr int32_t kCompoundKind = 512; // the antagonist's compound
constexpr int32_t kTopLevel = 2;

constexpr PlotCoordinate PackCoordinate(int32_t x, int32_t y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}
constexpr int32_t CoordinateX(PlotCoordinate c) {
    return static_cast<int16_t>(c & 0xFFFF);
}
constexpr int32_t CoordinateY(PlotCoordinate c) {
    return static_cast<int16_t>(c >> 16);
}
// True when both halves lie in -5..5.
constexpr bool IsOnGrid(PlotCoordinate c) {
    const int32_t x = CoordinateX(c);
    const int32_t y = CoordinateY(c);
    return x >= -kGridExtent && x <= kGridExtent && y >= -kGridExtent && y <= kGridExtent;
}
// Index into the plot array (x - 11 y + 60); only for coordinates on the grid.
constexpr int32_t PlotIndex(PlotCoordinate c) {
    return CoordinateX(c) - kGridWidth * CoordinateY(c) + 60;
}
constexpr PlotCoordinate CoordinateOfIndex(int32_t index) {
    return PackCoordinate(index % kGridWidth - kGridExtent, kGridExtent - index / kGridWidth);
}

// The kinds a plot can hold: cleared, nature, the building kinds and the compound.
constexpr bool IsKnownKind(int32_t kind) {
    return (kind >= kKindCleared && kind <= kLastNatureKind) ||
           (kind >= kFirstBuildingKind && kind <= kLastBuildingKind) || kind == kCompoundKind;
}
constexpr bool IsDevelopedKind(int32_t kind) {
    return kind > kLastNatureKind;
}

// Residents a plot of this level holds: 31.25, 62.5, 100; any other level 0.
constexpr double PlotCapacity(int32_t level) {
    return level == 0 ? 31.25 : level == 1 ? 62.5 : level == 2 ? 100.0 : 0.0;
}

struct Plot {
    int32_t kind = kKindCleared;
    int16_t level = 0;
    int16_t neighbourScore = 0;    // development around the plot
    double population = 0.0;       // residents now
    double targetPopulation = 0.0; // residents the plot moves toward
    double minPopulation = 0.0;    // floor: the starting residents
    double bill = 0.0;             // $ charged, not yet paid
    double paymentTimer = 0.0;     // game s since the last payment
    PlotCoordinate coordinate = kInvalidCoordinate;
    double acceptedPrice = kMaxPricePerJoule; // $/J
    bool active = false;                      // the plot draws electricity
    double targetIntensity = 0.0;             // 0..2
    double intensity = 0.0;                   // 0..2
};

} // namespace campaign
