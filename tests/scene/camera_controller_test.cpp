// The camera on the real application with a scripted mouse and keyboard: wheel zoom and its limits, zoom about
// the cursor, dragging, the home-view reset and the saved views stepped with C and X.
#include "../ui/ui_harness.h"

#include "app/settings.h"
#include "scene/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kWorldPerPixel = uitest::UiHarness::kWorldPerPixel;
// The unzoomed screen in world units (1280 x 800 px).
constexpr float kScreenWorldWidth = uitest::UiHarness::kScreenWidth * kWorldPerPixel;
// Both sizes use the same world-per-pixel factor, so the proportion stays 1280:800, or 1.6. The
// saved-view tests need it to tell whether width or height decides the zoom.
constexpr float kScreenWorldHeight = uitest::UiHarness::kScreenHeight * kWorldPerPixel;

class CameraTest : public ::testing::Test {
protected:
    // Pan and zoom are given explicitly because a new controller's zoom springs rest at 0. The
    // closing frame hands the starting view to the application, so MouseWorld is usable from the
    // first line of a test.
    void SetUp() override {
        harness.app.settings = std::make_unique<Settings>();
        camera = harness.Create<CameraController>();
        camera->SetPan(0.05f, 0.02f);
        camera->SetZoom(1.0f, 1.0f);
        Frames(1);
    }

    // Frames as the frame loop runs them: the application takes the camera's place and zoom before the objects
    // run, so the mouse's world position follows the camera.
    void Frames(int count) {
        // The camera is copied before the step, so what a step does to it reaches the application
        // only in the next round. After Frames(1) MouseWorld still uses the view from before that
        // step; tests that need the new view run more frames.
        for (int i = 0; i < count; ++i) {
            harness.app.cameraPosition = {camera->GetX(), camera->GetY(), 0.0f, 0.0f};
            harness.app.zoom = camera->GetZoom();
            harness.app.cameraScale = harness.app.uiScale * camera->GetZoom();
            harness.Step();
        }
    }
    koMath::Vector MouseWorld() const { return harness.app.GetMouseWorldPosition(1.0f); }
    // Units are those of the wheel message, 120 to a notch; positive values lower the zoom factor.
    // One frame is run so that the controller sees the movement.
    void Wheel(int units) {
        harness.mouse.UpdateWheel(units);
        Frames(1);
    }
    // Down and up each get a frame of their own, so pressing the same key twice in a row arrives
    // as two separate presses.
    void PressKey(int key) {
        harness.HoldKey(key);
        Frames(1);
        harness.ReleaseKey(key);
        Frames(1);
    }

    uitest::UiHarness harness;
    CameraController* camera = nullptr;
};

TEST_F(CameraTest, AWheelNotchDividesTheZoomByTwoToThePowerOf0_24WithinTheLimits) {
    // One notch from zoom 1 gives a target of 2^-0.24, about 0.847.
    Wheel(120);
    EXPECT_NEAR(camera->targetZoom, 1.0 / std::exp2(0.24), 1e-6);
    // The step reaches the camera through the springs: it eases toward the target and settles there.
    EXPECT_GT(camera->GetZoom(), camera->targetZoom);
    Frames(240);
    EXPECT_NEAR(camera->GetZoom(), camera->targetZoom, 1e-4);

    // Two notches the other way: 2^-0.24 times 2^0.48 is 2^0.24, about 1.181. Steps multiply, so
    // equal numbers of notches in and out cancel.
    Wheel(-240);
    EXPECT_NEAR(camera->targetZoom, std::exp2(0.24), 1e-5);

    // Forty notches would multiply the zoom by 2^9.6, about 776, so the target has to stop at
    // kMaxZoom. The 80 notches back are enough to cross the whole range to kMinZoom.
    for (int i = 0; i < 40; ++i) {
        Wheel(-120);
    }
    EXPECT_FLOAT_EQ(camera->targetZoom, CameraController::kMaxZoom);
    for (int i = 0; i < 80; ++i) {
        Wheel(120);
    }
    EXPECT_FLOAT_EQ(camera->targetZoom, CameraController::kMinZoom);
    Frames(600);
    EXPECT_NEAR(camera->GetZoom(), CameraController::kMinZoom, 1e-3);
}

