// The part card: choice of part and level, the page flip, the card's texts and action by part state, the action
// button's requests, the work status, and the campaign's open / refresh / blink requests.
#include "campaign_ui/part_viewer.h"

#include "campaign/generator_dlc_bridge.h"
#include "campaign/part_catalogue.h"
#include "campaign_viewer_rig.h"
#include "scene/static_object.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace campaign;
using campaign::wvdlc::PartViewer;

// The number under which the rig's recorder counts the page flip sound.
constexpr int32_t kPageFlip = 6;

// Drives one part card frame by frame. Tests write the part's state into the rig's snapshot,
// choose a part through Select or a campaign request, step, and then read the card's labels and
// buttons or the messages it sent. The snapshot is written first, because the card takes its texts
// from it.
struct PartViewerTest : ::testing::Test {
    PartViewerTest() {
        viewer = rig.Create<PartViewer>();
        viewer->Bind(&rig.campaign);
        viewer->SetBounds({-0.06f, -0.045f, 0.06f, 0.045f});
        rig.MoveMouse(0, 700); // off the card
        // A frame without a part runs before the recorder is cleared, so the sound counts start
        // from zero in each test.
        rig.Step();
        rig.recorder.Clear();
    }
    // Returns a reference into the snapshot itself, so a change made through it is what the viewer
    // reads on the next step.
    PartState& State(int32_t part) { return rig.State().parts.parts[part]; }
    // The marketplace tab's part of a frame.
    void Select(int32_t part, int frames = 1) {
        // The part is passed again before every step, so staying on one part has to be harmless to
        // the level shown and to the sounds.
        for (int i = 0; i < frames; ++i) {
            viewer->SelectPart(part, true, false);
            rig.Step();
        }
    }
    void ClickAction(int32_t part) {
        // The position comes from the current layout, so the part must already be on the card. The
        // hover, press and release that follow each take a frame, with the part selected in all
        // three.
        rig.PointAt(viewer->GetActionButtonPosition());
        Select(part);
        rig.PressMouse();
        Select(part);
        rig.ReleaseMouse();
        Select(part);
    }

    campaigntest::CampaignViewerRig rig;
    PartViewer* viewer = nullptr;
};

TEST_F(PartViewerTest, SelectingFlipsThePageOnceAndNoPartHidesTheCard) {
    EXPECT_TRUE(viewer->Hidden);
    EXPECT_EQ(viewer->GetSelectedPart(), PartViewer::kNoPart);
    Select(kPartClutch, 5);
    EXPECT_FALSE(viewer->Hidden);
    // Five frames on one part give a single flip, for the change from no part to the clutch.
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 1) << "the same part every frame";
    Select(kPartBurner, 2);
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 2);
    Select(PartViewer::kNoPart, 2);
    EXPECT_TRUE(viewer->Hidden);
    // 99 is outside the catalogue and must be treated like kNoPart rather than used as an index.
    Select(99);
    EXPECT_TRUE(viewer->Hidden) << "an unknown part is no part";
}

TEST_F(PartViewerTest, ThreeLevelPartShowsThreeTabsAndItsChecklist) {
    Select(kPartClutch, 2);
    EXPECT_EQ(viewer->GetLevelCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(viewer->levelButtons[i]->Hidden) << i;
    }
    // The card has four level buttons; a part with three levels leaves the last one hidden instead
    // of locked.
    EXPECT_TRUE(viewer->levelButtons[3]->Hidden);
    EXPECT_EQ(viewer->titleLabel->Text, "CLUTCH");
    // The middle dot is the single byte B7, as in Latin-1, not a UTF-8 pair. The literal is split
    // in two to end the hex escape before the M.
    EXPECT_EQ(viewer->levelButtons[0]->Caption, "0.65 N\xB7" "M") << "level names keep their unit symbols";
    EXPECT_EQ(viewer->checklistRows[0].condition, 10);
    EXPECT_EQ(viewer->checklistRows[0].label->Text, "TRANSMISSION NEUTRAL");
    // The clutch has a single install condition, so the rows after the first must stay hidden.
    for (int32_t row = 1; row < PartViewer::kChecklistRows; ++row) {
        EXPECT_TRUE(viewer->checklistRows[row].label->Hidden) << row;
    }
    // The tabs share the inner width, left to right, and the selection bar sits over the shown level's tab.
    EXPECT_LT(viewer->levelButtons[0]->transform.position.x, viewer->levelButtons[1]->transform.position.x);
    EXPECT_LT(viewer->levelButtons[1]->transform.position.x, viewer->levelButtons[2]->transform.position.x);
}

