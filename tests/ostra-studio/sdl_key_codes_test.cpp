// The SDL scancode table, through to engine key codes.
#include "kos_key_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, SdlScancodesReachEngineKeys) {
    // SDL scancode numbers follow the USB HID usage table.
    struct Case {
        int scancode;
        KeyCode key;
    };
    const Case cases[] = {
        {4, koKey::kA},
        {29, koKey::kZ},
        {30, koKey::kDigit1},
        {39, koKey::kDigit0},
        {40, koKey::kEnter},
        {41, koKey::kEscape},
        {44, koKey::kSpace},
        {46, koKey::kOemPlus},
        {51, koKey::kOem1},
        {58, koKey::kF1},
        {79, koKey::kRight},
        {93, koKey::kNumpad5},
        {98, koKey::kNumpad0},
        {225, koKey::kShift},
        {229, koKey::kShift},
        {224, koKey::kControl},
        {230, koKey::kAlt},
        {227, koKey::kLeftWindows},
        {261, koKey::kMediaPlayPause},
        // No virtual key: unknown, international keys, and numbers outside SDL's range.
        {0, koKey::kNoKey},
        {135, koKey::kNoKey},
        {-5, koKey::kNoKey},
        {512, koKey::kNoKey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapVirtualKey(SdlScancodeToVirtualKey(c.scancode)), c.key) << c.scancode;
    }
}

} // namespace
