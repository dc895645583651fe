// The gear stick's readings and its gate geometry, without a frame loop: gear and engagement from the stick's
// place, PlaceStick's clamping, and the pattern constraint's nearest points and rows at the walls.
#include "generator/gear_shift.h"

#include "../ui/ui_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kW = GearShift::kHPatternWidth;
constexpr double kWs = GearShift::kSplitterWidth;
constexpr double kHalfH = GearShift::kPatternHeight / 2.0;

class GearShiftReadingTest : public ::testing::Test {
protected:
    GearShift* Make(int pattern) {
        GearShift* shift = h.Create<GearShift>();
        shift->SetUp(pattern);
        return shift;
    }
    uitest::UiHarness h;
};

TEST_F(GearShiftReadingTest, GearAndEngagementFollowTheSticksPlace) {
    struct Row {
        int pattern;
        double x, y; // m
        int gear;
        double engagement;
    };
    const Row rows[] = {
        {6, 0.0, 0.0005, 3, 0.0005 / kHalfH},  // neutral, a hair up: centre column, upper
        {6, 0.0, -0.0005, 4, 0.0005 / kHalfH}, // a hair down
        {6, 0.0, 0.0, 4, 0.0},                 // y <= 0 counts as lower
        {6, -kW / 2, -kHalfH, 2, 1.0},         // fully into the lower-left gate
        {6, -kW / 2, 3 * kHalfH, 1, 1.0},      // beyond the gate end: engagement saturates
        {6, kW / 2, kHalfH / 2, 5, 0.5},
        {6, kW / 2, -kHalfH / 2, 6, 0.5},
        {6, kW / 4 + 1e-4, 0.001, 5, 0.001 / kHalfH},
        {4, 0.0, 0.001, 1, 0.001 / kHalfH}, // the splitter's middle is always 1
        {4, 0.0, -0.001, 1, 0.001 / kHalfH},
        {4, -kWs / 2, -kHalfH, 2, 1.0},
        {4, kWs / 2, kHalfH, 3, 1.0},
        {4, kWs / 2, -kHalfH, 4, 1.0},
    };
    GearShift* shifts[2] = {Make(GearShift::kHPattern), Make(GearShift::kSplitter)};
    for (const Row& row : rows) {
        GearShift* shift = shifts[row.pattern == 6 ? 0 : 1];
        shift->stick.positionX = row.x;
        shift->stick.positionY = row.y;
        SCOPED_TRACE(testing::Message() << row.pattern << " (" << row.x << ", " << row.y << ")");
        EXPECT_EQ(shift->GetGear(), row.gear);
        EXPECT_NEAR(shift->GetEngagement(), row.engagement, 1e-12);
    }
}

TEST_F(GearShiftReadingTest, PlaceStickKeepsTheStickInsideItsGates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        int pattern;
        int gear;
        double engagement;
        double x, y; // where the stick ends up
    };
    const Row rows[] = {
        {6, 2, 1.0, -kW / 2, -kHalfH},
        {6, 3, 0.5, 0.0, kHalfH / 2},
        {6, 6, 0.8, kW / 2, -0.8 * kHalfH},
        {6, 0, 1.0, 0.0, 0.0}, // gear 0 is neutral
        {6, 5, 0.2, 0.0, 0.0}, // too shallow to count as in gear
        {6, 5, 0.25, 0.0, 0.0},
        {6, 9, 1.0, kW / 2, -kHalfH}, // a gear beyond the pattern: the last gate
        {6, -3, 1.0, 0.0, 0.0},       // a negative gear: neutral
        {6, 1, 7.0, -kW / 2, kHalfH}, // engagement above 1: fully in
        {6, 1, nan, 0.0, 0.0},
        {4, 4, 1.0, kWs / 2, -kHalfH},
        {4, 6, 1.0, kWs / 2, -kHalfH}, // the splitter has four positions
        {4, 1, 0.6, -kWs / 2, 0.6 * kHalfH},
    };
    GearShift* shifts[2] = {Make(GearShift::kHPattern), Make(GearShift::kSplitter)};
    for (const Row& row : rows) {
        GearShift* shift = shifts[row.pattern == 6 ? 0 : 1];
        shift->stick.positionX = 0.003; // somewhere else first
        shift->stick.positionY = 0.0;
        shift->PlaceStick(row.gear, row.engagement);
        SCOPED_TRACE(testing::Message() << row.pattern << " gear " << row.gear << " e " << row.engagement);
        EXPECT_NEAR(shift->stick.positionX, row.x, 1e-12);
        EXPECT_NEAR(shift->stick.positionY, row.y, 1e-12);
        double nx = 0.0, ny = 0.0, px = 0.0, py = 0.0;
        EXPECT_EQ(shift->patternConstraint.NearestPoint(row.x, row.y, &px, &py, &nx, &ny), 0.0) << "inside";
    }
}

