// Mechanism of the engine model: assembly errors at reset and while cranking, crank friction, revolution
// counting, the reverser, and the engine events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine_rig.h"
#include "simulation/engine_events.h"
#include "simulation/simulation_host.h"

namespace {

// Drives the engine model's mechanism by hand or in a rig and compares it with values worked out
// separately. Many tests use a bare model: they set speeds, angles or controls directly, call
// BeforePhysicsStep once and read the limits, pivots and counters it leaves. The assembly test
// steps a complete rig instead, because joint errors only arise when the solver moves the bodies.
// The last test applies engine events through a host, before and after the model is detached from
// it.
constexpr double kFootPound = 1.355817456;
// Radians per second in one revolution per minute: 1000 rpm is 104.72 rad/s.
constexpr double kRpm = 0.104719755;

double Distance(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

// Largest position error of every joint, bearing and guide of the mechanism (m).
double LargestJointError(const Varnholt& m) {
    double worst = 0.0;
    // The two ends of a link are one point seen from two bodies, so their distance in world
    // coordinates is the error.
    for (const qor_scs::LinkConstraint& link : m.links) {
        double ax, ay, bx, by;
        link.bodies[0]->LocalToWorld(link.localX1, link.localY1, &ax, &ay, 1.0);
        link.bodies[1]->LocalToWorld(link.localX2, link.localY2, &bx, &by, 1.0);
        worst = std::max(worst, Distance(ax, ay, bx, by));
    }
    // These hold a point of a body to a fixed place in the world, which for the reverser's pivot
    // moves with the reverser.
    for (const qor_scs::FixedPositionConstraint* fixed : {&m.crankBearing, &m.reverserPivot, &m.sheaveBearing}) {
        double x, y;
        fixed->bodies[0]->LocalToWorld(fixed->localX, fixed->localY, &x, &y, 1.0);
        worst = std::max(worst, Distance(x, y, fixed->worldX, fixed->worldY));
    }
    for (const qor_scs::LineConstraint* line : {&m.pistonGuide, &m.valveGuide}) {
        double x, y;
        line->bodies[0]->LocalToWorld(line->localX, line->localY, &x, &y, 1.0);
        // The cross product of the guide's direction and the offset from its point gives the
        // sideways error, and travel along the guide does not count. With direction (0, 1) and
        // offset (0.001, 5) it is 0.001.
        worst = std::max(
            worst, std::fabs(-line->directionY * (x - line->linePointX) + line->directionX * (y - line->linePointY)));
    }
    return worst;
}

} // namespace

TEST(VarnholtMechanism, AssembledAtResetAndHeldTogetherWhileCranking) {
    EngineRig rig;
    Varnholt& m = *rig.model;
    m.BeforePhysicsStep(EngineRig::kPhysicsStep); // places the valve gear
    EXPECT_LT(LargestJointError(m), 5e-6);

    CrankDrive drive(&m.bodies[Varnholt::kCrank], 0.5);
    rig.system.AddForceGenerator(&drive);
    double worst = 0.0;
    for (int i = 0; i < 4900; ++i) { // one second, checked at every step
        rig.Step();
        // Keeps the worst step, so a joint that opens briefly and closes again is still caught.
        worst = std::max(worst, LargestJointError(m));
    }
    // The drive is a local that is destroyed before the rig, so the system must let go of its
    // pointer first.
    rig.system.RemoveForceGenerator(&drive);
    // Without a full turn the small joint error would prove little, as some crank positions would
    // go untested.
    EXPECT_GT(std::fabs(m.bodies[Varnholt::kCrank].angle), 6.28318530718) << "the crank turned";
    EXPECT_LT(worst, 1e-4);
    EXPECT_NEAR(m.bodies[Varnholt::kSheave].angle, m.bodies[Varnholt::kCrank].angle, 1e-3) << "clutch holds";
}

TEST(VarnholtMechanism, CrankFrictionTable) {
    struct Case {
        double speed; // rad/s
        double brake;
        double torqueFtLbf;
    };
    // The torque is a sum of terms. The base is 0.00025, and a part growing by 5e-7 per rpm gives
    // 0.00005 at 100 rpm and 0.000125 at 250, then stops at 0.00025, hence the 0.0005 in the fast
    // rows. The 0.0036 appears at 100 rpm but not at rest or at 250. A full brake adds 0.5.
    const Case cases[] = {
        {0.0, 0.0, 0.00025},
        {100.0 * kRpm, 0.0, 0.00025 + 0.00005 + 0.0036},
        {-100.0 * kRpm, 0.0, 0.00025 + 0.00005 + 0.0036},
        {250.0 * kRpm, 0.0, 0.00025 + 0.000125},
        {1000.0 * kRpm, 0.0, 0.0005 + 0.25},
        {1300.0 * kRpm, 0.0, 0.0005 + 0.5},
        {5000.0, 0.0, 0.0005 + 25.0}, // the governor term stops at 100
        {0.0, 1.0, 0.00025 + 0.5},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<Varnholt>();
        m->bodies[Varnholt::kCrank].angularVelocity = c.speed;
        m->current.brake = c.brake;
        m->BeforePhysicsStep(EngineRig::kPhysicsStep);
        EXPECT_NEAR(m->crankFriction.maximumTorque, kFootPound * c.torqueFtLbf, 1e-9) << c.speed << " rad/s";
        // Equal limits on both sides let the friction oppose either direction of turning.
        EXPECT_EQ(m->crankFriction.minimumTorque, -m->crankFriction.maximumTorque);
    }
}

TEST(VarnholtMechanism, RevolutionsCountSteadyTurnsNotRocking) {
    struct Case {
        const char* name;
        double step; // rad per pre-step
        int steps;
        int expected;
    };
    // From angle 1 rad, 51 steps of 0.5 rad cross zero four times either way. The count starts in the forward
    // direction, so the first reverse wrap only records its direction.
    const Case cases[] = {
        {"forward, four wraps", 0.5, 51, 4},
        {"reverse, four wraps", -0.5, 51, 3},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<Varnholt>();
        m->bodies[Varnholt::kCrank].angle = 1.0;
        // Records 1 rad as the previous angle, from which the first step is then measured.
        m->BeforePhysicsStep(EngineRig::kPhysicsStep);
        for (int i = 1; i <= c.steps; ++i) {
            // Forward the angle ends at 26.5, past 6.28, 12.57, 18.85 and 25.13; in reverse it
            // ends at -24.5, past 0, -6.28, -12.57 and -18.85.
            m->bodies[Varnholt::kCrank].angle = 1.0 + c.step * i;
            m->BeforePhysicsStep(EngineRig::kPhysicsStep);
        }
        EXPECT_EQ(m->revolutions, c.expected) << c.name;
        // Nothing collects the turns during the test, so the pending count equals the total.
        EXPECT_EQ(m->revolutionsNotHandedOver, c.expected) << c.name;
    }

    auto m = std::make_unique<Varnholt>();
    for (int i = 0; i < 40; ++i) {
        // Each crossing of zero runs against the one before it, so no two wraps in a row agree and
        // none is counted.
        m->bodies[Varnholt::kCrank].angle = (i % 2 == 0) ? -0.1 : 0.1;
        m->BeforePhysicsStep(EngineRig::kPhysicsStep);
    }
    EXPECT_EQ(m->revolutions, 0) << "rocking across zero";

    m->bodies[Varnholt::kCrank].angle = std::nan("");
    m->BeforePhysicsStep(EngineRig::kPhysicsStep);
    m->bodies[Varnholt::kCrank].angle = 3.0;
    // The angle of 3.0 is valid by itself; the speed is what makes the step be skipped.
    m->bodies[Varnholt::kCrank].angularVelocity = 6000.0;
    m->BeforePhysicsStep(EngineRig::kPhysicsStep);
    // 0.1 is the angle of the last rocking step, which neither NaN nor 3.0 has replaced.
    EXPECT_EQ(m->lastCrankAngle, 0.1) << "non-finite angles and runaway speeds are skipped";
}

TEST(VarnholtMechanism, ReverserSwingsThePivotAlongItsArc) {
    struct Case {
        double reverser;
        double angle;
    };
    // Full reverser is 45 degrees either way, and 3.0 is held to the same angle as 1.0.
    const Case cases[] = {{-1.0, -0.7853981633975}, {0.0, 0.0}, {1.0, 0.7853981633975}, {3.0, 0.7853981633975}};
    for (const Case& c : cases) {
        auto m = std::make_unique<Varnholt>();
        m->current.reverser = c.reverser;
        m->BeforePhysicsStep(EngineRig::kPhysicsStep);
        EXPECT_NEAR(m->reverserAngle, c.angle, 1e-12);
        // The pivot runs on a circle of radius 0.02 around (0.184453, 0.0031), so mid-gear puts it
        // at (0.204453, 0.0031).
        EXPECT_NEAR(m->reverserPivot.worldX, 0.134453 + 0.05 + 0.02 * std::cos(c.angle), 1e-12);
        EXPECT_NEAR(m->reverserPivot.worldY, -0.0344 + 0.0375 + 0.02 * std::sin(c.angle), 1e-12);
    }
}

TEST(VarnholtMechanism, PistonFrictionFollowsTheSideForce) {
    auto m = std::make_unique<Varnholt>();
    m->BeforePhysicsStep(EngineRig::kPhysicsStep);
    EXPECT_EQ(m->pistonFriction.frictionLimit, 0.0) << "no side force, no friction";
    // Stands in for the side force the solver would leave in the guide. Its size counts, not its
    // sign: 20 gives a limit of 2.0, a tenth.
    m->pistonGuide.forceX[0][0] = -20.0;
    m->BeforePhysicsStep(EngineRig::kPhysicsStep);
    EXPECT_NEAR(m->pistonFriction.frictionLimit, 2.0, 1e-12);
    // The cylinder force brings no friction of its own, so the side force is not counted twice.
    EXPECT_EQ(m->cylinderForce.frictionCoefficient, 0.0);
}

TEST(VarnholtMechanism, CylinderPressureOnThePistonIsCapped) {
    EngineRig rig;
    Varnholt& m = *rig.model;
    GasSystem& cylinder = m.volumes[Varnholt::kCylinder];
    cylinder.Initialize(1e8, cylinder.volume, 298.15, {1.0, 0.0}, 5); // far beyond 2500 psi
    qor_scs::SystemState state;
    state.Resize(Varnholt::kBodyCount, 1);
    // A hand-made state with zeros, so that whatever stands in forceY afterwards comes from the
    // cylinder.
    for (int i = 0; i < Varnholt::kBodyCount; ++i) {
        state.forceY[i] = 0.0;
        state.torque[i] = 0.0;
        state.velocityY[i] = 0.0;
        state.angle[i] = 0.0;
    }
    state.activeBodyCount = Varnholt::kBodyCount;
    m.cylinderForce.Apply(&state);
    const double area = 3.14159265359 * 0.00714862 * 0.00714862;
    // Atmospheric pressure pushes back on the other side. The capped force is about -2751 N; the
    // uncapped 1e8 Pa would give about -16038 N.
    EXPECT_NEAR(state.forceY[m.bodies[Varnholt::kPiston].index], area * (101325.0 - 17236886.973773945), 1e-6);
}

TEST(EngineEvents, ApplyOnlyToAnAttachedModel) {
    SimulationHost host;
    host.Initialize(nullptr);
    auto model = std::make_unique<Varnholt>();
    host.AddExtension(model.get());
    model->burst = 1;
    model->boilerIntegrity = 0.2;
    model->burstIntensity = 0.7;
    model->maximumSpeed = 30.0;

    RepairEngineEvent repair(model.get());
    EXPECT_TRUE(repair.ApplySimulationSide(&host));
    EXPECT_EQ(model->burst, 0);
    EXPECT_EQ(model->boilerIntegrity, 1.0);
    EXPECT_EQ(model->burstIntensity, 0.0);
    ResetMaxSpeedEvent reset(model.get());
    EXPECT_TRUE(reset.ApplySimulationSide(&host));
    EXPECT_EQ(model->maximumSpeed, 0.0);

    // Both events are made while the model is attached and applied after it is gone, as a message
    // waiting in a queue would be.
    RepairEngineEvent late(model.get());
    ResetMaxSpeedEvent lateReset(model.get());
    host.RemoveExtension(model.get());
    // Set again so that an event applied by mistake would show. Both calls still return true, so a
    // missing model counts as handled.
    model->burst = 1;
    model->maximumSpeed = 30.0;
    EXPECT_TRUE(late.ApplySimulationSide(&host));
    EXPECT_TRUE(lateReset.ApplySimulationSide(&host));
    EXPECT_EQ(model->burst, 1) << "a detached model is left alone";
    EXPECT_EQ(model->maximumSpeed, 30.0);

    // From here the event's pointer dangles: it may be compared with the host's extensions but not
    // followed.
    model.reset(); // deleted: the message must not touch it
    EXPECT_TRUE(late.ApplySimulationSide(&host));
    host.Destroy();
}