TEST_F(PartViewerTest, LevelAboveStockIsLockedWithItsMinimumPopulation) {
    // Levels count from zero, so a stock level of 1 leaves levels 0 and 1 open and locks level 2.
    State(kPartBoilerInsulation).availableLevel = 1;
    Select(kPartBoilerInsulation, 2);
    EXPECT_EQ(viewer->levelButtons[1]->Caption, "LEVEL I");
    EXPECT_TRUE(viewer->padlocks[1]->Hidden);
    // A locked tab shows its padlock in place of a caption.
    EXPECT_EQ(viewer->levelButtons[2]->Caption, "");
    EXPECT_FALSE(viewer->padlocks[2]->Hidden);

    viewer->ShowLevelCard(2, true);
    rig.Step();
    EXPECT_TRUE(viewer->icon->Hidden);
    EXPECT_FALSE(viewer->lockNote->Hidden);
    EXPECT_EQ(viewer->lockNote->Text, "NOT IN STOCK\nMIN POPULATION: 4,000");
    // The locked level keeps the BUY caption of a level not owned; only the disabled state tells
    // that it cannot be bought.
    EXPECT_EQ(viewer->actionButton->Caption, "BUY");
    EXPECT_TRUE(viewer->actionButton->Disabled);
    // CanAct answers for the level passed to it, not the one shown: level 1 is checked here while
    // the card still shows level 2.
    EXPECT_FALSE(viewer->CanAct(2));
    EXPECT_TRUE(viewer->CanAct(1)) << "in stock and not owned: it can be bought";
}

TEST_F(PartViewerTest, CardByPartAndState) {
    struct Case {
        int32_t part;
        int32_t level;     // shown
        int32_t installed; // installed level (owned)
        bool ownShown;     // the shown level is owned too
        bool ready;
        const char* action;
        const char* price;
        const char* checklist;
        bool canAct;
        bool lifeShown;
    };
    // The rows differ by one cause where they can. An owned clutch level needs its checklist met
    // before INSTALL is possible, while BUY works without it. The installed level of the clutch
    // allows no action, but that of the piston seal can be replaced and that of the descaling
    // service performed again.
    const Case cases[] = {
        {kPartClutch, 0, 0, true, true, "INSTALL", "EQUIPPED", "INSTALL CHECKLIST", false, false},
        {kPartClutch, 1, 0, true, true, "INSTALL", "OWNED", "INSTALL CHECKLIST", true, false},
        {kPartClutch, 1, 0, true, false, "INSTALL", "OWNED", "INSTALL CHECKLIST", false, false},
        {kPartClutch, 1, 0, false, false, "BUY", "$2,000", "INSTALL CHECKLIST", true, false},
        {kPartPistonSeal, 0, 0, true, true, "REPLACE", "$500", "REPAIR CHECKLIST", true, true},
        {kPartBoilerStructure, 0, 0, true, true, "REPAIR", "$1,000", "REPAIR CHECKLIST", true, true},
        {kPartWaterFilter, 0, 0, true, true, "REPLACE", "FREE", "REPAIR CHECKLIST", false, true},
        {kPartBoilerDescaling, 0, 0, true, true, "PERFORM", "PAID", "SERVICE CHECKLIST", true, false},
        {kPartBoilerDescaling, 1, 0, false, true, "BUY", "$2,000", "SERVICE CHECKLIST", true, false},
    };
    for (const Case& c : cases) {
        PartState& state = State(c.part);
        // Several rows use the same part, so its state is reset to keep one row's values out of
        // the next.
        state = PartState{};
        state.availableLevel = 3;
        state.installedLevel = c.installed;
        state.owned = {};
        state.owned[c.installed] = true;
        // The shown level may be the installed one, so its ownership is combined with the value
        // set just before and not overwritten. With level 1 shown, level 0 installed and ownShown
        // false, just level 0 ends up owned.
        state.owned[c.level] = state.owned[c.level] || c.ownShown;
        state.conditionsMet = c.ready;
        // Dropping the selection first makes the next Select a new choice, so the card opens
        // afresh even when the row before used the same part.
        Select(PartViewer::kNoPart);
        Select(c.part);
        // The level is chosen after the part, because selecting a part picks a level by itself:
        // the clutch, for one, opens at level 0.
        viewer->ShowLevelCard(c.level, true);
        rig.Step();
        const std::string label = std::string(PartCatalogue(c.part).name) + " level " + std::to_string(c.level);
        EXPECT_EQ(viewer->actionButton->Caption, c.action) << label;
        EXPECT_EQ(viewer->priceLabel->Text, c.price) << label;
        EXPECT_EQ(viewer->checklistHeader->Text, c.checklist) << label;
        EXPECT_EQ(viewer->CanAct(c.level), c.canAct) << label;
        // The button's disabled state must be the exact opposite of CanAct, so the two cannot
        // drift apart.
        EXPECT_EQ(viewer->actionButton->Disabled, !c.canAct) << label;
        EXPECT_EQ(viewer->lifeValue->Hidden, !c.lifeShown) << label;
    }
}

