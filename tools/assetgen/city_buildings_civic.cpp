// Civic buildings and landmarks: the classical fronts (law firms, museums, the institute, the theatre and the
// temple of steam), the bus stop growing into a terminal, the radio station's masts, the farm, the cabin, the
// water tower, the sports court growing into the coliseum, and the antagonist's compound.
//
// Sections: classical fronts | bus and radio | farm, cabin, water tower | sports and the compound
#include "city_buildings.h"

#include "vector_art.h"

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// ---- Classical fronts ----

// A temple front: steps, a colonnade, an entablature and a pediment.
void TempleFront(BuildingArt* art, double width, double height, int columns) {
    art->Block(0.0, width + 0.06, 0.0, 0.03);
    art->Colonnade(0.0, width, 0.03, height, columns);
    art->Block(0.0, width + 0.04, height, height + 0.04);
    art->Gable(0.0, width + 0.02, height + 0.04, 0.12 + 0.1 * width);
}

// A classical building: storeys behind a temple front, and a dome or a tower over it.
BuildingArt Classical(double width, int storeys, int columns, double dome, bool tower) {
    BuildingArt art;
    const double top = art.Storeys(0.0, width, 0.0, storeys, static_cast<int>(width / 0.12));
    const double front = std::min(0.6 * width, 0.5);
    TempleFront(&art, front, std::min(top - 0.04, 0.3), columns);
    art.Block(0.0, width + 0.03, top, top + 0.03);
    if (dome > 0.0) {
        art.Block(0.0, 1.3 * dome, top + 0.03, top + 0.03 + 0.5 * dome);
        art.WindowGrid(0.0, 1.3 * dome, top + 0.05, top + 0.01 + 0.5 * dome, 4, 1, 0.4);
        art.Dome(0.0, top + 0.03 + 0.5 * dome, dome);
        art.Post(0.0, 0.03, top + 0.5 * dome + dome, top + 0.1 + 1.5 * dome);
    }
    if (tower) {
        const double x = 0.36 * width;
        double t = art.Storeys(x, 0.14, top, 3, 1, 0.05);
        art.Gable(x, 0.14, t, 0.2);
        art.RoundWindow(x, t - 0.2, 0.035);
    }
    return art;
}

// The temple of steam: a temple front under a great cog, with chimneys puffing either side.
BuildingArt TempleOfSteam() {
    BuildingArt art = Classical(0.9, 3, 6, 0.0, false);
    const double top = 3 * kStorey + 0.03;
    const Shape cog = GearTeeth({0.0, top + 0.2}, 0.15, 10, 0.0, 0.035, 0.0);
    art.Solid(cog);
    art.Window(Disc({0.0, top + 0.2}, 0.07, 24));
    art.Block(0.0, 0.3, top - 0.01, top + 0.08);
    for (const double side : {-1.0, 1.0}) {
        art.Post(side * 0.36, 0.05, top - 0.02, top + 0.3);
        art.Block(side * 0.36, 0.07, top + 0.28, top + 0.31);
    }
    return art;
}

// The theatre: a tall front with a big arched window, a marquee over the doors and a vertical name sign.
BuildingArt Theatre() {
    BuildingArt art;
    art.Block(0.0, 0.7, 0.0, 0.5);
    art.Hip(0.0, 0.74, 0.5, 0.06, 0.6);
    art.ArchedWindow(0.0, 0.22, 0.2, 0.44);
    art.Block(0.0, 0.46, 0.13, 0.18);
    art.Window(Rectangle(-0.21, 0.14, 0.21, 0.17));
    art.Door(-0.1, 0.08, 0.12);
    art.Door(0.1, 0.08, 0.12);
    art.Sign(0.3, 0.08, 0.2, 0.62);
    art.WindowGrid(-0.28, 0.1, 0.22, 0.46, 1, 2, 0.6);
    return art;
}

// ---- Bus and radio ----

// A bus stop: a shelter with a bench and the stop's sign on its pole.
BuildingArt BusStop() {
    BuildingArt art;
    art.Post(-0.2, 0.02, 0.0, 0.16);
    art.Post(0.12, 0.02, 0.0, 0.16);
    art.Block(-0.04, 0.42, 0.15, 0.18);
    art.Block(-0.04, 0.3, 0.05, 0.07);
    art.Window(Rectangle(-0.19, 0.08, 0.11, 0.14));
    art.Block(-0.04, 0.3, 0.07, 0.15);
    art.Post(0.3, 0.015, 0.0, 0.26);
    art.Solid(Disc({0.3, 0.27}, 0.045, 16));
    art.RoundWindow(0.3, 0.27, 0.028);
    return art;
}

