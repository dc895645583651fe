// The town's and the power line's art against where the campaign's views put it: every plot kind and level the
// town uses has its structure (and a building its lights); each piece of a structure stands on the ground inside
// its plot cell, the lights lie on the structure, and a building grows with its level; the effects meet the
// structures they belong to (the compound's device, the New Year's ball's mast); the towers' arms and insulators
// hold the cables where the power-line view fastens them, and the frequency changer's windows are open where its
// circle and rating plate show.
#include "generated_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using generated_assets::Point2;

struct Triangle {
    Point2 a, b, c;
};

// The named mesh's triangles and, per triangle, the piece it belongs to: triangles are joined where they share
// a corner's position or where a corner of one lies on an edge of the other (the tessellator leaves such
// T-joins where shapes meet).
struct MeshPieces {
    std::vector<Triangle> triangles;
    std::vector<int> piece;
    int pieceCount = 0;
};

const koCompiledScene& Pack(const std::string& name) {
    static std::map<std::string, koCompiledScene> packs;
    auto found = packs.find(name);
    if (found == packs.end()) {
        found = packs.emplace(name, generated_assets::ReadPack(name)).first;
    }
    return found->second;
}

int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        i = parent[i] = parent[parent[i]];
    }
    return i;
}

bool OnSegment(Point2 p, Point2 a, Point2 b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0.0) {
        return false;
    }
    const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (length * length);
    const double distance = std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
    return t >= 0.0 && t <= 1.0 && distance < 1e-6;
}

MeshPieces Pieces(const koCompiledScene& scene, const std::string& name) {
    MeshPieces mesh;
    const std::vector<Point2> points = generated_assets::MeshPoints(scene, name);
    for (const koCompiledSceneObject& object : scene.objects) {
        if (name != object.header.name) {
            continue;
        }
        for (int32_t f = 0; f < object.header.faceCount; ++f) {
            const uint16_t* corner = &scene.indices[object.firstIndex + 3 * static_cast<std::size_t>(f)];
            mesh.triangles.push_back({points[corner[0]], points[corner[1]], points[corner[2]]});
        }
    }
    const int count = static_cast<int>(mesh.triangles.size());
    std::vector<int> parent(static_cast<std::size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    const auto join = [&](int a, int b) { parent[Find(parent, a)] = Find(parent, b); };
    // Corners by position, and edges in a coarse grid of cells for the T-joins.
    constexpr double kCell = 0.02;
    std::map<std::pair<double, double>, int> corners;
    std::map<std::pair<int, int>, std::vector<int>> cells;
    for (int t = 0; t < count; ++t) {
        const Triangle& tri = mesh.triangles[static_cast<std::size_t>(t)];
        for (const Point2& p : {tri.a, tri.b, tri.c}) {
            const auto inserted = corners.emplace(std::make_pair(p.x, p.y), t);
            join(t, inserted.first->second);
        }
        const double x0 = std::min({tri.a.x, tri.b.x, tri.c.x}), x1 = std::max({tri.a.x, tri.b.x, tri.c.x});
        const double y0 = std::min({tri.a.y, tri.b.y, tri.c.y}), y1 = std::max({tri.a.y, tri.b.y, tri.c.y});
        for (int i = static_cast<int>(std::floor(x0 / kCell)); i <= static_cast<int>(std::floor(x1 / kCell)); ++i) {
            for (int j = static_cast<int>(std::floor(y0 / kCell)); j <= static_cast<int>(std::floor(y1 / kCell)); ++j) {
                cells[{i, j}].push_back(t);
            }
        }
    }
    for (int t = 0; t < count; ++t) {
        const Triangle& tri = mesh.triangles[static_cast<std::size_t>(t)];
        for (const Point2& p : {tri.a, tri.b, tri.c}) {
            const auto cell =
                cells.find({static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.y / kCell))});
            for (const int other : cell->second) {
                const Triangle& o = mesh.triangles[static_cast<std::size_t>(other)];
                if (OnSegment(p, o.a, o.b) || OnSegment(p, o.b, o.c) || OnSegment(p, o.c, o.a)) {
                    join(t, other);
                }
            }
        }
    }
    std::map<int, int> numbers;
    for (int t = 0; t < count; ++t) {
        const auto inserted = numbers.emplace(Find(parent, t), static_cast<int>(numbers.size()));
        mesh.piece.push_back(inserted.first->second);
    }
    mesh.pieceCount = static_cast<int>(numbers.size());
    return mesh;
}

