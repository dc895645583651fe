// Virtual-key map and typed characters.
#include "kos_key_codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pins down the table from Windows virtual keys to engine key codes, and the characters those key
// codes type. Samples at the ends of the table's runs catch a shifted entry, and a walk over the
// entire table then shows that no key code is lost or produced twice. Typed characters are looked
// up by key code, not by virtual key, so the last test doesn't depend on the map.
TEST(KeyCodes, VirtualKeyMapSpotChecks) {
    struct Case {
        int virtualKey;
        KeyCode key;
    };
    // The pairs mostly sit at the ends of runs: 0x41 to 0x5A are 26 letters, hence 39 to 64. Codes
    // don't always follow virtual-key order, as 0xBA gives 140 but 0xBB gives 135.
    const Case cases[] = {
        {0x08, koKey::kBackspace},
        {0x10, koKey::kShift},
        {0x11, koKey::kControl},
        {0x12, koKey::kAlt},
        {0x1B, 9},
        {0x20, 14},
        {0x2C, 25},
        {0x2E, koKey::kDelete},
        {0x30, 29},
        {0x39, 38},
        {0x41, 39},
        {0x5A, 64},
        {0x5F, 68},
        {0x60, 69},
        {0x69, 78},
        {0x6F, 84},
        {0x70, 85},
        {0x87, 108},
        {0xA0, 111},
        {0xA5, 116},
        {0xB7, 134},
        {0xBA, 140},
        {0xBB, 135},
        {0xBE, 138},
        {0xBF, 141},
        {0xC0, 142},
        {0xDB, 143},
        {0xDF, 147},
        {0xFA, 148},
        {0xFB, 149},
        {0xFE, 139},
        {0xFF, 150},
        // Unmapped virtual keys and numbers outside the table.
        {0x00, 151},
        {0x07, 151},
        {0x2B, 151},
        {0x3A, 151},
        {0x5E, 151},
        {0x88, 151},
        {0xB9, 151},
        {0xE2, 151},
        {0xFD, 151},
        {-1, 151},
        {256, 151},
        {100000, 151},
    };
    for (const Case& c : cases) {
        // Hex output makes a failure match the way the table above is written.
        EXPECT_EQ(MapVirtualKey(c.virtualKey), c.key) << std::hex << c.virtualKey;
    }
}

TEST(KeyCodes, EveryKeyCodeHasExactlyOneVirtualKey) {
    const int* map = CreateWindowsKeyMap();
    // Both calls must return the same address, so the table is shared and callers must not free
    // it.
    EXPECT_EQ(map, CreateWindowsKeyMap());
    std::vector<int> uses(koKey::kCount, 0);
    for (int vk = 0; vk < kVirtualKeyCount; ++vk) {
        // These are assertions because the value indexes uses on the next step; a bad entry would
        // write outside the vector.
        ASSERT_GE(map[vk], 0);
        ASSERT_LT(map[vk], koKey::kCount);
        ++uses[map[vk]];
    }
    for (KeyCode key = 0; key < koKey::kNoKey; ++key) {
        EXPECT_EQ(uses[key], 1) << key;
    }
    // The table has 256 entries and 151 real keys, 0 to 150, take one each, which leaves 256 - 151
    // = 105 unmapped.
    EXPECT_EQ(uses[koKey::kNoKey], 105);
}

TEST(KeyCodes, TypedCharacters) {
    struct Case {
        KeyCode key;
        char plain;
        char shifted;
    };
    // A 0 means the key types nothing, which also holds for codes outside the range such as -1 and
    // kCount. Enter gives a line feed with or without shift.
    const Case cases[] = {
        {koKey::kOemPlus, '=', '+'}, {koKey::kDigit1, '1', '!'},  {koKey::kDigit0, '0', ')'},
        {koKey::kA, 'a', 'A'},       {koKey::kNumpad7, '7', '7'}, {koKey::kOem5, '\\', '|'},
        {koKey::kOem7, '\'', '"'},   {koKey::kEnter, 0x0A, 0x0A}, {koKey::kSeparator, 0, 0},
        {koKey::kF1, 0, 0},          {koKey::kNoKey, 0, 0},       {-1, 0, 0},
        {koKey::kCount, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTypedCharacter(c.key, false), c.plain) << c.key;
        EXPECT_EQ(GetTypedCharacter(c.key, true), c.shifted) << c.key;
    }
}

} // namespace
