// The scrollable list on the headless harness: bar size and first index for short and long lists, arrows with
// auto-repeat, the wheel, staging by id (animation kept, one entry per id, pooling), hover sounds and clicks.
#include "ui_harness.h"

#include "../ostra-studio/scene_file_fixtures.h"
#include "ui/button.h"
#include "ui/draggable_button.h"
#include "ui/label_button.h"
#include "ui/model_icon.h"
#include "ui/scrollable_list.h"
#include "ui/text_label.h"

#include <string>
#include <vector>

namespace {

using uitest::UiHarness;

// A 400 x 320 px list at the world origin: eight rows of 40 px, a 40 px scroll column at the right.
class ScrollableListTest : public ::testing::Test {
protected:
    static constexpr int kRowPixels = 40;
    static constexpr int kRowsTop = 160; // px above the centre
    static constexpr int kRowX = -50;    // px: well inside the rows

    void SetUp() override {
        list = h.Create<ScrollableList>();
        list->SetSize(0.04f, 0.032f);
    }

    void Stage(int count, int firstId = 0) {
        list->BeginEntries();
        for (int i = 0; i < count; ++i) {
            list->AddOrUpdateEntry("ENTRY " + std::to_string(i), false, false, firstId + i, 0, "");
        }
        list->CommitEntries(false);
    }
    // Puts the pointer on visible row k.
    void PointAtRow(int k) { h.MoveMouse(kRowX, kRowsTop - kRowPixels * k - kRowPixels / 2); }
    float TrackHeight() const { return list->TrackRect.Height(); }

    UiHarness h;
    ScrollableList* list = nullptr;
};

TEST_F(ScrollableListTest, FiveEntriesFillTheTrackAndCannotScroll) {
    Stage(5);
    h.Step(2);
    EXPECT_NEAR(list->Handle->HandleHeight, TrackHeight(), 1e-7f);
    EXPECT_EQ(list->Handle->LimitY, 0.0f);
    list->ScrollBy(1);
    list->ScrollSteps(240);
    list->ScrollSteps(-240);
    h.Step();
    EXPECT_EQ(list->GetFirstVisibleIndex(), 0);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(list->RowTitles[static_cast<size_t>(row)]->Hidden, row >= 5) << row;
    }
    EXPECT_EQ(list->RowTitles[4]->Text, "ENTRY 4");
}

