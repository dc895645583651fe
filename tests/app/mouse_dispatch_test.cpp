// Mouse dispatch: choosing by priority, capture and its end, hover, wheel and the cursor choice.
#include "app/game_application.h"
#include "kos_window.h"
#include "object_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using apptest::PausableMode;
using apptest::RecordingObject;
using apptest::RunFrame;
using apptest::Spawn;

// Each frame gets a fresh MouseInput, so the press lasts for one dispatch and a later Idle() frame
// reads as the button held with nothing new.
MouseInput LeftPress() {
    MouseInput input;
    input.leftPressed = true;
    input.insideClient = true;
    return input;
}

MouseInput Idle() {
    MouseInput input;
    input.insideClient = true;
    return input;
}

// Supplies an unpaused application and one shared journal. The cases that loop over a table build
// their own local pair instead, so objects from one row cannot compete in the next.
struct DispatchFixture : ::testing::Test {
    DispatchFixture() { app.paused = false; }
    // Setting hit makes HitTest() answer yes wherever the pointer is, so priority and flags alone
    // decide. Spawn only queues the object; the next RunFrame activates it, before dispatching the
    // mouse, so changes made in between count from its first frame.
    RecordingObject* Clickable(const std::string& name, int32_t priority = 0) {
        RecordingObject* object = Spawn(&app, &journal, name);
        object->hit = true;
        object->InputPriority = priority;
        return object;
    }
    // Matches whole entries in the form Log() writes, name then a dot then the call, as in
    // "button.Press".
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
    GameApplication app;
    std::vector<std::string> journal;
};

TEST_F(DispatchFixture, HighestPriorityWinsAndTiesGoToTheLaterObject) {
    struct Case {
        int32_t first;
        int32_t second;
        const char* winner;
    };
    // Equal priorities go to the object added later, negative ones included: {-2, -2} gives
    // "second". With {1, 0} the higher number beats that order and "first" wins.
    const Case cases[] = {{0, 0, "second"}, {1, 0, "first"}, {0, 1, "second"}, {-2, -2, "second"}};
    for (const Case& c : cases) {
        GameApplication local;
        local.paused = false;
        std::vector<std::string> log;
        RecordingObject* first = Spawn(&local, &log, "first");
        RecordingObject* second = Spawn(&local, &log, "second");
        first->hit = second->hit = true;
        first->InputPriority = c.first;
        second->InputPriority = c.second;
        RunFrame(&local, LeftPress());
        // Has to be an ASSERT, because the next check dereferences the captured object.
        ASSERT_NE(local.GetCapturedObject(), nullptr);
        EXPECT_EQ(static_cast<RecordingObject*>(local.GetCapturedObject())->name, c.winner)
            << c.first << " vs " << c.second;
        EXPECT_EQ(local.GetHoveredObject(), local.GetCapturedObject());
    }
}

TEST_F(DispatchFixture, PressAndReleaseInOneFrame) {
    Clickable("button");
    MouseInput click = LeftPress();
    // Both edges arrive in a single input, so the dispatch must handle the press before the
    // release: the object gets one call of each and no capture is left for the next frame.
    click.leftReleased = true;
    RunFrame(&app, click);
    EXPECT_EQ(Count("button.Press"), 1);
    EXPECT_EQ(Count("button.Release"), 1);
    EXPECT_EQ(app.GetCapturedObject(), nullptr);
    EXPECT_EQ(Count("button.HoverEnter"), 1);
}

TEST_F(DispatchFixture, RightPressNeedsARightButtonObject) {
    RecordingObject* left = Clickable("left");
    MouseInput rightPress = Idle();
    rightPress.rightPressed = true;
    RunFrame(&app, rightPress);
    // The press finds no taker, yet hover still settles on the object: the button filter applies
    // to pressing and not to hovering.
    EXPECT_EQ(app.GetCapturedObject(), nullptr);
    EXPECT_EQ(app.GetHoveredObject(), left);

    // Same priority as "left" but added later, so it wins the tie for hover too; only its flag
    // lets it take the right press.
    RecordingObject* right = Clickable("right");
    right->UsesRightButton = true;
    RunFrame(&app, rightPress);
    EXPECT_EQ(app.GetCapturedObject(), right);
    EXPECT_EQ(app.GetHoveredObject(), right);
    MouseInput leftRelease = Idle();
    leftRelease.leftReleased = true;
    RunFrame(&app, leftRelease);
    EXPECT_EQ(app.GetCapturedObject(), right); // only its own button ends the capture
}

