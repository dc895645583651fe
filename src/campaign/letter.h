// The 64-bit letter word shared by the campaign simulation's Mailbox, the save file, the snapshot and the letter
// viewer, with pack and unpack helpers for every field. Plain value; any thread.
#pragma once

#include <cstdint>

namespace campaign {

// Bit layout (low to high): id 13 (sender x 512 + index), variant 4, mood 3, read 1, claimed 1, reward 10
// (hundreds of dollars), sequence 9, day 16, responseType 3, answer 2, awaiting 1, one spare bit kept 0.
struct Letter {
    static constexpr int32_t kLettersPerSender = 512;
    static constexpr uint32_t kSequenceCount = 512; // sequence numbers cycle through 0..511
    static constexpr uint32_t kMaxRewardHundreds = 1023;
    static constexpr int64_t kMaxRewardDollars = 102300;
    static constexpr int32_t kImpersonalMood = 5;
    // The empty letter and the value of a grown list entry: mood 2, awaiting set, everything else 0.
    static constexpr uint64_t kEmptyWord = 0x4000000000040000ull;

    uint64_t word = kEmptyWord;

    constexpr Letter() = default;
    constexpr explicit Letter(uint64_t bits) : word(bits) {}
    static constexpr Letter FromHalves(uint32_t low, uint32_t high) {
        return Letter((static_cast<uint64_t>(high) << 32) | low);
    }
    // A freshly delivered letter: unread, unclaimed, no answer, awaiting set, sequence 0 (the Mailbox writes it).
    // Every value is masked to its field; the reward is whole hundreds of dollars, see RewardHundreds.
    static constexpr Letter Pack(int32_t id, int32_t variant, int32_t mood, uint32_t rewardHundreds, uint32_t day,
                                 int32_t responseType) {
        Letter letter(0);
        letter.SetId(id);
        letter.SetVariant(variant);
        letter.SetMood(mood);
        letter.SetRewardHundreds(rewardHundreds);
        letter.SetDay(day);
        letter.SetResponseType(responseType);
        letter.SetAwaiting(true);
        return letter;
    }
    // Dollars to the reward field: clamped to 0..102300 first (negative rewards give 0), then whole hundreds.
    static constexpr uint32_t RewardHundreds(int64_t dollars) {
        const int64_t clamped = dollars < 0 ? 0 : (dollars > kMaxRewardDollars ? kMaxRewardDollars : dollars);
        return static_cast<uint32_t>(clamped / 100);
    }

    constexpr uint32_t Low() const { return static_cast<uint32_t>(word); }
    constexpr uint32_t High() const { return static_cast<uint32_t>(word >> 32); }

    constexpr int32_t Id() const { return static_cast<int32_t>(Get(0, 13)); }
    constexpr int32_t Sender() const { return Id() / kLettersPerSender; }
    constexpr int32_t Variant() const { return static_cast<int32_t>(Get(13, 4)); }
    constexpr int32_t Mood() const { return static_cast<int32_t>(Get(17, 3)); }
    constexpr bool IsRead() const { return Get(20, 1) != 0; }
    constexpr bool IsClaimed() const { return Get(21, 1) != 0; }
    constexpr uint32_t RewardHundreds() const { return static_cast<uint32_t>(Get(22, 10)); }
    constexpr double RewardDollars() const { return RewardHundreds() * 100.0; }
    constexpr uint32_t Sequence() const { return static_cast<uint32_t>(Get(32, 9)); }
    constexpr uint32_t Day() const { return static_cast<uint32_t>(Get(41, 16)); }
    constexpr int32_t ResponseType() const { return static_cast<int32_t>(Get(57, 3)); }
    constexpr int32_t Answer() const { return static_cast<int32_t>(Get(60, 2)); }
    constexpr bool IsAwaiting() const { return Get(62, 1) != 0; }

    constexpr void SetId(int32_t id) { Set(0, 13, static_cast<uint32_t>(id)); }
    constexpr void SetVariant(int32_t variant) { Set(13, 4, static_cast<uint32_t>(variant)); }
    constexpr void SetMood(int32_t mood) { Set(17, 3, static_cast<uint32_t>(mood)); }
    constexpr void SetRead(bool read) { Set(20, 1, read ? 1u : 0u); }
    constexpr void SetClaimed(bool claimed) { Set(21, 1, claimed ? 1u : 0u); }
    constexpr void SetRewardHundreds(uint32_t hundreds) {
        Set(22, 10, hundreds > kMaxRewardHundreds ? kMaxRewardHundreds : hundreds);
    }
    constexpr void SetSequence(uint32_t sequence) { Set(32, 9, sequence); }
    constexpr void SetDay(uint32_t day) { Set(41, 16, day); }
    constexpr void SetResponseType(int32_t responseType) { Set(57, 3, static_cast<uint32_t>(responseType)); }
    constexpr void SetAnswer(int32_t answer) { Set(60, 2, static_cast<uint32_t>(answer)); }
    constexpr void SetAwaiting(bool awaiting) { Set(62, 1, awaiting ? 1u : 0u); }

    friend constexpr bool operator==(const Letter& a, const Letter& b) { return a.word == b.word; }

private:
    constexpr uint64_t Get(int shift, int width) const { return (word >> shift) & ((1ull << width) - 1); }
    constexpr void Set(int shift, int width, uint64_t value) {
        const uint64_t mask = ((1ull << width) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
};

static_assert(sizeof(Letter) == 8, "a letter is one 64-bit word in the save file and the snapshot");

} // namespace campaign
