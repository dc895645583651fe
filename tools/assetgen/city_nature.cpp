// The lots without buildings: the cleared lot, single trees, groves and forests, bushes and shrubs, the camp
// site and camp ground (their fire, lanterns and the camper's windows are the light model) and the empty field.
// Trees are placed by a fixed pattern per kind, so the models never change between runs.
#include "city_buildings.h"

#include "vector_art.h"

namespace assetgen {

namespace {

// A broad-leaved tree: a trunk and a round crown of three lobes.
void LeafyTree(BuildingArt* art, double x, double height, double lean = 0.0) {
    const double crown = 0.38 * height;
    const Point top = {x + lean * height, height - crown};
    art->Solid(Contour{{x - 0.018, 0.0}, {x + 0.018, 0.0}, {top.x + 0.01, top.y}, {top.x - 0.01, top.y}});
    art->Solid(Union({Disc(top, 0.55 * crown, 16), Disc({top.x - 0.45 * crown, top.y - 0.15 * crown}, 0.42 * crown, 14),
                      Disc({top.x + 0.45 * crown, top.y - 0.1 * crown}, 0.45 * crown, 14),
                      Disc({top.x, top.y + 0.45 * crown}, 0.45 * crown, 14)}));
}

// A conifer: a trunk under stacked tiers narrowing to a point.
void Conifer(BuildingArt* art, double x, double height, int tiers = 3) {
    const double width = 0.42 * height;
    art->Post(x, 0.03, 0.0, 0.2 * height);
    for (int tier = 0; tier < tiers; ++tier) {
        const double y0 = 0.12 * height + tier * 0.8 * height / (tiers + 1);
        const double w = width * (1.0 - 0.22 * tier);
        art->Solid(Contour{{x - 0.5 * w, y0}, {x + 0.5 * w, y0}, {x, height - 0.02 * tier}});
    }
}

// A bush: a cluster of lobes sitting on the ground.
void Bush(BuildingArt* art, double x, double size) {
    art->Solid(Union({Disc({x, 0.45 * size}, 0.45 * size, 14), Disc({x - 0.45 * size, 0.3 * size}, 0.3 * size, 12),
                      Disc({x + 0.45 * size, 0.3 * size}, 0.32 * size, 12),
                      Rectangle(x - 0.6 * size, 0.0, x + 0.6 * size, 0.3 * size)}));
}

// A tent with its lit doorway.
void Tent(BuildingArt* art, double x, double size) {
    art->Solid(Contour{{x - 0.6 * size, 0.0}, {x + 0.6 * size, 0.0}, {x, size}});
    art->Window(Contour{{x - 0.18 * size, 0.0}, {x + 0.18 * size, 0.0}, {x, 0.45 * size}});
}

// A camp fire: crossed logs under a flame (the flame is light).
void CampFire(BuildingArt* art, double x) {
    art->Solid(
        Union({Bar({x - 0.05, 0.005}, {x + 0.05, 0.03}, 0.008), Bar({x + 0.05, 0.005}, {x - 0.05, 0.03}, 0.008)}));
    art->Solid(Contour{{x - 0.035, 0.02}, {x + 0.035, 0.02}, {x + 0.01, 0.1}, {x, 0.075}, {x - 0.015, 0.11}});
    art->Window(Contour{{x - 0.02, 0.03}, {x + 0.02, 0.03}, {x + 0.004, 0.075}, {x - 0.008, 0.08}});
}

// A camper van: a box on wheels with lit windows.
void Camper(BuildingArt* art, double x) {
    art->Solid(RoundedRectangle(x - 0.16, 0.035, x + 0.16, 0.17, 0.03, 3));
    art->Solid(Disc({x - 0.09, 0.035}, 0.035, 12));
    art->Solid(Disc({x + 0.09, 0.035}, 0.035, 12));
    art->Solid(Rectangle(x - 0.12, 0.0, x - 0.06, 0.04));
    art->Solid(Rectangle(x + 0.06, 0.0, x + 0.12, 0.04));
    art->WindowGrid(x - 0.03, 0.22, 0.09, 0.15, 3, 1, 0.7);
}

// Grass tufts along the ground.
void Tufts(BuildingArt* art, double x0, double x1, int count) {
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (x1 - x0) * (i + 0.5) / count;
        const double h = 0.03 + 0.02 * ((i * 7) % 3);
        art->Solid(Contour{{x - 0.02, 0.0},
                           {x + 0.02, 0.0},
                           {x + 0.03, h},
                           {x, 0.3 * h},
                           {x - 0.005, h * 1.2},
                           {x - 0.01, 0.3 * h},
                           {x - 0.03, h}});
    }
}

} // namespace

BuildingArt NatureArt(int kind) {
    BuildingArt art;
    switch (kind) {
    case 0: // a cleared lot: surveyor's stakes and a low fence
        for (const double x : {-0.35, -0.12, 0.12, 0.35}) {
            art.Post(x, 0.02, 0.0, 0.06);
        }
        art.Block(0.0, 0.72, 0.035, 0.045);
        break;
    case 1:
        LeafyTree(&art, 0.0, 0.5);
        break;
    case 2:
        LeafyTree(&art, -0.22, 0.42);
        LeafyTree(&art, 0.2, 0.48);
        LeafyTree(&art, 0.0, 0.58);
        break;
    case 3:
        LeafyTree(&art, -0.05, 0.46, 0.35);
        Bush(&art, 0.25, 0.1);
        break;
    case 4:
        Conifer(&art, 0.0, 0.62, 4);
        break;
    case 5:
    case 7:
        for (int i = 0; i < 4; ++i) {
            const double x = -0.33 + 0.22 * i;
            if ((i + kind) % 2 == 0) {
                Conifer(&art, x, 0.5 + 0.06 * (i % 3));
            } else {
                LeafyTree(&art, x, 0.45 + 0.05 * ((i + 1) % 3));
            }
        }
        break;
    case 6:
    case 12:
        for (int i = 0; i < 6; ++i) {
            Conifer(&art, -0.33 + 0.132 * i, (kind == 12 ? 0.62 : 0.5) + 0.08 * ((i * 5) % 3), 3);
        }
        break;
    case 8:
        Bush(&art, -0.22, 0.14);
        Bush(&art, 0.05, 0.17);
        Bush(&art, 0.3, 0.12);
        break;
    case 9:
        for (int i = 0; i < 5; ++i) {
            Bush(&art, -0.36 + 0.18 * i, 0.07 + 0.02 * (i % 2));
        }
        break;
    case 10:
        Tent(&art, -0.18, 0.22);
        CampFire(&art, 0.12);
        Conifer(&art, 0.36, 0.42);
        break;
    case 11:
        Tent(&art, -0.34, 0.18);
        Camper(&art, 0.02);
        CampFire(&art, 0.3);
        break;
    default: // 13, the empty field
        Tufts(&art, -0.42, 0.42, 7);
        break;
    }
    return art;
}

} // namespace assetgen
