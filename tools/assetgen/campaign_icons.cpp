// The campaign's icons: the difficulty badges beside the logo (a shield with one to four chevrons, in metres at
// the logo's size), the marketplace's part icons "<base><level>" (metres, about 0.024 across at the part viewer's
// scale for each base) and the level tabs' padlock (a button icon: it fills half a unit). The engine's own
// pictures serve as the icons of the burner, flywheel and exhaust.
//
// Sections: difficulty badges | part icons | padlock
#include "city_art.h"
#include "vector_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

// ---- Difficulty badges ----

// A shield left of the logo's cog (which has a radius of 0.005 m about the origin) with chevrons cut into it.
Shape DifficultyBadge(int chevrons) {
    const Point c = {-0.0092, 0.0};
    const Shape shield = {{{c.x - 0.0030, c.y + 0.0040},
                           {c.x + 0.0030, c.y + 0.0040},
                           {c.x + 0.0030, c.y - 0.0008},
                           {c.x, c.y - 0.0042},
                           {c.x - 0.0030, c.y - 0.0008}}};
    Shape cuts;
    for (int i = 0; i < chevrons; ++i) {
        const double y = c.y + 0.0022 - 0.0015 * i;
        const Shape chevron = Stroke({{c.x - 0.0019, y}, {c.x, y - 0.0009}, {c.x + 0.0019, y}}, 0.00033);
        cuts.insert(cuts.end(), chevron.begin(), chevron.end());
    }
    return Difference(shield, Union(cuts));
}

// ---- Part icons ----

// A boiler drum on its side: a rounded shell with end caps, wrapped in `layers` bands of insulation.
Shape InsulationIcon(int layers) {
    Shape shape = {RoundedRectangle(-0.0080, -0.0045, 0.0080, 0.0045, 0.0035, 6)};
    for (int i = 1; i <= layers; ++i) {
        const double grow = 0.0012 * i;
        const Shape band = Difference(
            {RoundedRectangle(-0.0080 - grow, -0.0045 - grow, 0.0080 + grow, 0.0045 + grow, 0.0035 + grow, 6)},
            {RoundedRectangle(-0.0080 - grow + 0.0005, -0.0045 - grow + 0.0005, 0.0080 + grow - 0.0005,
                              0.0045 + grow - 0.0005, 0.0035 + grow - 0.0005, 6)});
        shape.insert(shape.end(), band.begin(), band.end());
    }
    return Union(shape);
}

// A boiler shell standing up: the plain pot, then riveted seams and stays, more with each level.
Shape BoilerIcon(int level) {
    const double wall = 0.0006 + 0.0003 * level;
    Shape shell =
        Difference({RoundedRectangle(-0.0060, -0.0085, 0.0060, 0.0085, 0.0045, 6)},
                   {RoundedRectangle(-0.0060 + wall, -0.0085 + wall, 0.0060 - wall, 0.0085 - wall, 0.0045 - wall, 6)});
    for (int seam = 0; seam < level; ++seam) {
        const double y = -0.0040 + 0.0080 * (seam + 1) / (level + 1);
        shell.push_back(Rectangle(-0.0060, y - 0.0003, 0.0060, y + 0.0003));
        for (int r = 0; r < 5; ++r) {
            shell.push_back(Disc({-0.0040 + 0.0020 * r, y + 0.0008}, 0.0004, 12));
        }
    }
    shell.push_back(Rectangle(-0.0015, 0.0080, 0.0015, 0.0100)); // the steam dome's stub
    return Union(shell);
}

// The generator's rotor: more and bigger poles as the rotor gets heavier.
Shape RotorIcon(int level) {
    const int poles = 4 + 2 * level;
    const double radius = 0.0075 + 0.0012 * level;
    Shape rotor = {Disc({0.0, 0.0}, 0.30 * radius)};
    for (int i = 0; i < poles; ++i) {
        const double a = 2.0 * kPi * i / poles;
        rotor.push_back(Bar({0.0, 0.0}, {radius * std::cos(a), radius * std::sin(a)}, 0.0009));
        const double half = kPi / poles * 0.7;
        rotor.push_back(ArcBand({0.0, 0.0}, 0.82 * radius, radius, a - half, a + half));
    }
    return Difference(Union(rotor), {Disc({0.0, 0.0}, 0.0012)});
}