// The H pattern's constraint as SetUp leaves it.
GearShift::ShifterPatternConstraint HPattern() {
    GearShift::ShifterPatternConstraint c;
    c.filletRadius = GearShift::kFilletRadius;
    c.gateHalfWidth = 0.001;
    c.width = kW;
    c.height = GearShift::kPatternHeight;
    return c;
}

TEST(GearShiftPatternTest, AllowedRegionIsTheGatesTheSlotAndTheFillets) {
    GearShift::ShifterPatternConstraint h = HPattern();
    GearShift::ShifterPatternConstraint s = HPattern();
    s.width = kWs;
    s.patternType = GearShift::kSplitter;
    struct Row {
        const GearShift::ShifterPatternConstraint* pattern;
        double x, y;
        bool inside;
    };
    const Row rows[] = {
        {&h, 0.005, 0.0, true},             // neutral slot
        {&h, -kW / 2 + 0.001, 0.008, true}, // upper-left gate
        {&h, 0.0, -0.009, true},            // lower centre gate
        {&h, -0.0095, 0.0013, true},        // fillet between the left gate and the slot
        {&h, 0.0013, -0.0013, true},        // fillet beside the centre gate
        {&h, -0.005, 0.002, false},         // above the slot between two gates
        {&h, kW / 2 + 0.001, 0.005, false}, // right of the right gate
        {&h, 0.0, kHalfH + 0.002, false},   // beyond the centre gate's end
        {&s, 0.0, 0.003, false},            // the splitter has no centre gate
        {&s, 0.0013, -0.0013, false},       // nor its fillets
        {&s, -kWs / 2 + 0.001, -0.008, true},
    };
    for (const Row& row : rows) {
        double px = 0.0, py = 0.0, nx = 0.0, ny = 0.0;
        const double d2 = row.pattern->NearestPoint(row.x, row.y, &px, &py, &nx, &ny);
        SCOPED_TRACE(testing::Message() << "(" << row.x << ", " << row.y << ")");
        EXPECT_EQ(d2 == 0.0, row.inside);
        if (!row.inside) {
            // The nearest point lies in the region, and n points from the stick toward it.
            double qx = 0.0, qy = 0.0, mx = 0.0, my = 0.0;
            EXPECT_LT(row.pattern->NearestPoint(px, py, &qx, &qy, &mx, &my), 1e-18);
            EXPECT_NEAR(std::hypot(nx, ny), 1.0, 1e-12);
            EXPECT_NEAR(nx * (px - row.x) + ny * (py - row.y), std::sqrt(d2), 1e-9);
        }
    }
}