TEST_F(PartViewerTest, ActionButtonRoutesPurchaseInstallRepairAndSendsEvenWhenDisabled) {
    struct Case {
        int32_t part;
        int32_t level; // shown
        bool owned;
        bool ready;
        const char* expected; // message kind, or "" for none
    };
    // Which message is sent depends on ownership first: a level not owned is bought. Owned levels
    // are installed or repaired, and the rows with ready false show that an unmet checklist does
    // not hold the request back.
    const Case cases[] = {
        {kPartClutch, 2, false, true, "PurchasePart"},
        {kPartClutch, 1, true, true, "InstallPart"},
        {kPartClutch, 1, true, false, "InstallPart"}, // disabled: the simulation refuses and the card blinks
        {kPartClutch, 0, true, true, ""},             // the installed level of a part that is not repairable
        {kPartPistonSeal, 0, true, false, "RepairPart"},
        {kPartBoilerDescaling, 0, true, true, "InstallPart"}, // a service part is performed by installing it
    };
    for (const Case& c : cases) {
        PartState& state = State(c.part);
        state = PartState{};
        state.availableLevel = 3;
        state.owned[c.level] = c.owned;
        state.conditionsMet = c.ready;
        Select(PartViewer::kNoPart);
        Select(c.part);
        viewer->ShowLevelCard(c.level, true);
        rig.Step();
        // Empties the queue, so only messages caused by the click are examined below.
        rig.TakeSent();
        ClickAction(c.part);
        const auto sent = rig.TakeSent();
        const std::string label = std::string(PartCatalogue(c.part).name) + " level " + std::to_string(c.level);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(sent.empty()) << label;
            continue;
        }
        // Exactly one message is required before the first is read; a click that sent two requests
        // would fail here.
        ASSERT_EQ(sent.size(), 1u) << label;
        const Message* message = sent[0].get();
        // A message of neither kind below leaves part and level at -1 and the kind empty, so the
        // comparisons fail.
        int32_t part = -1;
        int32_t level = -1;
        std::string kind;
        if (const auto* purchase = dynamic_cast<const GeneratorDlcBridge::PurchasePart*>(message)) {
            kind = "PurchasePart";
            part = purchase->part;
            level = purchase->level;
        } else if (const auto* work = dynamic_cast<const GeneratorDlcBridge::PartWorkRequest*>(message)) {
            // InstallPart and RepairPart share the PartWorkRequest base, so a second cast tells
            // them apart. Work that is not an install is taken to be a repair.
            kind =
                dynamic_cast<const GeneratorDlcBridge::InstallPart*>(message) != nullptr ? "InstallPart" : "RepairPart";
            part = work->part;
            level = work->level;
            // The card sends the request with both of these fields at zero, even when its own
            // button is disabled.
            EXPECT_EQ(work->refused, 0) << label;
            EXPECT_EQ(work->unavailable, 0) << label;
        }
        EXPECT_EQ(kind, c.expected) << label;
        EXPECT_EQ(part, c.part) << label;
        EXPECT_EQ(level, c.level) << label;
        EXPECT_EQ(message->stage, 2) << label;
        EXPECT_EQ(static_cast<const GeneratorDlcBridge::CampaignMessage*>(message)->GetMode(), &rig.campaign);
    }
}

