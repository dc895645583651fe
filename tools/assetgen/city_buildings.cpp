// The plot models: which family draws each kind, and their entry into the buildings pack.
#include "city_buildings.h"

#include "vector_art.h"

namespace assetgen {

// Picks the family that draws a kind, then names, clips and packs the result. Nature kinds ignore
// the level, and a kind without a case of its own is drawn as a shop. AddBuildingArt runs every
// kind and level through PlotArt and stores the silhouette and the lit windows as separate models,
// so each can be tinted on its own.
BuildingArt PlotArt(int kind, int level) {
    if (kind < kNatureKinds) {
        return NatureArt(kind);
    }
    switch (kind) {
    case 256:
    case 265:
    case 268:
    case 269:
        return HomeArt(kind, level);
    case 257:
    case 266:
    case 274:
        return ApartmentArt(kind, level);
    case 264:
    case 267:
    case 273:
    case 279:
        return OfficeArt(kind, level);
    case 258:
        return level == 0 ? ShopArt(kind, level) : CivicArt(kind, level);
    case 259:
    case 260:
    case 261:
    case 272:
        return CivicArt(kind, level);
    case 277:
    case 278:
    case 280:
    case 282:
    case kCompoundKind:
        return LandmarkArt(kind, level);
    default:
        return ShopArt(kind, level);
    }
}

// Kind 256 at level 1 gives "Building256_level1_struct" and, for its windows,
// "Building256_level1_light".
std::string BuildingModelName(int kind, int level, bool light) {
    return "Building" + std::to_string(kind) + "_level" + std::to_string(level) + (light ? "_light" : "_struct");
}

void AddBuildingArt(AssetPack* pack) {
    // Everything is cut off at the ground line, where round shapes (crowns, bushes) dip below it.
    const Shape aboveGround = {Rectangle(-1.0, 0.0, 1.0, 10.0)};
    const auto add = [&](int kind, int level) {
        const BuildingArt art = PlotArt(kind, level);
        AddFill(pack, BuildingModelName(kind, level, false), Intersection(art.structure, aboveGround));
        // A plot without windows gets no light model, so the "_light" name exists only for some
        // kinds and levels, while "_struct" is added for each one.
        if (!art.windows.empty()) {
            AddFill(pack, BuildingModelName(kind, level, true), Intersection(art.windows, aboveGround));
        }
    };
    for (int kind = 0; kind < kNatureKinds; ++kind) {
        add(kind, 0);
    }
    for (int kind = kFirstBuildingKind; kind <= kLastBuildingKind; ++kind) {
        for (int level = 0; level < kBuildingLevels; ++level) {
            add(kind, level);
        }
    }
    for (int level = 0; level < kBuildingLevels; ++level) {
        add(kCompoundKind, level);
    }
}

} // namespace assetgen
