// The campaign's bridge messages between a running campaign mode and its simulation: part requests with the
// money at its limits, the boiler repair into debt, the refusal notice shown once, the story notices, the four
// power-state sounds, and messages that outlive the campaign they were made for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/part_catalogue.h"
#include "campaign/parts_model.h"
#include "campaign_mode_rig.h"
#include "simulation/varnholt.h"

namespace campaigntest {
namespace {

namespace bridge = campaign::GeneratorDlcBridge;
using campaign::CampaignSceneRequests;
using campaign::PartCatalogue;

// Runs the bridge messages against a campaign started on the rig and checks what each side of the
// program is left with. Requests such as a purchase go through the simulation side first and then
// the main side, while the events they cause are collected with TakePosted and, where a test needs
// it, applied to the main side by hand. Main-side results show up as scene requests, queued
// notices or started sounds, which pile up within a test unless it clears them. The last test
// instead sends messages through the real queues, across a change of campaign.
class GeneratorDlcBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.StartCampaign(false);
        mode = rig.Campaign();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use `mode`
        // without checking it again.
        ASSERT_NE(mode, nullptr);
        // Left in place, these messages would upset the tests that expect exactly one posted
        // message.
        rig.TakePosted(); // whatever the start-up posted
    }

    double& Balance() { return rig.Simulation().city.state.balance; }
    campaign::PartState& Part(int32_t part) { return rig.Simulation().parts->parts[static_cast<size_t>(part)]; }
    // A request through both sides as the two pumps route it: simulation side, then the main side with the stage
    // the simulation's result gave it.
    template <class T> bool RoundTrip(T& request) {
        // The main side runs after a refusal too, because that is where a refused part's card is
        // made to blink. The stage has to be set between the two calls.
        const bool applied = rig.ApplyRequest(request);
        request.stage = applied ? 0 : 1;
        request.ApplyMainSide(&rig.app);
        return applied;
    }

    CampaignModeRig rig;
    // Borrowed from the rig. Once SwitchTo leaves the campaign this pointer must not be followed.
    GeneratorDlc* mode = nullptr;
};

TEST_F(GeneratorDlcBridgeTest, PurchasesChargeTheBalanceUpToItsLastDollar) {
    const int32_t part = campaign::kPartBurner;
    const int32_t level = 1;
    Part(part).availableLevel = 1;
    const double price = PartCatalogue(part).prices[level];
    // With a price of zero the balance checks below would hold without anything being charged.
    ASSERT_GT(price, 0.0);

    // Priced exactly at the balance: bought, the balance at 0, the payment shown at the part card.
    Balance() = price;
    bridge::PurchasePart exact(mode, part, level);
    EXPECT_TRUE(RoundTrip(exact));
    EXPECT_TRUE(Part(part).owned[level]);
    EXPECT_EQ(Balance(), 0.0);
    auto posted = rig.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    // The cast pointer is borrowed from `posted`, so it is to be used before `posted` is assigned
    // again further down.
    auto* paid = dynamic_cast<bridge::PartPurchaseTransaction*>(posted[0].get());
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->amount, -price);
    paid->ApplyMainSide(&rig.app);
    CampaignSceneRequests& scene = mode->GetSceneRequests();
    // One transfer after both main sides have run: it comes from the posted payment, and the
    // purchase request adds none of its own.
    ASSERT_EQ(scene.moneyTransfers.size(), 1u);
    EXPECT_EQ(scene.moneyTransfers.back().target, CampaignSceneRequests::MoneyTarget::PartActionButton);
    EXPECT_EQ(scene.moneyTransfers.back().amount, -price);
    EXPECT_EQ(scene.shownPart.part, part);
    EXPECT_EQ(scene.shownPart.level, level);

    // Bought again, and the starting level that was always owned: nothing charged, nothing posted.
    Balance() = 10.0 * price;
    for (int32_t owned : {level, 0}) {
        bridge::PurchasePart again(mode, part, owned);
        EXPECT_TRUE(rig.ApplyRequest(again));
        EXPECT_EQ(Balance(), 10.0 * price) << owned;
        EXPECT_TRUE(rig.TakePosted().empty()) << owned;
    }

    // A dollar short: refused with the price, nothing owned.
    Part(part).availableLevel = 2;
    const double next = PartCatalogue(part).prices[2];
    Balance() = next - 1.0;
    bridge::PurchasePart shortOf(mode, part, 2);
    // A refusal for lack of money still returns true. The caller learns of it from the posted
    // rejection, which carries the price as a positive amount, where a payment carries it negated.
    EXPECT_TRUE(rig.ApplyRequest(shortOf));
    EXPECT_FALSE(Part(part).owned[2]);
    posted = rig.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    auto* refused = dynamic_cast<bridge::TransactionRejectionEvent*>(posted[0].get());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->amount, next);
}