TEST_F(PartViewerTest, LevelTabPressShowsThatLevelsCard) {
    Select(kPartClutch, 2);
    EXPECT_EQ(viewer->GetShownLevel(), 0);
    rig.PointAt(rig.Centre(viewer->levelButtons[2]));
    // The pointer rests on the tab for a frame before the press, as in a click on the action
    // button.
    Select(kPartClutch);
    rig.PressMouse();
    Select(kPartClutch);
    rig.ReleaseMouse();
    // The change of level is given 60 frames to finish before the shown level and its price are
    // read.
    Select(kPartClutch, 60);
    EXPECT_EQ(viewer->GetShownLevel(), 2);
    EXPECT_EQ(viewer->priceLabel->Text, "$4,000");
}

TEST_F(PartViewerTest, WorkStatusPulsesWhileInstallingAndReadyLabelsFadeOut) {
    PartState& state = State(kPartClutch);
    state.conditionsMet = true;
    // Label opacities move gradually, so 60 frames pass before they are compared with their
    // resting values, 0.95 for the label that applies and 0 for the other.
    Select(kPartClutch, 60);
    EXPECT_NEAR(viewer->readyLabel->Opacity, 0.95f, 0.01f);
    EXPECT_NEAR(viewer->notReadyLabel->Opacity, 0.0f, 0.01f);

    state.installing = true;
    state.workProgress = 0.4;
    // The clutch is already on the card, and this call asks for a rebuild after the change to its
    // state.
    viewer->RefreshIfShown(kPartClutch, 1);
    // The extremes start at the opposite ends of the range, so the first sampled opacity replaces
    // both.
    float low = 1.0f;
    float high = 0.0f;
    // These frames let the ready label fade out before sampling starts, so the measured swing
    // comes from the pulse and not from the fade.
    Select(kPartClutch, 60);
    for (int frame = 0; frame < 60; ++frame) {
        Select(kPartClutch);
        low = std::min(low, viewer->statusLabel->Opacity);
        high = std::max(high, viewer->statusLabel->Opacity);
    }
    EXPECT_EQ(viewer->statusLabel->Text, "INSTALLING");
    EXPECT_NEAR(viewer->readyLabel->Opacity, 0.0f, 0.01f);
    EXPECT_NEAR(viewer->notReadyLabel->Opacity, 0.0f, 0.01f);
    EXPECT_GT(high - low, 0.1f) << "the status pulses";
    EXPECT_LE(high, 0.95f + 1e-4f);

    // A repair reads REPLACING when it costs what a new level costs, REPAIRING when it costs less.
    const std::pair<int32_t, const char*> repairs[] = {{kPartPistonSeal, "REPLACING"},
                                                       {kPartBoilerStructure, "REPAIRING"}};
    for (const auto& [part, status] : repairs) {
        // The work flag belongs to each part: the clutch is still installing, yet the card must
        // show the status of the part now selected.
        State(part).repairing = true;
        Select(part, 2);
        EXPECT_EQ(viewer->statusLabel->Text, status);
    }
}

