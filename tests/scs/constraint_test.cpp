// Rows reported by every built-in constraint (C, J, J-dot of the angular entries, limits) and the forces of the
// built-in force generators, from hand-computed cases on bodies at right angles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "scs/clutch_constraint.h"
#include "scs/fixed_position_constraint.h"
#include "scs/fixed_rotation_constraint.h"
#include "scs/gravity_force_generator.h"
#include "scs/line_constraint.h"
#include "scs/link_constraint.h"
#include "scs/rotation_friction_constraint.h"
#include "scs/simple_gear_constraint.h"
#include "scs/spring.h"
#include "scs/static_force_generator.h"

namespace qor_scs {
namespace {

// Checks single constraints and force generators directly, with no system and no solver between
// them and the assertions. Constraint cases pair a factory with hand-computed rows; one loop
// builds each constraint, attaches the two fixture bodies, calls Calculate and compares the output
// row by row. The generator tests call Apply on the same fixture and read the force and torque
// entries of the working state. Each case builds a new TwoBodies, so nothing carries over between
// cases.
constexpr double kHalfPi = std::numbers::pi / 2.0;
// Absorbs rounding: in doubles cos(pi/2) is about 6e-17, not 0, so turned points miss their exact
// values slightly.
constexpr double kEps = 1e-12;

// Two bodies gathered into a working state: body 0 at (1, 2) turned by pi/2 spinning at 3 rad/s, body 1 at
// (-1, 0.5) unturned spinning at -2 rad/s. Their records hold other angles (0.2 and 0.7).
struct TwoBodies {
    // Resize must come first, because Place writes into the state's arrays. The records get angles
    // that differ from the state's, so a constraint reading the wrong source yields a visibly
    // different C.
    TwoBodies() {
        state.Resize(2, 3);
        state.activeBodyCount = 2;
        Place(0, 1.0, 2.0, kHalfPi, 3.0, 2.0);
        Place(1, -1.0, 0.5, 0.0, -2.0, 3.0);
        body[0].angle = 0.2;
        body[1].angle = 0.7;
    }
    // Fills the working state and the body's index, which ties a record to its slot. Linear
    // velocity and the record's own pose are left alone, so a test that needs them sets them
    // separately.
    void Place(int i, double x, double y, double angle, double omega, double mass) {
        body[i].index = i;
        state.positionX[i] = x;
        state.positionY[i] = y;
        state.angle[i] = angle;
        state.angularVelocity[i] = omega;
        state.mass[i] = mass;
    }
    SystemState state;
    RigidBody body[2];
};

struct ExpectedRow {
    double C;
    // Indexed by body, then x, y, angle. The rows of one-body constraints keep zeros for the
    // second body, and those are not compared.
    double J[2][3];
    double jDotAngle[2]; // angular entries of J-dot
    double minimum, maximum;
};

struct ConstraintCase {
    const char* name;
    std::function<std::unique_ptr<Constraint>()> make;
    std::vector<ExpectedRow> rows;
};

template <typename T> std::unique_ptr<Constraint> Make(const std::function<void(T*)>& configure) {
    auto constraint = std::make_unique<T>();
    configure(constraint.get());
    return constraint;
}

const ConstraintCase kConstraintCases[] = {
    // q = (1, 2) + R(pi/2)(0.5, 0.25) = (0.75, 2.5); dq/dtheta = (-0.5, -0.25).
    {"FixedPosition",
     [] {
         // The gain scales C but not J: 2 x (0.75 - 1) = -0.5 and 2 x (2.5 - 3) = -1. The angular
         // J-dot is -omega times the turned offset (-0.25, 0.5), so with omega = 3 it is 0.75 and
         // -1.5.
         return Make<FixedPositionConstraint>([](FixedPositionConstraint* c) {
             c->SetLocalPosition1(0.5, 0.25);
             c->SetLocalPosition2(1.0, 3.0);
             c->errorGain = 2.0;
             c->maximumForceX = 100.0;
             c->maximumForceY = 200.0;
         });
     },
     {{-0.5, {{1, 0, -0.5}, {0, 0, 0}}, {0.75, 0}, -100, 100},
      {-1.0, {{0, 1, -0.25}, {0, 0, 0}}, {-1.5, 0}, -200, 200}}},
    // Second point: (-1, 0.5) + (0.2, -0.1) = (-0.8, 0.4); dq1/dtheta1 = (0.1, 0.2).
    {"Link",
     [] {
         // C is the first point minus the second: 0.75 + 0.8 = 1.55 and 2.5 - 0.4 = 2.1. The
         // second body therefore enters J negated, and its J-dot is +omega times its offset: -2 x
         // 0.2 = -0.4 and -2 x (-0.1) = 0.2.
         return Make<LinkConstraint>([](LinkConstraint* c) {
             c->SetLocalPosition1(0.5, 0.25);
             c->SetLocalPosition2(0.2, -0.1);
             c->maximumForce = 1000.0;
         });
     },
     {{1.55, {{1, 0, -0.5}, {-1, 0, -0.1}}, {0.75, -0.4}, -1000, 1000},
      {2.1, {{0, 1, -0.25}, {0, -1, -0.2}}, {-1.5, 0.2}, -1000, 1000}}},
    // Direction (0, 2) is not normalised: n = (-2, 0).
    {"Line",
     [] {
         // The length of the direction stays in the row: C = -2 x 0.75 = -1.5, angular J = -2 x
         // (-0.5) = 1 and J-dot = -2 x 0.75 = -1.5. No force limit is set here, so the expected
         // 500000 is the default.
         return Make<LineConstraint>([](LineConstraint* c) {
             c->localX = 0.5;
             c->localY = 0.25;
             c->directionY = 2.0;
         });
     },
     {{-1.5, {{-2, 0, 1.0}, {0, 0, 0}}, {-1.5, 0}, -500000, 500000}}},
    {"FixedRotation",
     [] { return Make<FixedRotationConstraint>([](FixedRotationConstraint* c) { c->targetAngle = 1.0; }); },
     {{kHalfPi - 1.0, {{0, 0, 1}, {0, 0, 0}}, {0, 0}, -500000, 500000}}},
    // C comes from the records' angles (0.7 - 0.2), not the state's.
    {"Clutch",
     [] {
         return Make<ClutchConstraint>([](ClutchConstraint* c) {
             c->minimumTorque = -3.0;
             c->maximumTorque = 4.0;
         });
     },
     {{0.5, {{0, 0, -1}, {0, 0, 1}}, {0, 0}, -3, 4}}},
    // s = 3 + 2 x (-2) = -1: running factor.
    {"SimpleGearRunning",
     [] {
         // The chosen factor scales the force limit: 1000 x 0.25 = 250. C stays 0, so the row ties
         // speeds together and does not recover a lost angle.
         return Make<SimpleGearConstraint>([](SimpleGearConstraint* c) {
             c->ratio = 2.0;
             c->runningFactor = 0.25;
             c->nearRestFactor = 0.75;
             c->maximumForce = 1000.0;
         });
     },
     {{0, {{0, 0, 1}, {0, 0, -2}}, {0, 0}, -250, 250}}},
    // s = 3 + 1.4 x (-2) = 0.2: near-rest factor.
    {"SimpleGearNearRest",
     [] {
         return Make<SimpleGearConstraint>([](SimpleGearConstraint* c) {
             c->ratio = 1.4;
             c->runningFactor = 0.25;
             c->nearRestFactor = 0.75;
             c->maximumForce = 1000.0;
         });
     },
     {{0, {{0, 0, 1}, {0, 0, -1.4}}, {0, 0}, -750, 750}}},
    {"SimpleGearDisabled",
     [] { return Make<SimpleGearConstraint>([](SimpleGearConstraint* c) { c->disabled = 1; }); },
     {{0, {{0, 0, 1}, {0, 0, -1}}, {0, 0}, 0, 0}}},
    {"RotationFriction",
     [] {
         return Make<RotationFrictionConstraint>([](RotationFrictionConstraint* c) {
             c->minimumTorque = -5.0;
             c->maximumTorque = 6.0;
         });
     },
     {{0, {{0, 0, 1}, {0, 0, 0}}, {0, 0}, -5, 6}}},
};

TEST(Constraints, ReportRowsFromCaseTable) {
    for (const ConstraintCase& c : kConstraintCases) {
        SCOPED_TRACE(c.name);
        TwoBodies bodies;
        auto constraint = c.make();
        constraint->bodies[0] = &bodies.body[0];
        // A one-body constraint gets null in its second slot, so touching that body would crash
        // here instead of passing unnoticed.
        constraint->bodies[1] = constraint->bodyCount == 2 ? &bodies.body[1] : nullptr;
        // Fatal on mismatch, because the loop below indexes c.rows by the constraint's own row
        // count.
        ASSERT_EQ(constraint->rowCount, static_cast<int>(c.rows.size()));

        ConstraintOutput output;
        // Treats the whole output as one run of doubles starting at C, so C has to stay the first
        // member and the struct has to hold nothing but doubles.
        std::fill_n(&output.C[0], sizeof(output) / sizeof(double), std::nan("")); // stale values must be overwritten
        constraint->Calculate(&output, &bodies.state);
        for (int r = 0; r < constraint->rowCount; ++r) {
            const ExpectedRow& e = c.rows[r];
            EXPECT_NEAR(output.C[r], e.C, kEps) << "row " << r;
            for (int b = 0; b < constraint->bodyCount; ++b) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(output.J[r][b][k], e.J[b][k], kEps) << "row " << r << " body " << b << " k " << k;
                }
                EXPECT_NEAR(output.JDot[r][b][2], e.jDotAngle[b], kEps) << "row " << r << " body " << b;
            }
            EXPECT_EQ(output.velocityBias[r], 0.0);
            EXPECT_EQ(output.limits[r][0], e.minimum);
            EXPECT_EQ(output.limits[r][1], e.maximum);
            // No case sets ks or kd, so every row must report the same defaults.
            EXPECT_EQ(output.ks[r], 10.0);
            EXPECT_EQ(output.kd[r], 1.0);
        }
    }
}

