// The game-object tree: inherited state, opacity and layers, creation and deletion, interaction animation.
#include "../app/object_test_support.h"
#include "app/game_application.h"
#include "graphics/game_object.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using apptest::PausableMode;

// Records what OnInitialize saw.
class ProbeObject : public GameObject {
public:
    void OnInitialize() override {
        parentDuringInitialize = parent;
        appDuringInitialize = app;
        initialized = true;
    }
    // Starts as a non-null marker, so reading null after AddChild proves that OnInitialize ran and
    // saw no parent, not merely that the field kept its default.
    GameObject* parentDuringInitialize = reinterpret_cast<GameObject*>(1);
    GameApplication* appDuringInitialize = nullptr;
    bool initialized = false;
};

// A root object with no parent, registered with the application and initialised before each test.
// The mode is the fixture's own member, so a test can flip mode.modePaused and see the effect
// through app.currentMode.
struct TreeFixture : ::testing::Test {
    void SetUp() override {
        root = new GameObject();
        app.AddObject(root);
        root->Initialize(&app);
        app.currentMode = &mode;
        app.ActivatePendingObjects();
    }
    GameApplication app;
    PausableMode mode;
    GameObject* root = nullptr;
};

TEST_F(TreeFixture, AddChildInitialisesBeforeLinking) {
    ProbeObject* child = root->AddChild<ProbeObject>();
    EXPECT_TRUE(child->initialized);
    // The hook already has the application but not yet its place in the tree. OnInitialize
    // overrides therefore can't rely on inherited state such as opacity, layer or interaction
    // state, because the link to the parent is made afterwards.
    EXPECT_EQ(child->parentDuringInitialize, nullptr);
    EXPECT_EQ(child->appDuringInitialize, &app);
    EXPECT_EQ(child->parent, root);
    EXPECT_EQ(child->transform.parent, &root->transform);
    // Linking leaves the child's transform dirty, so its world matrix is worked out again with the
    // new parent included.
    EXPECT_TRUE(child->transform.dirty);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0], child);
    EXPECT_EQ(child->HighlightPulse.holdTime, 0.5f);
    EXPECT_EQ(child->ActiveAmount.timeConstant, 0.1f);
}

// Each row gives the child's and root's own states, and every result equals the larger of the
// child's state and the root's effective one. While the mode is paused, a root with
// DisableWhenPaused turns 0 into 3, 1 into 2 and 8 into 9. So own 1 under root 0 gives max(1, 3) =
// 3, while own 5 stays 5.
TEST_F(TreeFixture, EffectiveInteractionStateTable) {
    GameObject* child = root->AddChild<GameObject>();
    struct Case {
        int32_t own;
        int32_t parent;
        bool modePaused;
        bool parentDisables;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 8, false, false, 8},    {9, 8, false, false, 9}, {1, 0, false, false, 1}, {1, 0, true, false, 1},
        {1, 1, true, true, 2},      {1, 0, true, true, 3},   {0, 0, true, true, 3},   {0, 8, true, true, 9},
        {5, 0, true, true, 5},      {4, 2, true, true, 4},   {6, 0, true, true, 6},   {1, 0, false, true, 1},
        {-3, -5, false, false, -3},
    };
    for (const Case& c : cases) {
        child->InteractionState = c.own;
        root->InteractionState = c.parent;
        root->DisableWhenPaused = c.parentDisables;
        mode.modePaused = c.modePaused;
        EXPECT_EQ(child->GetInteractionState(), c.expected)
            << "own " << c.own << " parent " << c.parent << " paused " << c.modePaused;
    }
    // Now the flag sits on the child alone. Its 1 becomes 2 as the root's did in the table, but
    // the root still reads 0, so disabling passes down the tree and not up.
    mode.modePaused = true;
    root->InteractionState = 0;
    root->DisableWhenPaused = false;
    child->DisableWhenPaused = true;
    child->InteractionState = 1;
    EXPECT_EQ(child->GetInteractionState(), 2);
    EXPECT_EQ(root->GetInteractionState(), 0);
    app.currentMode = nullptr;
    EXPECT_EQ(child->GetInteractionState(), 1); // no mode: never paused
}