TEST_F(GeneratorDlcBridgeTest, AServiceOnCreditIsBoughtWithNoMoneyAtAll) {
    int32_t service = -1;
    for (int32_t part = 0; part < campaign::kPartCount && service < 0; ++part) {
        const campaign::PartCatalogueEntry& entry = PartCatalogue(part);
        // A part that does not qualify puts -1 back, which keeps the loop going; the first that
        // does ends it through the loop's condition.
        service = (entry.isService && entry.allowsDebt && entry.prices[1] > 0.0) ? part : -1;
    }
    // This has to be fatal, because -1 would otherwise be used as an index by Part.
    ASSERT_GE(service, 0) << "the catalogue has a service sold on credit";
    Part(service).availableLevel = 1;
    Balance() = 0.0;
    bridge::PurchasePart buy(mode, service, 1);
    EXPECT_TRUE(rig.ApplyRequest(buy));
    EXPECT_TRUE(Part(service).owned[1]);
    EXPECT_EQ(Balance(), -PartCatalogue(service).prices[1]);
    EXPECT_EQ(CampaignModeRig::CountOf<bridge::PartPurchaseTransaction>(rig.TakePosted()), 1);
}

TEST_F(GeneratorDlcBridgeTest, PartWorkThatIsRefusedBlinksTheCardAndWorkThatDoesNotApplyDoesNot) {
    const int32_t part = campaign::kPartBurner;
    CampaignSceneRequests& scene = mode->GetSceneRequests();

    // A level not owned: not for this part, no blink.
    bridge::InstallPart notOwned(mode, part, 2);
    EXPECT_FALSE(RoundTrip(notOwned));
    // Two flags tell the failures apart: `unavailable` when the work does not apply to this part
    // and level, `refused` when it does but cannot start now. Only the second blinks the card, and
    // a blinking part of -1 means none.
    EXPECT_EQ(notOwned.unavailable, 1);
    EXPECT_EQ(notOwned.refused, 0);
    EXPECT_EQ(scene.blinkingPart.part, -1);

    // Owned, but the checklist does not hold: refused, the card blinks.
    Part(part).owned[1] = true;
    Part(part).conditionsMet = false;
    bridge::InstallPart notReady(mode, part, 1);
    EXPECT_FALSE(RoundTrip(notReady));
    EXPECT_EQ(notReady.refused, 1);
    EXPECT_EQ(scene.blinkingPart.part, part);
    EXPECT_EQ(scene.blinkingPart.level, 1);

    // Ready: the installation starts and the card is refreshed.
    Part(part).conditionsMet = true;
    bridge::InstallPart ready(mode, part, 1);
    EXPECT_TRUE(RoundTrip(ready));
    EXPECT_TRUE(Part(part).installing);
    EXPECT_EQ(scene.refreshedPart.part, part);

    // Repairing a level that is not the fitted one does not apply.
    bridge::RepairPart wrongLevel(mode, part, 1);
    EXPECT_FALSE(RoundTrip(wrongLevel));
    EXPECT_EQ(wrongLevel.unavailable, 1);
}

TEST_F(GeneratorDlcBridgeTest, ABoilerRepairIsMadeAndChargedEvenIntoDebt) {
    // Sounds are switched on before the request, since the sound it starts is looked up at the
    // end.
    rig.EnableSounds();
    Varnholt& engine = *mode->GetEngine();
    // Each damage value starts away from its repaired one, so a reset that left one of them out
    // would be seen.
    engine.boilerIntegrity = 0.2;
    engine.burstIntensity = 0.7;
    engine.burst = 1;
    Balance() = 1200.0;

    bridge::RepairEngineEvent repair(&engine, mode);
    EXPECT_TRUE(RoundTrip(repair));
    EXPECT_EQ(engine.boilerIntegrity, 1.0);
    EXPECT_EQ(engine.burstIntensity, 0.0);
    EXPECT_EQ(engine.burst, 0);
    // The whole cost comes off with no stop at zero, unlike a part purchase, which is refused when
    // the balance falls short.
    EXPECT_EQ(Balance(), 1200.0 - bridge::kTankRepairCost);
    auto posted = rig.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    auto* charge = dynamic_cast<bridge::TankRepairTransactionEvent*>(posted[0].get());
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->amount, -bridge::kTankRepairCost);
    // The posted charge is not applied to the main side here, so this one sound belongs to the
    // repair request itself.
    const auto played = rig.Started("BoilerRepair_01");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]->volume, 1.0f);
}

