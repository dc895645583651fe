// The letter card: shown and hidden by the mailbox's choice, the page flip, the text composed from the snapshot,
// the buttons' captions, places and rules, and the claims and answers it sends.
#include "campaign_ui/letter_viewer.h"

#include "campaign/generator_dlc_bridge.h"
#include "campaign_viewer_rig.h"
#include "ui/button.h"
#include "ui/label_button.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using campaign::Letter;
using campaign::LetterViewer;
using namespace campaign::GeneratorDlcBridge;

// Sound numbers as the rig's recorder counts them. Tests compare counts of these two sounds, so
// each test has to know which sounds were recorded before its own action.
constexpr int32_t kPageFlip = 6;
constexpr int32_t kSignature = 8;
// The first id of the block that belongs to sender index 1. Adding 1 gives another letter of the
// same sender, which the page flip test uses for its second letter.
constexpr int32_t kMayor = 1 * Letter::kLettersPerSender;

// A delivered letter: unread, unclaimed, awaiting, with its mailbox sequence.
Letter MakeLetter(int32_t id, uint32_t sequence, uint32_t rewardHundreds = 0, int32_t responseType = 0,
                  int32_t mood = 2, uint32_t day = 3) {
    // Pack takes the mood before the reward and the response type last, unlike this helper's own
    // order. The reward is in hundreds, so 12 reads as $1,200 on the button.
    Letter letter = Letter::Pack(id, 0, mood, rewardHundreds, day, responseType);
    // The sequence is set after packing because Pack takes none. It is what claims and answers
    // carry, so letters meant to be distinct need different sequences even when their ids match.
    letter.SetSequence(sequence);
    return letter;
}

// Drives one viewer frame by frame. Two copies of a letter matter here: the one passed to
// SetLetter, which the card shows, and the one in rig.State().letters, which the viewer consults
// when a button is clicked. Tests that expect a message must fill both, while tests of the look
// alone can leave the snapshot empty.
struct LetterViewerTest : ::testing::Test {
    LetterViewerTest() {
        viewer = rig.Create<LetterViewer>();
        viewer->SetMode(&rig.campaign);
        // A card 0.1 wide and 0.07 high, centred on the origin, so 0.05 and 0.035 in the tests
        // below are its right and top edges.
        viewer->SetBounds({-0.05f, -0.035f, 0.05f, 0.035f});
        rig.MoveMouse(0, 700); // off the card
        // One frame runs with no letter before the recorder is cleared, so whatever that frame
        // records is not counted against a test.
        rig.Step();
        rig.recorder.Clear();
    }
    // The mailbox tab's part of a frame: the letter handed over before the viewer's update.
    void Show(Letter letter, int frames = 1) {
        // The letter is set again before every step, which is what lets the tests check that
        // repeating it has no further effect.
        for (int i = 0; i < frames; ++i) {
            viewer->SetLetter(letter);
            rig.Step();
        }
    }
    // A click on a button of the shown letter, the tab handing the letter over every frame.
    void ClickButton(LabelButton* button, Letter letter) {
        // A click takes three frames: hover, press, release. The button's centre is read before
        // the first step, so the letter must already have been laid out by an earlier Show.
        viewer->SetLetter(letter);
        rig.PointAt(rig.Centre(button));
        rig.Step();
        viewer->SetLetter(letter);
        rig.PressMouse();
        rig.Step();
        viewer->SetLetter(letter);
        rig.ReleaseMouse();
        rig.Step();
    }

    campaigntest::CampaignViewerRig rig;
    LetterViewer* viewer = nullptr;
};

TEST_F(LetterViewerTest, EmptyLetterHidesTheCardAndARewardGetsACaptionedClaimButton) {
    // The constructor has already run one frame without a letter, so this checks the state after
    // an update and not just the initial value.
    EXPECT_TRUE(viewer->Hidden) << "the empty letter before the tab chooses one";

    Show(MakeLetter(kMayor, 4, 12));
    EXPECT_FALSE(viewer->Hidden);
    EXPECT_FALSE(viewer->GetClaimButton()->Hidden);
    EXPECT_EQ(viewer->GetClaimButton()->Caption, "CLAIM $1,200");
    for (int32_t j = 0; j < LetterViewer::kAnswerButtonCount; ++j) {
        EXPECT_TRUE(viewer->GetAnswerButton(j)->Hidden) << j;
    }
    EXPECT_GT(viewer->GetTextRuns().items.size(), 0u) << "the letter is laid out";

    // Only the reward and the sequence differ from the letter before, so the vanished button is
    // due to the zero reward.
    Show(MakeLetter(kMayor, 5, 0));
    EXPECT_TRUE(viewer->GetClaimButton()->Hidden) << "no reward, no CLAIM";

    Show(Letter());
    EXPECT_TRUE(viewer->Hidden);
}