TEST_F(CameraTest, ZoomKeepsTheWorldPointUnderTheCursorOrTheViewCentre) {
    struct Case {
        bool toCursor;
        int wheel;
    };
    // Three notches in give a zoom of about 0.607 and four out about 1.945, so the cursor rule is
    // tried in both directions.
    for (const Case c : {Case{true, 360}, Case{true, -480}, Case{false, 360}}) {
        SCOPED_TRACE(testing::Message() << "to cursor " << c.toCursor << ", wheel " << c.wheel);
        // The case before left the camera zoomed and possibly panned; each case has to start from
        // the same view.
        camera->SetPan(0.05f, 0.02f);
        camera->SetZoom(1.0f, 1.0f);
        harness.app.settings->zoomToCursor = c.toCursor ? 1 : 0;
        harness.MoveMouse(300, -100);
        Frames(1);
        // Taken after a frame with the mouse in place and before the wheel turns, as the reference
        // point for the comparison below.
        const koMath::Vector underCursor = MouseWorld();
        Wheel(c.wheel);
        Frames(300);
        // The position is compared only once the springs have settled; otherwise a failure could
        // just mean that the zoom was still moving.
        ASSERT_NEAR(camera->GetZoom(), camera->targetZoom, 1e-4);
        if (c.toCursor) {
            EXPECT_NEAR(MouseWorld().x, underCursor.x, 2e-5);
            EXPECT_NEAR(MouseWorld().y, underCursor.y, 2e-5);
        } else {
            EXPECT_NEAR(camera->GetX(), 0.05f, 1e-6);
            EXPECT_NEAR(camera->GetY(), 0.02f, 1e-6);
        }
    }
}

TEST_F(CameraTest, ZoomingBeforeTheZoomWasEverSetLeavesTheCameraFinite) {
    // A camera straight after its set-up has its zoom springs at 0: the first frame has no zoom ratio.
    auto* fresh = harness.Create<CameraController>();
    harness.app.settings->zoomToCursor = 1;
    harness.MoveMouse(200, 50);
    Frames(1);
    // Calls the controller directly instead of turning the wheel. Dividing by a zoom of 0 would
    // give an infinity or NaN that stays in the targets and springs, which the finite checks would
    // catch.
    fresh->Scroll(0.12f);
    Frames(3);
    EXPECT_TRUE(std::isfinite(fresh->targetX) && std::isfinite(fresh->targetY));
    EXPECT_TRUE(std::isfinite(fresh->GetX()) && std::isfinite(fresh->GetY()));
}

TEST_F(CameraTest, DraggingWithThePanButtonKeepsThePressedPointUnderTheCursor) {
    struct Case {
        bool trackpad;
        int button;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.trackpad ? "trackpad, ALT and left button" : "right button");
        harness.app.settings->trackpadMode = c.trackpad ? 1 : 0;
        if (c.trackpad) {
            harness.HoldKey(koKey::kAlt);
        }
        harness.MoveMouse(-100, 40);
        Frames(1);
        const koMath::Vector pressed = MouseWorld();
        harness.PressMouse(c.button);
        Frames(1);
        // Dragging depends on the camera having captured the mouse, so the rest of the case means
        // nothing if another object took the press.
        ASSERT_EQ(harness.app.GetCapturedObject(), camera);
        harness.MoveMouse(150, -60);
        // The first frame moves the camera and the second passes its new place to the application.
        // With one frame MouseWorld would still be computed from the old view. The cursor moved
        // 250 px right, so the camera goes 250 px worth of world left.
        Frames(2);
        EXPECT_NEAR(MouseWorld().x, pressed.x, 1e-6);
        EXPECT_NEAR(MouseWorld().y, pressed.y, 1e-6);
        harness.ReleaseMouse(c.button);
        harness.ReleaseKey(koKey::kAlt);
        Frames(1);
        EXPECT_EQ(camera->dragMode, CameraController::kNone);
    }
}

