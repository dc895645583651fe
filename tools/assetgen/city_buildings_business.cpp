// Offices and shops: the commercial offices growing into towers, the engineering firm's works, the plaza, and
// the shop fronts with their awnings and signs (corner store, coffee shops, repair garages, grocers, hardware
// stores, gyms, the dumpling restaurant and the party venue).
//
// Sections: offices | shops
#include "city_buildings.h"

#include "vector_art.h"

#include <numbers>

namespace assetgen {

namespace {

// ---- Offices ----

// An office tower: a base, a shaft of window bands, set back near the top, a spire when pointed.
BuildingArt Tower(double width, int storeys, bool pointed, bool stepped) {
    BuildingArt art;
    double top = art.Storeys(0.0, width + 0.08, 0.0, 1, 5, 0.07);
    top = art.Storeys(0.0, width, top, storeys, 4, 0.07);
    if (stepped) {
        top = art.Storeys(0.0, 0.7 * width, top, 2, 3, 0.06);
        top = art.Storeys(0.0, 0.45 * width, top, 1, 2, 0.05);
    }
    if (pointed) {
        art.Hip(0.0, 0.45 * width, top, 0.18, 0.02);
        art.Post(0.0, 0.015, top + 0.15, top + 0.35);
    } else {
        art.Block(0.0, 0.5 * width, top, top + 0.04);
        art.Post(-0.15 * width, 0.015, top + 0.04, top + 0.16);
    }
    art.Door(0.0, 0.1, 0.1);
    return art;
}

BuildingArt SmallOffice(double width, int storeys) {
    BuildingArt art;
    const double top = art.Storeys(0.0, width, 0.0, storeys, 4, 0.06);
    art.Block(0.0, width + 0.04, top, top + 0.025);
    art.Sign(0.0, 0.5 * width, top + 0.025, top + 0.09);
    art.Door(0.0, 0.08, 0.1);
    return art;
}

// A works hall with a sawtooth roof of skylights, and a chimney when it fabricates.
BuildingArt Works(double width, int teeth, bool chimney) {
    BuildingArt art;
    const double wall = 0.22;
    art.Block(0.0, width, 0.0, wall);
    const double tooth = width / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double x0 = -0.5 * width + i * tooth;
        art.Solid(Contour{{x0, wall - 0.01}, {x0 + tooth, wall - 0.01}, {x0 + tooth, wall + 0.1}});
        art.Window(Contour{
            {x0 + tooth - 0.025, wall + 0.005}, {x0 + tooth - 0.005, wall + 0.005}, {x0 + tooth - 0.005, wall + 0.08}});
    }
    art.WindowGrid(0.0, width, 0.04, wall - 0.03, teeth * 2, 1, 0.5);
    art.Door(-0.3 * width, 0.1, 0.13);
    if (chimney) {
        art.Post(0.4 * width, 0.05, wall, wall + 0.35);
        art.Block(0.4 * width, 0.07, wall + 0.33, wall + 0.36);
    }
    return art;
}

// A research campus: a modern block with a dish on its roof.
BuildingArt Laboratory() {
    BuildingArt art;
    double top = art.Storeys(0.0, 0.9, 0.0, 3, 8, 0.07);
    top = art.Storeys(-0.2, 0.4, top, 2, 3, 0.07);
    art.Post(0.22, 0.03, top - 2 * kStorey, top - 0.05);
    art.Solid(Moved(Rotated({ArcBand({0.0, 0.0}, 0.0, 0.12, 0.0, kPi)}, -0.5), 0.22, top - 0.08));
    art.Block(0.0, 0.5, 0.0, 0.02);
    return art;
}

// A plaza: a low arcade round a court, growing into a clock-tower block and a corporate tower.
BuildingArt Plaza(int level) {
    BuildingArt art;
    if (level == 0) {
        art.Colonnade(0.0, 0.8, 0.0, 0.16, 7);
        art.Block(0.0, 0.86, 0.16, 0.2);
        art.Post(0.0, 0.12, 0.2, 0.3);
        art.Gable(0.0, 0.12, 0.3, 0.06);
        art.RoundWindow(0.0, 0.25, 0.03);
        return art;
    }
    if (level == 1) {
        double top = art.Storeys(0.0, 0.84, 0.0, 4, 7, 0.06);
        art.Block(0.0, 0.88, top, top + 0.03);
        top = art.Storeys(0.0, 0.18, top + 0.03, 2, 1, 0.05);
        art.RoundWindow(0.0, top + 0.08, 0.05);
        art.Block(0.0, 0.18, top, top + 0.16);
        art.Hip(0.0, 0.22, top + 0.16, 0.12, 0.02);
        return art;
    }
    return Tower(0.46, 10, false, true);
}

// ---- Shops ----

// A shop: a front with a display window, an awning, a sign over it and a pitched or flat roof.
BuildingArt Shop(double width, int storeys, bool gable, bool awning) {
    BuildingArt art;
    const double ground = 0.17;
    art.Block(0.0, width, 0.0, ground);
    art.Window(Rectangle(-0.45 * width, 0.02, 0.15 * width, 0.12));
    art.Door(0.3 * width, 0.06, 0.12);
    double top = ground;
    if (storeys > 1) {
        top = art.Storeys(0.0, width, ground, storeys - 1, 3);
    }
    if (awning) {
        art.Awning(-0.15 * width, 0.62 * width, 0.145, 0.045);
    }
    if (gable) {
        art.Gable(0.0, width, top, 0.15);
        art.Sign(0.0, 0.6 * width, top - 0.005, top + 0.06);
    } else {
        art.Sign(0.0, 0.8 * width, top, top + 0.08);
    }
    return art;
}

// A low wide store (supermarket, warehouse): a long front of windows under a flat roof and a big sign.
BuildingArt Store(double width, double height, int signs) {
    BuildingArt art;
    art.Block(0.0, width, 0.0, height);
    art.WindowGrid(0.0, width, 0.02, 0.12, static_cast<int>(width / 0.08), 1, 0.8);
    for (int i = 0; i < signs; ++i) {
        const double cx = (i - 0.5 * (signs - 1)) * 0.45 * width;
        art.Sign(cx, 0.36 * width, height - 0.01, height + 0.09);
    }
    return art;
}

// A cup sign (coffee) or a dumpling sign standing on y.
void CupSign(BuildingArt* art, double cx, double y, double size) {
    art->Post(cx, 0.02, y, y + 0.3 * size);
    const double cup = y + 0.3 * size;
    art->Solid(Contour{{cx - 0.5 * size, cup + 0.6 * size},
                       {cx - 0.38 * size, cup},
                       {cx + 0.38 * size, cup},
                       {cx + 0.5 * size, cup + 0.6 * size}});
    art->Solid(Ring({cx + 0.5 * size, cup + 0.35 * size}, 0.08 * size, 0.18 * size));
    art->Window(Rectangle(cx - 0.35 * size, cup + 0.15 * size, cx + 0.35 * size, cup + 0.45 * size));
}

void DumplingSign(BuildingArt* art, double cx, double y, double size, bool crown) {
    art->Post(cx, 0.02, y, y + 0.2 * size);
    const double base = y + 0.2 * size;
    art->Solid(ArcBand({cx, base}, 0.0, 0.5 * size, 0.0, kPi));
    art->Window(ArcBand({cx, base + 0.06 * size}, 0.0, 0.3 * size, 0.3, 2.84));
    if (crown) {
        const double h = base + 0.45 * size;
        art->Solid(Contour{{cx - 0.3 * size, h},
                           {cx + 0.3 * size, h},
                           {cx + 0.35 * size, h + 0.3 * size},
                           {cx + 0.15 * size, h + 0.15 * size},
                           {cx, h + 0.32 * size},
                           {cx - 0.15 * size, h + 0.15 * size},
                           {cx - 0.35 * size, h + 0.3 * size}});
    }
}

// A dumbbell sign for the gym.
void DumbbellSign(BuildingArt* art, double cx, double y, double size) {
    art->Post(cx, 0.02, y, y + 0.1 * size);
    const double mid = y + 0.3 * size;
    art->Solid(Rectangle(cx - 0.5 * size, mid - 0.05 * size, cx + 0.5 * size, mid + 0.05 * size));
    art->Solid(Rectangle(cx - 0.1 * size * 0.5, y + 0.05 * size, cx + 0.1 * size * 0.5, mid));
    for (const double side : {-1.0, 1.0}) {
        art->Solid(Rectangle(cx + side * 0.3 * size - 0.06 * size, mid - 0.2 * size,
                             cx + side * 0.3 * size + 0.06 * size, mid + 0.2 * size));
        art->Solid(Rectangle(cx + side * 0.42 * size - 0.04 * size, mid - 0.14 * size,
                             cx + side * 0.42 * size + 0.04 * size, mid + 0.14 * size));
    }
}

// A garage: a workshop with roll-up doors (lit bays) and a sign; the custom shop has a showroom of glass.
BuildingArt Garage(int level) {
    BuildingArt art;
    const double width = 0.5 + 0.18 * level;
    const double height = 0.2 + 0.04 * level;
    art.Block(0.0, width, 0.0, height);
    const int bays = level + 1;
    for (int i = 0; i < bays; ++i) {
        const double cx = -0.5 * width + (i + 0.5) * (0.7 * width / bays) + 0.02;
        art.Door(cx, 0.6 * width / bays, 0.14);
    }
    art.Window(Rectangle(0.25 * width, 0.06, 0.45 * width, 0.14));
    art.Sign(-0.1 * width, 0.6 * width, height - 0.01, height + 0.07);
    if (level == 2) {
        art.Solid(Contour{{0.2 * width, height - 0.02}, {0.5 * width, height - 0.02}, {0.5 * width, height + 0.06}});
        art.Post(-0.45 * width, 0.03, height, height + 0.22);
        art.Block(-0.45 * width, 0.12, height + 0.17, height + 0.24);
    }
    return art;
}

// The party venue: a striped marquee tent, a dance hall with round windows, a grand venue under a dome.
BuildingArt PartyVenue(int level) {
    BuildingArt art;
    if (level == 0) {
        art.Block(0.0, 0.56, 0.0, 0.14);
        art.Solid(Contour{{-0.32, 0.13}, {0.32, 0.13}, {0.05, 0.34}, {-0.05, 0.34}});
        art.Post(0.0, 0.015, 0.33, 0.42);
        art.Solid(Contour{{0.0075, 0.42}, {0.08, 0.395}, {0.0075, 0.37}});
        art.Door(0.0, 0.14, 0.11);
        art.WindowGrid(0.0, 0.5, 0.04, 0.11, 5, 1, 0.3);
        return art;
    }
    const double width = level == 1 ? 0.66 : 0.9;
    const double height = level == 1 ? 0.3 : 0.42;
    art.Block(0.0, width, 0.0, height);
    for (int i = 0; i < 3 + level; ++i) {
        const double cx = -0.5 * width + (i + 0.5) * width / (3 + level);
        art.ArchedWindow(cx, 0.08, 0.04, height - 0.06);
    }
    art.Dome(0.0, height, level == 1 ? 0.16 : 0.26);
    art.Post(0.0, 0.02, height + (level == 1 ? 0.15 : 0.25), height + (level == 1 ? 0.26 : 0.4));
    art.Solid(Disc({0.0, height + (level == 1 ? 0.28 : 0.43)}, 0.04, 16));
    art.RoundWindow(0.0, height + 0.06, 0.05);
    return art;
}

} // namespace