TEST_F(LetterViewerTest, PageFlipsOncePerSwitchOfLetter) {
    const Letter first = MakeLetter(kMayor, 1);
    const Letter second = MakeLetter(kMayor + 1, 2);
    // Five frames with the same letter must give one flip, the one for going from no letter to
    // this one.
    Show(first, 5);
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 1) << "the same letter every frame flips once";
    Letter firstRead = first;
    firstRead.SetRead(true);
    Show(firstRead, 3);
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 1) << "a change of the read bit is the same letter";
    Show(second, 3);
    Show(first, 3);
    // One flip for the first letter, one for the second and one for going back: returning to a
    // letter shown earlier counts as a switch too.
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 3);
    Letter sameIdOtherSequence = first;
    sameIdOtherSequence.SetSequence(9);
    Show(sameIdOtherSequence);
    EXPECT_EQ(rig.recorder.CountSounds(kPageFlip), 4) << "another sequence is another letter";
}

TEST_F(LetterViewerTest, TextTakesDifficultyAndFinalStatisticsFromTheSnapshot) {
    // The funds line is the sum of all the entries: 1000 + 250.5 - 50 = 1200.50, so a negative
    // entry lowers the total.
    rig.State().finalStatistics.money = {1000.0, 250.5, 0.0, 0.0, 0.0, -50.0};
    // The clock is in seconds: 273600 = 3 * 86400 + 4 * 3600, which the text gives as 3D 04H 00M.
    rig.State().finalStatistics.lastUpdateClock = 273600.0;
    struct Case {
        int32_t id;
        int32_t mood;
        int32_t difficulty;
        uint32_t day;
        std::string expectedStart; // date and greeting around the title line
        std::string expectedPart;
        std::string unexpected;
    };
    // The day counts from zero with five days to a season and four seasons to a year. Day 19 is 3
    // * 5 + 4, the fifth day of the fourth season, hence Winter 5, 1; day 20 starts year 2, and
    // day 23 is Spring 4, 2.
    const Case cases[] = {
        {3584, 2, 2, 0, "Spring 1, 1\nRe: ", "\n\nHello!\n\n", "Greetings"},
        {3586, 2, 0, 19, "Winter 5, 1\nRe: ", "\n\nHey again!\n\n", "Greetings"},
        {3586, 2, 3, 20, "Spring 1, 2\nRe: ", "\n\nGreetings, skilled one.\n\n", "Hey again"},
        {3585, 2, 4, 23, "Spring 4, 2\nRe: ", " - Time played: 3D 04H 00M\n", "Hello"},
        {3585, 2, 4, 23, "Spring 4, 2\nRe: ", " - Funds: $1,200.50\n", "Greetings"},
        {kMayor, 5, 1, 3, "Spring 4, 1\nRe: ", "\n\nOberic", "Sir,"},
        {kMayor, 3, 1, 3, "Spring 4, 1\nRe: ", "Dear Mr. Engineer,\n\n", "Esteemed"},
    };
    // Each row gets its own sequence, so the viewer sees a new letter even for the two 3585 rows,
    // which agree in id, mood, difficulty and day.
    uint32_t sequence = 1;
    for (const Case& c : cases) {
        // The difficulty is not part of the letter, so it has to be in the snapshot before the
        // letter is shown and its text composed.
        rig.State().difficulty = c.difficulty;
        Show(MakeLetter(c.id, sequence++, 0, 0, c.mood, c.day));
        const std::string& text = viewer->GetText();
        // rfind with start position 0 can match only at the beginning, so this tests a prefix and
        // not mere presence.
        EXPECT_EQ(text.rfind(c.expectedStart, 0), 0u) << c.id << ": " << text;
        EXPECT_NE(text.find(c.expectedPart), std::string::npos) << c.id << ": " << text;
        EXPECT_EQ(text.find(c.unexpected), std::string::npos) << c.id << ": " << text;
    }
    // The closing letter with no difficulty chosen has no greeting: the body follows the title's blank line.
    Show(MakeLetter(3585, sequence++, 0, 0, 2, 23));
    const std::string& text = viewer->GetText();
    const size_t title = text.find("Re: ");
    const size_t blank = text.find("\n\n", title);
    // Stops the test here when there is no blank line, since npos + 2 would index the wrong
    // character.
    ASSERT_NE(blank, std::string::npos);
    // A third newline in a row would mean that an empty greeting had still been given its own
    // line.
    EXPECT_NE(text[blank + 2], '\n') << text;
    // Mood 5: no closing before the signature.
    Show(MakeLetter(kMayor, sequence++, 0, 0, 5));
    EXPECT_EQ(viewer->GetText().find("Regards"), std::string::npos);
}