double Area(const Triangle& t) {
    return 0.5 * std::abs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y));
}

double Area(const MeshPieces& mesh) {
    double area = 0.0;
    for (const Triangle& t : mesh.triangles) {
        area += Area(t);
    }
    return area;
}

bool Covers(const MeshPieces& mesh, Point2 p) {
    for (const Triangle& t : mesh.triangles) {
        const auto side = [&](Point2 u, Point2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        const double d0 = side(t.a, t.b);
        const double d1 = side(t.b, t.c);
        const double d2 = side(t.c, t.a);
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) {
            return true;
        }
    }
    return false;
}

std::string ModelName(int kind, int level, const char* part) {
    return "Building" + std::to_string(kind) + "_level" + std::to_string(level) + part;
}

struct PlotModel {
    int kind;
    int level;
};

// The kinds and levels the town puts on its plots: the lots and nature at level 0, the buildings and the
// compound at levels 0 to 2.
std::vector<PlotModel> TownPlotModels() {
    std::vector<PlotModel> models;
    for (int kind = 0; kind <= 13; ++kind) {
        models.push_back({kind, 0});
    }
    for (int kind = 256; kind <= 282; ++kind) {
        for (int level = 0; level < 3; ++level) {
            models.push_back({kind, level});
        }
    }
    for (int level = 0; level < 3; ++level) {
        models.push_back({512, level});
    }
    return models;
}

const koCompiledScene& Buildings() {
    return Pack("wvdlc_bld");
}

TEST(CityArtTest, EveryPlotKindAndLevelHasAStructureAndEveryBuildingItsLights) {
    for (const PlotModel& m : TownPlotModels()) {
        EXPECT_GT(Pieces(Buildings(), ModelName(m.kind, m.level, "_struct")).triangles.size(), 0u)
            << m.kind << " level " << m.level;
        if (m.kind > 13) {
            EXPECT_GT(Pieces(Buildings(), ModelName(m.kind, m.level, "_light")).triangles.size(), 0u)
                << m.kind << " level " << m.level;
        }
    }
}

// The view draws a plot's models on the back edge of its tile, one cell wide: nothing may hang in the air or
// reach into the next column, and lit windows must fall on the building, not beside it.
TEST(CityArtTest, StructuresStandOnTheirPlotAndLightsFallOnThem) {
    for (const PlotModel& m : TownPlotModels()) {
        const std::string where = std::to_string(m.kind) + " level " + std::to_string(m.level);
        const MeshPieces structure = Pieces(Buildings(), ModelName(m.kind, m.level, "_struct"));
        std::vector<double> pieceFoot(static_cast<std::size_t>(structure.pieceCount), 1e9);
        for (std::size_t t = 0; t < structure.triangles.size(); ++t) {
            for (const Point2& p : {structure.triangles[t].a, structure.triangles[t].b, structure.triangles[t].c}) {
                EXPECT_GE(p.y, -1e-6) << where;
                EXPECT_LE(std::abs(p.x), 0.5) << where;
                double& foot = pieceFoot[static_cast<std::size_t>(structure.piece[t])];
                foot = std::min(foot, p.y);
            }
        }
        for (const double foot : pieceFoot) {
            EXPECT_LT(foot, 1e-5) << where << ": a piece floats " << foot << " cells above the ground";
        }
        const MeshPieces lights = Pieces(Buildings(), ModelName(m.kind, m.level, "_light"));
        for (const Triangle& t : lights.triangles) {
            const Point2 centre = {(t.a.x + t.b.x + t.c.x) / 3.0, (t.a.y + t.b.y + t.c.y) / 3.0};
            EXPECT_TRUE(Covers(structure, centre)) << where << ": a light at " << centre.x << ", " << centre.y;
        }
    }
}

