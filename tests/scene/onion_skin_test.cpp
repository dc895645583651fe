// The onion skin: its overlay thins to 0.8 while the pointer rests on the hotspot, and a skin without an overlay
// still takes the hover.
#include "../ui/ui_harness.h"

#include "scene/onion_skin.h"
#include "ui/button.h"

#include <gtest/gtest.h>

namespace {

struct OnionSkinFixture : ::testing::Test {
    void SetUp() override {
        skin = harness.Create<OnionSkin>();
        skin->transform.SetPosition({0.01f, 0.0f, 0.0f, 1.0f}); // 100 px right of the centre
        overlay = harness.Create<GameObject>();
        skin->Overlay = overlay;
        harness.MoveMouse(-300, 0);
        harness.Step();
    }
    uitest::UiHarness harness;
    OnionSkin* skin = nullptr;
    GameObject* overlay = nullptr;
};

TEST_F(OnionSkinFixture, OverlayThinsWhileTheHotspotIsHovered) {
    EXPECT_FLOAT_EQ(overlay->Opacity, 1.0f);
    harness.MoveMouse(105, 0); // inside the 100 px disc
    harness.Step(60);
    EXPECT_EQ(harness.app.GetHoveredObject(), skin->Hotspot);
    EXPECT_NEAR(overlay->Opacity, 0.8f, 1e-3f);
    EXPECT_EQ(harness.app.GetChosenCursor(), 2) << "the hotspot keeps the default cursor";
    harness.MoveMouse(-300, 0);
    harness.Step(60);
    EXPECT_NEAR(overlay->Opacity, 1.0f, 1e-3f);
}

TEST_F(OnionSkinFixture, HitRadiusSetsTheDisc) {
    skin->SetHitRadius(0.002f); // 20 px
    harness.MoveMouse(130, 0);
    harness.Step(10);
    EXPECT_NE(harness.app.GetHoveredObject(), skin->Hotspot);
    harness.MoveMouse(115, 0);
    harness.Step(10);
    EXPECT_EQ(harness.app.GetHoveredObject(), skin->Hotspot);
}

TEST_F(OnionSkinFixture, WithoutOverlayNothingChangesButTheHoverIsTaken) {
    skin->Overlay = nullptr;
    harness.MoveMouse(100, 0);
    harness.Step(60);
    EXPECT_EQ(harness.app.GetHoveredObject(), skin->Hotspot);
    EXPECT_FLOAT_EQ(overlay->Opacity, 1.0f);
}

} // namespace