TEST_F(LetterViewerTest, DifficultyButtonsReadEasyToExpertFromTheLeftAndSendTheirAnswer) {
    const Letter letter = MakeLetter(3586, 7, 0, 3);
    // The snapshot must hold the letter, still awaiting an answer, or the click below would send
    // nothing.
    rig.State().letters = {letter};
    Show(letter, 2);
    const char* const leftToRight[] = {"EASY", "NORMAL", "HARD", "EXPERT"};
    float previousX = -1.0f;
    for (int32_t k = 0; k < 4; ++k) {
        // Button indices run from right to left: k = 0 reads button 3, EASY, and k = 3 reads
        // button 0, EXPERT.
        const LabelButton* button = viewer->GetAnswerButton(3 - k);
        EXPECT_FALSE(button->Hidden);
        EXPECT_EQ(button->Caption, leftToRight[k]);
        EXPECT_GT(button->transform.position.x, previousX) << leftToRight[k];
        // The position is the button's centre, so half the width is added to compare its right
        // edge with the card's.
        EXPECT_LT(button->transform.position.x + button->Width / 2, 0.05f) << "inside the card";
        previousX = button->transform.position.x;
    }

    // Drops the page flip recorded while the letter was shown, leaving just the sounds of the
    // click.
    rig.recorder.Clear();
    ClickButton(viewer->GetAnswerButton(3), letter);
    auto sent = rig.TakeSent();
    const auto* answer = campaigntest::OnlyMessage<RespondToLetterMessage>(sent);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->answer, 3) << "EASY";
    EXPECT_EQ(answer->sequence, 7);
    EXPECT_EQ(answer->GetMode(), &rig.campaign);
    EXPECT_EQ(rig.recorder.CountSounds(kSignature), 1);
    EXPECT_TRUE(viewer->IsAnswerSent());
    // Button 3 was clicked but button 0 is checked: one answer disables the other choices too.
    EXPECT_TRUE(viewer->GetAnswerButton(0)->Disabled) << "disabled before the snapshot shows the answer";

    // The snapshot still shows the letter as awaiting, so it is the viewer's own memory of the
    // sent answer that stops this click.
    ClickButton(viewer->GetAnswerButton(1), letter);
    EXPECT_TRUE(rig.TakeSent().empty()) << "a second answer to the same letter";
}

TEST_F(LetterViewerTest, AnswersByResponseType) {
    struct Case {
        int32_t responseType;
        int32_t button;
        const char* caption;
        int32_t answer;
    };
    // The answer sent equals the button's index, whatever the caption: for response type 3, button
    // 1 reads HARD and sends 1.
    const Case cases[] = {{1, 0, "ACCEPT", 0}, {1, 1, "REJECT", 1}, {4, 0, "READY", 0}, {3, 1, "HARD", 1}};
    uint32_t sequence = 20;
    for (const Case& c : cases) {
        const Letter letter = MakeLetter(kMayor, sequence++, 0, c.responseType);
        rig.State().letters = {letter};
        Show(letter, 2);
        EXPECT_EQ(viewer->GetAnswerButton(c.button)->Caption, c.caption);
        ClickButton(viewer->GetAnswerButton(c.button), letter);
        auto sent = rig.TakeSent();
        const auto* answer = campaigntest::OnlyMessage<RespondToLetterMessage>(sent);
        ASSERT_NE(answer, nullptr) << c.caption;
        EXPECT_EQ(answer->answer, c.answer) << c.caption;
    }
    // The last row left a letter with four choices on the card, so button 1 is visible now and the
    // check after the next letter proves that it gets hidden.
    EXPECT_EQ(viewer->GetAnswerButton(1)->Hidden, false);
    Show(MakeLetter(kMayor, sequence++, 0, 2));
    EXPECT_FALSE(viewer->GetAnswerButton(0)->Hidden);
    EXPECT_TRUE(viewer->GetAnswerButton(1)->Hidden) << "response type 2 shows one button";
}

