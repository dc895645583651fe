// The mechanism's art against the engine model: wherever the model joins two bodies, holds one on a bearing or
// on the reverser, both bodies' models draw a circle centred on that point of their own frame, within 0.1 mm, so
// the drawn linkage moves with the simulated one; the parts only the drawing has (eccentrics, coupling rods)
// meet where the scene hangs them; the piston fits its bore.
#include "generated_assets.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using generated_assets::Point2;

constexpr double kTolerance = 1e-4; // m

// The centre of the drawn circle round p nearest to p, or a far point when none is drawn: the model's vertices
// within 4 mm of p are grouped in bands 0.2 mm wide by their distance from p; a band with at least 12 vertices
// spread round at least 270 degrees whose vertices all lie on the circle fitted to them by least squares is a
// drawn circle.
Point2 NearestCircleCentre(const std::vector<Point2>& points, Point2 p) {
    struct Polar {
        double r;
        Point2 at;
    };
    std::vector<Polar> near;
    for (const Point2& q : points) {
        const double r = std::hypot(q.x - p.x, q.y - p.y);
        if (r > 0.0002 && r < 0.004) {
            near.push_back({r, q});
        }
    }
    std::sort(near.begin(), near.end(), [](const Polar& a, const Polar& b) { return a.r < b.r; });
    Point2 best = {1e9, 1e9};
    double bestError = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < near.size(); ++i) {
        std::size_t end = i;
        bool sectors[12] = {};
        while (end < near.size() && near[end].r - near[i].r < 0.0002) {
            const double angle = std::atan2(near[end].at.y - p.y, near[end].at.x - p.x) + std::numbers::pi;
            sectors[std::min(11, static_cast<int>(angle / (std::numbers::pi / 6.0)))] = true;
            ++end;
        }
        if (end - i < 12 || std::count(std::begin(sectors), std::end(sectors), true) < 9) {
            continue;
        }
        // x^2 + y^2 + D x + E y + F = 0 in the least-squares sense, about p for conditioning.
        double m[3][4] = {};
        for (std::size_t k = i; k < end; ++k) {
            const double x = near[k].at.x - p.x;
            const double y = near[k].at.y - p.y;
            const double row[3] = {x, y, 1.0};
            const double rhs = -(x * x + y * y);
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    m[a][b] += row[a] * row[b];
                }
                m[a][3] += row[a] * rhs;
            }
        }
        for (int c = 0; c < 3; ++c) {
            for (int r = c + 1; r < 3; ++r) {
                const double f = m[r][c] / m[c][c];
                for (int k = c; k < 4; ++k) {
                    m[r][k] -= f * m[c][k];
                }
            }
        }
        double solution[3];
        for (int r = 2; r >= 0; --r) {
            double sum = m[r][3];
            for (int k = r + 1; k < 3; ++k) {
                sum -= m[r][k] * solution[k];
            }
            solution[r] = sum / m[r][r];
        }
        const Point2 centre = {p.x - solution[0] / 2.0, p.y - solution[1] / 2.0};
        // Only a band whose vertices all lie on the fitted circle is a drawn circle.
        double radius = 0.0;
        for (std::size_t k = i; k < end; ++k) {
            radius += std::hypot(near[k].at.x - centre.x, near[k].at.y - centre.y) / static_cast<double>(end - i);
        }
        bool onCircle = true;
        for (std::size_t k = i; k < end; ++k) {
            onCircle =
                onCircle && std::fabs(std::hypot(near[k].at.x - centre.x, near[k].at.y - centre.y) - radius) < 2e-6;
        }
        if (!onCircle) {
            continue;
        }
        const double error = std::hypot(centre.x - p.x, centre.y - p.y);
        if (error < bestError) {
            bestError = error;
            best = centre;
        }
    }
    return best;
}

struct KeyPoint {
    std::string model;
    Point2 at; // m, in the model's frame
    std::string what;
};

// The body models in the order of the engine model's bodies, each with its outline where it has one.
const char* const kBodyModels[Varnholt::kBodyCount][2] = {
    {"Piston", "Piston_Lines"},
    {"ConnectingRod", "ConnectingRod_Lines"},
    {"Crankshaft", "Crankshaft_Lines"},
    {"ValveLowerLinkage", "ValveLowerLinkage_Lines"},
    {"ValveArm", "ValveArm_Lines"},
    {"ValveLinkage", "ValveLinkage_Lines"},
    {"Valve", nullptr},
    {"ValveShaftEccentric", "ValveShaftEccentric_Lines"},
};

