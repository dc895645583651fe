// The mechanism posed from a synthetic engine state: angle wrap, reverser, flywheel blur, brake and starter.
#include "scene/cylinder_visualization.h"
#include "scene/spring_object.h"
#include "scene/static_object.h"
#include "scene_test_support.h"

#include <cmath>

namespace {

// Holds the records that the mechanism reads. Build receives their addresses, so a test changes
// input or state and then calls Process, Update or Render to see the effect; both records must
// outlive the mechanism's use of them.
struct MechanismFixture : scenetest::SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        testing::internal::CaptureStderr(); // every sprite model is missing here
        mechanism = root->AddChild<CylinderVisualization>();
        mechanism->Build({&input, &state});
        // Ends the capture begun above and discards the text. The two calls must stay paired,
        // since GoogleTest allows only one stderr capture at a time.
        testing::internal::GetCapturedStderr();
    }
    EngineInput input;
    EngineState state;
    CylinderVisualization* mechanism = nullptr;
};

TEST_F(MechanismFixture, PosesWrapAnglesKeepingTheirSign) {
    const struct {
        // Whole turns are removed toward zero, as fmod does: -7 becomes -7 + 2 pi = -0.717 and not
        // 5.566, and 13 loses two turns to give 0.434.
        double angle, wrapped;
    } cases[] = {{-7.0, -0.71681469282}, {7.0, 0.71681469282}, {0.5, 0.5}, {13.0, 13.0 - 2.0 * 6.28318530718}};
    for (const auto& c : cases) {
        state.crank = {0.01, -0.02, c.angle};
        state.slideValve = {0.0, 0.0, c.angle};
        mechanism->Update(0.0f);
        EXPECT_NEAR(mechanism->crankshaft->transform.angleZ, c.wrapped, 1e-7) << c.angle;
        EXPECT_NEAR(mechanism->valve->transform.angleZ, c.wrapped, 1e-7) << c.angle;
        EXPECT_NEAR(mechanism->crankEccentric.angleZ, c.wrapped, 1e-7) << c.angle;
    }
    EXPECT_FLOAT_EQ(mechanism->crankEccentric.position.x, 0.035f);
    EXPECT_FLOAT_EQ(mechanism->reverserPivot.position.y, 0.0175f);
}

TEST_F(MechanismFixture, CouplingRodsCircleWithTheCrankWithoutTurning) {
    // A quarter turn, where a rod that wrongly turned with the crank would point straight up
    // instead of along x.
    state.crank = {0.0, 0.0, 3.14159265358979 / 2.0};
    mechanism->Update(0.0f);
    // The fourth component 1 marks a point, so the translation is included; this gives the place
    // of the rod's origin.
    const koMath::Vector origin = mechanism->couplingRods[0]->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(origin.x, 0.025f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0035f, 1e-6f);
    // With 0 as fourth component only the direction is transformed. It stays (1, 0), so the rod
    // has moved without rotating.
    const koMath::Vector axis = mechanism->couplingRods[0]->transform.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(axis.x, 1.0f, 1e-6f);
    EXPECT_NEAR(axis.y, 0.0f, 1e-6f);
}

TEST_F(MechanismFixture, ReverserNutSitsWhereTheArmCrossesTheScrew) {
    const struct {
        double arm;
        // The distance along the arm to the screw is 0.00934253 / cos(arm): at 45 degrees
        // 0.00934253 x 1.41421 = 0.0132124. The cosine is even, so both signs give the same value.
        float nutY;
    } cases[] = {{0.0, 0.00934253f}, {0.785398163, 0.0132124f}, {-0.785398163, 0.0132124f}};
    for (const auto& c : cases) {
        state.reverserAngle = c.arm;
        mechanism->Update(0.0f);
        EXPECT_NEAR(mechanism->reverserNut->transform.position.y, c.nutY, 1e-6f) << c.arm;
        EXPECT_DOUBLE_EQ(mechanism->reverserArm->transform.angleZ, c.arm);
    }
    state.reverserAngle = 0.0;
    mechanism->Update(0.0f);
    // The screw's angle is the nut's travel divided by the advance per radian, negated: about -63
    // rad with the arm at 0. At 45 degrees the travel term is zero, and so is the angle.
    EXPECT_NEAR(mechanism->reverserArmScrew->transform.angleX, -0.00934253 / 0.00014833239, 1e-3);
    state.reverserAngle = 0.785398163;
    mechanism->Update(0.0f);
    EXPECT_NEAR(mechanism->reverserArmScrew->transform.angleX, -(-0.00934253 + 0.00934253) / 0.00014833239, 1e-2)
        << "at a full quarter the nut has travelled the screw's offset";
    // The cosine of the arm's angle is almost zero here, so the nut's distance would grow without
    // bound if it were not kept in range.
    state.reverserAngle = -3.14159265 / 2.0; // outside the arm's travel: still a finite pose
    mechanism->Update(0.0f);
    EXPECT_TRUE(std::isfinite(mechanism->reverserNut->transform.position.y));
}