TEST(CityArtTest, EveryBuildingGrowsWithItsLevel) {
    for (int kind = 256; kind <= 282; ++kind) {
        double before = 0.0;
        for (int level = 0; level < 3; ++level) {
            const double area = Area(Pieces(Buildings(), ModelName(kind, level, "_struct")));
            EXPECT_GT(area, 1.15 * before) << kind << " level " << level;
            before = area;
        }
    }
}

// The experiment's field rises from the device's tip (the view offsets it there by level), and the New Year's
// ball slides on its mast between the heights the view drops it from and to.
TEST(CityArtTest, EffectsMeetTheStructuresTheyBelongTo) {
    const struct {
        int level;
        Point2 tip;
    } devices[] = {{0, {-0.1478860, 0.8843670}}, {1, {-0.0202558, 2.1146898}}, {2, {-0.0202558, 2.1146898}}};
    for (const auto& device : devices) {
        const MeshPieces compound = Pieces(Buildings(), ModelName(512, device.level, "_struct"));
        EXPECT_TRUE(Covers(compound, {device.tip.x, device.tip.y - 0.02})) << "level " << device.level;
        EXPECT_FALSE(Covers(compound, {device.tip.x, device.tip.y + 0.1})) << "level " << device.level;
    }
    const MeshPieces mast = Pieces(Buildings(), "NewYearsBallStructure");
    for (const double drop : {0.125, 1.155}) {
        EXPECT_TRUE(Covers(mast, {0.0, drop})) << drop;
    }
    for (const char* effect :
         {"Spotlight", "CounterattackBeam", "ExperimentEffect", "NewYearsBall", "NewYearsBallLights"}) {
        EXPECT_GT(Pieces(Buildings(), effect).triangles.size(), 0u) << effect;
    }
}

// The cables are fastened at the towers' arm ends and at the endpoints' origins; the insulators' eyes must ring
// those points, hanging from the tower's arms.
TEST(CityArtTest, TowersHoldTheCablesWhereTheViewFastensThem) {
    const MeshPieces insulators = Pieces(Pack("assets_dlc"), "PowerlineConnectionPoints");
    const MeshPieces tower = Pieces(Pack("assets"), "TransmissionTower");
    for (const double x : {-0.0142279, 0.0142279}) {
        for (const double y : {0.0433077, 0.030088}) {
            EXPECT_FALSE(Covers(insulators, {x, y})) << x << ", " << y << ": the eye is open";
            EXPECT_TRUE(Covers(insulators, {x + 0.0005, y})) << x << ", " << y;
            EXPECT_TRUE(Covers(insulators, {x, y + 0.002})) << x << ", " << y;
            EXPECT_TRUE(Covers(tower, {x, y + 0.0032})) << x << ", " << y << ": an arm holds the insulator";
        }
    }
    for (const char* endpoint : {"PowerlineEndpoint", "PowerlineEndpointRight"}) {
        const MeshPieces eye = Pieces(Pack("assets_dlc"), endpoint);
        EXPECT_FALSE(Covers(eye, {0.0, 0.0})) << endpoint;
        EXPECT_TRUE(Covers(eye, {0.0008, 0.0})) << endpoint;
    }
    // The over-unity circle (at its sprite's place on the right endpoint) and the rating plates show through
    // windows in the cabinet.
    const MeshPieces cabinet = Pieces(Pack("assets_dlc"), "FrequencyChanger");
    EXPECT_FALSE(Covers(cabinet, {0.0070538, 0.0175303}));
    EXPECT_TRUE(Covers(cabinet, {0.0070538, 0.0175303 + 0.006}));
    for (int level = 0; level < 4; ++level) {
        const MeshPieces plate = Pieces(Pack("assets_dlc"), "FrequencyChangerRating_" + std::to_string(level));
        ASSERT_GT(plate.triangles.size(), 0u) << level;
        for (const Triangle& t : plate.triangles) {
            EXPECT_FALSE(Covers(cabinet, {(t.a.x + t.b.x + t.c.x) / 3.0, (t.a.y + t.b.y + t.c.y) / 3.0})) << level;
        }
    }
}

} // namespace