TEST_F(GeneratorDlcBridgeTest, ReadingMarksOnlyALetterStillInTheMailbox) {
    std::vector<campaign::Letter>& mailbox = rig.Simulation().progress->mailbox;
    mailbox.clear();
    for (uint32_t sequence : {7u, 8u}) {
        // Both letters are packed with the same contents, so the sequence number alone tells them
        // apart.
        campaign::Letter letter = campaign::Letter::Pack(1 * campaign::Letter::kLettersPerSender + 2, 0, 1, 0, 0, 0);
        letter.SetSequence(sequence);
        mailbox.push_back(letter);
    }
    const std::vector<campaign::Letter> before = mailbox;
    // One number just below the oldest letter kept, one far above the newest and one negative:
    // none may match, and the copy taken above shows that nothing else in the mailbox changed.
    for (int16_t gone : {int16_t{6}, int16_t{300}, int16_t{-1}}) {
        bridge::ReadLetterEvent read(gone, mode);
        EXPECT_FALSE(rig.ApplyRequest(read)) << gone;
    }
    EXPECT_EQ(mailbox, before);

    // Sequence 8 is the second of two letters, so the lookup goes by the number a letter carries
    // and not by its place in the list.
    bridge::ReadLetterEvent read(8, mode);
    EXPECT_TRUE(rig.ApplyRequest(read));
    EXPECT_FALSE(mailbox[0].IsRead());
    EXPECT_TRUE(mailbox[1].IsRead());
}

TEST_F(GeneratorDlcBridgeTest, ARefusalRepeatedWhileItsNoticeWaitsShowsOneNotice) {
    rig.EnableSounds();
    // Nothing empties the queue between the two passes, so the second refusal meets the first
    // one's notice still waiting.
    for (int i = 0; i < 2; ++i) {
        bridge::TransactionRejectionEvent refusal(500.0, mode);
        refusal.ApplyMainSide(&rig.app);
    }
    ASSERT_EQ(rig.notices.Queue.size(), 1u);
    const NotificationRequest& notice = rig.notices.Queue[0];
    EXPECT_EQ(notice.Title, "INSUFFICIENT FUNDS");
    EXPECT_EQ(notice.Text, "You cannot borrow money for this expense.");
    EXPECT_EQ(notice.Icon, "IconInsufficientFunds");
    EXPECT_FALSE(notice.PlaySound) << "the refusal sound is played at once, not again with the card";
    EXPECT_EQ(rig.Started("RejectedTransaction_01").size(), 2u) << "each refusal is heard";
    EXPECT_TRUE(mode->GetSceneRequests().panelBlink);
}

