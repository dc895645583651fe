// The letter word: every field packs and unpacks without touching its neighbours, rewards are clamped before
// they are packed, and the interface's lookup by sequence number.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "campaign/letter.h"
#include "campaign/mailbox.h"

namespace campaign {
namespace {

TEST(LetterTest, EmptyLetterHasMoodTwoAndAwaitsAnAnswer) {
    const Letter empty;
    EXPECT_EQ(empty.word, 0x4000000000040000ull);
    EXPECT_EQ(empty.Mood(), 2);
    EXPECT_TRUE(empty.IsAwaiting());
    EXPECT_EQ(empty.Id(), 0);
    EXPECT_FALSE(empty.IsRead());
    // A grown list is filled with the empty letter.
    std::vector<Letter> letters(3);
    EXPECT_EQ(letters[2], empty);
}

TEST(LetterTest, FieldsRoundTripAtTheirLimitsWithoutDisturbingNeighbours) {
    Letter letter = Letter::Pack(7 * 512 + 511, 15, 5, 1023, 65535, 7);
    letter.SetSequence(511);
    letter.SetAnswer(3);
    letter.SetRead(true);
    letter.SetClaimed(true);
    EXPECT_EQ(letter.Id(), 7 * 512 + 511);
    EXPECT_EQ(letter.Sender(), 7);
    EXPECT_EQ(letter.Variant(), 15);
    EXPECT_EQ(letter.Mood(), 5);
    EXPECT_TRUE(letter.IsRead());
    EXPECT_TRUE(letter.IsClaimed());
    EXPECT_EQ(letter.RewardHundreds(), 1023u);
    EXPECT_EQ(letter.Sequence(), 511u);
    EXPECT_EQ(letter.Day(), 65535u);
    EXPECT_EQ(letter.ResponseType(), 7);
    EXPECT_EQ(letter.Answer(), 3);
    EXPECT_TRUE(letter.IsAwaiting());
    EXPECT_EQ(letter.word >> 63, 0u) << "the top bit stays clear";

    // Values beyond a field are masked to it and never spill into the next one.
    Letter narrow = Letter::Pack(0, 0, 0, 0, 0, 0);
    narrow.SetVariant(16 + 3);
    narrow.SetSequence(512 + 9);
    narrow.SetDay(65536 + 4);
    EXPECT_EQ(narrow.Variant(), 3);
    EXPECT_EQ(narrow.Mood(), 0);
    EXPECT_EQ(narrow.Sequence(), 9u);
    EXPECT_EQ(narrow.Day(), 4u);
    EXPECT_EQ(narrow.ResponseType(), 0);

    // The two halves rebuild the word, as the save file stores it.
    EXPECT_EQ(Letter::FromHalves(letter.Low(), letter.High()), letter);
    EXPECT_EQ(letter.Low() & 0x1FFFu, static_cast<uint32_t>(7 * 512 + 511));
    EXPECT_EQ(letter.High() & 0x1FFu, 511u);
}

TEST(LetterTest, RewardsAreClampedToTheFieldBeforePacking) {
    struct Case {
        int64_t dollars;
        uint32_t hundreds;
    };
    const Case cases[] = {
        {2550, 25}, {1000, 10}, {99, 0}, {102300, 1023}, {102399, 1023}, {200000, 1023}, {-500, 0}, {INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Letter::RewardHundreds(c.dollars), c.hundreds) << c.dollars << " $";
        const Letter letter = Letter::Pack(512, 0, 2, Letter::RewardHundreds(c.dollars), 0, 0);
        EXPECT_EQ(letter.RewardDollars(), c.hundreds * 100.0);
        EXPECT_EQ(letter.Mood(), 2) << "the reward never reaches the mood";
        EXPECT_EQ(letter.Sequence(), 0u) << "nor the sequence";
    }
}

TEST(MailboxTest, FindLetterReturnsTheFirstWithTheSequenceOrNone) {
    std::vector<uint64_t> words;
    for (uint32_t sequence : {510u, 511u, 0u, 1u, 0u}) {
        Letter letter = Letter::Pack(static_cast<int32_t>(512 + words.size()), 0, 2, 0, 0, 0);
        letter.SetSequence(sequence);
        words.push_back(letter.word);
    }
    ASSERT_TRUE(Mailbox::FindLetter(words, 0).has_value());
    EXPECT_EQ(Mailbox::FindLetter(words, 0)->Id(), 512 + 2) << "the first of two letters with the number";
    EXPECT_EQ(Mailbox::FindLetter(words, 511)->Id(), 512 + 1);
    EXPECT_FALSE(Mailbox::FindLetter(words, 2).has_value());
    EXPECT_FALSE(Mailbox::FindLetter(words, 512).has_value()) << "no sequence beyond 511 matches the 9-bit field";
    EXPECT_FALSE(Mailbox::FindLetter({}, 0).has_value());
}

} // namespace
} // namespace campaign
