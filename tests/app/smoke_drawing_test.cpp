// The steam puffs' smoke: the opacity rule (cursor, density, fades, non-finite values) and the one draw a frame's
// puffs make through the recording device.
#include "../graphics/instanced_drawing_fixture.h"

#include "kos_device.h"
#include "scene/steam_particle.h"
#include "shader_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A fully faded-in, dense puff at (x, y) whose opacity is 1 x variety 1.
void Shape(SteamParticle* puff, float x, float y) {
    puff->transform.SetPosition({x, y, 0.0f, 1.0f});
    // With radius 0.01 and mass 1, mass over area is 1 / 0.000314, about 3183. That is far above
    // the 0.00001 of the thin puff below, so density does not reduce the opacity.
    puff->radius = 0.01f;
    puff->drawnRadius = 0.01f;
    puff->mass = 1.0f;
    puff->fadeIn = 1.0f;
    puff->fade = 1.0f;
    puff->variety = 1.0f;
    // DrawSmoke leaves out puffs that have not been stepped, so a test puff without this flag
    // would never be drawn.
    puff->stepped = true;
}

TEST(SmokeAlpha, CursorDensityAndBadValues) {
    // The opacity of a dense, fully faded-in puff away from the cursor. The other expectations are
    // fractions of it.
    constexpr float kFull = 0.3598f;
    const koMath::Vector origin{0.0f, 0.0f, 0.0f, 1.0f};
    const struct {
        const char* what;
        // The cursor's factor is 0.25 up to 0.02, rises evenly, and is 1 from 0.04 on. At 0.03 it
        // is 0.25 + 0.75 * 0.5 = 0.625, which gives an opacity of about 0.2249.
        float mouseDistance;
        float radius;
        float mass;
        float fade;
        float expected;
    } cases[] = {
        {"beyond 0.04 of the cursor", 0.05f, 0.01f, 1.0f, 1.0f, kFull},
        {"within 0.02 of the cursor", 0.01f, 0.01f, 1.0f, 1.0f, 0.25f * kFull},
        {"half way faded by the cursor", 0.03f, 0.01f, 1.0f, 1.0f, (0.25f + 0.75f * 0.5f) * kFull},
        {"thin puff: density below 1", 1.0f, 1.0f, 3.14159265359e-5f, 1.0f, 0.1f * kFull},
        {"radius 0", 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {"empty and without radius", 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {"not a number", 1.0f, 0.01f, 1.0f, NAN, 0.0f},
        {"infinite fade", 1.0f, 0.01f, 1.0f, INFINITY, 0.0f},
    };
    for (const auto& c : cases) {
        SteamParticle puff;
        Shape(&puff, 0.0f, 0.0f);
        // Overrides what Shape has just set, so this must come after that call.
        puff.radius = c.radius;
        puff.mass = c.mass;
        puff.fade = c.fade;
        // The puff sits at the origin and the mouse on the x axis, so the mouse's x is directly
        // its distance from the puff.
        const float alpha = GameApplication::SmokeAlpha(puff, origin, {c.mouseDistance, 0.0f, 0.0f, 1.0f});
        // A NaN result would fail here too, because no comparison with NaN holds; bad input must
        // come out as exactly no smoke.
        EXPECT_NEAR(alpha, c.expected, 1e-5f) << c.what;
    }
}

class SmokeDrawingTest : public instanced_fixtures::InstancedDrawingTest {
protected:
    void SetUp() override {
        InstancedDrawingTest::SetUp();
        app.geometry.Allocate(4096, 8192);
        const std::wstring smoke = std::filesystem::path(VNH_BUILD_DIR "/assets/steam_particle.png").wstring();
        ASSERT_EQ(app.engine.assetManager.LoadTexture(smoke.c_str(), "Smoke"), 0);
        app.cameraPosition = {0.0f, 0.0f, 0.0f, 0.0f}; // no window: the cursor sits at the camera position
        app.zoom = 1.0f;
    }
    // Sized once and never grown, so the pointers to its elements that the tests put in their
    // lists stay valid.
    std::vector<SteamParticle> puffs = std::vector<SteamParticle>(4);
};

TEST_F(SmokeDrawingTest, VisiblePuffsGoIntoOneDrawAndFaintOrUnsteppedOnesAreLeftOut) {
    std::vector<SteamParticle*> list;
    for (size_t i = 0; i < puffs.size(); ++i) {
        // The puffs stand at x = 0.1 to 0.4, more than 0.04 from the cursor at the origin, so the
        // cursor dims none of them.
        Shape(&puffs[i], 0.1f * static_cast<float>(i + 1), 0.0f);
        list.push_back(&puffs[i]);
    }
    puffs[1].stepped = false; // not yet moved: not drawn
    puffs[2].fadeIn = 0.01f;  // alpha far below 0.001
    app.DrawSmoke(list);
    const std::vector<DrawCall> calls = Queued(32);
    // Stops the test if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].primitiveCount, 4u) << "two squares of two triangles";
    EXPECT_EQ(calls[0].stageMask, shaders.GetMainStageFlags());
}

TEST_F(SmokeDrawingTest, WithASmokeTargetThePuffsGatherThereAndAreLaidOverTheSceneInTheirPlace) {
    koRenderTarget* scene = nullptr;
    // The odd width tests the rounding: half of 101, rounded up, is 51. The smoke target starts at
    // 8 x 8, so finding it at 51 x 30 later shows that it was resized to fit the scene.
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&scene, 101, 60, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&app.smokeTarget, 8, 8, koRenderTarget::kFormatRgba8, true, false),
              0);
    obasic::ShaderSet set;
    ASSERT_EQ(set.Initialize(&device), 0);
    ASSERT_EQ(shaders.Initialize(&set, scene, scene, nullptr, nullptr, nullptr, nullptr, app.smokeTarget), 0);
    app.engine.mainRenderTarget = scene;
    Shape(&puffs[0], 0.1f, 0.0f);
    app.DrawSmoke({&puffs[0]});

    const std::vector<DrawCall> calls = Queued(32);
    // The gathering draw has to come first, because the second draw uses the smoke target as its
    // source.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].stageMask, Shaders::kSmokeStageFlags);
    EXPECT_EQ(calls[0].blendMode, koDevice::kBlendAccumulate);
    EXPECT_EQ(calls[0].primitiveCount, 2u);
    EXPECT_EQ(calls[1].stageMask, shaders.GetMainStageFlags()) << "laid over where the puffs were drawn before";
    EXPECT_EQ(calls[1].sourceTarget, app.smokeTarget);
    // The colours in the gathered layer are already scaled by opacity. Ordinary alpha blending
    // would scale them a second time and darken the edges.
    EXPECT_EQ(calls[1].blendMode, koDevice::kBlendPremultiplied);
    EXPECT_FALSE(calls[1].depthTest);
    EXPECT_EQ(app.smokeTarget->width, 51) << "half the scene's width, rounded up";
    EXPECT_EQ(app.smokeTarget->height, 30);

    // Laid over the puff's part of the screen (the camera is the identity here: clip space is world space),
    // two texels wider each way, with the full-screen quad's texture coordinates there.
    EXPECT_EQ(calls[1].primitiveCount, 2u);
    const GeometryVertex* corner = app.geometry.GetVertices() + calls[1].baseVertex;
    // Clip space is 2 wide, so one texel of the 51-wide target is 2/51. Two texels make a margin
    // of about 0.078 across, and 4/30, about 0.133, up and down.
    const float marginX = 2.0f * 2.0f / 51.0f;
    const float marginY = 2.0f * 2.0f / 30.0f;
    // The bounds start inverted and beyond the expected range, so the first corner replaces all
    // four.
    float x0 = 2.0f, x1 = -2.0f, y0 = 2.0f, y1 = -2.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = corner[i].position[0];
        const float y = corner[i].position[1];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        // Maps clip space from -1..1 to 0..1, so x = 0.1 reads the texture at 0.55. A quad that
        // covers only part of the screen thus shows the matching part of the layer.
        EXPECT_FLOAT_EQ(corner[i].texCoord[0], 0.5f * (x + 1.0f));
        EXPECT_FLOAT_EQ(corner[i].texCoord[1], 0.5f * (y + 1.0f));
    }
    // The puff spans 0.09 to 0.11 in x, so with the margin the quad runs from about 0.012 to
    // 0.188.
    EXPECT_NEAR(x0, 0.09f - marginX, 1e-5f);
    EXPECT_NEAR(x1, 0.11f + marginX, 1e-5f);
    EXPECT_NEAR(y0, -0.01f - marginY, 1e-5f);
    EXPECT_NEAR(y1, 0.01f + marginY, 1e-5f);

    // Removes the two earlier draws, so that an empty queue afterwards speaks for the second puff
    // alone.
    app.engine.ClearDrawQueue();
    // The visible range of y ends at 1, and a puff of radius 0.01 at 3.0 lies well outside it even
    // with the margin.
    Shape(&puffs[0], 0.1f, 3.0f); // above the screen
    app.DrawSmoke({&puffs[0]});
    EXPECT_TRUE(Queued(32).empty()) << "a puff off screen is neither gathered nor laid over the scene";

    app.engine.mainRenderTarget = nullptr;
    app.engine.ClearDrawQueue();
    set.Destroy();
}