TEST_F(PartViewerTest, LifeRemainingOfTheShownLevel) {
    PartState& state = State(kPartPistonSeal);
    // The condition is a fraction for each level, shown as a percentage with one decimal: 0.875
    // becomes 87.5%.
    state.condition[0] = 0.875;
    Select(kPartPistonSeal, 2);
    EXPECT_EQ(viewer->lifeValue->Text, "87.5%");
    // Failure overrides the condition, which stays at 0.875 here, so the value cannot be computed
    // from the condition alone.
    state.failed[0] = true;
    // The part was already selected and no refresh is asked for, so one frame is enough for the
    // value to follow the snapshot.
    Select(kPartPistonSeal);
    EXPECT_EQ(viewer->lifeValue->Text, "0.0%");
}

TEST_F(PartViewerTest, CampaignRequestsOpenRefreshAndBlinkTheCardOnTheNextFrameAndAreCleared) {
    // A reference to the requests the campaign holds: the test fills them in, and the viewer reads
    // and clears them in its update. SelectPart is not called in this test, so the card opens
    // through these requests alone.
    CampaignSceneRequests& requests = rig.campaign.GetSceneRequests();
    State(kPartPistonSeal).availableLevel = 3;
    requests.shownPart = {kPartPistonSeal, 2};
    rig.Step();
    EXPECT_EQ(viewer->GetSelectedPart(), kPartPistonSeal);
    EXPECT_FALSE(viewer->Hidden);
    EXPECT_EQ(viewer->GetShownLevel(), 2) << "the level bought";
    // A part of -1 means no request. Without this reset the card would be opened again on every
    // frame.
    EXPECT_EQ(requests.shownPart.part, -1);

    // A refresh of the shown part rebuilds the card at the level the player looks at.
    State(kPartPistonSeal).owned[2] = true;
    // The request names level 0 while the card shows level 2, which proves that a refresh does not
    // use its level to switch the card.
    requests.refreshedPart = {kPartPistonSeal, 0};
    rig.Step();
    EXPECT_EQ(viewer->GetShownLevel(), 2);
    EXPECT_EQ(viewer->priceLabel->Text, "OWNED");
    EXPECT_EQ(requests.refreshedPart.part, -1);

    // A refusal for another part leaves the card alone; for the shown part it blinks four times.
    requests.blinkingPart = {kPartClutch, 1};
    rig.Step();
    EXPECT_EQ(viewer->rejectBlinker.pulsesLeft, 0);
    // The request is used up even though it was for another part, so it cannot start a blink later
    // when that part is selected.
    EXPECT_EQ(requests.blinkingPart.part, -1);
    // The request is for level 1 while level 2 is shown: the part alone decides whether the card
    // blinks.
    requests.blinkingPart = {kPartPistonSeal, 1};
    float peak = 0.0f;
    for (int frame = 0; frame < 90; ++frame) {
        rig.Step();
        peak = std::max(peak, viewer->rejectBlinker.output.value);
        if (frame == 0) {
            // Checked on the first frame, so the zero after the loop means that the pulses ran out
            // and not that they never began.
            EXPECT_GT(viewer->rejectBlinker.pulsesLeft, 0);
        }
    }
    EXPECT_GT(peak, 0.5f);
    EXPECT_EQ(viewer->rejectBlinker.pulsesLeft, 0) << "four pulses, then it rests";
    EXPECT_LT(viewer->rejectBlinker.output.value, 0.1f);
}

TEST_F(PartViewerTest, AnyRectangleLaysOutWithoutBrokenNumbers) {
    // An empty rectangle, one smaller than any sensible margin and one larger than the usual card
    // cover the sizes at which a division or a subtraction in the layout could go wrong.
    for (const Bounds& rectangle : {Bounds{}, Bounds{0.0f, 0.0f, 0.001f, 0.001f}, Bounds{-0.2f, -0.1f, 0.2f, 0.1f}}) {
        viewer->SetBounds(rectangle);
        Select(kPartBoilerStructure, 2);
        // Hidden tabs are checked too, since their positions and widths must stay finite as well.
        for (const LabelButton* button : viewer->levelButtons) {
            ASSERT_TRUE(std::isfinite(button->transform.position.x) && std::isfinite(button->Width));
        }
        ASSERT_TRUE(std::isfinite(viewer->actionButton->transform.position.y));
    }
}

} // namespace
