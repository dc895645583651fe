// The control panel's tabs without a display: the seen markers and tab highlights across a save, the letter,
// part and statistics viewers they switch (one read event per opened letter), and the lists' order and icons.
#include "control_panel_rig.h"

#include "campaign/generator_dlc_bridge.h"
#include "campaign_ui/tab_text.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/scrollable_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using campaign::Letter;
using campaign::Tabs;
using campaigntest::ControlPanelRig;

// Plays the panel through a rig: a test edits the snapshot, selects a tab or fakes a click, steps
// frames, and then reads the input block, the sent messages, the lists and the viewers. The
// fixture fills the same snapshot and steps once before each test. Seen markers live in the input
// block, so copying a saved and loaded input into a fresh rig stands for a reload.
constexpr int32_t kMayorLetter = 1 * Letter::kLettersPerSender;

// The mailbox list, the seen marker and the read event go by the sequence, not the id: sequence 3
// is the letter with id kMayorLetter + 1.
Letter Delivered(int32_t id, uint32_t sequence) {
    Letter letter = Letter::Pack(id, 0, 2, 0, 3, 0);
    letter.SetSequence(sequence);
    return letter;
}

// The same campaign state in two rigs: the one played and the one loaded from its save.
void FillState(campaign::GeneratorDlcSnapshot& s) {
    s.letters = {Delivered(kMayorLetter, 2), Delivered(kMayorLetter + 1, 3)};
    s.tasks = {{"FIRST", 7, 1, 0, 0}, {"SECOND", 8, 0, 0, 0}};
    s.parts.parts[2].availableLevel = 1; // a new burner on the market
}

int32_t Highlight(ControlPanelRig& rig, int32_t tab) {
    return rig.Tabs().GetSlot(tab).button->InteractionState;
}

void Choose(ControlPanelRig& rig, int32_t tab, int32_t entry) {
    ScrollableList* list = rig.Tabs().GetSlot(tab).list;
    // Both fields that imitate a click must be set before the step that handles them. The tab is
    // not selected here.
    list->ClickedId = entry;
    list->Clicked = true;
    rig.Step();
}

struct TabsTest : ::testing::Test {
    TabsTest() {
        FillState(rig.State());
        rig.Step();
    }
    ControlPanelRig rig;
};

TEST_F(TabsTest, SeenMarkersAndHighlightsSurviveAReload) {
    // TASKS is open: its newest task is seen; the new letter and the new part light their tabs.
    EXPECT_EQ(rig.Input().seenTaskId, 8u);
    EXPECT_EQ(Highlight(rig, Tabs::kTasks), 0);
    EXPECT_EQ(Highlight(rig, Tabs::kMailbox), 1);
    EXPECT_EQ(Highlight(rig, Tabs::kMarketplace), 1);

    ControlPanelRig loaded;
    FillState(loaded.State());
    loaded.Input() = campaigntest::SavedAndLoaded(rig.Input());
    loaded.Step();
    EXPECT_EQ(Highlight(loaded, Tabs::kTasks), 0);
    EXPECT_EQ(Highlight(loaded, Tabs::kMailbox), 1);

    // Opening MAILBOX marks the newest letter seen though it is unread; MARKETPLACE marks the levels seen, and
    // the burner's card only when it is viewed.
    loaded.Tabs().SelectTab(Tabs::kMailbox);
    loaded.Step();
    EXPECT_EQ(loaded.Input().seenLetterSequence, 3);
    EXPECT_EQ(Highlight(loaded, Tabs::kMailbox), 0);
    loaded.Tabs().SelectTab(Tabs::kMarketplace);
    loaded.Step();
    EXPECT_EQ(Highlight(loaded, Tabs::kMarketplace), 0);
    const ScrollableList* market = loaded.Tabs().GetSlot(Tabs::kMarketplace).list;
    ASSERT_NE(market->FindEntry(2), nullptr);
    // Selecting the tab put out its highlight, but the seen level of card 2 is still below the
    // available level 1.
    EXPECT_EQ(market->FindEntry(2)->Subtitle, "NEW PARTS");
    Choose(loaded, Tabs::kMarketplace, 2);
    loaded.Step();
    EXPECT_EQ(loaded.Input().seenCardLevels[2], 1);
    EXPECT_NE(market->FindEntry(2)->Subtitle, "NEW PARTS");

    ControlPanelRig again;
    FillState(again.State());
    // Carries over the markers written above; without them the fresh rig would light both tabs, as
    // the first one did.
    again.Input() = campaigntest::SavedAndLoaded(loaded.Input());
    again.Step();
    EXPECT_EQ(Highlight(again, Tabs::kMailbox), 0);
    EXPECT_EQ(Highlight(again, Tabs::kMarketplace), 0);
}