TEST(ForceGenerators, StaticForceActsAtTheTurnedPoint) {
    TwoBodies bodies;
    StaticForceGenerator push;
    push.body = &bodies.body[0];
    push.localX = 0.5;
    push.localY = 0.25;
    push.SetForce(10.0, 0.0);
    push.Apply(&bodies.state);
    // r = R(pi/2)(0.5, 0.25) = (-0.25, 0.5): torque = r.x fy - r.y fx = -5.
    EXPECT_NEAR(bodies.state.forceX[0], 10.0, kEps);
    // Worked out, -0.25 x 0 - 0.5 x 10 = -5. Using the unturned point would give -2.5.
    EXPECT_NEAR(bodies.state.torque[0], -5.0, kEps);

    bodies.body[0].index = -1; // a body in no system receives nothing
    push.Apply(&bodies.state);
    EXPECT_NEAR(bodies.state.forceX[0], 10.0, kEps);
}

TEST(ForceGenerators, GravityPullsEveryBody) {
    TwoBodies bodies;
    GravityForceGenerator gravity;
    // The weight comes from the masses in the state, 2 and 3, since the fixture puts none in the
    // records.
    gravity.Apply(&bodies.state);
    EXPECT_NEAR(bodies.state.forceY[0], -2.0 * 9.81, kEps);
    EXPECT_NEAR(bodies.state.forceY[1], -3.0 * 9.81, kEps);
}