// A piston from the side with its seal: a wrap of rope (hemp), then one to three metal rings.
Shape PistonSealIcon(int level) {
    Shape piston =
        Difference({RoundedRectangle(-0.0070, -0.0080, 0.0070, 0.0060, 0.0010, 3)}, {Disc({0.0, -0.0040}, 0.0014)});
    if (level == 0) {
        for (int i = 0; i < 7; ++i) {
            const double x = -0.0066 + 0.0022 * i;
            piston = Difference(piston, {Bar({x - 0.0008, 0.0020}, {x + 0.0008, 0.0050}, 0.0003)});
        }
        return piston;
    }
    for (int ring = 0; ring < level; ++ring) {
        const double y = 0.0045 - 0.0020 * ring;
        piston = Difference(piston, {Rectangle(-0.0071, y - 0.0004, 0.0071, y + 0.0004)});
        piston.push_back(Rectangle(-0.0076, y - 0.0002, 0.0076, y + 0.0002));
    }
    return Union(piston);
}

// A drop of water with pressure marks: one more arc each level.
Shape WaterIcon(int level) {
    Shape shape = Union({Disc({0.0, -0.0020}, 0.0055), {{-0.0047, -0.0005}, {0.0047, -0.0005}, {0.0, 0.0090}}});
    for (int i = 0; i <= level; ++i) {
        const double r = 0.0070 + 0.0013 * i;
        const Shape arc = {ArcBand({0.0, -0.0020}, r, r + 0.0005, -0.9, -0.1),
                           ArcBand({0.0, -0.0020}, r, r + 0.0005, kPi + 0.1, kPi + 0.9)};
        shape.insert(shape.end(), arc.begin(), arc.end());
    }
    return Union(shape);
}

// A filter housing: empty with a cross (none), then a cartridge of more and finer pleats.
Shape FilterIcon(int level) {
    Shape housing = Difference({RoundedRectangle(-0.0060, -0.0090, 0.0060, 0.0080, 0.0012, 3)},
                               {RoundedRectangle(-0.0048, -0.0078, 0.0048, 0.0068, 0.0006, 3)});
    housing.push_back(Rectangle(-0.0072, 0.0080, 0.0072, 0.0095));
    if (level == 0) {
        housing.push_back(Bar({-0.0036, -0.0066}, {0.0036, 0.0056}, 0.0005));
        housing.push_back(Bar({0.0036, -0.0066}, {-0.0036, 0.0056}, 0.0005));
        return Union(housing);
    }
    const int pleats = 2 + 2 * level;
    std::vector<Point> zigzag;
    for (int i = 0; i <= pleats; ++i) {
        zigzag.push_back({i % 2 == 0 ? -0.0034 : 0.0034, -0.0064 + 0.0118 * i / pleats});
    }
    const Shape pleat = Stroke(zigzag, 0.00035);
    housing.insert(housing.end(), pleat.begin(), pleat.end());
    return Union(housing);
}

// A boiler tube cleared of scale: flakes falling off it, with speed marks for the fast service.
Shape DescalingIcon(int level) {
    Shape shape = Ring({0.0, 0.0015}, 0.0035, 0.0055);
    for (int i = 0; i < 5; ++i) {
        const double x = -0.0050 + 0.0025 * i;
        const double y = -0.0060 - 0.0012 * (i % 2);
        const Shape flake = Moved(Rotated({Rectangle(-0.0006, -0.0004, 0.0006, 0.0004)}, 0.5 * i), x, y);
        shape.insert(shape.end(), flake.begin(), flake.end());
    }
    if (level > 0) {
        for (int i = 0; i < 3; ++i) {
            const double y = 0.0040 - 0.0025 * i;
            shape.push_back(Rectangle(0.0065, y - 0.0003, 0.0095 - 0.0008 * i, y + 0.0003));
        }
    }
    return Union(shape);
}

