// Mechanisms built once for the solver's tests and benchmarks: a pendulum, a slider-crank, a geared pair, a
// pinned chain and an engine-sized linkage, each with its own system and solver set up as the simulation host
// sets its own (1/4900 s steps, 128 sweeps, tolerance 0.01, stabilisation 0.25). Single-threaded.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "scs/clutch_constraint.h"
#include "scs/fixed_position_constraint.h"
#include "scs/fixed_rotation_constraint.h"
#include "scs/gauss_seidel_sle_solver.h"
#include "scs/gravity_force_generator.h"
#include "scs/line_constraint.h"
#include "scs/link_constraint.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "scs/rotation_friction_constraint.h"
#include "scs/simple_gear_constraint.h"
#include "scs/static_force_generator.h"

namespace qor_scs::test_scenes {

constexpr double kStep = 1.0 / 4900.0; // s, the host's physics step

// Registration order of the bodies. Constraints are always registered in the same order: it is the order in
// which the solver sweeps their rows, so it legitimately shapes the result within the solver's tolerance.
enum class Order { kForward, kReversed };

inline void PlaceBody(RigidBody* body, double x, double y, double angle, double mass, double inertia) {
    body->positionX = body->previousPositionX = x;
    body->positionY = body->previousPositionY = y;
    body->angle = body->previousAngle = angle;
    body->mass = mass;
    body->inertia = inertia;
}

inline double RodInertia(double mass, double length) {
    return mass * length * length / 12.0;
}

// Position errors (m) measured on the body records.
inline double Gap(const FixedPositionConstraint& c) {
    double x = 0.0, y = 0.0;
    c.bodies[0]->LocalToWorld(c.localX, c.localY, &x, &y, 1.0);
    return std::hypot(x - c.worldX, y - c.worldY);
}

inline double Gap(const LinkConstraint& c) {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    c.bodies[0]->LocalToWorld(c.localX1, c.localY1, &x0, &y0, 1.0);
    c.bodies[1]->LocalToWorld(c.localX2, c.localY2, &x1, &y1, 1.0);
    return std::hypot(x0 - x1, y0 - y1);
}

inline double Gap(const LineConstraint& c) {
    double x = 0.0, y = 0.0;
    c.bodies[0]->LocalToWorld(c.localX, c.localY, &x, &y, 1.0);
    return std::abs(-c.directionY * (x - c.linePointX) + c.directionX * (y - c.linePointY));
}

class Scene {
public:
    Scene() {
        solver.maxIterations = 128;
        solver.tolerance = 0.01;
        system.Initialize(&solver);
        system.stabilisationFactor = 0.25;
    }
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            system.Process(kStep, 1);
        }
    }
    // Largest position error of the scene's point and line constraints, m.
    virtual double ConstraintError() const = 0;

    GaussSeidelSleSolver solver;
    OptimizedNsvRigidBodySystem system;
    GravityForceGenerator gravity;

protected:
    void Register(const std::vector<RigidBody*>& bodies, const std::vector<Constraint*>& constraints, Order order) {
        const bool reversed = order == Order::kReversed;
        for (size_t i = 0; i < bodies.size(); ++i) {
            system.AddRigidBody(bodies[reversed ? bodies.size() - 1 - i : i]);
        }
        for (Constraint* constraint : constraints) {
            system.AddConstraint(constraint);
        }
        system.AddForceGenerator(&gravity);
    }
};

// A 1 m rod pinned at one end, released horizontally.
class Pendulum : public Scene {
public:
    explicit Pendulum(Order order = Order::kForward) {
        PlaceBody(&rod, 0.5, 0.0, 0.0, 1.0, RodInertia(1.0, 1.0));
        pin.bodies[0] = &rod;
        pin.SetLocalPosition1(-0.5, 0.0);
        pin.SetLocalPosition2(0.0, 0.0);
        Register({&rod}, {&pin}, order);
    }
    double ConstraintError() const override { return Gap(pin); }

    RigidBody rod;
    FixedPositionConstraint pin;
};