struct SpringCase {
    const char* name;
    double secondX, secondY; // m, second body position (the first sits at the origin, both unturned)
    double secondVelocityX;  // m/s
    // The maximum caps the length used for the force, not the distance between the bodies; 1e300
    // amounts to no cap.
    double maximumLength, ks, kd;
    bool secondInSystem;
    double expectedFx, expectedFy; // N on the first body
};

// The results follow a default rest length of 1. Stretched: 100 x (3 - 1) = 200 towards the second
// body; capped at 2 it is 100 x (2 - 1) = 100; at 0.5 it pushes with 50. Coincident ends have no
// direction and give zero. ComponentsLimited asks for about 1.3e6 per axis, and each axis is cut
// to 500000 on its own.
const SpringCase kSpringCases[] = {
    {"EndsCoincide", 0.0, 0.0, 0.0, 1e300, 100.0, 0.0, true, 0.0, 0.0},
    {"Stretched", 3.0, 0.0, 0.0, 1e300, 100.0, 0.0, true, 200.0, 0.0},
    {"BeyondMaximumLength", 3.0, 0.0, 0.0, 2.0, 100.0, 0.0, true, 100.0, 0.0},
    {"Compressed", 0.0, 0.5, 0.0, 1e300, 100.0, 0.0, true, 0.0, -50.0},
    {"Damped", 1.0, 0.0, 4.0, 1e300, 0.0, 10.0, true, 40.0, 0.0},
    {"ComponentsLimited", 2.0, 2.0, 0.0, 1e300, 1e6, 0.0, true, 500000.0, 500000.0},
    {"SecondEndInNoSystem", 3.0, 0.0, 0.0, 1e300, 100.0, 0.0, false, 200.0, 0.0},
};