TEST_F(LetterViewerTest, ClaimIsSentOnceAndDisablesAtOnce) {
    const Letter letter = MakeLetter(kMayor, 30, 5);
    rig.State().letters = {letter};
    Show(letter, 2);
    EXPECT_FALSE(viewer->GetClaimButton()->Disabled);
    ClickButton(viewer->GetClaimButton(), letter);
    auto sent = rig.TakeSent();
    const auto* claim = campaigntest::OnlyMessage<ClaimLetterRewardEvent>(sent);
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->sequence, 30);
    EXPECT_EQ(rig.recorder.CountSounds(kSignature), 1);
    EXPECT_TRUE(viewer->GetClaimButton()->Disabled) << "while the snapshot still shows it unclaimed";
    // The target of the fade is checked, not its current value, which may still be on its way.
    EXPECT_FLOAT_EQ(viewer->GetClaimButton()->DisabledAmount.target, 1.0f);

    ClickButton(viewer->GetClaimButton(), letter);
    EXPECT_TRUE(rig.TakeSent().empty()) << "a second click in the same interval";

    Letter claimed = letter;
    claimed.SetClaimed(true);
    // The snapshot and the shown copy both carry the claimed bit now, as they would once the claim
    // had been processed.
    rig.State().letters = {claimed};
    Show(claimed);
    EXPECT_TRUE(viewer->GetClaimButton()->Disabled) << "the claimed bit keeps it disabled";
}

TEST_F(LetterViewerTest, ClicksOnALetterGoneFromTheMailboxOrNoLongerAwaitingSendNothing) {
    // This letter has both a reward and answer buttons, so one letter covers both kinds of click.
    // Its sequence, 40, is absent from the snapshot, which holds only 41.
    const Letter gone = MakeLetter(kMayor, 40, 5, 1);
    rig.State().letters = {MakeLetter(kMayor, 41)};
    Show(gone, 2);
    ClickButton(viewer->GetClaimButton(), gone);
    ClickButton(viewer->GetAnswerButton(0), gone);
    EXPECT_TRUE(rig.TakeSent().empty());
    // A click that sends nothing must not mark the claim as sent either.
    EXPECT_FALSE(viewer->IsClaimSent());

    // Shown awaiting (the tab's copy is a frame old), but the snapshot already has the answer.
    const Letter shown = MakeLetter(kMayor, 42, 0, 1);
    Letter answered = shown;
    answered.SetAwaiting(false);
    rig.State().letters = {answered};
    Show(shown, 2);
    ClickButton(viewer->GetAnswerButton(1), shown);
    EXPECT_TRUE(rig.TakeSent().empty());
    // The recorder is not cleared between the two halves, so this covers the clicks on both
    // letters.
    EXPECT_EQ(rig.recorder.CountSounds(kSignature), 0);
}

TEST_F(LetterViewerTest, CloseClickIsReportedForThatFrame) {
    Show(MakeLetter(kMayor, 50), 2);
    const koMath::Vector at = rig.Centre(viewer->GetCloseButton());
    // The close button's centre lies 0.005 in from the right and top edges: 0.05 - 0.005 and 0.035
    // - 0.005. The card is at the origin, so local and world positions agree.
    EXPECT_NEAR(at.x, 0.045f, 1e-6f);
    EXPECT_NEAR(at.y, 0.03f, 1e-6f);
    rig.PointAt(at);
    rig.Step();
    rig.PressMouse();
    rig.Step();
    rig.ReleaseMouse();
    bool closed = false;
    // The flag is read from inside the release frame, because it holds for that frame alone and is
    // false again after the next step.
    rig.StepWith([&] { closed = viewer->WasCloseClicked(); });
    EXPECT_TRUE(closed);
    rig.Step();
    EXPECT_FALSE(viewer->WasCloseClicked()) << "one frame only";
}

TEST_F(LetterViewerTest, ClaimButtonPositionIsInTheWorldAndZeroSizedCardsLayOutSafely) {
    viewer->transform.SetPosition({0.1f, 0.02f, 0.0f, 1.0f});
    Show(MakeLetter(kMayor, 60, 3), 2);
    const koMath::Vector at = viewer->GetClaimButtonPosition();
    // The button's own position is relative to the card, so the card's offset of 0.1 is added to
    // get the world position.
    EXPECT_NEAR(at.x, 0.1f + viewer->GetClaimButton()->transform.position.x, 1e-6f);
    EXPECT_NEAR(at.y, 0.02f + viewer->GetClaimButton()->transform.position.y, 1e-6f);
    EXPECT_GT(at.x, 0.1f) << "CLAIM sits at the right of the bottom edge";

    viewer->SetBounds({});
    // Reward 3 and response type 3 together bring up the CLAIM button and the answer buttons, so
    // the zero-sized card has to lay out as much as possible.
    Show(MakeLetter(kMayor, 61, 3, 3), 2);
    EXPECT_FALSE(viewer->GetText().empty());
    for (const GlyphInstance& glyph : viewer->GetTextRuns().items) {
        // A division by the zero width or height would show up here as an infinite or NaN glyph
        // position.
        ASSERT_TRUE(std::isfinite(glyph.x) && std::isfinite(glyph.y));
    }
}

} // namespace
