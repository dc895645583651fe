// A grown town for the city view's tests: radius 4 (all 11 x 11 plots open) with rows of houses, shops and
// civic buildings at every level, trees and empty lots between them, lit and drawing power; and a campaign
// state at nominal voltage around it.
#pragma once

#include "campaign/generator_dlc_snapshot.h"
#include "campaign/plot.h"

namespace city_view_test {

// The kind the fixture puts on a plot: a tree on every fourth, an empty lot on every seventh, else a building.
inline int32_t FixtureKind(int32_t x, int32_t y) {
    const int32_t k = (x + 5) + 11 * (y + 5);
    if (k % 7 == 3) {
        return campaign::kKindCleared;
    }
    if (k % 4 == 1) {
        return 1 + k % 13;
    }
    return campaign::kFirstBuildingKind + k % 27;
}

inline void FillGrownTown(campaign::GeneratorDlcSnapshot& snapshot, double hour) {
    using namespace campaign;
    CitySnapshot& city = snapshot.city;
    CityState& town = city.state;
    town.radius = 4;
    town.gridSize = 11;
    for (int32_t y = -kGridExtent; y <= kGridExtent; ++y) {
        for (int32_t x = -kGridExtent; x <= kGridExtent; ++x) {
            const PlotCoordinate c = PackCoordinate(x, y);
            Plot& plot = town.PlotAt(c);
            plot = Plot{};
            plot.coordinate = c;
            plot.kind = FixtureKind(x, y);
            plot.level = static_cast<int16_t>(IsDevelopedKind(plot.kind) ? (x + y + 10) % 3 : 0);
            plot.active = IsDevelopedKind(plot.kind);
            plot.intensity = plot.active ? 1.0 : 0.0;
        }
    }
    town.RebuildPlotLists();
    city.population = 1834.0;
    city.hour = hour;
    city.season = 0.5;
    city.ambientTemperature = 288.0;
    city.baseDemandFactor = 1.0;
    snapshot.gridVoltage = 120.0;
}

} // namespace city_view_test