TEST_F(GeneratorDlcBridgeTest, StoryNoticesCarryTheirTitlesIconsAndSounds) {
    struct Case {
        std::unique_ptr<Message> message;
        const char* title;
        const char* text;
        const char* icon;
        const char* sound;
    };
    static const char kTaskText[] = "Raise the price";
    // The row with a null text expects an empty one: a finished task without a description still
    // gets its card.
    Case cases[] = {
        {std::make_unique<bridge::LetterReceivedEvent>(), "LETTER RECEIVED", "Check your mailbox!", "IconMail",
         "NewLetter_01"},
        {std::make_unique<bridge::TaskCompletedMessage>(kTaskText, false), "TASK COMPLETED", kTaskText,
         "IconTaskComplete", "TaskCompleted_01"},
        {std::make_unique<bridge::TaskCompletedMessage>(kTaskText, true), "TASK FAILED", kTaskText, "IconTaskFailed",
         "TaskFailed_01"},
        {std::make_unique<bridge::TaskCompletedMessage>(nullptr, false), "TASK COMPLETED", "", "IconTaskComplete",
         "TaskCompleted_01"},
        {std::make_unique<bridge::NotificationMessage>("REMINDER", "Pay the bill", "IconClock", "Reminder_01"),
         "REMINDER", "Pay the bill", "IconClock", "Reminder_01"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Emptied for each row, so that the single notice at index 0 is the one this message made.
        rig.notices.Queue.clear();
        c.message->ApplyMainSide(&rig.app);
        ASSERT_EQ(rig.notices.Queue.size(), 1u);
        const NotificationRequest& notice = rig.notices.Queue[0];
        EXPECT_EQ(notice.Title, c.title);
        EXPECT_EQ(notice.Text, c.text);
        EXPECT_EQ(notice.Icon, c.icon);
        EXPECT_EQ(notice.Sound, c.sound);
        EXPECT_TRUE(notice.PlaySound);
        EXPECT_TRUE(notice.MuteRepeatedSound);
        EXPECT_FALSE(notice.UniqueTitle) << "two finished tasks both show";
    }
}

TEST_F(GeneratorDlcBridgeTest, EachPowerChangeHasItsOwnSound) {
    rig.EnableSounds();
    const struct {
        bool powered;
        bool planned;
        const char* sound;
    } cases[] = {{false, false, "Outage_01"},
                 {false, true, "PlannedOutage_01"},
                 {true, false, "Reconnect_01"},
                 {true, true, "PlannedReconnect_01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        bridge::PoweredStateChange change(c.powered, c.planned, mode);
        change.ApplyMainSide(&rig.app);
        // Sounds of earlier rows were started on the same rig, but each name occurs in one row, so
        // asking by name still finds exactly one.
        const auto played = rig.Started(c.sound);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_FLOAT_EQ(played[0]->volume, 0.75f);
        EXPECT_TRUE(played[0]->usesSimulationVolume);
    }
}

TEST_F(GeneratorDlcBridgeTest, SimulationEventsBecomeRequestsForTheCampaignScene) {
    const campaign::PlotCoordinate plot = campaign::PackCoordinate(1, -1);
    // Each message is a temporary destroyed at the end of its statement, so what the scene
    // requests hold has to stand without it.
    bridge::ConstructionTransactionEvent(plot, -400.0, mode).ApplyMainSide(&rig.app);
    bridge::ResidentBillPaymentEvent(12.5, plot, mode).ApplyMainSide(&rig.app);
    bridge::FuelBillEvent(-30.0, mode).ApplyMainSide(&rig.app);
    bridge::PowerCableTransactionEvent(-250.0, 4, mode).ApplyMainSide(&rig.app);
    bridge::HighlightPlot(mode, plot).ApplyMainSide(&rig.app);
    bridge::FireworksEvent(2, mode).ApplyMainSide(&rig.app);
    bridge::CableReplaceEvent(4, mode).ApplyMainSide(&rig.app);
    bridge::CableSnapEvent(1, mode).ApplyMainSide(&rig.app);
    bridge::CableSnapEvent(9, mode).ApplyMainSide(&rig.app); // no such slot
    bridge::CableRowCompleteEvent(1, mode).ApplyMainSide(&rig.app);

    const CampaignSceneRequests& scene = mode->GetSceneRequests();
    using Target = CampaignSceneRequests::MoneyTarget;
    // Ten messages were applied but only the four about money become transfers, kept in the order
    // they came; the table below relies on that order.
    ASSERT_EQ(scene.moneyTransfers.size(), 4u);
    const struct {
        Target target;
        double amount;
        int32_t style;
        bool sound;
    } expected[] = {{Target::Plot, -400.0, 0, true},
                    {Target::Plot, 12.5, 0, false},
                    {Target::Burner, -30.0, 1, false},
                    {Target::CableSlot, -250.0, 1, true}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.moneyTransfers[i].target, expected[i].target);
        EXPECT_EQ(scene.moneyTransfers[i].amount, expected[i].amount);
        EXPECT_EQ(scene.moneyTransfers[i].style, expected[i].style);
        EXPECT_EQ(scene.moneyTransfers[i].sound, expected[i].sound);
    }
    EXPECT_EQ(scene.moneyTransfers[0].plot, plot);
    EXPECT_EQ(scene.moneyTransfers[3].slot, 4u);
    EXPECT_EQ(scene.highlightedPlot, plot);
    EXPECT_EQ(scene.fireworksStage, 2);
    EXPECT_EQ(scene.replacedCables, 1u << 4);
    // Slots are bits in a mask. Slot 1 alone gives 2, and had slot 9 been let through the mask
    // would be 514.
    EXPECT_EQ(scene.snappedCables, 1u << 1);
    EXPECT_EQ(scene.restartedRows, 1u << 1);
}

TEST_F(GeneratorDlcBridgeTest, TheSmallestTownsFireworksAreARequestToo) {
    const CampaignSceneRequests& scene = mode->GetSceneRequests();
    // Stage 0 is a real request, so "nothing asked for" needs a value of its own and a test
    // against zero would lose the smallest town's show.
    EXPECT_EQ(scene.fireworksStage, CampaignSceneRequests::kNoFireworks);
    bridge::FireworksEvent(0, mode).ApplyMainSide(&rig.app);
    EXPECT_EQ(scene.fireworksStage, 0);
}

TEST_F(GeneratorDlcBridgeTest, MoneyTransfersWaitingForTheSceneAreBounded) {
    for (size_t i = 0; i < 3 * CampaignSceneRequests::kMaxMoneyTransfers; ++i) {
        // The cast comes before the minus sign: negating the unsigned index itself would wrap
        // round to a huge positive number. The amounts count down, so the last one sent is -(3 *
        // cap - 1), for a cap of 8 that is -23, and it tells which end was dropped.
        bridge::FuelBillEvent(-static_cast<double>(i), mode).ApplyMainSide(&rig.app);
    }
    const CampaignSceneRequests& scene = mode->GetSceneRequests();
    ASSERT_EQ(scene.moneyTransfers.size(), CampaignSceneRequests::kMaxMoneyTransfers);
    EXPECT_EQ(scene.moneyTransfers.back().amount,
              -static_cast<double>(3 * CampaignSceneRequests::kMaxMoneyTransfers - 1))
        << "the newest are kept";
}

TEST_F(GeneratorDlcBridgeTest, MessagesThatOutliveTheirCampaignReachNeitherItNorTheNextOne) {
    // Made for this campaign, still queued when it is left and deleted.
    auto* request = new bridge::InteractMailbox(mode);
    auto* event = new bridge::FuelBillEvent(-75.0, mode);
    auto* refusal = new bridge::TransactionRejectionEvent(100.0, mode);
    // The three messages above had to be made before this switch, while `mode` was still there to
    // be passed to them.
    rig.SwitchTo(0);
    ASSERT_EQ(rig.Campaign(), nullptr);

    // A new campaign starts (under a normal allocator it may well sit at the old one's address).
    rig.SwitchTo(GeneratorDlc::kModeId);
    GeneratorDlc* next = rig.Campaign();
    ASSERT_NE(next, nullptr);
    // Set to 1 because a mailbox message that gets through clears it to 0, as the end of this test
    // shows; a stray one would be noticed.
    next->GetSimulation()->mailboxAttention = 1;
    // The two events are put straight into the simulation's outgoing queue and the request into
    // the incoming one, so both directions are covered.
    rig.app.host->GetChannel().PendingOutput().messages.Push(event);
    rig.app.host->GetChannel().PendingOutput().messages.Push(refusal);
    rig.app.PostToSimulation(request);
    // Each round sends input, steps the simulation by 0.03 s and pumps its output; three rounds
    // let messages travel either way.
    for (int i = 0; i < 3; ++i) {
        rig.app.SendInput(false);
        rig.Step(0.03);
        rig.Pump();
    }
    EXPECT_TRUE(next->GetSceneRequests().moneyTransfers.empty());
    EXPECT_FALSE(next->GetSceneRequests().panelBlink);
    EXPECT_TRUE(rig.notices.Queue.empty()) << "no refusal notice for a campaign that was left";
    EXPECT_EQ(next->GetSimulation()->mailboxAttention, 1);

    // The same kinds made for the new campaign do arrive.
    rig.app.PostToSimulation(new bridge::InteractMailbox(next));
    rig.app.host->GetChannel().PendingOutput().messages.Push(new bridge::FuelBillEvent(-75.0, next));
    for (int i = 0; i < 3; ++i) {
        rig.app.SendInput(false);
        rig.Step(0.03);
        rig.Pump();
    }
    EXPECT_EQ(next->GetSimulation()->mailboxAttention, 0);
    EXPECT_FALSE(next->GetSceneRequests().moneyTransfers.empty());
}

} // namespace
} // namespace campaigntest