TEST_F(MechanismFixture, FlywheelTeethBlurWithSpeed) {
    const struct {
        double speed;
        // With s = |speed| / 20.943951 limited to 1, the outline is 1 - s, the teeth 1 - 0.75 s
        // and the blur 0.25 s. At half of that speed s is 0.5, giving 0.5, 0.625 and 0.125; the
        // sign of the speed does not matter.
        float outline, teeth, blur;
    } cases[] = {{0.0, 1.0f, 1.0f, 0.0f},
                 {10.4719755, 0.5f, 0.625f, 0.125f},
                 {20.943951, 0.0f, 0.25f, 0.25f},
                 {100.0, 0.0f, 0.25f, 0.25f},
                 {-10.4719755, 0.5f, 0.625f, 0.125f}};
    for (const auto& c : cases) {
        state.engineSpeed = c.speed;
        // No Update is needed before this: Render itself sets the opacities from the engine speed.
        mechanism->Render();
        EXPECT_NEAR(mechanism->flywheelTeethOutline->Opacity, c.outline, 1e-6f) << c.speed;
        EXPECT_NEAR(mechanism->flywheelTeeth->Opacity, c.teeth, 1e-6f) << c.speed;
        EXPECT_NEAR(mechanism->flywheelTeethBlur->Opacity, c.blur, 1e-6f) << c.speed;
    }
}

TEST_F(MechanismFixture, StarterGearMeshesWithTheFlywheelWhileEngaged) {
    state.crank.angle = 1.0;
    // Disengaged, the gear shows its own angle less one turn, 8 - 6.283 = 1.717.
    state.starterAngle = 8.0;
    mechanism->Render();
    EXPECT_NEAR(mechanism->starterMotorGear->transform.angleZ, 8.0 - 6.28318530718, 1e-9);
    EXPECT_EQ(mechanism->starterMotorGear->SpriteLayer, 5);
    // Engaged, the expected angle is 18 rad less two turns, negated: about -5.434. It runs against
    // the crank's positive angle, as meshing gears do, and the sprite moves up a layer.
    state.starterEngaged = 1.0;
    mechanism->Render();
    EXPECT_NEAR(mechanism->starterMotorGear->transform.angleZ, -std::fmod(18.0, 6.28318530718), 1e-9);
    EXPECT_EQ(mechanism->starterMotorGear->SpriteLayer, 6);
}

TEST_F(MechanismFixture, BrakeLeverRestsOnTheStop) {
    // The stop holds the lever at 0.4 although the brake input asks for 0, so the larger of the
    // two wins.
    input.brakeStop = 0.4;
    input.brake = 0.0;
    for (int frame = 0; frame < 120; ++frame) {
        mechanism->Process(1.0f / 60.0f);
        mechanism->Update(1.0f / 60.0f);
        // Checked in each frame, because a spring that dipped below the stop and came back would
        // pass a test of the final value alone.
        ASSERT_GE(mechanism->brakeFollower.position, 0.4) << frame;
    }
    // Full travel is pi/6, or 30 degrees, so 0.4 gives -12 degrees. The stop's own transform must
    // show the same angle for the lever to appear to rest on it.
    EXPECT_NEAR(mechanism->brakeLever->transform.angleZ, -0.4 * 0.5235987755983333, 1e-9);
    EXPECT_NEAR(mechanism->brakeBracket->transform.angleZ, 0.0, 1e-12) << "the pads touch from 0.1 on";
    EXPECT_NEAR(mechanism->leverStop.angleZ, -0.4 * 0.5235987755983333, 1e-9);

    input.brakeStop = 0.0;
    // Five seconds of frames, since the lever falls back gradually after the stop is withdrawn.
    for (int frame = 0; frame < 300; ++frame) {
        mechanism->Process(1.0f / 60.0f);
        mechanism->Update(1.0f / 60.0f);
    }
    EXPECT_NEAR(mechanism->brakeFollower.position, 0.0, 1e-3) << "released, the brake falls back";
    // With the brake released the bracket stands one degree open; it was at 0 while the pads
    // touched.
    EXPECT_NEAR(mechanism->brakeBracket->transform.angleZ, 0.017453292519944444, 1e-5);
    EXPECT_GT(mechanism->spring->Length, 0.0f);
    EXPECT_TRUE(std::isfinite(mechanism->brakeHoldScrew->transform.angleX));
}

