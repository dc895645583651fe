// Sprites (alphas, models by name, poses) and belts (points, phase wrap, degenerate belts).
#include "scene/belt.h"
#include "scene/static_object.h"
#include "scene_test_support.h"

#include <cmath>
#include <string>

namespace {

using scenetest::SceneFixture;

// The model gets opacity times (1 - demon) and the demon model opacity times demon, each dropped
// to 0 when it falls below 0.001. Without a demon model the plain one keeps the full opacity, and
// a NaN opacity must not reach the drawing.
TEST(StaticObject, DrawAlphasFollowOpacityAndDemonBlend) {
    struct Case {
        float opacity, demon;
        bool model, demonModel;
        float expectModel, expectDemon;
    };
    const Case cases[] = {
        {1.0f, 0.0f, true, true, 1.0f, 0.0f},       // normal mode
        {1.0f, 1.0f, true, true, 0.0f, 1.0f},       // full demon blend shows only the demon model
        {0.5f, 0.5f, true, true, 0.25f, 0.25f},     // both halves at a quarter
        {1.0f, 1.0f, true, false, 1.0f, 0.0f},      // no "Evil" variant: never fades
        {0.0009f, 0.0f, true, true, 0.0f, 0.0f},    // below the visible threshold
        {1.0f, 0.5f, false, false, 0.0f, 0.0f},     // nothing to draw
        {NAN, 0.0f, true, true, 0.0f, 0.0f},        // a broken opacity draws nothing
        {1.0f, 0.9995f, true, true, 0.0f, 0.9995f}, // the fading model drops out below 0.001
    };
    for (const Case& c : cases) {
        const StaticObject::DrawAlphas a = StaticObject::ComputeAlphas(c.opacity, c.demon, c.model, c.demonModel);
        EXPECT_NEAR(a.model, c.expectModel, 1e-6f) << c.opacity << " " << c.demon;
        EXPECT_NEAR(a.demon, c.expectDemon, 1e-6f) << c.opacity << " " << c.demon;
    }
}

TEST_F(SceneFixture, MissingModelsDrawNothingAndAreReportedOncePerName) {
    // Missing models are reported while the sprites are being added, so only these three calls are
    // captured. The first two share a name to show that the second lookup stays silent.
    testing::internal::CaptureStderr();
    StaticObject* a = AddStaticObject(root, {"NoSuchSpriteForTests", 0.5f, 3});
    StaticObject* b = AddStaticObject(root, {"NoSuchSpriteForTests", 0.5f, 3});
    StaticObject* empty = AddStaticObject(root, {"", 0.5f, 3});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->Model, nullptr);
    EXPECT_EQ(b->DemonModel, nullptr);
    EXPECT_EQ(empty->Model, nullptr);
    EXPECT_EQ(empty->DemonModel, nullptr);
    const std::string name = "\"NoSuchSpriteForTests\"";
    ASSERT_NE(log.find(name), std::string::npos);
    // The search resumes one character past the first hit, so any find here is a second report.
    EXPECT_EQ(log.find(name, log.find(name) + 1), std::string::npos) << "reported twice";
    EXPECT_EQ(log.find("\"\""), std::string::npos) << "an empty name is not a missing model";
    RunFrame(1.0f / 60.0f); // renders without models, shaders or geometry
}

TEST_F(SceneFixture, SpritesArePlacedAndPosedInTheirParent) {
    StaticObject* sprite = AddStaticObject(root, {"", 0.85f, 9, {0.1f, 0.2f, 0.0f, 1.0f}, 0.5f});
    EXPECT_EQ(sprite->parent, root);
    EXPECT_EQ(sprite->transform.parent, &root->transform);
    EXPECT_EQ(sprite->SpriteLayer, 9);
    EXPECT_FLOAT_EQ(sprite->Shade, 0.85f);
    EXPECT_DOUBLE_EQ(sprite->transform.angleZ, 0.5f);

    // Angles are brought into the range of -pi to pi by whole turns: 7 - 2 pi = 0.7168. SetPose
    // returns the wrapped angle as well as storing it, and angles already in range pass unchanged.
    const struct {
        double angle, wrapped;
    } poses[] = {{-7.0, -0.71681469282}, {7.0, 0.71681469282}, {1.0, 1.0}, {-1.0, -1.0}};
    for (const auto& p : poses) {
        EXPECT_NEAR(sprite->SetPose({0.3, -0.4, p.angle}), p.wrapped, 1e-9);
        EXPECT_NEAR(sprite->transform.angleZ, p.wrapped, 1e-9);
    }
    EXPECT_FLOAT_EQ(sprite->transform.position.x, 0.3f);
    EXPECT_FLOAT_EQ(sprite->transform.position.y, -0.4f);
}