// A rod from a pin on a crank to a slider that runs along a horizontal line: the piston train of an engine
// and, smaller, its valve train. Built once the crank is placed; the slider starts ahead of the pin.
struct SliderTrain {
    void Build(RigidBody* crank, double pinLocalX, double pinLocalY, double rodLength, double lineY, double rodMass,
               double sliderMass, double sliderInertia) {
        double pinX = 0.0, pinY = 0.0;
        crank->LocalToWorld(pinLocalX, pinLocalY, &pinX, &pinY, 1.0);
        const double sliderX = pinX + std::sqrt(rodLength * rodLength - (lineY - pinY) * (lineY - pinY));
        PlaceBody(&rod, 0.5 * (pinX + sliderX), 0.5 * (pinY + lineY), std::atan2(lineY - pinY, sliderX - pinX), rodMass,
                  RodInertia(rodMass, rodLength));
        PlaceBody(&slider, sliderX, lineY, 0.0, sliderMass, sliderInertia);
        crankPin.bodies[0] = crank;
        crankPin.bodies[1] = &rod;
        crankPin.SetLocalPosition1(pinLocalX, pinLocalY);
        crankPin.SetLocalPosition2(-0.5 * rodLength, 0.0);
        sliderPin.bodies[0] = &rod;
        sliderPin.bodies[1] = &slider;
        sliderPin.SetLocalPosition1(0.5 * rodLength, 0.0);
        guide.bodies[0] = &slider;
        guide.directionX = 1.0;
        guide.linePointY = lineY;
        upright.bodies[0] = &slider;
    }
    double Error() const { return std::max({Gap(crankPin), Gap(sliderPin), Gap(guide)}); }

    RigidBody rod, slider;
    LinkConstraint crankPin, sliderPin;
    LineConstraint guide;
    FixedRotationConstraint upright;
};

// Crank (radius 0.1 m, spinning at 20 rad/s), 0.4 m connecting rod, piston on the line y = 0.
class SliderCrank : public Scene {
public:
    explicit SliderCrank(Order order = Order::kForward) {
        PlaceBody(&crank, 0.0, 0.0, 0.3, 2.0, 0.05);
        crank.angularVelocity = 20.0;
        crankBearing.bodies[0] = &crank;
        piston.Build(&crank, 0.1, 0.0, 0.4, 0.0, 0.5, 0.8, 0.001);
        Register({&crank, &piston.rod, &piston.slider},
                 {&crankBearing, &piston.crankPin, &piston.sliderPin, &piston.guide, &piston.upright}, order);
    }
    double ConstraintError() const override { return std::max(Gap(crankBearing), piston.Error()); }

    RigidBody crank;
    FixedPositionConstraint crankBearing;
    SliderTrain piston;
};

// Two wheels on fixed axles joined by a 3:1 gear; the first starts at 30 rad/s, the second at rest.
class GearedPair : public Scene {
public:
    static constexpr double kRatio = 3.0;

    explicit GearedPair(Order order = Order::kForward) {
        PlaceBody(&pinion, 0.0, 0.0, 0.0, 1.0, 0.01);
        pinion.angularVelocity = 30.0;
        PlaceBody(&wheel, 0.3, 0.0, 0.0, 3.0, 0.09);
        pinionAxle.bodies[0] = &pinion;
        wheelAxle.bodies[0] = &wheel;
        wheelAxle.SetLocalPosition2(0.3, 0.0);
        gear.bodies[0] = &pinion;
        gear.bodies[1] = &wheel;
        gear.ratio = kRatio;
        Register({&pinion, &wheel}, {&pinionAxle, &wheelAxle, &gear}, order);
    }
    double ConstraintError() const override { return std::max(Gap(pinionAxle), Gap(wheelAxle)); }
    // rad/s; 0 once the gear has locked.
    double RatioError() const { return pinion.angularVelocity - kRatio * wheel.angularVelocity; }

    RigidBody pinion, wheel;
    FixedPositionConstraint pinionAxle, wheelAxle;
    SimpleGearConstraint gear;
};

// n rods of 0.05 m end to end, the first pinned at the origin, released horizontally.
class Chain : public Scene {
public:
    static constexpr double kLinkLength = 0.05; // m
    static constexpr double kLinkMass = 0.1;    // kg