TEST_F(TreeFixture, OpacityThresholdHidesDescendants) {
    GameObject* child = root->AddChild<GameObject>();
    GameObject* grandchild = child->AddChild<GameObject>();
    struct Case {
        float rootOpacity;
        bool rootHidden;
        bool childHidden;
    };
    // The limit is 0.001 and counts as visible, while 0.0009 hides. The third row shows that the
    // Hidden flag wins even at full opacity.
    const Case cases[] = {{0.0009f, false, true}, {0.001f, false, false}, {1.0f, true, true}, {0.5f, false, false}};
    for (const Case& c : cases) {
        root->Opacity = c.rootOpacity;
        root->Hidden = c.rootHidden;
        EXPECT_EQ(child->IsHidden(), c.childHidden) << c.rootOpacity;
        EXPECT_EQ(grandchild->IsHidden(), c.childHidden) << c.rootOpacity;
    }
    root->Hidden = false;
    root->Opacity = 0.5f;
    child->Opacity = 0.5f;
    grandchild->Opacity = 0.5f;
    // Opacities multiply along the chain of parents: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(grandchild->GetEffectiveOpacity(), 0.125f);
}

TEST_F(TreeFixture, InheritedFlagsAndSums) {
    GameObject* child = root->AddChild<GameObject>();
    GameObject* grandchild = child->AddChild<GameObject>();
    EXPECT_FALSE(grandchild->IsRunningWhilePaused());
    EXPECT_FALSE(grandchild->IsScreenSpace());
    root->RunsWhilePaused = true;
    child->ScreenSpace = true;
    EXPECT_TRUE(grandchild->IsRunningWhilePaused());
    EXPECT_TRUE(grandchild->IsScreenSpace());
    // The flag was set on the child, so the grandchild inherits it but the root above is
    // untouched.
    EXPECT_FALSE(root->IsScreenSpace());

    root->Layer = 200;
    child->Layer = 100;
    grandchild->Layer = 7;
    EXPECT_EQ(grandchild->GetEffectiveLayer(), 307); // past the engine's 255: the engine clamps when queueing
    // The sum INT_MAX + 100 + 7 doesn't fit an int, so the effective layer has to stop at INT_MAX.
    // Wrapping to a negative value would put the object behind everything else.
    root->Layer = INT_MAX;
    EXPECT_EQ(grandchild->GetEffectiveLayer(), INT_MAX);

    // Size scales multiply rather than add: 2.0 * 1.5 = 3.0, with the root left at its default.
    child->SizeScale = 2.0f;
    grandchild->SizeScale = 1.5f;
    EXPECT_FLOAT_EQ(grandchild->GetEffectiveSizeScale(), 3.0f);
}

// Delete only marks: the object and its descendants get Deleted, and the parent gets
// PurgeChildren. The marked objects are still read here after the call, and the parent's list
// keeps its three pointers until the purge, so code walking children must expect deleted entries.
TEST_F(TreeFixture, DeletionMarksDescendantsAndPurgesLazily) {
    GameObject* a = root->AddChild<GameObject>();
    GameObject* b = root->AddChild<GameObject>();
    GameObject* c = root->AddChild<GameObject>();
    GameObject* aChild = a->AddChild<GameObject>();
    a->Delete();
    EXPECT_TRUE(a->Deleted);
    EXPECT_TRUE(aChild->Deleted);
    EXPECT_TRUE(root->PurgeChildren);
    EXPECT_FALSE(b->Deleted);
    EXPECT_EQ(root->children.size(), 3u); // compacted by the frame loop, not at once
    root->PurgeDeletedChildren();
    // The purge keeps the order of the survivors.
    EXPECT_EQ(root->children, (std::vector<GameObject*>{b, c}));
    // Purging by a direct call leaves the request flag set, so PurgeChildren can't be read as
    // proof that deleted children are still listed.
    EXPECT_TRUE(root->PurgeChildren);

    // DestroyChildren marks the children while the object it is called on stays alive.
    root->DestroyChildren();
    EXPECT_FALSE(root->Deleted);
    EXPECT_TRUE(b->Deleted && c->Deleted);
}

TEST_F(TreeFixture, ContainsCapturedAndHoveredSearchesTheSubtree) {
    struct Clickable : GameObject {
        bool HitTest() override { return true; }
    };
    GameObject* panel = root->AddChild<GameObject>();
    Clickable* button = panel->AddChild<Clickable>();
    // SetUp's activation ran before the panel and button existed, so a second one is needed before
    // the press is dispatched.
    app.ActivatePendingObjects();
    app.paused = false;
    MouseInput press;
    press.leftPressed = true;
    // One press makes the button both captured and hovered. The queries then search downwards and
    // include the object asked, so the root, the panel and the button itself all answer true.
    app.DispatchMouseInput(press);
    ASSERT_EQ(app.GetCapturedObject(), button);
    EXPECT_TRUE(root->ContainsCapturedObject());
    EXPECT_TRUE(panel->ContainsHoveredObject());
    EXPECT_TRUE(button->ContainsCapturedObject());
    GameObject* sibling = root->AddChild<GameObject>();
    EXPECT_FALSE(sibling->ContainsCapturedObject());
}