BuildingArt OfficeArt(int kind, int level) {
    switch (kind) {
    case 264:
        return level == 0 ? Works(0.56, 3, false) : level == 1 ? Works(0.8, 5, true) : Laboratory();
    case 267:
        return level == 0 ? SmallOffice(0.5, 2) : level == 1 ? SmallOffice(0.66, 5) : Tower(0.5, 10, true, false);
    case 273:
        return Mirrored(level == 0   ? SmallOffice(0.56, 3)
                        : level == 1 ? Tower(0.5, 5, false, false)
                                     : Tower(0.56, 9, true, true));
    default: // 279
        return Plaza(level);
    }
}

BuildingArt ShopArt(int kind, int level) {
    BuildingArt art;
    switch (kind) {
    case 258: // the corner store
        return Shop(0.46, 2, false, true);
    case 262:
        art = level == 0 ? Shop(0.4, 1, true, true) : Shop(0.5 + 0.2 * level, level + 1, level == 1, true);
        if (level == 2) {
            CupSign(&art, 0.0, 0.17 + 2 * kStorey + 0.08, 0.26);
        }
        return art;
    case 263:
        return Garage(level);
    case 271:
        return level == 0 ? Shop(0.5, 1, false, true) : Store(0.58 + 0.17 * level, 0.2 + 0.04 * level, level);
    case 275:
        if (level == 0) {
            return Mirrored(Shop(0.5, 1, true, false));
        }
        art = Store(0.66 + 0.08 * (level - 1), 0.24, 1);
        art.Gable(0.0, 0.66 + 0.08 * (level - 1), 0.24 + 0.08, 0.16 + 0.08 * (level - 1));
        if (level == 2) {
            art.Block(0.39, 0.14, 0.0, 0.12); // stacked roofing sheets in the yard
            art.Block(0.39, 0.1, 0.12, 0.18);
        }
        return art;
    case 276:
        art = level == 0 ? Shop(0.46, 1, false, false) : Store(0.6 + 0.25 * (level - 1), 0.3, 0);
        if (level == 2) {
            art.Solid(Contour{{-0.4, 0.29}, {0.4, 0.29}, {0.25, 0.38}, {0.0, 0.41}, {-0.25, 0.38}});
        }
        DumbbellSign(&art, 0.0, level == 0 ? 0.25 : level == 1 ? 0.3 : 0.4, 0.24 + 0.06 * level);
        return art;
    case 281:
        art = level == 0 ? Shop(0.42, 1, true, false) : level == 1 ? Shop(0.62, 2, false, true) : Works(0.86, 4, true);
        if (level == 2) {
            art.Storeys(-0.3, 0.26, 0.0, 3, 2); // the office beside the works
        }
        DumplingSign(&art, level == 2 ? 0.1 : 0.0,
                     level == 0   ? 0.31
                     : level == 1 ? 0.25 + kStorey
                                  : 0.21,
                     0.2 + 0.05 * level, level > 0);
        return art;
    default: // 270
        return PartyVenue(level);
    }
}

} // namespace assetgen
