// The generator picture without a display: the coils' fade into the blur layers with speed, the pulley's turn
// with the rotor angle (whatever its size or sign), and the coils' highlight.
#include "../scene/scene_test_support.h"

#include "campaign_ui/generator_visualization.h"
#include "scene/onion_skin.h"
#include "scene/static_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

class GeneratorVisualizationTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        generator = root->AddChild<GeneratorVisualization>();
        RunFrame(1.0f / 60.0f);
    }

    // Where a local point of the object shows in the world.
    static koMath::Vector World(GameObject* object, float x, float y) {
        return object->transform.LocalToWorld({x, y, 0.0f, 1.0f});
    }

    GeneratorVisualization* generator = nullptr;
};

TEST_F(GeneratorVisualizationTest, CoilsFadeIntoTheBlurBetween20And70Rpm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double rpm;
        float coils;
        float blur;
    } cases[] = {
        {0.0, 1.0f, 0.0f},    {20.0, 1.0f, 0.0f},    {45.0, 0.625f, 0.125f},
        {70.0, 0.25f, 0.25f}, {600.0, 0.25f, 0.25f}, {-300.0, 1.0f, 0.0f}, // backwards counts as stopped
        {nan, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        generator->Speed = c.rpm;
        RunFrame(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(generator->Coils->Opacity, c.coils) << c.rpm << " rpm";
        EXPECT_FLOAT_EQ(generator->CoilsBlur->Opacity, c.blur) << c.rpm << " rpm";
        EXPECT_FLOAT_EQ(generator->CoilsBlurInner->Opacity, c.blur) << c.rpm << " rpm";
    }
    EXPECT_FLOAT_EQ(generator->Housing->Opacity, 1.0f) << "the housing never fades";
}

TEST_F(GeneratorVisualizationTest, CoilsTurnWithThePulleyToTheRotorAngleWhileHousingAndBlursStay) {
    const float housingBefore = World(generator->Housing, 0.01f, 0.0f).y;
    const float blurBefore = World(generator->CoilsBlur, 0.01f, 0.0f).y;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    for (const double angle : {0.5, kTurn + 0.5, -0.5, -3.0 * kTurn - 1.0, 1.0e9, -1.0e9}) {
        generator->RotorAngle = angle;
        RunFrame(1.0f / 60.0f);
        const double turn = generator->Pulley->transform.angleZ;
        EXPECT_LT(std::abs(turn), kTurn) << angle;
        EXPECT_NEAR(std::cos(turn), std::cos(angle), 1e-6) << angle;
        EXPECT_NEAR(std::sin(turn), std::sin(angle), 1e-6) << angle;
        // A point 0.01 out on the coils lies where the turned pulley carries it.
        const koMath::Vector coil = World(generator->Coils, 0.01f, 0.0f);
        EXPECT_NEAR(coil.x, 0.01 * std::cos(angle), 1e-6) << angle;
        EXPECT_NEAR(coil.y, 0.01 * std::sin(angle), 1e-6) << angle;
        EXPECT_FLOAT_EQ(World(generator->Housing, 0.01f, 0.0f).y, housingBefore);
        EXPECT_FLOAT_EQ(World(generator->CoilsBlur, 0.01f, 0.0f).y, blurBefore);
    }
    // Beyond double's resolution of a turn the angle is still reduced to one turn.
    generator->RotorAngle = -1.0e300;
    RunFrame(1.0f / 60.0f);
    EXPECT_LT(std::abs(generator->Pulley->transform.angleZ), kTurn);
    generator->RotorAngle = std::numeric_limits<double>::quiet_NaN();
    RunFrame(1.0f / 60.0f);
    EXPECT_EQ(generator->Pulley->transform.angleZ, 0.0) << "a broken angle leaves the pulley upright";
}

TEST_F(GeneratorVisualizationTest, HighlightMarksTheCoilsOnly) {
    generator->SetHighlight(true);
    EXPECT_EQ(generator->Coils->InteractionState, 8);
    EXPECT_EQ(generator->Housing->InteractionState, 0);
    generator->SetHighlight(false);
    EXPECT_EQ(generator->Coils->InteractionState, 0);
}

} // namespace