// A bus station: a hall with a canopy on posts over the bays; the terminal adds a clock tower and a second hall.
BuildingArt BusStation(bool terminal) {
    BuildingArt art;
    const double width = terminal ? 0.5 : 0.42;
    const double top = art.Storeys(-0.18, width, 0.0, terminal ? 3 : 2, 3);
    art.Block(-0.18, width + 0.04, top, top + 0.03);
    art.Solid(Contour{{-0.18, 0.2}, {0.48, 0.22}, {0.48, 0.24}, {-0.18, 0.24}});
    for (const double x : {0.2, 0.46}) {
        art.Post(x, 0.02, 0.0, 0.22);
    }
    art.Door(-0.18, 0.1, 0.12);
    if (terminal) {
        double t = art.Storeys(-0.33, 0.14, top + 0.03, 3, 1, 0.05);
        art.Block(-0.33, 0.14, t, t + 0.14);
        art.RoundWindow(-0.33, t + 0.07, 0.05);
        art.Hip(-0.33, 0.16, t + 0.14, 0.1, 0.02);
    }
    return art;
}

// The radio station: a studio at the foot of a lattice mast with a beacon.
BuildingArt RadioStation(int level) {
    BuildingArt art;
    const double mast = 0.7 + 0.55 * level;
    const double studio = 0.34 + 0.12 * level;
    const double top = art.Storeys(-0.17, studio, 0.0, level + 1, 2 + level);
    art.Block(-0.17, studio + 0.03, top, top + 0.03);
    art.Door(-0.17, 0.07, 0.11);
    art.Lattice(0.3, 0.0, mast, 0.08 + 0.02 * level, 0.015);
    art.Post(0.3, 0.012, mast, mast + 0.08);
    art.RoundWindow(0.3, mast + 0.08, 0.018);
    art.Solid(Disc({0.3, mast + 0.08}, 0.022, 12));
    if (level > 0) {
        art.Solid(Moved(Rotated({ArcBand({0.0, 0.0}, 0.0, 0.09, 0.0, kPi)}, 0.6), -0.25, top + 0.04));
        art.Post(-0.25, 0.02, top, top + 0.05);
    }
    return art;
}

// ---- Farm, cabin, water tower ----

// A barn under a gambrel roof with its loft door, and silos beside it.
BuildingArt Farm(int level) {
    BuildingArt art;
    const double width = 0.4 + 0.08 * level;
    const double wall = 0.18 + 0.03 * level;
    const double cx = -0.12;
    art.Block(cx, width, 0.0, wall);
    art.Solid(Contour{{cx - 0.5 * width - 0.02, wall - 0.01},
                      {cx + 0.5 * width + 0.02, wall - 0.01},
                      {cx + 0.35 * width, wall + 0.12},
                      {cx, wall + 0.2},
                      {cx - 0.35 * width, wall + 0.12}});
    art.Door(cx, 0.14, 0.14);
    art.Window(Rectangle(cx - 0.04, wall + 0.02, cx + 0.04, wall + 0.09));
    for (int i = 0; i < level + 1; ++i) {
        const double x = 0.22 + 0.14 * i - 0.06 * level;
        const double h = 0.36 + 0.14 * level - 0.06 * i;
        art.Block(x, 0.12, 0.0, h);
        art.Dome(x, h, 0.06);
        art.Window(Rectangle(x - 0.015, h - 0.1, x + 0.015, h - 0.04));
    }
    if (level == 2) {
        art.Lattice(-0.4, 0.0, 0.5, 0.05, 0.015);
        art.Solid(Disc({-0.4, 0.52}, 0.03, 12));
        for (int blade = 0; blade < 3; ++blade) {
            art.Solid(Moved(Rotated({Bar({0.0, 0.0}, {0.12, 0.0}, 0.012)}, 0.3 + blade * 2.0 * kPi / 3.0), -0.4, 0.52));
        }
    }
    return art;
}

