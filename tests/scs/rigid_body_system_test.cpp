// The rigid-body system: registration and removal, the body limit, gathering and write-back, block order,
// stabilisation, dropped rows (non-finite or unregistered), and no allocation once stepped.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "tests/scs/scenes.h"

// Counts every allocation of the test binary, so a test can check that stepping allocates nothing.
namespace {
// Steps whole mechanisms through Process and judges them by what is written back to the body,
// constraint and system objects. Tests either build a bare system by hand or take a ready
// mechanism from the shared scenes, then change one setting and run a known number of steps. The
// global allocation operators are replaced for the whole binary and feed this counter, which the
// last test compares before and after stepping.
std::atomic<long> gAllocations{0};

// Aborts when memory runs out instead of throwing, so the callers below need no null check.
void* CountedAllocation(std::size_t size, std::size_t alignment) {
    ++gAllocations;
    // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding up: 40
    // bytes at alignment 32 become 64. On the other path a request for 0 bytes takes 1, because
    // malloc(0) may return null and would then abort.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}
} // namespace

// Alignment 0 selects the malloc path. The nothrow forms need no replacement, as the library's
// defaults forward to these operators and are counted too.
void* operator new(std::size_t size) {
    return CountedAllocation(size, 0);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size, 0);
}
// Chosen by the language for types whose alignment exceeds what plain new guarantees.
void* operator new(std::size_t size, std::align_val_t a) {
    return CountedAllocation(size, static_cast<size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return CountedAllocation(size, static_cast<size_t>(a));
}
// free accepts memory from both malloc and aligned_alloc, so every delete form can share it.
// Releases are not counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace qor_scs::test_scenes {
namespace {

// The expected values below rest on a step of 1/4900 s: 490 steps at 10 rad/s make 1 rad.
constexpr double kH = kStep;

// A bare system set up like the scenes' (no gravity unless added).
struct Bare {
    // The system goes on using the solver through the address given here, so a Bare must stay
    // where it was built and not be copied.
    Bare() {
        solver.maxIterations = 128;
        solver.tolerance = 0.01;
        system.Initialize(&solver);
        system.stabilisationFactor = 0.25;
    }
    // Declared before the system so that it is built first and destroyed last.
    GaussSeidelSleSolver solver;
    OptimizedNsvRigidBodySystem system;
};

TEST(RigidBodySystem, WithoutConstraintsBodiesAccelerateByWTimesForce) {
    Bare bare;
    RigidBody body;
    // The last two arguments are mass 4 and inertia 0.5, so the push gives 2 / 4 = 0.5 m/s^2 and
    // -2 / 0.5 = -4 rad/s^2.
    PlaceBody(&body, 1.0, 2.0, 0.0, 4.0, 0.5);
    body.velocityX = 3.0;
    StaticForceGenerator push;
    push.body = &body;
    push.localY = 1.0;
    push.SetForce(2.0, 0.0); // torque = -1 x 2 = -2 N m
    ASSERT_TRUE(bare.system.AddRigidBody(&body));
    ASSERT_TRUE(bare.system.AddForceGenerator(&push));
    bare.system.Process(kH, 1);

    EXPECT_DOUBLE_EQ(body.velocityX, 3.0 + 0.5 * kH);
    EXPECT_DOUBLE_EQ(body.angularVelocity, -4.0 * kH);
    // Previous values hold the pose before the call; position - previous = dt x new velocity.
    EXPECT_EQ(body.previousPositionX, 1.0);
    EXPECT_EQ(body.previousVelocityX, 3.0);
    EXPECT_NEAR(body.positionX - body.previousPositionX, kH * body.velocityX, 1e-15);
    EXPECT_EQ(body.positionY, 2.0);
}

TEST(RigidBodySystem, NothingHappensWithoutSolverOrPositiveStep) {
    RigidBody body;
    PlaceBody(&body, 0.0, 0.0, 0.0, 1.0, 1.0);
    body.velocityX = 1.0;
    OptimizedNsvRigidBodySystem unprepared;
    unprepared.AddRigidBody(&body);
    unprepared.Process(kH, 1);
    Bare bare;
    bare.system.AddRigidBody(&body);
    // NaN needs its own case: every ordered comparison with it is false, so a check written as dt
    // <= 0 would let it through.
    for (double dt : {0.0, -kH, std::numeric_limits<double>::quiet_NaN()}) {
        bare.system.Process(dt, 1);
    }
    // Here the step is valid and only the substep count is not.
    bare.system.Process(kH, 0);
    EXPECT_EQ(body.positionX, 0.0);
    EXPECT_EQ(bare.system.GetSimulatedTime(), 0.0);
}

TEST(RigidBodySystem, RegistrationIndicesAndRefusals) {
    Bare bare;
    RigidBody a, b, c;
    LinkConstraint link;
    GravityForceGenerator gravity;
    ASSERT_TRUE(bare.system.AddRigidBody(&a));
    ASSERT_TRUE(bare.system.AddRigidBody(&b));
    ASSERT_TRUE(bare.system.AddRigidBody(&c));
    EXPECT_FALSE(bare.system.AddRigidBody(&b)); // already registered
    EXPECT_FALSE(bare.system.AddRigidBody(nullptr));
    ASSERT_TRUE(bare.system.AddConstraint(&link));
    ASSERT_TRUE(bare.system.AddForceGenerator(&gravity));

    // The last body moves into the removed one's slot; the removed one is in no system any more.
    EXPECT_TRUE(bare.system.RemoveRigidBody(&b));
    EXPECT_EQ(b.index, -1);
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(bare.system.GetRigidBody(1), &c);
    EXPECT_FALSE(bare.system.RemoveRigidBody(&b));
    EXPECT_TRUE(bare.system.RemoveConstraint(&link));
    EXPECT_EQ(link.index, -1);
    EXPECT_TRUE(bare.system.RemoveForceGenerator(&gravity));
    EXPECT_EQ(gravity.index, -1);
    // Two bodies are left after the removal, so the new index is 2 and not b's old 1.
    EXPECT_TRUE(bare.system.AddRigidBody(&b)); // re-added with a fresh index
    EXPECT_EQ(b.index, 2);

    bare.system.Reset();
    EXPECT_EQ(bare.system.GetRigidBodyCount(), 0);
    EXPECT_EQ(a.index, -1);
    EXPECT_EQ(c.index, -1);

    // The base constructor takes the row count, then the body count. Both refusals must happen at
    // registration and leave the index at -1.
    struct TooManyRows : Constraint {
        TooManyRows() : Constraint(4, 1) {}
    } tooManyRows;
    struct NoBodies : Constraint {
        NoBodies() : Constraint(1, 0) {}
    } noBodies;
    EXPECT_FALSE(bare.system.AddConstraint(&tooManyRows));
    EXPECT_FALSE(bare.system.AddConstraint(&noBodies));
    EXPECT_EQ(tooManyRows.index, -1);
}

TEST(RigidBodySystem, BodyCountIsLimitedByTheJacobianBodyByte) {
    Bare bare;
    // Sized once at the start: the system keeps pointers to these records, and a vector that grew
    // later would move them.
    std::vector<RigidBody> bodies(RigidBodySystem::kMaxBodies + 1);
    for (int i = 0; i < RigidBodySystem::kMaxBodies; ++i) {
        PlaceBody(&bodies[i], i, 0.0, 0.0, 1.0, 1.0);
        ASSERT_TRUE(bare.system.AddRigidBody(&bodies[i]));
    }
    RigidBody& extra = bodies.back();
    PlaceBody(&extra, -1.0, 0.0, 0.0, 1.0, 1.0);
    EXPECT_FALSE(bare.system.AddRigidBody(&extra));
    EXPECT_EQ(extra.index, -1);
    EXPECT_EQ(bare.system.GetRigidBodyCount(), RigidBodySystem::kMaxBodies);

    // The last body (index 254) can be constrained and is stepped.
    FixedPositionConstraint pin;
    pin.bodies[0] = &bodies[RigidBodySystem::kMaxBodies - 1];
    // The pin sits at the body's own centre, (254, 0), so it starts with no error. Body 0 falls
    // freely while this one must stay at rest, which shows that the row reached index 254 and no
    // other body.
    pin.SetLocalPosition2(RigidBodySystem::kMaxBodies - 1, 0.0);
    GravityForceGenerator gravity;
    bare.system.AddConstraint(&pin);
    bare.system.AddForceGenerator(&gravity);
    bare.system.Process(kH, 1);
    EXPECT_LT(bodies[0].velocityY, 0.0);
    EXPECT_NEAR(pin.bodies[0]->velocityY, 0.0, 1e-12);

    // The limit applies to the current count, so freeing one slot is enough for the refused body
    // to be accepted.
    EXPECT_TRUE(bare.system.RemoveRigidBody(&bodies[3]));
    EXPECT_TRUE(bare.system.AddRigidBody(&extra));
}

TEST(RigidBodySystem, RemovingTheMiddleBodyStillStepsTheOthers) {
    Bare bare;
    GravityForceGenerator gravity;
    RigidBody falling, removed, pinned;
    PlaceBody(&falling, 0.0, 0.0, 0.0, 1.0, 1.0);
    PlaceBody(&removed, 5.0, 5.0, 0.0, 1.0, 1.0);
    PlaceBody(&pinned, 1.0, 0.0, 0.0, 2.0, 0.1);
    FixedPositionConstraint pin;
    pin.bodies[0] = &pinned;
    // Body at x = 1 with local x = -0.5 puts the point at 0.5, exactly on its world point.
    pin.SetLocalPosition1(-0.5, 0.0);
    pin.SetLocalPosition2(0.5, 0.0);
    bare.system.AddRigidBody(&falling);
    bare.system.AddRigidBody(&removed);
    bare.system.AddRigidBody(&pinned);
    bare.system.AddConstraint(&pin);
    bare.system.AddForceGenerator(&gravity);
    // One step with three bodies comes first, so the removal hits a system that has already
    // gathered and solved.
    bare.system.Process(kH, 1);
    bare.system.RemoveRigidBody(&removed);
    // Copied after the removal, so any later write to the removed body's record shows up as a
    // difference.
    const RigidBody removedBefore = removed;

    // With the step above this makes 2450 steps, or 0.5 s, hence the fall speed of 9.81 x 0.5.
    for (int i = 0; i < 2449; ++i) {
        bare.system.Process(kH, 1);
    }
    EXPECT_EQ(pinned.index, 1);
    EXPECT_NEAR(falling.velocityY, -9.81 * 0.5, 1e-9);
    EXPECT_LT(Gap(pin), 1e-5);
    EXPECT_LT(pinned.positionY, -0.1); // it swung down about its pin
    EXPECT_EQ(removed.positionX, removedBefore.positionX);
    EXPECT_EQ(removed.velocityY, removedBefore.velocityY);
}

TEST(RigidBodySystem, ResetLeavesFormerBodiesWhereTheyWere) {
    Pendulum pendulum;
    pendulum.Run(10);
    const double x = pendulum.rod.positionX, vy = pendulum.rod.velocityY;
    pendulum.system.Reset();
    // Runs the emptied system: the rod must keep the pose and velocity it had, not be written from
    // leftover state.
    pendulum.Run(10);
    EXPECT_EQ(pendulum.rod.positionX, x);
    EXPECT_EQ(pendulum.rod.velocityY, vy);
    EXPECT_EQ(pendulum.rod.index, -1);
}

// The same link named from either end moves the bodies alike; the force table's block 0 is always the body
// with the lower system index.
TEST(RigidBodySystem, LinkBlockOrderFollowsBodyIndex) {
    struct Pair {
        explicit Pair(bool swapped) {
            PlaceBody(&low, 0.0, 0.0, 0.3, 1.0, 0.1);
            PlaceBody(&high, 1.0, 0.2, -0.2, 2.0, 0.3);
            low.velocityX = 1.0;
            high.angularVelocity = 2.0;
            bare.system.AddRigidBody(&low);
            bare.system.AddRigidBody(&high);
            // Swapping the bodies goes together with swapping their local points below, so both
            // variants describe the same joint. Registration order is unchanged, so "low" has
            // index 0 in both.
            link.bodies[0] = swapped ? &high : &low;
            link.bodies[1] = swapped ? &low : &high;
            link.SetLocalPosition1(swapped ? -0.5 : 0.5, 0.1);
            link.SetLocalPosition2(swapped ? 0.5 : -0.5, 0.1);
            bare.system.AddConstraint(&link);
            bare.system.AddForceGenerator(&gravity);
        }
        Bare bare;
        RigidBody low, high;
        LinkConstraint link;
        GravityForceGenerator gravity;
    };
    Pair straight(false), swapped(true);
    for (int i = 0; i < 200; ++i) {
        straight.bare.system.Process(kH, 1);
        swapped.bare.system.Process(kH, 1);
    }
    EXPECT_NEAR(straight.low.positionX, swapped.low.positionX, 1e-12);
    EXPECT_NEAR(straight.high.angle, swapped.high.angle, 1e-12);
    // Swapping the ends negates J and the solved impulse together, and their product, the force on
    // a body, keeps its sign. The two blocks must also be equal and opposite.
    for (int r = 0; r < 2; ++r) {
        // Block 0 is "low" in both; the swapped link's rows have the opposite sign, so its forces are equal.
        EXPECT_NEAR(straight.link.forceX[r][0], swapped.link.forceX[r][0], 1e-6);
        EXPECT_NEAR(straight.link.forceY[r][0], swapped.link.forceY[r][0], 1e-6);
        EXPECT_NEAR(straight.link.forceY[r][0], -straight.link.forceY[r][1], 1e-6);
    }
    // Row 1 (y) carries the bodies' weight difference: nonzero.
    EXPECT_GT(std::abs(straight.link.forceY[1][0]), 1.0);
}

TEST(RigidBodySystem, StabilisationClosesAPositionErrorOnlyWhenSet) {
    for (double factor : {0.0, 0.25}) {
        SCOPED_TRACE(factor);
        Bare bare;
        bare.system.stabilisationFactor = factor;
        RigidBody a, b;
        PlaceBody(&a, 0.0, 0.0, 0.0, 1.0, 1.0);
        PlaceBody(&b, 1.1, 0.0, 0.0, 1.0, 1.0); // 0.1 m apart from the pinned points
        LinkConstraint link;
        link.bodies[0] = &a;
        link.bodies[1] = &b;
        link.SetLocalPosition1(0.5, 0.0);
        link.SetLocalPosition2(-0.5, 0.0);
        bare.system.AddRigidBody(&a);
        bare.system.AddRigidBody(&b);
        bare.system.AddConstraint(&link);
        for (int i = 0; i < 100; ++i) {
            bare.system.Process(kH, 1);
        }
        if (factor == 0.0) {
            // With factor 0 the solve matches only the velocities of the two points, so the gap
            // neither closes nor grows.
            EXPECT_NEAR(Gap(link), 0.1, 1e-9);
        } else {
            // The rate is 0.25 / kH, a quarter of the gap per step, so 100 steps leave far less
            // than the bound.
            EXPECT_LT(Gap(link), 1e-6); // removed at 1225 per second
        }
    }
}

TEST(RigidBodySystem, ClutchSlipsWhileOpenAndPullsBackWhenClosed) {
    Bare bare;
    RigidBody driver, driven;
    PlaceBody(&driver, 0.0, 0.0, 0.0, 1.0, 0.1);
    PlaceBody(&driven, 0.0, 0.0, 0.0, 1.0, 0.1);
    driver.angularVelocity = 10.0;
    ClutchConstraint clutch;
    clutch.bodies[0] = &driver;
    clutch.bodies[1] = &driven;
    // Limits of zero width let no torque through; -0.0 compares equal to 0.0, so this is an open
    // clutch.
    clutch.minimumTorque = -0.0;
    clutch.maximumTorque = 0.0;
    bare.system.AddRigidBody(&driver);
    bare.system.AddRigidBody(&driven);
    bare.system.AddConstraint(&clutch);
    for (int i = 0; i < 490; ++i) {
        bare.system.Process(kH, 1);
    }
    EXPECT_NEAR(driver.angularVelocity, 10.0, 1e-12);
    EXPECT_EQ(driven.angularVelocity, 0.0);
    EXPECT_NEAR(driver.angle - driven.angle, 1.0, 1e-9);

    // The error is taken from the bodies' angles, so closing the clutch has to remove the 1 rad of
    // slip as well as the speed difference.
    clutch.minimumTorque = -100.0;
    clutch.maximumTorque = 100.0;
    for (int i = 0; i < 4900; ++i) {
        bare.system.Process(kH, 1);
    }
    EXPECT_NEAR(driver.angle, driven.angle, 1e-6); // the slipped angle is taken back
    EXPECT_NEAR(driver.angularVelocity, driven.angularVelocity, 1e-6);
}

TEST(RigidBodySystem, GearTransmitsNothingWhileDisabled) {
    GearedPair pair;
    // Disabled limits are zero, so the pinion keeps its 30 rad/s and the wheel stays at exact
    // rest.
    pair.gear.disabled = 1;
    pair.Run(490);
    EXPECT_NEAR(pair.pinion.angularVelocity, 30.0, 1e-9);
    EXPECT_EQ(pair.wheel.angularVelocity, 0.0);
    pair.gear.disabled = 0;
    pair.gear.ratio = 18.0;
    pair.Run(4900);
    // Only the speeds are compared: the gear row reports C = 0, so the angle slipped while
    // disabled is not recovered.
    EXPECT_NEAR(pair.pinion.angularVelocity, 18.0 * pair.wheel.angularVelocity, 1e-6);
}

TEST(RigidBodySystem, RotationFrictionHoldsBelowItsLimitAndSlipsAbove) {
    struct FrictionCase {
        double drivingTorque;        // N m
        double expectedAcceleration; // rad/s^2, with inertia 0.5 and friction limit 2 N m
    };
    // Below the limit friction cancels the drive exactly: 1.5 N m is met by -1.5. Above it
    // friction stays at -2, leaving (5 - 2) / 0.5 = 6 rad/s^2.
    for (const FrictionCase c : {FrictionCase{1.5, 0.0}, FrictionCase{5.0, (5.0 - 2.0) / 0.5}}) {
        SCOPED_TRACE(c.drivingTorque);
        Bare bare;
        RigidBody wheel;
        PlaceBody(&wheel, 0.0, 0.0, 0.0, 1.0, 0.5);
        RotationFrictionConstraint friction;
        friction.bodies[0] = &wheel;
        friction.minimumTorque = -2.0;
        friction.maximumTorque = 2.0;
        StaticForceGenerator crank; // a force at 1 m gives the driving torque
        crank.body = &wheel;
        crank.localX = 1.0;
        crank.SetForce(0.0, c.drivingTorque);
        bare.system.AddRigidBody(&wheel);
        bare.system.AddConstraint(&friction);
        bare.system.AddForceGenerator(&crank);
        bare.system.Process(kH, 1);
        // The wheel starts at rest, so its speed after one step divided by the step length is the
        // acceleration.
        EXPECT_NEAR(wheel.angularVelocity / kH, c.expectedAcceleration, 1e-6);
        EXPECT_NEAR(friction.torque[0][0], c.drivingTorque > 2.0 ? -2.0 : -c.drivingTorque, 1e-6);
    }
}

TEST(RigidBodySystem, FixedPositionWithoutGainHoldsStillButDoesNotPullBack) {
    Pendulum pendulum;
    // The gain multiplies the position error, so at zero the row reports no error at all and only
    // stops the point from moving.
    pendulum.pin.errorGain = 0.0;
    pendulum.pin.SetLocalPosition2(0.0, 0.1); // the point starts 0.1 m below its world point
    // Without gravity nothing drives the rod, so any change of the gap could come only from a
    // correction.
    pendulum.system.RemoveForceGenerator(&pendulum.gravity);
    pendulum.Run(490);
    EXPECT_NEAR(Gap(pendulum.pin), 0.1, 1e-9);
}

// A constraint whose rows cannot be computed (NaN) or that names a body of no system is left out of the
// solve and reported; the rest of the mechanism steps normally.
TEST(RigidBodySystem, UnsolvableRowsAreDroppedAndReported) {
    // Its single row carries a NaN and a nonzero J entry on the rod, the same body the healthy pin
    // acts on. A leak into the solve would therefore reach the pendulum.
    struct Poisoned : Constraint {
        Poisoned() : Constraint(1, 1) {}
        void Calculate(ConstraintOutput* output, SystemState*) override {
            BeginRow(output, 0, std::numeric_limits<double>::quiet_NaN(), -1.0, 1.0, 0.0, 0.0);
            output->J[0][0][1] = 1.0;
        }
    };
    Pendulum pendulum;
    Poisoned poisoned;
    poisoned.bodies[0] = &pendulum.rod;
    RigidBody stranger;
    PlaceBody(&stranger, 9.0, 9.0, 0.0, 1.0, 1.0);
    LinkConstraint toStranger;
    toStranger.bodies[0] = &pendulum.rod;
    toStranger.bodies[1] = &stranger;
    pendulum.system.AddConstraint(&poisoned);
    pendulum.system.AddConstraint(&toStranger);
    pendulum.Run(2450);

    // One row from the poisoned constraint and two from the link. The first counter covers the
    // latest step, the second adds up all 2450.
    EXPECT_EQ(pendulum.system.GetLastDroppedRows(), 3);
    EXPECT_EQ(pendulum.system.GetDroppedRowCount(), 3 * 2450);
    EXPECT_LT(Gap(pendulum.pin), 1e-5);
    EXPECT_TRUE(std::isfinite(pendulum.rod.angle));
    // A dropped row must report zero force, not the NaN or an old value.
    EXPECT_EQ(poisoned.forceY[0][0], 0.0);
    EXPECT_EQ(stranger.positionX, 9.0);
}

TEST(RigidBodySystem, NaNForceLimitCountsAsNoLimit) {
    Pendulum pendulum;
    // The lower limit is the negated maximum, so both bounds of the y row become NaN. The row must
    // stay in the solve without bounds, which is why the dropped count is expected to be 0.
    pendulum.pin.maximumForceY = std::numeric_limits<double>::quiet_NaN();
    pendulum.Run(4900);
    EXPECT_LT(Gap(pendulum.pin), 1e-5);
    EXPECT_TRUE(std::isfinite(pendulum.rod.velocityY));
    EXPECT_EQ(pendulum.system.GetDroppedRowCount(), 0);
}

TEST(RigidBodySystem, SubstepsMatchSeparateCalls) {
    SliderCrank whole, split;
    for (int i = 0; i < 100; ++i) {
        // Dividing 4 x kH by 4 is exact in binary floating point, so both runs use identical steps
        // and can be compared for equality.
        whole.system.Process(4.0 * kH, 4);
        split.Run(4);
    }
    EXPECT_EQ(whole.crank.angle, split.crank.angle);
    EXPECT_EQ(whole.piston.slider.positionX, split.piston.slider.positionX);
    // The previous values must come from the last substep, not from the start of the whole call,
    // to match the separate steps.
    EXPECT_EQ(whole.piston.rod.previousAngle, split.piston.rod.previousAngle);
}

// A solver without limits gets the unbounded solve; the pendulum's pin holds all the same.
TEST(RigidBodySystem, SolverWithoutLimitsIsUsedThroughSolve) {
    Pendulum pendulum;
    // Sends the system to the solver's Solve, which takes no limits.
    pendulum.solver.supportsLimits = false;
    // 1225 steps are 0.25 s, long enough for the rod to swing below -0.1.
    pendulum.Run(4900 / 4);
    EXPECT_LT(Gap(pendulum.pin), 1e-5);
    EXPECT_LT(pendulum.rod.positionY, -0.1);
}

// Timing is off until asked for; then each Process call fills one ring entry.
TEST(RigidBodySystem, TimingRingWrapsAfter600Calls) {
    Pendulum pendulum;
    pendulum.Run(3);
    EXPECT_EQ(pendulum.system.GetTiming(1, 0), -1);
    EXPECT_EQ(pendulum.system.GetTimingPosition(), 0);
    pendulum.system.timingEnabled = true;
    // Switching timing on fills nothing by itself; entries stay at -1 until a call has been timed.
    EXPECT_EQ(pendulum.system.GetTiming(0, 0), -1);
    pendulum.Run(1);
    EXPECT_GE(pendulum.system.GetTiming(1, 0), 0);
    EXPECT_EQ(pendulum.system.GetTiming(1, 1), -1);
    pendulum.Run(600);
    // 601 timed calls in a ring of 600 leave the position at 601 - 600 = 1. The three untimed
    // calls do not move it.
    EXPECT_EQ(pendulum.system.GetTimingPosition(), 1);
}

TEST(RigidBodySystem, SteppingAllocatesNothingOnceStepped) {
    EngineMechanism engine;
    Chain chain(50);
    // The first step may still grow buffers to the size of the mechanism, so both scenes are
    // stepped once before the count is taken.
    engine.Run(1);
    chain.Run(1);
    // The counter is global, so between the two readings nothing but stepping may run; even a
    // message built by the test would count.
    const long before = gAllocations.load();
    engine.Run(200);
    chain.Run(200);
    EXPECT_EQ(gAllocations.load(), before);
}

} // namespace
} // namespace qor_scs::test_scenes