TEST_F(MechanismFixture, BrakeSpringRetainersFaceEachOtherAndAStillPoseRepeatsBitForBit) {
    input.brakeStop = 0.25;
    mechanism->Update(0.0f);
    const double angles[2] = {mechanism->springRetainers[0]->transform.angleZ,
                              mechanism->springRetainers[1]->transform.angleZ};
    const float length = mechanism->spring->Length;
    for (int frame = 0; frame < 50; ++frame) { // a paused engine poses the same state every frame
        mechanism->Update(0.0f);
        // Exact equality is intended. If a retainer were aimed using the other's result from the
        // previous frame, rounding could creep in a little each time, and a tolerance would hide
        // it.
        ASSERT_EQ(mechanism->springRetainers[0]->transform.angleZ, angles[0]) << frame;
        ASSERT_EQ(mechanism->springRetainers[1]->transform.angleZ, angles[1]) << frame;
        ASSERT_EQ(mechanism->spring->Length, length) << frame;
    }
    for (int i = 0; i < 2; ++i) {
        Transform& own = mechanism->springRetainers[i]->transform;
        // Brings the other retainer's origin into this one's local frame. If they face each other
        // it lies on the positive x axis, so y is 0 and x is the gap, which must equal the length
        // given to the spring.
        const koMath::Vector other =
            own.WorldToLocal(mechanism->springRetainers[1 - i]->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f}));
        EXPECT_GT(other.x, 0.0f) << i;
        EXPECT_NEAR(other.y, 0.0f, 1e-7f) << "retainer " << i << " points at the other";
        EXPECT_NEAR(other.x, length, 1e-7f);
    }
}

TEST_F(MechanismFixture, StarterLeverFollowsTheStarterInput) {
    input.starter = 1.0;
    for (int frame = 0; frame < 120; ++frame) {
        // Only Process runs here, so the lever's angle is set there and not in Update. Two seconds
        // let it settle near 35 degrees, and the second loop takes it through to -35.
        mechanism->Process(1.0f / 60.0f);
    }
    EXPECT_NEAR(mechanism->starterControlLever->transform.angleZ, 0.6108652381980555, 1e-3);
    input.starter = -1.0;
    for (int frame = 0; frame < 120; ++frame) {
        mechanism->Process(1.0f / 60.0f);
    }
    EXPECT_NEAR(mechanism->starterControlLever->transform.angleZ, -0.6108652381980555, 1e-3);
}

TEST_F(MechanismFixture, FlywheelVariantAppliesOnceAndClampsSavedIndices) {
    EXPECT_EQ(mechanism->GetFlywheelVariant(), 1) << "the build shows variant 1";
    // Variants run from 0 to 3, and values outside are brought to the nearest end: 9 becomes 3 and
    // -4 becomes 0. The loop ends on variant 0, the one for which the piston ring is then expected
    // to be hidden.
    for (const auto& [given, stored] : {std::pair{2, 2}, std::pair{9, 3}, std::pair{-4, 0}}) {
        mechanism->SetFlywheelVariant(given);
        EXPECT_EQ(mechanism->GetFlywheelVariant(), stored) << given;
    }
    EXPECT_TRUE(mechanism->pistonRing->Hidden);
}

TEST_F(MechanismFixture, CrankshaftPositionIsInWorldSpace) {
    // Moves the whole mechanism so that local and world coordinates differ: the crank at (0.1,
    // 0.2) must be reported as (1.1, 2.2). At the origin a missing conversion would go unnoticed.
    mechanism->transform.SetPosition({1.0f, 2.0f, 0.0f, 1.0f});
    state.crank = {0.1, 0.2, 0.0};
    mechanism->Update(0.0f);
    const koMath::Vector p = mechanism->GetCrankshaftPosition();
    EXPECT_NEAR(p.x, 1.1f, 1e-6f);
    EXPECT_NEAR(p.y, 2.2f, 1e-6f);
}

} // namespace