TEST(MechanismArtTest, EveryJointOfTheEngineModelIsDrawnOnItsPinInBothBodies) {
    Varnholt model;
    model.BeforePhysicsStep(1.0 / 4900.0); // places the valve gear's joints
    const auto body = [&](const qor_scs::RigidBody* b) { return static_cast<int>(b - &model.bodies[0]); };
    std::vector<KeyPoint> points;
    for (int i = 0; i < Varnholt::kLinkCount; ++i) {
        const qor_scs::LinkConstraint& link = model.links[i];
        const std::string what = "link " + std::to_string(i);
        points.push_back({kBodyModels[body(link.bodies[0])][0], {link.localX1, link.localY1}, what});
        points.push_back({kBodyModels[body(link.bodies[1])][0], {link.localX2, link.localY2}, what});
    }
    for (const qor_scs::FixedPositionConstraint* fixed :
         {&model.crankBearing, &model.sheaveBearing, &model.reverserPivot}) {
        points.push_back({kBodyModels[body(fixed->bodies[0])][0], {fixed->localX, fixed->localY}, "bearing"});
    }
    // The reverser's pin seen from the arm, which the scene turns by the reverser angle about a pivot 0.05 right of
    // and 0.0375 above the crank.
    const double dx = model.reverserPivot.worldX - (model.crankBearing.worldX + 0.05);
    const double dy = model.reverserPivot.worldY - (model.crankBearing.worldY + 0.0375);
    const double c = std::cos(model.reverserAngle);
    const double s = std::sin(model.reverserAngle);
    points.push_back({"ReverserArm", {c * dx + s * dy, -s * dx + c * dy}, "reverser pin"});
    points.push_back({"ReverserArm", {0.0, 0.0}, "reverser pivot"});
    // The coupling rods hang 0.0035 from the crank eccentric's axis, which lies halfway to the sheave; the crank's
    // eccentrics are turned by pi and pi/2 onto their pins.
    const double sheave = model.sheaveBearing.worldX - model.crankBearing.worldX;
    points.push_back({"CouplingRod", {-sheave / 2.0, 0.0}, "coupling rod on the crank"});
    points.push_back({"CouplingRod", {sheave / 2.0, 0.0}, "coupling rod on the sheave"});
    points.push_back({"Eccentric", {-0.0035, 0.0}, "eccentric pin"});
    points.push_back({"ValveShaftEccentric", {0.0035, 0.0}, "sheave's first coupling pin"});
    points.push_back({"ValveShaftEccentric", {0.0, -0.0035}, "sheave's second coupling pin"});

    const koCompiledScene pack = generated_assets::ReadPack("assets");
    ASSERT_FALSE(pack.objects.empty());
    for (const KeyPoint& point : points) {
        std::vector<Point2> vertices = generated_assets::MeshPoints(pack, point.model);
        const std::vector<Point2> lines = generated_assets::MeshPoints(pack, point.model + "_Lines");
        vertices.insert(vertices.end(), lines.begin(), lines.end());
        ASSERT_FALSE(vertices.empty()) << point.model;
        const Point2 centre = NearestCircleCentre(vertices, point.at);
        EXPECT_LT(std::hypot(centre.x - point.at.x, centre.y - point.at.y), kTolerance)
            << point.model << ", " << point.what << " at (" << point.at.x << ", " << point.at.y << ")";
    }
}

TEST(MechanismArtTest, PistonFillsItsBoreUpToItsCrown) {
    const koCompiledScene pack = generated_assets::ReadPack("assets");
    for (const char* name : {"Piston", "PistonWithGrooves", "PistonRing3"}) {
        const std::vector<Point2> vertices = generated_assets::MeshPoints(pack, name);
        ASSERT_FALSE(vertices.empty()) << name;
        double widest = 0.0;
        double top = -1.0;
        for (const Point2& v : vertices) {
            widest = std::max(widest, std::fabs(v.x));
            top = std::max(top, v.y);
        }
        EXPECT_LE(widest, varnholt::kBoreRadius + 1e-7) << name;
        EXPECT_GT(widest, varnholt::kBoreRadius - 0.0003) << name;
        if (std::string(name) != "PistonRing3") {
            EXPECT_NEAR(top, varnholt::kPistonTopAbovePin, kTolerance) << name;
        }
    }
}

} // namespace