// The child's own state is untouched, so it follows the root's 4 and then 8. Passing true makes
// the amounts jump to their targets within the call, which is why exact values can be compared
// without running any frames.
TEST_F(TreeFixture, ImmediateAnimationFollowsTheStateThroughTheSubtree) {
    GameObject* child = root->AddChild<GameObject>();
    root->InteractionState = 4;
    root->UpdateInteractionAnimation(true);
    EXPECT_EQ(child->HighlightAmount.value, 1.0f);
    EXPECT_EQ(child->ActiveAmount.value, 0.0f);
    EXPECT_TRUE(child->HighlightPulse.active);
    EXPECT_EQ(child->HighlightPulse.lowLevel, 0.5f);
    // A pulse that has just started reads its full level 1, not the low level 0.5.
    EXPECT_EQ(child->GetHighlightPulse(), 1.0f);

    root->InteractionState = 8;
    root->UpdateInteractionAnimation(true);
    EXPECT_EQ(child->HighlightAmount.value, 0.0f);
    EXPECT_EQ(child->ActiveAmount.value, 1.0f);
    EXPECT_FALSE(child->HighlightPulse.active);
    EXPECT_TRUE(child->ActivePulse.active);
}

// Light mode: lo 0.35, hi 0.55. An idle object at full presence shows lo; fully lit, hi; an active one with a
// dark pulse is dimmed to 0.2 of its level.
TEST_F(TreeFixture, HighlightBrightness) {
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(0.0f, 1.0f, 0.0f), 0.35f);
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(1.0f, 1.0f, 0.0f), 0.55f);
    // With the second argument, the presence, at 0, even a full highlight falls back to the low
    // level.
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(1.0f, 0.0f, 0.0f), 0.35f);
    root->ActiveAmount.value = 1.0f;
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(0.0f, 1.0f, 0.0f), 0.55f * 0.2f);
    // A third argument of 1 lifts the active object from 0.55 * 0.2 = 0.11 back to 0.35. The next
    // check repeats these arguments with the dark mode fader at 1 and gets 0.55.
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(0.0f, 1.0f, 1.0f), 0.35f);
    app.darkModeFader.value = 1.0f;
    EXPECT_FLOAT_EQ(root->GetHighlightBrightness(0.0f, 1.0f, 1.0f), 0.55f);
}

// Snapping happens in world space: the local point is moved by the object's world position,
// rounded to the grid, and moved back. The result is local again, so it can be off the grid by
// itself, as 0.15 is.
TEST_F(TreeFixture, PixelSnappingIsRelativeToTheOrigin) {
    app.uiScale = 0.5f;
    app.pixelOffset = {0.25f, 0.0f, 0.0f, 0.0f};
    root->transform.SetPosition({10.1f, -3.0f, 0.0f, 1.0f});
    GameObject* child = root->AddChild<GameObject>();
    child->transform.SetPosition({1.0f, 0.0f, 0.0f, 1.0f});
    // Origin (11.1, -3); the grid is 0.25 + 0.5 n in x and 0.5 n in y.
    const koMath::Vector point = child->SnapPointToPixels({0.3f, 0.3f, 0.0f, 0.0f});
    EXPECT_NEAR(point.x, 0.15f, 1e-5f); // 11.4 -> 11.25
    EXPECT_NEAR(point.y, 0.5f, 1e-5f);  // -2.7 -> -2.5
    // The rectangle holds two corners, not a corner and a size, and each corner is snapped by
    // itself. Its height therefore changes from 0.6 to 1.0 - 0.5 = 0.5.
    const koMath::Vector rect = child->SnapRectToPixels({0.3f, 0.3f, 1.0f, 0.9f});
    EXPECT_NEAR(rect.z, 1.15f, 1e-5f); // 12.1 -> 12.25
    EXPECT_NEAR(rect.w, 1.0f, 1e-5f);  // -2.1 -> -2.0
    // With a camera scale of 0 the snapped world x is the pixel offset 0.25 itself, giving 0.25 -
    // 11.1 = -10.85. The result stays finite.
    app.cameraScale = 0.0f;
    EXPECT_NEAR(child->SnapPointToPixels({0.3f, 0.3f, 0.0f, 0.0f}).x, 0.25f - 11.1f, 1e-5f);
}

} // namespace
