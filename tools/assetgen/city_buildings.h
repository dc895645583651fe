// The town's plot models: every building kind at each of its levels, the compound, and the nature and empty
// lots, drawn with the building kit (city_building_kit.h) into the buildings pack as
// "Building<kind>_level<level>_struct" and "_light". One thread.
#pragma once

#include "asset_pack.h"
#include "city_building_kit.h"

#include <string>
#include <vector>

namespace assetgen {

// Plot kinds the town uses: 0..13 the lots and nature (level 0 only), 256..282 the building kinds and 512 the
// compound (levels 0..2).
constexpr int kNatureKinds = 14;
constexpr int kFirstBuildingKind = 256;
constexpr int kLastBuildingKind = 282;
constexpr int kCompoundKind = 512;
constexpr int kBuildingLevels = 3;

// Height of the compound's device tip above its base (cells): where the experiment's effect rises from.
struct DeviceTip {
    double x;
    double y;
};
DeviceTip CompoundDeviceTip(int level);

// The model of a plot kind at a level (nature kinds ignore the level).
BuildingArt PlotArt(int kind, int level);

// Families the kinds are drawn by (each kind picks its family and look).
BuildingArt HomeArt(int kind, int level);
BuildingArt ApartmentArt(int kind, int level);
BuildingArt OfficeArt(int kind, int level);
BuildingArt ShopArt(int kind, int level);
BuildingArt CivicArt(int kind, int level);
BuildingArt LandmarkArt(int kind, int level);
BuildingArt NatureArt(int kind);

// Every plot model the town draws.
void AddBuildingArt(AssetPack* pack);

// The pack name of a plot model, e.g. "Building256_level0_struct".
std::string BuildingModelName(int kind, int level, bool light);

} // namespace assetgen