// Two pulleys of radius 0 at distance d give a belt 2d long.
Belt* MakeBelt(GameObject* root, float distance) {
    Belt* belt = root->AddChild<Belt>();
    belt->SecondCentre = {distance, 0.0f, 0.0f, 1.0f};
    return belt;
}

TEST_F(SceneFixture, BeltPointsComeInFoursPlusOneAndLengthIsCapped) {
    Belt* shortBelt = MakeBelt(root, 0.005f);
    EXPECT_NEAR(shortBelt->Length(), 0.01f, 1e-7f);
    // The belt is cut into a multiple of four pieces and has one point more than pieces: 20 + 1
    // here, 12 + 1 with the wider spacing below.
    EXPECT_EQ(shortBelt->Advance(), 21u);
    shortBelt->PointSpacing = 0.0007f; // 15 rounded down to 12
    EXPECT_EQ(shortBelt->Advance(), 13u);

    // Uncapped, this belt would be 200 long. The cap on Length also bounds the number of points
    // Advance asks for.
    Belt* longBelt = MakeBelt(root, 100.0f);
    EXPECT_FLOAT_EQ(longBelt->Length(), Belt::kMaxLength);
    EXPECT_EQ(longBelt->Advance(), 20001u);
}

TEST_F(SceneFixture, BeltPhaseWrapsWithinItsLengthBothWays) {
    Belt* belt = MakeBelt(root, 0.005f);
    const double length = belt->Length();
    // The phase stays within half a length, here 0.005, either side of zero. Two advances of 0.004
    // reach 0.008, which wraps to -0.002. The last advance is about a hundred belt lengths, so
    // taking off a single length would not be enough.
    for (double advance : {0.004, 0.004, 0.004, -0.013, -0.02, 1.0}) {
        belt->PendingAdvance = advance;
        belt->Advance();
        // Advance consumes the pending amount; otherwise the same movement would be applied again
        // on the next frame.
        EXPECT_EQ(belt->PendingAdvance, 0.0);
        EXPECT_LE(std::fabs(belt->Phase), length / 2.0 + 1e-12) << advance;
    }
    belt->Phase = 0.001;
    belt->PendingAdvance = -0.002;
    belt->Advance();
    EXPECT_NEAR(belt->Phase, -0.001, 1e-9) << "a negative advance moves the belt backwards";
}

TEST_F(SceneFixture, DegenerateBeltsSkipTheirUpdateInsteadOfPoisoningThePhase) {
    Belt* zeroLength = MakeBelt(root, 0.0f);
    Belt* zeroSpacing = MakeBelt(root, 0.005f);
    zeroSpacing->PointSpacing = 0.0f;
    Belt* brokenAdvance = MakeBelt(root, 0.005f);
    brokenAdvance->PendingAdvance = NAN;
    // With no length to wrap by, or no spacing to divide by, Advance returns 0 points and must
    // leave both phase and pending advance as they were.
    for (Belt* belt : {zeroLength, zeroSpacing}) {
        belt->Phase = 0.002;
        belt->PendingAdvance = 0.001;
        EXPECT_EQ(belt->Advance(), 0u);
        EXPECT_EQ(belt->Phase, 0.002);
        EXPECT_EQ(belt->PendingAdvance, 0.001) << "kept for when the belt has a length again";
    }
    // Only the advance is broken here, so the belt still gets its full set of points.
    EXPECT_EQ(brokenAdvance->Advance(), 21u);
    EXPECT_EQ(brokenAdvance->Phase, 0.0) << "a broken advance is dropped, not carried into the phase";
    // Runs the same belts through the frame's update and render passes, where zero points must be
    // harmless as well.
    RunFrame(1.0f / 60.0f);
    // A belt recovers as soon as its geometry is valid again; nothing has to be reset by hand.
    zeroLength->SecondCentre = {0.005f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(zeroLength->Advance(), 21u);
    EXPECT_TRUE(std::isfinite(zeroLength->Phase));
}

} // namespace