TEST_F(DispatchFixture, CaptureHoldsHoverUntilReleased) {
    RecordingObject* dragged = Clickable("dragged");
    RunFrame(&app, LeftPress());
    // The held object stops being hit while a rival with priority 5 appears, so a dispatch that
    // chose afresh would move the hover to "other". The capture must outweigh both.
    dragged->hit = false;
    Clickable("other", 5);
    RunFrame(&app, Idle());
    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetCapturedObject(), dragged);
    EXPECT_EQ(Count("other.HoverEnter"), 0);
    MouseInput release = Idle();
    release.leftReleased = true;
    RunFrame(&app, release);
    // The extra idle frame allows the hover to move either in the release frame or in the one
    // after; the count of 1 still demands a single entry.
    RunFrame(&app, Idle());
    EXPECT_EQ(Count("other.HoverEnter"), 1);
}

TEST_F(DispatchFixture, CaptureEndsOnFocusLossPauseOrDisabledState) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers. Each changes
        // one thing between the press frame and the next: the input, the application or the
        // object.
        void (*disturb)(GameApplication*, RecordingObject*, MouseInput*);
    };
    const Case cases[] = {
        {"focus lost", [](GameApplication*, RecordingObject*, MouseInput* input) { input->windowActive = false; }},
        {"paused", [](GameApplication* app, RecordingObject*, MouseInput*) { app->paused = true; }},
        {"state 3", [](GameApplication*, RecordingObject* object, MouseInput*) { object->InteractionState = 3; }},
    };
    for (const Case& c : cases) {
        GameApplication local;
        local.paused = false;
        std::vector<std::string> log;
        RecordingObject* object = Spawn(&local, &log, "object");
        object->hit = true;
        RunFrame(&local, LeftPress());
        ASSERT_EQ(local.GetCapturedObject(), object);
        MouseInput input = Idle();
        c.disturb(&local, object, &input);
        RunFrame(&local, input);
        EXPECT_EQ(local.GetCapturedObject(), nullptr) << c.name;
        // No input here carries leftReleased, so this one Release comes from the dispatch ending
        // the capture itself. The journal does not record the cancelled argument, so its value
        // goes unchecked.
        EXPECT_EQ(std::count(log.begin(), log.end(), "object.Release"), 1) << c.name;
    }
}

TEST_F(DispatchFixture, PauseRunnerKeepsItsCaptureWhilePaused) {
    RecordingObject* menuButton = Clickable("menu");
    // The counterpart of the "paused" row above: the same pause would end the capture of an object
    // without this flag.
    menuButton->RunsWhilePaused = true;
    RunFrame(&app, LeftPress());
    app.paused = true;
    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetCapturedObject(), menuButton);
}

TEST_F(DispatchFixture, DeletingTheParentOfACapturedChildClearsTheCaptureBeforeOnDestroy) {
    RecordingObject* panel = Spawn(&app, &journal, "panel");
    RecordingObject* button = Clickable("button");
    // Spawn does not link objects, so both directions of the parent and child relation are set by
    // hand.
    panel->children.push_back(button);
    button->parent = panel;
    RunFrame(&app, LeftPress());
    ASSERT_EQ(app.GetCapturedObject(), button);
    // Starts as the button rather than null, so the null expected below can only come from the
    // callback having run and found the capture already cleared.
    GameObject* capturedAtDestroy = button;
    button->onDestroy = [&] { capturedAtDestroy = app.GetCapturedObject(); };
    panel->Delete();
    // Checked before another frame runs: Delete() marks the children at once, while the removal
    // itself waits for RemoveDeletedObjects in the next RunFrame.
    EXPECT_TRUE(button->Deleted);
    RunFrame(&app, Idle());
    EXPECT_EQ(Count("button.OnDestroy"), 1);
    EXPECT_EQ(capturedAtDestroy, nullptr);
    EXPECT_EQ(Count("button.Release"), 0); // removal forgets the capture without a release
    EXPECT_TRUE(app.GetActiveObjects().empty());
}

