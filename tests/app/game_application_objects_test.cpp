// The frame loop's object passes, run headless: activation, removal, update, process and render in order.
#include "app/game_application.h"
#include "object_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using apptest::RecordingObject;
using apptest::RunFrame;
using apptest::Spawn;
using ::testing::ElementsAre;

// Runs whole frames on an application without a window and judges them by what the objects record.
// Spawn adds a named object that writes entries such as "a.Update" into the journal, and RunFrame
// carries the application through one frame. The tests then read the journal for passes that ran
// or were skipped, and the active list for which objects remain. The journal grows across frames,
// so a test that cares about one frame clears it first.
struct FrameFixture : ::testing::Test {
    // A new application is paused, and a paused frame skips Process for ordinary objects.
    FrameFixture() { app.paused = false; }
    bool Logged(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    bool IsActive(const GameObject* object) const {
        // Only addresses are compared and the object is not dereferenced, so a test can ask about
        // one that has already been removed.
        const auto& active = app.GetActiveObjects();
        return std::find(active.begin(), active.end(), object) != active.end();
    }
    GameApplication app;
    std::vector<std::string> journal;
};

TEST_F(FrameFixture, EveryPassRunsInTheFrameLoopsOrder) {
    Spawn(&app, &journal, "a");
    RunFrame(&app);
    EXPECT_THAT(journal,
                ElementsAre("a.OnActivate", "a.BeginFrame", "a.Update", "a.Process", "a.Render", "a.LateRender"));
}

// A message handler runs before activation: what it creates takes part in the whole frame.
TEST_F(FrameFixture, ObjectCreatedInAHandlerIsActiveTheSameFrame) {
    Spawn(&app, &journal, "old");
    RunFrame(&app);
    // Drops the first frame's entries, so the checks below see only the frame in which the new
    // object joins.
    journal.clear();
    RecordingObject* created = Spawn(&app, &journal, "new");
    RunFrame(&app);
    EXPECT_TRUE(IsActive(created));
    EXPECT_TRUE(Logged("new.OnActivate"));
    EXPECT_TRUE(Logged("new.Update"));
    EXPECT_TRUE(Logged("new.Render"));
}

TEST_F(FrameFixture, ObjectDeletedInProcessRendersThatFrameAndGoesTheNext) {
    RecordingObject* killer = Spawn(&app, &journal, "killer");
    RecordingObject* victim = Spawn(&app, &journal, "victim");
    // The killer is spawned first and so processed first: the victim is marked before its own
    // Process is due.
    killer->onProcess = [victim] { victim->Delete(); };
    RunFrame(&app);
    EXPECT_TRUE(Logged("victim.Render"));
    EXPECT_TRUE(Logged("victim.LateRender"));
    EXPECT_FALSE(Logged("victim.Process")); // processed after the killer, already marked
    journal.clear();
    // The callback still holds the victim's address, and the next frame removes the victim, so it
    // must not run again.
    killer->onProcess = nullptr;
    RunFrame(&app);
    // Being first in the cleared journal shows that removal comes before every recorded pass of
    // the frame.
    EXPECT_EQ(journal.front(), "victim.OnDestroy");
    EXPECT_FALSE(IsActive(victim));
    EXPECT_EQ(app.GetActiveObjects().size(), 1u);
}

TEST_F(FrameFixture, WhilePausedObjectsAreUpdatedButOnlyPauseRunnersProcessed) {
    Spawn(&app, &journal, "plain");
    RecordingObject* menu = Spawn(&app, &journal, "menu");
    menu->RunsWhilePaused = true;
    app.paused = true;
    RunFrame(&app);
    EXPECT_TRUE(Logged("plain.Update"));
    EXPECT_FALSE(Logged("plain.Process"));
    EXPECT_TRUE(Logged("plain.Render"));
    EXPECT_TRUE(Logged("menu.Process"));
}

TEST_F(FrameFixture, HiddenObjectsAreUpdatedAndLateRenderedOnly) {
    RecordingObject* parent = Spawn(&app, &journal, "parent");
    // Small but not zero: hiding works by a threshold, not by a test for exactly 0.
    parent->Opacity = 0.0009f;
    RunFrame(&app);
    EXPECT_TRUE(Logged("parent.Update"));
    EXPECT_FALSE(Logged("parent.Process"));
    EXPECT_FALSE(Logged("parent.Render"));
    EXPECT_TRUE(Logged("parent.LateRender"));
}

TEST_F(FrameFixture, DeletingAParentRemovesTheSubtreeAndPurgesChildLists) {
    RecordingObject* root = Spawn(&app, &journal, "root");
    GameObject* panel = root->AddChild<GameObject>();
    GameObject* button = panel->AddChild<GameObject>();
    GameObject* keep = root->AddChild<GameObject>();
    RunFrame(&app);
    // Only the panel is deleted by hand; the button has to go because it is the panel's child.
    panel->Delete();
    RunFrame(&app);
    // The root survives, so its list must lose the panel's pointer while keeping the sibling.
    EXPECT_THAT(root->children, ElementsAre(keep));
    EXPECT_EQ(app.GetActiveObjects().size(), 2u);
    EXPECT_FALSE(IsActive(button));
}

TEST_F(FrameFixture, ObjectsNeverSeeMoreThanATenthOfASecond) {
    RecordingObject* object = Spawn(&app, &journal, "a");
    struct Case {
        float frameLength;
        float expected;
    };
    // Long frames are cut to 0.1 and 0.02 passes unchanged, while negative and NaN lengths become
    // 0, so time neither runs backwards nor spreads NaN into the objects.
    const Case cases[] = {{0.5f, 0.1f}, {0.02f, 0.02f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        RunFrame(&app, {}, c.frameLength);
        EXPECT_FLOAT_EQ(object->lastUpdateStep, c.expected) << c.frameLength;
        EXPECT_FLOAT_EQ(object->lastProcessStep, c.expected) << c.frameLength;
    }
}

// The normal pulse pair stands still while the application is paused; the paused pair keeps running.
TEST_F(FrameFixture, PausedPulsesKeepRunningAndNormalOnesStop) {
    app.paused = true;
    RunFrame(&app, {}, 0.05f);
    EXPECT_EQ(app.GetPulse(GameApplication::kPausedActivePulse).output.target, 1.0f);
    EXPECT_EQ(app.GetPulse(GameApplication::kActivePulse).output.target, 0.0f);
    // Pausing does not switch the pulse off. It stays active with its target at 0, and one
    // unpaused frame is enough to raise the target to 1.
    EXPECT_TRUE(app.GetPulse(GameApplication::kActivePulse).active);
    app.paused = false;
    RunFrame(&app, {}, 0.05f);
    EXPECT_EQ(app.GetPulse(GameApplication::kActivePulse).output.target, 1.0f);
    EXPECT_FLOAT_EQ(app.GetPulse(GameApplication::kActivePulse).sharpness, 0.9f);
    EXPECT_FLOAT_EQ(app.GetPulse(GameApplication::kHighlightPulse).frequency, 1.0f);
}

// An object in the active state starts its pulse with a full hold, then blinks with the master it follows.
TEST_F(FrameFixture, ProcessDrivesTheInteractionAnimation) {
    RecordingObject* button = Spawn(&app, &journal, "button");
    button->InteractionState = 8;
    // Thirty frames of 0.01 make 0.3 seconds, long enough for the amount to rise above 0.9 while
    // the pulse is still above 0.5.
    for (int i = 0; i < 30; ++i) {
        RunFrame(&app, {}, 0.01f);
    }
    EXPECT_GT(button->ActiveAmount.value, 0.9f);
    EXPECT_GT(button->GetActivePulse(), 0.5f);
    EXPECT_EQ(button->ActivePulse.master, &app.GetPulse(GameApplication::kActivePulse));
    button->RunsWhilePaused = true;
    // The master is chosen while a frame runs, so the changed flag needs one more frame to move
    // the button to the paused pulse.
    RunFrame(&app, {}, 0.01f);
    EXPECT_EQ(button->ActivePulse.master, &app.GetPulse(GameApplication::kPausedActivePulse));
}

} // namespace
