// A shown letter's full text around its table wording, and its buttons' captions and answers.
#include <gtest/gtest.h>

#include "campaign_ui/letter_composition.h"
#include "campaign_ui/letter_contents.h"

namespace campaign_ui {
namespace {

// Takes the wording from the table at variant 0, so the tests below pin the frame around a body
// and survive a rewording of it. The title's place is null because it is not wanted.
std::string BodyOf(int32_t id) {
    const char* body = nullptr;
    GetLetterContent(id, 0, nullptr, &body);
    return body;
}

// The arguments are the letter's id, its mood and the difficulty. The closing letter is greeted by
// difficulty, while an ordinary one such as 512 goes by mood.
TEST(LetterComposition, GreetingsClosingsAndSignatures) {
    EXPECT_STREQ(LetterGreeting(kWelcomeLetterId, 2, 3), "Hello!\n\n"); // whatever the difficulty
    EXPECT_STREQ(LetterGreeting(kWelcomeLetterId, 2, 4), "Hello!\n\n");
    EXPECT_STREQ(LetterGreeting(kClosingLetterId, 2, 0), "Hey again!\n\n");
    EXPECT_STREQ(LetterGreeting(kClosingLetterId, 2, 3), "Greetings, skilled one.\n\n");
    EXPECT_STREQ(LetterGreeting(kClosingLetterId, 2, 4), ""); // difficulty not chosen
    EXPECT_STREQ(LetterGreeting(kClosingLetterId, 2, -1), "");
    // Indexed by mood 0 to 8. Mood 5 has no greeting at all, 6 and 7 give only the empty line, and
    // 8 gives nothing.
    const char* byMood[] = {"Sir,\n\n",
                            "Dear Sir,\n\n",
                            "To Mr. Engineer,\n\n",
                            "Dear Mr. Engineer,\n\n",
                            "Esteemed Mr. Engineer,\n\n",
                            "",
                            "\n\n",
                            "\n\n",
                            ""};
    for (int32_t mood = 0; mood <= 8; ++mood) {
        EXPECT_STREQ(LetterGreeting(512, mood, 1), byMood[mood]) << mood;
    }
    EXPECT_STREQ(LetterClosing(0), "");
    EXPECT_STREQ(LetterClosing(3), "Warm regards,\n\n");
    EXPECT_STREQ(LetterClosing(5), "");
    EXPECT_STREQ(LetterSignature(5), "OILY OSWIN");
    EXPECT_STREQ(LetterSignature(8), "???");
    EXPECT_STREQ(LetterSignature(9), "");
}

TEST(LetterComposition, WholeLetter) {
    LetterFields letter;
    letter.id = 513;
    letter.mood = 3;
    letter.day = 23;
    // Days count from 0 and a year has 20 of them: day 23 is 20 + 3, which reads as the 4th of
    // Spring in year 2. Mood 3 supplies both the greeting and the closing.
    EXPECT_EQ(ComposeLetterText(letter, 1, {}), "Spring 4, 2\nRe: Sorry about the mess...\n\nDear Mr. Engineer,\n\n" +
                                                    BodyOf(513) + "\n\nWarm regards,\n\nOberic");

    // A mood-5 letter has neither greeting nor closing but keeps its signature.
    letter.mood = 5;
    letter.day = 0;
    EXPECT_EQ(ComposeLetterText(letter, 1, {}),
              "Spring 1, 1\nRe: Sorry about the mess...\n\n" + BodyOf(513) + "\n\nOberic");

    // An id the table does not hold still gets the frame of a letter.
    letter.id = 558;
    // 558 is 512 + 46, one past the last letter of sender 1. The title and body are empty, but the
    // signature still comes from the sender part of the id.
    EXPECT_EQ(ComposeLetterText(letter, 1, {}), "Spring 1, 1\nRe: \n\n\n\nOberic");
}

TEST(LetterComposition, ClosingLetterListsTheStatistics) {
    FinalStatistics statistics;
    // 273600 s is 76 hours, shown as 3D 04H, and 5400 s is 1 hour 30 minutes.
    statistics.timePlayedS = 273600.0;
    statistics.efficiency = 0.123456;
    statistics.energyServedJ = 2500000.0 * 3600000.0; // 2,500,000 kWh
    statistics.unplannedOutages = 3;
    statistics.unplannedOutageTimeS = 5400.0;
    statistics.fundsDollars = 1234.5;
    LetterFields letter;
    letter.id = kClosingLetterId;
    letter.mood = 5;
    letter.day = 40;
    // Difficulty 4 and mood 5 leave out the greeting and the closing, so the body follows the
    // title directly. The list and the farewell line come between the body and the signature.
    EXPECT_EQ(ComposeLetterText(letter, 4, statistics),
              "Spring 1, 3\nRe: Game complete\n\n" + BodyOf(kClosingLetterId) +
                  "\n - Time played: 3D 04H 00M\n - Overall efficiency: 12.3456%\n - Power generated: 2,500 MWH\n"
                  " - Unplanned outages: 3\n - Unplanned outage time: 0D 01H 30M\n - Funds: $1,234.50\n\n"
                  "I hope you enjoyed the game!\n\nCorin");
}

TEST(LetterComposition, ButtonsByResponseType) {
    EXPECT_EQ(AnswerButtonCount(kResponseNone), 0);
    EXPECT_EQ(AnswerButtonCount(kResponseAcceptReject), 2);
    // Type 2 has a single ACCEPT button. A type that is not known, such as 9, gets no buttons.
    EXPECT_EQ(AnswerButtonCount(2), 1);
    EXPECT_EQ(AnswerButtonCount(kResponseDifficulty), 4);
    EXPECT_EQ(AnswerButtonCount(kResponseReady), 1);
    EXPECT_EQ(AnswerButtonCount(9), 0);

    EXPECT_STREQ(AnswerCaption(kResponseAcceptReject, 1), "REJECT");
    EXPECT_STREQ(AnswerCaption(2, 0), "ACCEPT");
    EXPECT_STREQ(AnswerCaption(2, 1), ""); // not shown
    EXPECT_STREQ(AnswerCaption(kResponseReady, 0), "READY");
    EXPECT_STREQ(AnswerCaption(kResponseNone, 0), "");
    // Buttons 0..3 sit right to left, so the difficulties read EASY, NORMAL, HARD, EXPERT left to right.
    const char* difficulty[] = {"EXPERT", "HARD", "NORMAL", "EASY"};
    for (int32_t button = 0; button < 4; ++button) {
        EXPECT_STREQ(AnswerCaption(kResponseDifficulty, button), difficulty[button]);
        // The answer is the button's number, so EXPERT answers 0 and EASY 3; reordering the
        // captions would change what each answer means.
        EXPECT_EQ(AnswerValue(kResponseDifficulty, button), button);
    }
    EXPECT_EQ(AnswerValue(kResponseAcceptReject, 0), 0);
    // A button number beyond the two shown still gives 1, not 3.
    EXPECT_EQ(AnswerValue(kResponseAcceptReject, 3), 1);
    EXPECT_EQ(AnswerValue(kResponseReady, 0), 0);
    // The amount is passed in hundreds of dollars: 12 reads as $1,200.
    EXPECT_EQ(ClaimCaption(12), "CLAIM $1,200");
}

} // namespace
} // namespace campaign_ui