// A sine wave in a frame: one more cycle each level.
Shape FrequencyChangerIcon(int level) {
    Shape frame = Difference({RoundedRectangle(-0.0090, -0.0065, 0.0090, 0.0065, 0.0012, 3)},
                             {RoundedRectangle(-0.0080, -0.0055, 0.0080, 0.0055, 0.0006, 3)});
    const int cycles = level + 1;
    std::vector<Point> wave;
    for (int i = 0; i <= 64; ++i) {
        const double u = i / 64.0;
        wave.push_back({-0.0068 + 0.0136 * u, 0.0032 * std::sin(2.0 * kPi * cycles * u)});
    }
    const Shape line = Stroke(wave, 0.00045);
    frame.insert(frame.end(), line.begin(), line.end());
    return Union(frame);
}

// A clutch plate: a disc with a splined hub and friction pads round its rim, more pads each level.
Shape ClutchIcon(int level) {
    const int pads = 6 + 3 * level;
    Shape plate = Difference({Disc({0.0, 0.0}, 0.0075)}, {Disc({0.0, 0.0}, 0.0018)});
    Shape cuts;
    for (int i = 0; i < pads; ++i) {
        const double a = 2.0 * kPi * i / pads;
        cuts.push_back(
            Bar({0.0048 * std::cos(a), 0.0048 * std::sin(a)}, {0.0080 * std::cos(a), 0.0080 * std::sin(a)}, 0.00025));
    }
    for (int i = 0; i < 6; ++i) {
        const double a = 2.0 * kPi * i / 6;
        plate.push_back(
            Bar({0.0012 * std::cos(a), 0.0012 * std::sin(a)}, {0.0022 * std::cos(a), 0.0022 * std::sin(a)}, 0.0003));
    }
    const Shape ring = Ring({0.0, 0.0}, 0.0040, 0.0044);
    cuts.insert(cuts.end(), ring.begin(), ring.end());
    return Difference(Union(plate), Union(cuts));
}

// ---- Padlock ----

Shape Padlock() {
    const Shape body = Difference({RoundedRectangle(-0.24, -0.34, 0.24, 0.04, 0.05, 4)},
                                  Union({Disc({0.0, -0.1}, 0.06, 16), Rectangle(-0.025, -0.24, 0.025, -0.1)}));
    return Union(body, {ArcBand({0.0, 0.04}, 0.11, 0.17, 0.0, kPi), Rectangle(-0.17, 0.0, -0.11, 0.05),
                        Rectangle(0.11, 0.0, 0.17, 0.05)});
}

} // namespace

void AddCampaignIcons(AssetPack* pack) {
    const char* badges[4] = {"LogoRelaxDifficulty", "LogoEasyDifficulty", "LogoNormalDifficulty", "LogoHardDifficulty"};
    for (int i = 0; i < 4; ++i) {
        AddFill(pack, badges[i], DifficultyBadge(i + 1));
    }
    const struct {
        const char* base;
        int levels;
        Shape (*draw)(int level);
    } icons[] = {
        {"InsulationSymbol", 4, InsulationIcon}, {"BoilerSymbol", 4, BoilerIcon},
        {"CoilsUpgrade", 4, RotorIcon},          {"PistonRingStore", 4, PistonSealIcon},
        {"WaterUpgrade", 4, WaterIcon},          {"WaterFilterSymbol", 4, FilterIcon},
        {"Descaling", 2, DescalingIcon},         {"FrequencyChangerUpgrade", 4, FrequencyChangerIcon},
        {"ClutchStore", 3, ClutchIcon},
    };
    for (const auto& icon : icons) {
        for (int level = 0; level < icon.levels; ++level) {
            AddFill(pack, icon.base + std::to_string(level), icon.draw(level));
        }
    }
    AddFill(pack, "Padlock", Padlock());
}

} // namespace assetgen