TEST_F(TabsTest, OpeningALetterPostsOneReadEventAndClosesThePart) {
    rig.Tabs().SelectTab(Tabs::kMarketplace);
    Choose(rig, Tabs::kMarketplace, 2);
    EXPECT_EQ(rig.parts->GetSelectedPart(), 2);
    // Empties the sent messages, so the next take holds only what follows from here.
    rig.TakeSent();

    rig.Tabs().SelectTab(Tabs::kMailbox);
    Choose(rig, Tabs::kMailbox, 3);
    // Ten more frames with the letter open: an event posted on every frame would show up as
    // several.
    rig.Step(10);
    const auto sent = rig.TakeSent();
    const auto* read = campaigntest::OnlyMessage<campaign::GeneratorDlcBridge::ReadLetterEvent>(sent);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->sequence, 3);
    EXPECT_EQ(rig.letters->GetLetter().Sequence(), 3u);
    EXPECT_EQ(rig.letters->GetLetter().Id(), kMayorLetter + 1);
    EXPECT_EQ(rig.parts->GetSelectedPart(), campaign::wvdlc::PartViewer::kNoPart);
    EXPECT_TRUE(rig.Tabs().IsCityCovered());

    // A letter that left the mailbox shows nothing.
    rig.State().letters.pop_back();
    rig.Step();
    // Letter 2 is still in the mailbox, but the viewer goes empty, id 0, rather than falling back
    // to it.
    EXPECT_EQ(rig.letters->GetLetter().Id(), 0);
}

TEST_F(TabsTest, StatsClosesTheLetterAndALetterClosesTheStats) {
    rig.Tabs().SelectTab(Tabs::kMailbox);
    Choose(rig, Tabs::kMailbox, 2);
    ASSERT_EQ(rig.letters->GetLetter().Sequence(), 2u);

    rig.panel->GetStatsButton()->HitButton->Clicked = true;
    rig.Step(2);
    EXPECT_FALSE(rig.stats->Hidden);
    EXPECT_EQ(rig.Tabs().GetSlot(Tabs::kMailbox).list->ClickedId, Tabs::kNoSelection);
    EXPECT_EQ(rig.letters->GetLetter().Id(), 0);
    EXPECT_TRUE(rig.Tabs().IsCityCovered());

    Choose(rig, Tabs::kMailbox, 3);
    EXPECT_TRUE(rig.stats->Hidden);
    rig.panel->GetStatsButton()->HitButton->Clicked = true;
    rig.Step();
    // The letter had hidden the statistics, so the first click opens them and this one closes
    // them. Clicked is a single flag, so without the step in between two clicks would count as
    // one.
    rig.panel->GetStatsButton()->HitButton->Clicked = true;
    rig.Step();
    EXPECT_TRUE(rig.stats->Hidden);
}

TEST_F(TabsTest, ListsShowTheNewestFirstWithTheirIcons) {
    // Given oldest first. OLD is both done and failed and must show the failed icon; CANCELLED
    // keeps the open one.
    rig.State().tasks = {{"OLD", 1, 1, 1, 0}, {"CANCELLED", 2, 0, 0, 1}, {"DONE", 3, 1, 0, 0}, {"OPEN", 4, 0, 0, 0}};
    rig.Step();
    const ScrollableList* tasks = rig.Tabs().GetSlot(Tabs::kTasks).list;
    std::vector<std::string> titles;
    std::vector<int32_t> icons;
    for (const ScrollableListEntry* entry : tasks->Entries) {
        titles.push_back(entry->Title);
        icons.push_back(entry->IconKind);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"OPEN", "DONE", "CANCELLED", "OLD"}));
    EXPECT_EQ(icons, (std::vector<int32_t>{campaign_ui::kIconOpenTask, campaign_ui::kIconFinishedTask,
                                           campaign_ui::kIconOpenTask, campaign_ui::kIconFailedTask}));

    const ScrollableList* mailbox = rig.Tabs().GetSlot(Tabs::kMailbox).list;
    ASSERT_EQ(mailbox->Entries.size(), 2u);
    EXPECT_EQ(mailbox->Entries[0]->Id, 3);
    // A search with rfind from position 0 can match only at the start, so this tests the prefix,
    // the short name of sender 1.
    EXPECT_EQ(mailbox->Entries[0]->Title.rfind("OB: ", 0), 0u);
    EXPECT_EQ(mailbox->Entries[0]->IconKind, campaign_ui::kIconUnreadLetter);

    const ScrollableList* market = rig.Tabs().GetSlot(Tabs::kMarketplace).list;
    std::vector<int32_t> parts;
    for (const ScrollableListEntry* entry : market->Entries) {
        parts.push_back(entry->Id);
    }
    // The order is not numeric and 5, 7 and 8 have no entry, so a position is not a part index:
    // part 11 sits at position 8. FindEntry looks up by id instead.
    EXPECT_EQ(parts, (std::vector<int32_t>{2, 1, 0, 9, 10, 3, 6, 12, 11, 4, 14, 13}));
    EXPECT_EQ(market->FindEntry(11)->IconKind, campaign_ui::kIconService);
}

} // namespace