// The mysterious cabin: a log cabin; then with a dish and an odd little tower; the beaver lodge is a mound of
// sticks with lit holes.
BuildingArt Cabin(int level) {
    BuildingArt art;
    if (level == 2) {
        art.Solid(ArcBand({0.0, 0.0}, 0.0, 0.36, 0.0, kPi));
        for (int i = 0; i < 7; ++i) {
            const double a = 0.3 + i * 0.42;
            art.Solid(Rotated({Bar({0.0, 0.0}, {0.42, 0.0}, 0.012)}, a));
        }
        art.Solid(Rectangle(-0.42, 0.0, 0.42, 0.02));
        art.Door(0.0, 0.1, 0.08);
        art.RoundWindow(-0.16, 0.16, 0.03);
        art.RoundWindow(0.14, 0.2, 0.03);
        return art;
    }
    art.Block(0.0, 0.36, 0.0, 0.15);
    art.Gable(0.0, 0.36, 0.15, 0.13);
    art.Post(-0.1, 0.04, 0.15, 0.28);
    art.Door(0.06, 0.05, 0.1);
    art.Window(Rectangle(-0.13, 0.06, -0.05, 0.11));
    if (level == 1) {
        art.Post(0.26, 0.04, 0.0, 0.5);
        art.Block(0.26, 0.1, 0.42, 0.5);
        art.Window(Rectangle(0.23, 0.44, 0.29, 0.48));
        art.Solid(Moved(Rotated({ArcBand({0.0, 0.0}, 0.0, 0.07, 0.0, kPi)}, 0.5), 0.1, 0.23));
    }
    return art;
}

// The water tower: a tank on four legs (the abandoned one with a broken rail and no lights but a lantern), a
// home with windows in the tank, a hotel of storeys under a big tank.
BuildingArt WaterTower(int level) {
    BuildingArt art;
    const double legs = level == 2 ? 0.0 : 0.4;
    const double tankWidth = 0.3 + 0.1 * level;
    double base = legs;
    if (level == 2) {
        base = art.Storeys(0.0, 0.42, 0.0, 6, 3);
        art.Block(0.0, 0.5, base, base + 0.03);
        art.Door(0.0, 0.08, 0.1);
        base += 0.03;
    } else {
        art.Lattice(0.0, 0.0, legs, 0.12, 0.11);
    }
    art.Block(0.0, tankWidth, base, base + 0.22);
    art.Hip(0.0, tankWidth + 0.04, base + 0.22, 0.1, 0.04);
    art.Post(0.0, 0.01, base + 0.3, base + 0.36);
    art.Block(0.0, tankWidth + 0.06, base, base + 0.02);
    if (level == 0) {
        art.Window(Rectangle(-0.02, base + 0.06, 0.02, base + 0.1)); // a lantern in the hatch
    } else {
        art.WindowGrid(0.0, tankWidth, base + 0.03, base + 0.19, 3, 2, 0.45);
        if (level == 1) {
            art.Block(0.0, 0.16, 0.0, 0.12);
            art.Door(0.0, 0.05, 0.09);
        }
    }
    return art;
}

// ---- Sports and the compound ----

// The basketball court: a fenced court with a hoop on its pole.
BuildingArt Court() {
    BuildingArt art;
    art.Block(0.0, 0.8, 0.0, 0.02);
    for (int i = 0; i < 9; ++i) {
        art.Post(-0.4 + 0.1 * i, 0.012, 0.0, 0.1);
    }
    art.Block(0.0, 0.8, 0.09, 0.1);
    art.Post(-0.2, 0.025, 0.0, 0.3);
    art.Solid(Bar({-0.2, 0.28}, {-0.12, 0.3}, 0.012));
    art.Block(-0.11, 0.1, 0.27, 0.35);
    art.Window(Rectangle(-0.14, 0.29, -0.08, 0.33));
    art.Solid(Rectangle(-0.07, 0.27, -0.01, 0.28));
    art.Post(0.3, 0.02, 0.0, 0.36); // a floodlight
    art.Block(0.3, 0.1, 0.36, 0.42);
    art.Window(Rectangle(0.26, 0.37, 0.34, 0.41));
    return art;
}

// The sports centre: an arched hall with a glazed end and a floodlight.
BuildingArt SportsCentre() {
    BuildingArt art;
    art.Block(0.0, 0.76, 0.0, 0.22);
    art.Solid(ArcBand({0.0, 0.0}, 0.0, 0.38, 0.0, kPi));
    art.WindowGrid(0.0, 0.7, 0.03, 0.18, 8, 1, 0.7);
    art.Windows(Difference({ArcBand({0.0, 0.2}, 0.0, 0.14, 0.0, kPi)}, {Rectangle(-0.005, 0.2, 0.005, 0.4)}));
    art.Post(0.42, 0.02, 0.0, 0.5);
    art.Block(0.42, 0.1, 0.5, 0.56);
    art.Window(Rectangle(0.38, 0.51, 0.46, 0.55));
    return art;
}