TEST_F(ScrollableListTest, SixteenEntriesScrollByArrowWheelAndBar) {
    Stage(16);
    h.Step(2);
    EXPECT_NEAR(list->Handle->HandleHeight, TrackHeight() / 2, 1e-7f);
    EXPECT_EQ(list->GetFirstVisibleIndex(), 0) << "a new bar starts at the top";

    // Holding the down arrow: one entry at the press, a pause of about 0.25 s, then one about every 0.05 s
    // plus a frame.
    h.MoveMouse(180, -140);
    h.PressMouse();
    std::vector<int> stepFrames;
    int shown = 0;
    for (int frame = 0; frame < 30; ++frame) {
        h.Step();
        if (list->GetFirstVisibleIndex() != shown) {
            EXPECT_EQ(list->GetFirstVisibleIndex(), shown + 1) << "one entry per step";
            shown = list->GetFirstVisibleIndex();
            stepFrames.push_back(frame);
        }
    }
    h.ReleaseMouse();
    ASSERT_GE(stepFrames.size(), 3u);
    EXPECT_EQ(stepFrames[0], 0);
    EXPECT_GE(stepFrames[1], 15);
    EXPECT_LE(stepFrames[1], 20);
    for (size_t i = 2; i < stepFrames.size(); ++i) {
        EXPECT_GE(stepFrames[i] - stepFrames[i - 1], 3);
        EXPECT_LE(stepFrames[i] - stepFrames[i - 1], 5);
    }
    h.Step(30);
    EXPECT_EQ(list->GetFirstVisibleIndex(), shown) << "the bar keeps its place across relayouts";

    // Half a notch waits; the second half scrolls one row toward the first entry.
    list->ScrollSteps(60);
    EXPECT_EQ(list->GetFirstVisibleIndex(), shown);
    list->ScrollSteps(60);
    EXPECT_EQ(list->GetFirstVisibleIndex(), shown - 1);
    list->ScrollSteps(-120 * 20);
    h.Step();
    EXPECT_EQ(list->GetFirstVisibleIndex(), 8) << "the bottom shows the last eight";
    EXPECT_EQ(list->RowTitles[0]->Text, "ENTRY 8");
    EXPECT_EQ(list->RowTitles[7]->Text, "ENTRY 15");

    // A drag past the track's end is read clamped and springs back when let go.
    list->Handle->transform.SetPosition({0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(list->GetFirstVisibleIndex(), 0);
    h.Step();
    EXPECT_EQ(list->Handle->transform.position.y, list->Handle->LimitY);
}

TEST_F(ScrollableListTest, RestagingKeepsAnimationAndOneEntryPerId) {
    Stage(3);
    h.Step(9); // 0.15 s of the 0.3 s fade-in
    ScrollableListEntry* kept = list->FindEntry(1);
    ASSERT_NE(kept, nullptr);
    const float appear = kept->AppearAmount.value;
    EXPECT_GT(appear, 0.1f);
    EXPECT_LT(appear, 0.9f);

    list->BeginEntries();
    EXPECT_FALSE(list->AddOrUpdateEntry("CHANGED", true, true, 1, 2, "SUB"));
    EXPECT_TRUE(list->AddOrUpdateEntry("NEW", false, false, 7, 0, ""));
    EXPECT_FALSE(list->AddOrUpdateEntry("NEW AGAIN", false, false, 7, 0, "")) << "an id staged twice is one entry";
    list->CommitEntries(false);
    ASSERT_EQ(list->Entries.size(), 2u);
    EXPECT_EQ(list->FindEntry(1), kept);
    EXPECT_EQ(kept->AppearAmount.value, appear);
    EXPECT_EQ(kept->Title, "CHANGED");
    EXPECT_EQ(list->FindEntry(7)->Title, "NEW AGAIN");
    EXPECT_EQ(list->FindEntry(7)->AppearAmount.value, 0.0f);
    EXPECT_EQ(list->EntryPool.size(), 2u) << "ids 0 and 2 wait for reuse";

    // Dropping both returns exactly two entries to the pool, and reuse takes them before making new ones.
    list->BeginEntries();
    list->CommitEntries(false);
    EXPECT_EQ(list->EntryPool.size(), 4u);
    Stage(4, 100);
    EXPECT_TRUE(list->EntryPool.empty());

    // A snapping commit, or one while hidden, shows every amount at its end.
    list->Hidden = true;
    Stage(5, 200);
    list->Hidden = false;
    for (const ScrollableListEntry* entry : list->Entries) {
        EXPECT_EQ(entry->AppearAmount.value, 1.0f);
    }
}

TEST_F(ScrollableListTest, IconKindsOutsideTheTableShowNoIcon) {
    scene_fixtures::CompiledSceneBuilder builder;
    builder.AddMesh("IconPart", 3, 40, {0, 1, 2});
    const std::vector<uint8_t> pack = builder.Bytes();
    ASSERT_EQ(h.app.engine.assetManager.LoadSceneData(pack.data(), pack.size(), true, false), 0);
    ScrollableList* iconList = h.Create<ScrollableList>();
    iconList->SetSize(0.04f, 0.032f);
    iconList->BeginEntries();
    const int kinds[] = {5, 7, -1, 0};
    for (int i = 0; i < 4; ++i) {
        iconList->AddOrUpdateEntry("ROW", false, false, i, kinds[i], "");
    }
    iconList->CommitEntries(true);
    h.Step(2);
    ASSERT_NE(iconList->IconModels[5], nullptr);
    EXPECT_EQ(iconList->RowIcons[0]->Model, iconList->IconModels[5]);
    EXPECT_EQ(iconList->RowIcons[1]->Model, nullptr);
    EXPECT_EQ(iconList->RowIcons[2]->Model, nullptr);
    EXPECT_EQ(iconList->RowIcons[3]->Model, nullptr) << "a kind whose model is missing shows nothing";
}

TEST_F(ScrollableListTest, HoverSoundsAndClicks) {
    Stage(5);
    h.MoveMouse(0, 300);
    h.Step(2);
    PointAtRow(0);
    h.Step();
    EXPECT_EQ(list->HoveredId, 0);
    PointAtRow(1);
    h.Step(3);
    EXPECT_EQ(list->HoveredId, 1);
    EXPECT_EQ(h.recorder.CountSounds(UiSoundGroup::kHover), 2) << "one hover sound per change of row";

    h.PressMouse();
    h.Step();
    PointAtRow(6); // below the last entry, still in the rows
    h.ReleaseMouse();
    bool clicked = false;
    h.StepWith([&] { clicked = list->Clicked; });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(list->ClickedId, -1);
    EXPECT_FALSE(list->Clicked) << "one frame only";

    PointAtRow(3);
    h.Click();
    EXPECT_EQ(list->ClickedId, 3);
    h.Step(60);
    EXPECT_NEAR(list->FindEntry(3)->SelectAmount.value, 1.0f, 1e-3f);
}

} // namespace
