// The generator drivetrain's art against the mechanism it draws: every model the generator modes look up is a
// mesh of the campaign pack; the gate patterns' slots hold every place the gear stick can rest and nothing
// wider; the pulleys have the belt drive's radii, so belts meet their rims; the blur ring reaches as far out as
// the coils it stands for.
#include "generated_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using generated_assets::Point2;

const koCompiledScene& CampaignPack() {
    static const koCompiledScene pack = generated_assets::ReadPack("assets_dlc");
    return pack;
}

// Whether a triangle of the named mesh covers p.
bool Covers(const koCompiledScene& scene, const std::string& name, Point2 p) {
    const std::vector<Point2> points = generated_assets::MeshPoints(scene, name);
    for (const koCompiledSceneObject& object : scene.objects) {
        if (name != object.header.name) {
            continue;
        }
        for (int32_t f = 0; f < object.header.faceCount; ++f) {
            const uint16_t* corner = &scene.indices[object.firstIndex + 3 * static_cast<std::size_t>(f)];
            const Point2 a = points[corner[0]];
            const Point2 b = points[corner[1]];
            const Point2 c = points[corner[2]];
            const auto side = [&](Point2 u, Point2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
            const double d0 = side(a, b);
            const double d1 = side(b, c);
            const double d2 = side(c, a);
            if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) {
                return true;
            }
        }
    }
    return false;
}

double Reach(const std::string& name) {
    double reach = 0.0;
    for (const Point2& p : generated_assets::MeshPoints(CampaignPack(), name)) {
        reach = std::max(reach, std::hypot(p.x, p.y));
    }
    return reach;
}

TEST(GeneratorArtTest, EveryDrivetrainModelIsAMeshOfTheCampaignPack) {
    for (const char* name :
         {"GeneratorHousing", "GeneratorHousingOutline", "Coils", "CoilsBlur", "CoilsBlurInner", "SmallPulleyWheel",
          "SmallPulleyWheelOutline", "BigPulleyWheel", "BigPulleyWheelOutline", "WireSandbox",
          "GeneratorSpeedGaugeFace", "GeneratorSpeedGaugeNeedle", "TransmissionCase", "ShifterPatternBorder",
          "ShifterPattern", "ShifterSplitterPattern", "GearStickBall", "GearStickOutline"}) {
        const koSceneObjectHeader* header = generated_assets::FindObject(CampaignPack(), name);
        ASSERT_NE(header, nullptr) << name;
        EXPECT_GT(header->faceCount, 0) << name;
    }
}

// The stick's gates: W wide (6 gears) or W / 2 (splitter), H long, 2 mm wide; gear g rests in its column, pulled
// onto x = ((g - 1) / 2) W / 2 - W / 2 (or ((g - 1) / 2) W - W / 2 for the splitter), up for odd gears. The drawn
// slot is the gates widened by the stick's 1 mm shaft: its edge line runs 2 mm either side of a gate's centre
// and 1 mm past its end.
TEST(GeneratorArtTest, GatePatternSlotsHoldEveryRestingPlaceOfTheStickAndNoMore) {
    constexpr double kHeight = 0.0182281993329525;
    constexpr double kWall = 0.002; // gate half-width and shaft
    const struct {
        const char* name;
        double width;
        int gears;
        double columnStep; // x between the gear columns
        std::vector<double> gates;
    } patterns[] = {{"ShifterPattern", 0.0217, 6, 0.0217 / 2.0, {-0.00985, 0.0, 0.00985}},
                    {"ShifterSplitterPattern", 0.0109, 4, 0.0109, {-0.00445, 0.00445}}};
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        EXPECT_FALSE(Covers(CampaignPack(), pattern.name, {0.0, 0.0})) << "neutral";
        for (int gear = 1; gear <= pattern.gears; ++gear) {
            const double x = ((gear - 1) / 2) * pattern.columnStep - pattern.width / 2.0;
            const double up = gear % 2 == 1 ? 1.0 : -1.0;
            for (const double engagement : {0.3, 1.0}) {
                EXPECT_FALSE(Covers(CampaignPack(), pattern.name, {x, up * engagement * kHeight / 2.0}))
                    << "gear " << gear << " at engagement " << engagement;
            }
        }
        for (const double gate : pattern.gates) {
            for (const double up : {1.0, -1.0}) {
                EXPECT_TRUE(Covers(CampaignPack(), pattern.name, {gate, up * (kHeight / 2.0 + kWall / 2.0)}))
                    << "end of the gate at " << gate;
                for (const double side : {-kWall, kWall}) {
                    EXPECT_TRUE(Covers(CampaignPack(), pattern.name, {gate + side, up * 0.35 * kHeight}))
                        << "wall of the gate at " << gate;
                }
            }
        }
    }
}

TEST(GeneratorArtTest, PulleysHaveTheBeltRadiiAndTheBlurReachesAsFarAsTheCoils) {
    EXPECT_NEAR(Reach("SmallPulleyWheel"), 0.0085, 5e-5);
    EXPECT_NEAR(Reach("BigPulleyWheel"), 0.0175, 5e-5);
    EXPECT_NEAR(Reach("CoilsBlur"), Reach("Coils"), 1e-4);
    EXPECT_LT(Reach("CoilsBlurInner"), Reach("CoilsBlur"));
}

} // namespace