TEST(GearShiftPatternTest, RowPushesBackOnlyFromOutsideAndOnlyInward) {
    GearShift::ShifterPatternConstraint pattern = HPattern();
    qor_scs::RigidBody stick;
    stick.index = 0;
    pattern.bodies[0] = &stick;
    qor_scs::SystemState state;
    state.Resize(1, 1);
    state.activeBodyCount = 1;

    struct Row {
        double x, y, vx, vy;
        double nx, ny;  // expected row direction
        double maximum; // expected upper force limit, N
        double bias;    // expected velocity bias
    };
    const Row rows[] = {
        {kW / 2 + 0.001, 0.005, 0.1, 0.0, -1.0, 0.0, 500000.0, 0.0},   // right of the right gate, moving out
        {kW / 2 + 0.001, 0.005, -0.1, 0.0, -1.0, 0.0, 500000.0, 0.01}, // moving back in
        {0.0, kHalfH + 0.002, 0.0, 0.2, 0.0, -1.0, 500000.0, 0.0},     // beyond the centre gate's end
        {0.005, -0.003, 0.0, 0.3, 0.0, 1.0, 500000.0, 0.03},           // below the slot between gates
        {0.005, 0.0, 0.3, 0.3, 0.0, 0.0, 0.0, 0.0},                    // inside: the row does nothing
    };
    for (const Row& row : rows) {
        state.positionX[0] = row.x;
        state.positionY[0] = row.y;
        state.velocityX[0] = row.vx;
        state.velocityY[0] = row.vy;
        qor_scs::ConstraintOutput out{};
        pattern.Calculate(&out, &state);
        SCOPED_TRACE(testing::Message() << "(" << row.x << ", " << row.y << ")");
        EXPECT_NEAR(out.J[0][0][0], row.nx, 1e-12);
        EXPECT_NEAR(out.J[0][0][1], row.ny, 1e-12);
        EXPECT_EQ(out.J[0][0][2], 0.0);
        EXPECT_EQ(out.limits[0][0], 0.0);
        EXPECT_EQ(out.limits[0][1], row.maximum);
        EXPECT_NEAR(out.velocityBias[0], row.bias, 1e-12);
        EXPECT_EQ(out.C[0], 0.0);
    }
}

TEST(GearShiftPatternTest, FrictionStiffensInsideTheGatesAgainstPushingDeeper) {
    GearShift::ShifterFriction friction;
    qor_scs::RigidBody stick;
    stick.index = 0;
    friction.bodies[0] = &stick;
    friction.baseFriction = 0.02;
    friction.gateFriction = 10.0;
    friction.seatDepth = 0.49 * GearShift::kPatternHeight;
    qor_scs::SystemState state;
    state.Resize(1, 2);
    state.activeBodyCount = 1;
    struct Row {
        double y;
        double sideways; // +- limit of row 0
        double down, up; // row 1's limits (minimum is negative: the force pushing down)
    };
    const double seated = 0.1 * 10.0;
    const Row rows[] = {
        {0.0, 0.02, 0.02, 0.02},                                              // neutral: only the base friction
        {0.004, 0.02 + 5.0, 0.02 + 5.0, 0.02},                                // halfway into an upper gate
        {kHalfH, 0.02 + 10.0 + seated, 0.02 + 10.0 + seated, 0.02 + seated},  // seated in an upper gate
        {-kHalfH, 0.02 + 10.0 + seated, 0.02 + seated, 0.02 + 10.0 + seated}, // seated in a lower gate
    };
    for (const Row& row : rows) {
        state.positionY[0] = row.y;
        qor_scs::ConstraintOutput out{};
        friction.Calculate(&out, &state);
        SCOPED_TRACE(row.y);
        EXPECT_NEAR(out.limits[0][1], row.sideways, 1e-12);
        EXPECT_NEAR(out.limits[0][0], -row.sideways, 1e-12);
        EXPECT_NEAR(out.limits[1][0], -row.down, 1e-12);
        EXPECT_NEAR(out.limits[1][1], row.up, 1e-12);
        EXPECT_EQ(out.J[0][0][0], 1.0);
        EXPECT_EQ(out.J[1][0][1], 1.0);
    }
}

} // namespace