TEST(ForceGenerators, SpringFromCaseTable) {
    for (const SpringCase& c : kSpringCases) {
        SCOPED_TRACE(c.name);
        TwoBodies bodies;
        bodies.Place(0, 0.0, 0.0, 0.0, 0.0, 1.0);
        bodies.Place(1, c.secondX, c.secondY, 0.0, 0.0, 1.0);
        bodies.state.velocityX[1] = c.secondVelocityX;
        if (!c.secondInSystem) {
            // A fresh record drops the index given by Place, so the spring has to take this end
            // from the record's position.
            bodies.body[1] = RigidBody{};
            bodies.body[1].positionX = c.secondX;
            bodies.body[1].positionY = c.secondY;
            bodies.state.positionX[1] = bodies.state.positionY[1] = 99.0; // not read for a body in no system
        }
        Spring spring;
        spring.body1 = &bodies.body[0];
        spring.body2 = &bodies.body[1];
        spring.maximumLength = c.maximumLength;
        spring.ks = c.ks;
        spring.kd = c.kd;
        spring.Apply(&bodies.state);
        EXPECT_NEAR(bodies.state.forceX[0], c.expectedFx, 1e-9);
        EXPECT_NEAR(bodies.state.forceY[0], c.expectedFy, 1e-9);
        // An end outside the system receives no reaction, so its former slot must stay at zero.
        const double reactionX = c.secondInSystem ? -c.expectedFx : 0.0;
        const double reactionY = c.secondInSystem ? -c.expectedFy : 0.0;
        EXPECT_NEAR(bodies.state.forceX[1], reactionX, 1e-9);
        EXPECT_NEAR(bodies.state.forceY[1], reactionY, 1e-9);
    }
}

TEST(ForceGenerators, SpringWithoutBothBodiesDoesNothing) {
    TwoBodies bodies;
    Spring spring;
    // body2 keeps its default; the nonzero stiffness ensures that a zero force comes from the
    // missing body.
    spring.body1 = &bodies.body[0];
    spring.ks = 100.0;
    spring.Apply(&bodies.state);
    EXPECT_EQ(bodies.state.forceX[0], 0.0);
    EXPECT_EQ(bodies.state.forceY[0], 0.0);
}

} // namespace
} // namespace qor_scs