// The coliseum: a tiered bowl of arches between floodlight masts; the compound's variant keeps its device's
// mast in the middle.
BuildingArt Coliseum(bool deviceMast) {
    BuildingArt art;
    art.Solid(Contour{{-0.48, 0.0}, {0.48, 0.0}, {0.48, 0.4}, {0.4, 0.46}, {0.0, 0.5}, {-0.4, 0.46}, {-0.48, 0.4}});
    for (int tier = 0; tier < 2; ++tier) {
        for (int i = 0; i < 7; ++i) {
            const double x = -0.36 + 0.12 * i;
            art.ArchedWindow(x, 0.06, 0.04 + 0.17 * tier, 0.16 + 0.17 * tier);
        }
    }
    for (const double side : {-1.0, 1.0}) {
        art.Lattice(side * 0.42, 0.0, 0.8, 0.035, 0.012);
        art.Block(side * 0.42, 0.14, 0.8, 0.87);
        art.Window(Rectangle(side * 0.42 - 0.06, 0.81, side * 0.42 + 0.06, 0.86));
    }
    if (deviceMast) {
        const DeviceTip tip = CompoundDeviceTip(2);
        art.Lattice(tip.x, 0.4, tip.y, 0.06, 0.01);
        art.Solid(Disc({tip.x, tip.y}, 0.035, 16));
    }
    return art;
}

// The compound: a bunker with its device's coil on a short mast; the lair, a dark tower with the device on top.
BuildingArt Compound(int level) {
    BuildingArt art;
    const DeviceTip tip = CompoundDeviceTip(level);
    if (level == 0) {
        art.Solid(Contour{{-0.38, 0.0}, {0.38, 0.0}, {0.34, 0.24}, {-0.34, 0.24}});
        art.WindowGrid(0.05, 0.5, 0.08, 0.16, 5, 1, 0.5);
        art.Door(-0.26, 0.08, 0.12);
        art.Lattice(tip.x, 0.23, tip.y - 0.12, 0.07, 0.02);
        art.Post(tip.x, 0.02, tip.y - 0.13, tip.y);
        for (int ring = 0; ring < 4; ++ring) {
            art.Block(tip.x, 0.1 - 0.018 * ring, tip.y - 0.12 + 0.03 * ring, tip.y - 0.1 + 0.03 * ring);
        }
        art.Solid(Disc({tip.x, tip.y - 0.02}, 0.035, 16));
        return art;
    }
    double top = art.Storeys(0.0, 0.5, 0.0, 2, 4);
    top = art.Storeys(0.0, 0.34, top, 6, 2);
    art.Hip(0.0, 0.38, top, 0.16, 0.08);
    art.Lattice(tip.x, top + 0.1, tip.y - 0.1, 0.05, 0.02);
    art.Post(tip.x, 0.02, tip.y - 0.13, tip.y);
    for (int ring = 0; ring < 4; ++ring) {
        art.Block(tip.x, 0.1 - 0.018 * ring, tip.y - 0.12 + 0.03 * ring, tip.y - 0.1 + 0.03 * ring);
    }
    art.Solid(Disc({tip.x, tip.y - 0.02}, 0.035, 16));
    for (const double side : {-1.0, 1.0}) {
        art.Solid(Contour{{side * 0.15, 0.28}, {side * 0.38, 0.28}, {side * 0.15, 0.6}});
    }
    return art;
}

} // namespace

DeviceTip CompoundDeviceTip(int level) {
    return level == 0 ? DeviceTip{-0.1478860, 0.8843670} : DeviceTip{-0.0202558, 2.1146898};
}

BuildingArt CivicArt(int kind, int level) {
    switch (kind) {
    case 258: // the law firms
        return level == 1 ? Classical(0.56, 3, 4, 0.0, false) : Classical(0.86, 5, 6, 0.0, true);
    case 259:
        return level == 0 ? Classical(0.5, 2, 4, 0.0, false)
                          : (level == 1 ? Classical(0.8, 3, 6, 0.17, false) : Classical(0.92, 4, 6, 0.24, true));
    case 260:
        return level == 0 ? Mirrored(Classical(0.5, 2, 3, 0.0, false)) : level == 1 ? Theatre() : TempleOfSteam();
    case 261:
        return level == 0 ? BusStop() : BusStation(level == 2);
    default: // 272
        return RadioStation(level);
    }
}

BuildingArt LandmarkArt(int kind, int level) {
    switch (kind) {
    case 277:
        return Farm(level);
    case 278:
        return Cabin(level);
    case 280:
        return WaterTower(level);
    case 282:
        return level == 0 ? Court() : level == 1 ? SportsCentre() : Coliseum(false);
    default: // the compound
        return level == 2 ? Coliseum(true) : Compound(level);
    }
}

} // namespace assetgen