TEST_F(SmokeDrawingTest, TheFramesDigestTellsTheBlendModeAndTheGatheredTargetApart) {
    koRenderTarget* targets[2] = {};
    for (koRenderTarget*& target : targets) {
        ASSERT_EQ(device.CreateOffScreenRenderTarget(&target, 8, 8, koRenderTarget::kFormatRgba8, true, false), 0);
    }
    // Clears the queue before each draw, so every digest covers exactly one queued draw and can be
    // compared with the others.
    const auto digestOf = [&](auto queue) {
        app.engine.ClearDrawQueue();
        queue();
        return app.DigestFrame();
    };
    const uint64_t first = digestOf([&] { app.engine.DrawRenderTarget(1, targets[0], 32); });
    // The same draw must give the same digest; otherwise the inequalities below would prove
    // nothing.
    EXPECT_EQ(digestOf([&] { app.engine.DrawRenderTarget(1, targets[0], 32); }), first);
    // Both targets have the same size and format, so only which target it is can make the digest
    // differ.
    EXPECT_NE(digestOf([&] { app.engine.DrawRenderTarget(1, targets[1], 32); }), first);
    const uint64_t alpha = digestOf([&] { app.DrawModelWithStage(0, 0, 6, 32, 1, koDevice::kBlendAlpha); });
    // Every argument but the blend mode matches the draw before it, so a different digest has to
    // come from the blend mode.
    EXPECT_NE(digestOf([&] { app.DrawModelWithStage(0, 0, 6, 32, 1, koDevice::kBlendAccumulate); }), alpha);
    app.engine.ClearDrawQueue();
}

TEST_F(SmokeDrawingTest, NothingToShowQueuesNoDraw) {
    app.DrawSmoke({});
    // On screen and away from the cursor, so the NaN mass is the only reason for this puff to be
    // left out.
    Shape(&puffs[0], 0.0f, 0.5f);
    puffs[0].mass = NAN;
    app.DrawSmoke({&puffs[0]});
    EXPECT_TRUE(Queued(32).empty());
}

} // namespace