    explicit Chain(int links, Order order = Order::kForward) : rods(links), joints(links - 1) {
        std::vector<RigidBody*> bodies;
        std::vector<Constraint*> constraints{&pin};
        for (int i = 0; i < links; ++i) {
            PlaceBody(&rods[i], (i + 0.5) * kLinkLength, 0.0, 0.0, kLinkMass, RodInertia(kLinkMass, kLinkLength));
            bodies.push_back(&rods[i]);
        }
        pin.bodies[0] = &rods[0];
        pin.SetLocalPosition1(-0.5 * kLinkLength, 0.0);
        for (int i = 0; i + 1 < links; ++i) {
            joints[i].bodies[0] = &rods[i];
            joints[i].bodies[1] = &rods[i + 1];
            joints[i].SetLocalPosition1(0.5 * kLinkLength, 0.0);
            joints[i].SetLocalPosition2(-0.5 * kLinkLength, 0.0);
            constraints.push_back(&joints[i]);
        }
        Register(bodies, constraints, order);
    }
    double ConstraintError() const override {
        double error = Gap(pin);
        for (const LinkConstraint& joint : joints) {
            error = std::max(error, Gap(joint));
        }
        return error;
    }

    std::vector<RigidBody> rods;
    FixedPositionConstraint pin;
    std::vector<LinkConstraint> joints;
};

// An engine-sized linkage: 8 bodies and 16 constraints (crank, flywheel on a clutch, connecting rod, piston
// pushed by a steady load, eccentric rod and slide valve, reversing lever, starter geared to the flywheel).
class EngineMechanism : public Scene {
public:
    EngineMechanism() {
        PlaceBody(&crank, 0.0, 0.0, 0.3, 3.0, 0.02);
        PlaceBody(&flywheel, 0.0, 0.0, 0.3, 20.0, 0.4);
        crank.angularVelocity = flywheel.angularVelocity = 15.0;
        PlaceBody(&lever, 0.1, 0.2, 0.0, 0.4, 0.003);
        PlaceBody(&starter, -0.2, 0.0, 0.0, 2.0, 0.004);
        starter.angularVelocity = 18.0 * 15.0;
        piston.Build(&crank, 0.05, 0.0, 0.25, 0.0, 0.6, 1.0, 0.002);
        valve.Build(&crank, 0.0, 0.015, 0.2, 0.1, 0.3, 0.2, 0.0005); // eccentric 90 degrees ahead of the pin

        crankBearing.bodies[0] = &crank;
        flywheelBearing.bodies[0] = &flywheel;
        clutch.bodies[0] = &crank;
        clutch.bodies[1] = &flywheel;
        leverPivot.bodies[0] = &lever;
        leverPivot.SetLocalPosition2(0.1, 0.2);
        leverDetent.bodies[0] = &lever;
        leverDetent.maximumTorque = 2.0;
        leverDetent.minimumTorque = -2.0;
        starterBearing.bodies[0] = &starter;
        starterBearing.SetLocalPosition2(-0.2, 0.0);
        starterGear.bodies[0] = &starter;
        starterGear.bodies[1] = &flywheel;
        starterGear.ratio = 18.0;
        crankFriction.bodies[0] = &crank;
        crankFriction.maximumTorque = 0.5;
        crankFriction.minimumTorque = -0.5;
        steam.body = &piston.slider;
        steam.SetForce(-150.0, 0.0);

        Register({&crank, &flywheel, &piston.rod, &piston.slider, &valve.rod, &valve.slider, &lever, &starter},
                 {&crankBearing, &piston.guide, &piston.upright, &piston.crankPin, &piston.sliderPin, &flywheelBearing,
                  &clutch, &valve.crankPin, &valve.sliderPin, &valve.guide, &valve.upright, &leverPivot, &leverDetent,
                  &starterBearing, &starterGear, &crankFriction},
                 Order::kForward);
        system.AddForceGenerator(&steam);
    }
    double ConstraintError() const override {
        return std::max({Gap(crankBearing), Gap(flywheelBearing), Gap(leverPivot), Gap(starterBearing), piston.Error(),
                         valve.Error()});
    }

    RigidBody crank, flywheel, lever, starter;
    SliderTrain piston, valve;
    FixedPositionConstraint crankBearing, flywheelBearing, leverPivot, starterBearing;
    ClutchConstraint clutch;
    SimpleGearConstraint starterGear;
    RotationFrictionConstraint leverDetent, crankFriction;
    StaticForceGenerator steam;
};

} // namespace qor_scs::test_scenes