TEST_F(DispatchFixture, AltOnlyObjectsAndHiddenObjects) {
    // Priority 3 beats "plain" whenever this object is eligible, so each hover result below shows
    // whether it was considered at all.
    RecordingObject* altOnly = Clickable("alt", 3);
    altOnly->NeedsAlt = true;
    RecordingObject* plain = Clickable("plain");
    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetHoveredObject(), plain);
    MouseInput alt = Idle();
    alt.altHeld = true;
    RunFrame(&app, alt);
    EXPECT_EQ(app.GetHoveredObject(), altOnly);

    altOnly->Hidden = true;
    RunFrame(&app, alt);
    EXPECT_EQ(app.GetHoveredObject(), plain);
    altOnly->InteractiveWhenHidden = true;
    RunFrame(&app, alt);
    EXPECT_EQ(app.GetHoveredObject(), altOnly);
}

TEST_F(DispatchFixture, WheelGoesToTheScrollTarget) {
    // Spawned without hit, so it becomes the scroll target through WantsScroll() alone.
    RecordingObject* list = Spawn(&app, &journal, "list");
    list->wantsScroll = true;
    MouseInput wheel = Idle();
    wheel.wheel = 120;
    RunFrame(&app, wheel);
    // A wheel change of 120 arrives as two calls: Scroll with 120 / 1000 = 0.12 and ScrollSteps
    // with the full 120.
    EXPECT_FLOAT_EQ(list->scrolled, 0.12f);
    EXPECT_EQ(list->scrollSteps, 120);
    EXPECT_EQ(app.GetScrollTarget(), list);
    // The wheel field is a running reading and not a step. A second 120 is a change of 0; treated
    // as a step it would bring scrollSteps to 240.
    RunFrame(&app, wheel);
    EXPECT_EQ(list->scrollSteps, 120); // no change, no scroll
    list->wantsScroll = false;
    // Going from 120 back to 0 is a real change of -120, but nobody wants it now, so the total
    // must stay at 120.
    wheel.wheel = 0;
    RunFrame(&app, wheel);
    EXPECT_EQ(list->scrollSteps, 120);
    EXPECT_EQ(app.GetScrollTarget(), nullptr);
}

TEST_F(DispatchFixture, CursorFollowsTheCapturedOrHoveredObjectsState) {
    PausableMode mode;
    app.currentMode = &mode;
    RecordingObject* panel = Spawn(&app, &journal, "panel");
    // The flag sits on the parent only, so the Forbidden cursor below shows that the button's
    // state takes its ancestors into account. The pause comes from the mode's IsPaused();
    // app.paused stays false throughout.
    panel->DisableWhenPaused = true;
    RecordingObject* button = Clickable("button");
    panel->children.push_back(button);
    button->parent = panel;
    button->InteractionState = 1;
    button->HoverCursor = koCursorShape::Move;
    button->PressCursor = koCursorShape::Pin;

    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetChosenCursor(), koCursorShape::Move);
    mode.modePaused = true;
    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetChosenCursor(), koCursorShape::Forbidden);
    mode.modePaused = false;
    RunFrame(&app, LeftPress());
    EXPECT_EQ(app.GetChosenCursor(), koCursorShape::Pin);
    // With the hit gone, the release ends the capture and the following idle frame finds nothing
    // under the pointer, which brings the cursor back to Arrow.
    button->hit = false;
    MouseInput release = Idle();
    release.leftReleased = true;
    RunFrame(&app, release);
    RunFrame(&app, Idle());
    EXPECT_EQ(app.GetChosenCursor(), koCursorShape::Arrow);
    MouseInput outside;
    outside.insideClient = false;
    // Hit again, so a dispatch that ignored insideClient would choose Move here.
    button->hit = true;
    RunFrame(&app, outside);
    EXPECT_EQ(app.GetChosenCursor(), koCursorShape::Arrow); // left alone outside the window
}

} // namespace
