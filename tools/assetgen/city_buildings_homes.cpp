// Homes and apartment houses: the family homes (a cottage, a two-storey house, a mansion with wings), the
// smaller homes' bungalow and steep-roofed variants, the apartment blocks growing into high rises, and the bed
// and breakfast growing into a hotel and a convention centre.
#include "city_buildings.h"

namespace assetgen {

namespace {

// A cottage: one storey under a pitched roof with a chimney.
BuildingArt Cottage(double width, double roofRise, bool porch) {
    BuildingArt art;
    const double wall = 0.17;
    art.Block(0.0, width, 0.0, wall);
    art.Gable(0.0, width, wall, roofRise);
    art.Post(0.28 * width, 0.045, wall, wall + 0.75 * roofRise);
    art.Door(-0.15 * width, 0.05, 0.11);
    art.WindowGrid(0.22 * width, 0.4 * width, 0.04, 0.15, 2, 1, 0.6);
    if (porch) {
        art.Post(-0.5 * width - 0.04, 0.02, 0.0, wall - 0.01);
        art.Hip(-0.5 * width - 0.01, 0.1, wall - 0.03, 0.04, 0.04);
    }
    return art;
}

// A two-storey house with a dormer in its roof.
BuildingArt TwoStoreyHouse(double width, bool hipped) {
    BuildingArt art;
    const double top = art.Storeys(0.0, width, 0.0, 2, 3);
    if (hipped) {
        art.Hip(0.0, width + 0.06, top, 0.17, 0.25 * width);
    } else {
        art.Gable(0.0, width, top, 0.22);
        art.Block(0.12 * width, 0.09, top, top + 0.12);
        art.Gable(0.12 * width, 0.09, top + 0.12, 0.05);
        art.WindowGrid(0.12 * width, 0.09, top + 0.02, top + 0.11, 1, 1, 0.6);
    }
    art.Post(-0.3 * width, 0.05, top, top + 0.17);
    art.Door(0.0, 0.06, 0.11);
    return art;
}

// A mansion: a tall middle under a hipped roof, lower wings either side, a porch of columns.
BuildingArt Mansion(double width, bool tower) {
    BuildingArt art;
    const double middle = 0.4 * width;
    const double wing = 0.5 * (width - middle);
    const double top = art.Storeys(0.0, middle, 0.0, 3, 3);
    art.Hip(0.0, middle + 0.05, top, 0.16, 0.1);
    for (const double side : {-1.0, 1.0}) {
        const double cx = side * 0.5 * (middle + wing);
        const double wingTop = art.Storeys(cx, wing, 0.0, 2, 2);
        art.Hip(cx, wing + 0.04, wingTop, 0.1, 0.35 * wing);
        art.Post(cx + side * 0.25 * wing, 0.04, wingTop, wingTop + 0.13);
    }
    art.Colonnade(0.0, 0.8 * middle, 0.0, 0.13, 4);
    if (tower) {
        art.Post(0.0, 0.1, top + 0.1, top + 0.3);
        art.Gable(0.0, 0.1, top + 0.3, 0.12);
        art.RoundWindow(0.0, top + 0.22, 0.025);
    }
    return art;
}

// A bungalow: a wide low house under a shallow hipped roof with a carport.
BuildingArt Bungalow(double width) {
    BuildingArt art;
    art.Block(0.0, width, 0.0, 0.15);
    art.Hip(0.0, width + 0.08, 0.15, 0.09, 0.5 * width);
    art.WindowGrid(-0.1 * width, 0.6 * width, 0.03, 0.13, 3, 1, 0.55);
    art.Door(0.35 * width, 0.05, 0.11);
    return art;
}

// A steep-roofed house: an A-frame over a short wall, with a big gable window.
BuildingArt AFrame(double width, int storeys) {
    BuildingArt art;
    const double wall = storeys > 1 ? art.Storeys(0.0, width, 0.0, storeys - 1, 3) : 0.08;
    if (storeys == 1) {
        art.Block(0.0, width, 0.0, wall);
    }
    const double rise = 0.9 * width;
    art.Gable(0.0, width, wall, rise);
    art.Windows({Contour{{-0.18 * width, wall + 0.02}, {0.18 * width, wall + 0.02}, {0.0, wall + 0.42 * rise}}});
    art.Door(0.0, 0.05, std::min(0.1, wall + 0.06) - 0.01, 0.0);
    return art;
}

} // namespace

BuildingArt HomeArt(int kind, int level) {
    switch (kind) {
    case 256:
        return level == 0 ? Cottage(0.42, 0.2, false) : level == 1 ? TwoStoreyHouse(0.58, false) : Mansion(0.9, false);
    case 265:
        return Mirrored(level == 0   ? Cottage(0.46, 0.16, true)
                        : level == 1 ? TwoStoreyHouse(0.62, true)
                                     : Mansion(0.86, true));
    case 268:
        return level == 0 ? Bungalow(0.5) : level == 1 ? Bungalow(0.75) : Mansion(0.92, true);
    default: // 269
        return level == 0 ? AFrame(0.4, 1) : level == 1 ? AFrame(0.5, 2) : Mirrored(Mansion(0.88, false));
    }
}

BuildingArt ApartmentArt(int kind, int level) {
    BuildingArt art;
    if (kind == 274 && level == 0) {
        // A bed and breakfast: a house with its hanging sign.
        art = TwoStoreyHouse(0.55, false);
        art.Post(-0.36, 0.02, 0.0, 0.24);
        art.Block(-0.33, 0.06, 0.22, 0.24);
        art.Sign(-0.31, 0.08, 0.12, 0.2);
        art.Post(-0.31, 0.01, 0.2, 0.22);
        return art;
    }
    if (kind == 274 && level == 2) {
        // A convention centre: a long hall under a barrel roof, a glass front, an entrance tower and a flag mast.
        art.Block(0.0, 0.92, 0.0, 0.48);
        art.Solid(
            Contour{{-0.46, 0.47}, {0.46, 0.47}, {0.4, 0.58}, {0.2, 0.63}, {0.0, 0.64}, {-0.2, 0.63}, {-0.4, 0.58}});
        art.WindowGrid(0.0, 0.84, 0.03, 0.45, 12, 3, 0.75);
        const double top = art.Storeys(-0.22, 0.2, 0.48, 3, 2);
        art.Hip(-0.22, 0.24, top, 0.06, 0.16);
        art.Post(0.36, 0.015, 0.56, 0.8);
        art.Block(0.39, 0.06, 0.74, 0.79);
        return art;
    }
    // Apartment blocks: storeys of windows under a cornice; the tallest set back with a mast.
    const bool elite = kind == 266;
    const int storeys[3] = {3, 5, 11};
    const double widths[3] = {0.5, 0.68, 0.5};
    const int cols[3] = {3, 5, 3};
    const double width = widths[level];
    double top = 0.0;
    if (level == 2) {
        top = art.Storeys(0.0, 0.72, 0.0, 2, 6); // a podium of shops
        art.Block(0.0, 0.78, top - 0.02, top);
    }
    top = art.Storeys(0.0, width, top, storeys[level] - (level == 2 ? 2 : 0), cols[level]);
    art.Block(0.0, width + 0.04, top, top + 0.03);
    if (kind == 274) {
        // The hotel's rooftop sign.
        art.Post(-0.15, 0.02, top, top + 0.05);
        art.Post(0.15, 0.02, top, top + 0.05);
        art.Sign(0.0, 0.42, top + 0.05, top + 0.14);
    } else if (level == 2) {
        const double crown = elite ? 0.16 : 0.08;
        art.Storeys(0.0, 0.6 * width, top + 0.03, 2, 2);
        art.Hip(0.0, 0.6 * width, top + 0.03 + 2 * kStorey, crown, elite ? 0.02 : 0.5 * width);
        art.Post(0.0, 0.02, top + 0.03 + 2 * kStorey + crown - 0.01, top + 0.03 + 2 * kStorey + crown + 0.2);
    } else {
        art.Post(0.3 * width, 0.05, top + 0.03, top + 0.1);
        art.Door(0.0, 0.07, 0.1);
    }
    return elite ? Mirrored(art) : art;
}

} // namespace assetgen