TEST_F(CameraTest, WithTrackpadModeAltGivesTheCameraEveryPressAheadOfOtherObjects) {
    harness.app.settings->trackpadMode = 1;
    std::vector<std::string> journal;
    auto* control = apptest::Spawn(&harness.app, &journal, "control");
    // An object that reports a hit and has an input priority of 10, so without ALT it wins the
    // press over the camera.
    control->hit = true;
    control->InputPriority = 10;
    Frames(1);
    harness.PressMouse(0);
    Frames(1);
    EXPECT_EQ(harness.app.GetCapturedObject(), control);
    harness.ReleaseMouse(0);
    Frames(1);

    // The same press is repeated after the first capture was released, so ALT is the only
    // difference between the two outcomes.
    harness.HoldKey(koKey::kAlt);
    Frames(1);
    harness.PressMouse(0);
    Frames(1);
    EXPECT_EQ(harness.app.GetCapturedObject(), camera);
}

TEST_F(CameraTest, CAndXStepThroughTheSavedViewsAndWrap) {
    // Home, then a view twice as wide as the screen and one a quarter of its height.
    camera->savedViews[0] = {0.05f, 0.02f, 0.05f, 0.02f};
    camera->savedViews.push_back({-0.1f, -0.1f, -0.1f + 2 * kScreenWorldWidth, 0.0f});
    camera->savedViews.push_back({0.2f, 0.3f, 0.21f, 0.3f + kScreenWorldHeight / 4});
    struct Step {
        int key;
        int view;
        float x, y, zoom;
    };
    // The target is the middle of the rectangle: view 1 spans 2 screen widths from -0.1, giving x
    // = -0.1 + one width and zoom 2. C goes 1, 2 and wraps to 0; X wraps from 0 back to 2.
    const Step steps[] = {
        {koKey::kC, 1, -0.1f + kScreenWorldWidth, -0.05f, 2.0f},
        {koKey::kC, 2, 0.205f, 0.3f + kScreenWorldHeight / 8, 0.25f},
        {koKey::kC, 0, 0.05f, 0.02f, 1.0f},
        {koKey::kX, 2, 0.205f, 0.3f + kScreenWorldHeight / 8, 0.25f},
        {koKey::kX, 1, -0.1f + kScreenWorldWidth, -0.05f, 2.0f},
    };
    for (const Step& step : steps) {
        PressKey(step.key);
        EXPECT_EQ(camera->viewIndex, step.view);
        EXPECT_NEAR(camera->targetX, step.x, 1e-6);
        EXPECT_NEAR(camera->targetY, step.y, 1e-6);
        EXPECT_NEAR(camera->targetZoom, step.zoom, 1e-5);
    }
    // The middle button goes home from anywhere.
    harness.PressMouse(2);
    Frames(1);
    harness.ReleaseMouse(2);
    Frames(1);
    EXPECT_EQ(camera->viewIndex, 0);
    EXPECT_NEAR(camera->targetX, 0.05f, 1e-6);
    EXPECT_FLOAT_EQ(camera->targetZoom, 1.0f);
}

TEST_F(CameraTest, WithOnlyTheHomeViewBothKeysGoHome) {
    // A home view with a real size: 0.1 by 0.04 has a proportion of 2.5, wider than the screen's
    // 1.6, so the width decides the zoom and the middle is (0.05, 0.02).
    camera->savedViews[0] = {0.0f, 0.0f, 0.1f, 0.04f};
    for (int key : {koKey::kC, koKey::kX}) {
        // Moves away before each key, so the second key cannot pass on the result left by the
        // first.
        camera->SetPan(0.3f, -0.2f);
        camera->SetZoom(3.0f, 3.0f);
        PressKey(key);
        EXPECT_EQ(camera->viewIndex, 0);
        EXPECT_NEAR(camera->targetX, 0.05f, 1e-6);
        EXPECT_NEAR(camera->targetY, 0.02f, 1e-6);
        EXPECT_NEAR(camera->targetZoom, 0.1f / kScreenWorldWidth, 1e-5);
    }
}

} // namespace
