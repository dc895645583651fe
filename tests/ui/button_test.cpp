// The hit button: hit shapes and their gates, refused presses and their notices, release and click flags, and
// the auto-repeat timeline.
#include "ui/button.h"
#include "ui_harness.h"

#include "kos_key_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Exercises one hit button on a headless harness, either by calling its hit test directly or by
// feeding mouse and key input and running whole frames. Hit-test checks change position, shape and
// flags between calls and need no frame in between; press checks queue input, run a frame and then
// look at the button. Flags that last a single frame are read in a callback run within the step,
// while Held and ClickLatched are read after it. The harness recorder collects posted notices, so
// it is cleared before a press whose notices are compared.
constexpr int32_t kKeyA = koKey::kA;

struct ButtonFixture : ::testing::Test {
    // Places the button so that the pointer, resting at the world origin, lies at local (x, y).
    void PointAt(float x, float y) { button->transform.SetPosition({-x, -y, 0.0f, 1.0f}); }

    // Declared ahead of the button because members are initialised in declaration order and the
    // button's initialiser already calls into the harness.
    uitest::UiHarness ui;
    Button* button = ui.Create<Button>();
};

// Edges count as hits: with Width 0.02 the half width is 0.01, so x = 0.01 hits and 0.0101 misses,
// and with Height 0.004 the same holds for y = 0.002 and 0.0021. A hot key adds a condition on top
// of the shape, so the same centre point misses with the key up and hits with it held.
TEST_F(ButtonFixture, HitShapes) {
    struct Case {
        const char* what;
        int32_t shape;
        float x, y;
        bool expected;
        int32_t hotKey = kNoHotKey;
        bool keyHeld = false;
    };
    const float r = 0.01f; // inside the ring of radii 0.005 .. 0.015
    const Case cases[] = {
        {"rectangle, right edge", Button::kRectangle, 0.01f, 0.0f, true},
        {"rectangle, just past the right edge", Button::kRectangle, 0.0101f, 0.0f, false},
        {"rectangle, left edge", Button::kRectangle, -0.01f, 0.0f, true},
        {"rectangle, top edge", Button::kRectangle, 0.0f, 0.002f, true},
        {"rectangle, just above the top edge", Button::kRectangle, 0.0f, 0.0021f, false},
        {"ring, inside the band", Button::kRing, 0.0f, r, true},
        {"ring, in the hole", Button::kRing, 0.0f, 0.004f, false},
        {"ring, outside", Button::kRing, 0.016f, 0.0f, false},
        {"wrapping sector at 6.0 rad", Button::kSector, r * std::cos(6.0f), r * std::sin(6.0f), true},
        {"wrapping sector at 0.2 rad", Button::kSector, r * std::cos(0.2f), r * std::sin(0.2f), true},
        {"wrapping sector misses at 3.0 rad", Button::kSector, r * std::cos(3.0f), r * std::sin(3.0f), false},
        {"sector angle in the hole", Button::kSector, 0.004f * std::cos(0.2f), 0.004f * std::sin(0.2f), false},
        {"unknown shape never hits", 7, 0.0f, 0.0f, false},
        {"hot key up", Button::kRectangle, 0.0f, 0.0f, false, kKeyA, false},
        {"hot key held", Button::kRectangle, 0.0f, 0.0f, true, kKeyA, true},
    };
    // The sizes of the different shapes can be set together because each shape reads its own: the
    // rectangle cases pass well inside the ring's hole, and the ring cases lie above the
    // rectangle's top edge.
    button->Width = 0.02f;
    button->Height = 0.004f;
    button->InnerRadius = 0.005f;
    button->OuterRadius = 0.015f;
    // The start is greater than the end, so the sector runs from 5.5 through 2π (about 6.283) and
    // on to 0.5. An angle hits when it is past the start or before the end: 6.0 and 0.2 qualify,
    // 3.0 does neither.
    button->SectorStart = 5.5f;
    button->SectorEnd = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->HitShape = c.shape;
        button->HotKey = c.hotKey;
        ui.keyboard.UpdateKeyStates(); // each case in a frame of its own: the last case's key change has aged
        if (c.keyHeld) {
            ui.HoldKey(c.hotKey);
        } else {
            // Names the key itself, since c.hotKey is kNoHotKey in most cases and would leave the
            // real key untouched.
            ui.ReleaseKey(kKeyA);
        }
        PointAt(c.x, c.y);
        EXPECT_EQ(button->HitTest(), c.expected);
    }
}

// Each flag is flipped and flipped back rather than set, because InputEnabled starts true while
// the others start false. The hit test must fail after the first flip and succeed after the
// second, which ties the refusal to that flag alone and leaves a clean state for the next case.
// The holder's flags show that a parent's Hidden and InputBlocked reach the child.
TEST(Button, GatesBeforeTheShape) {
    uitest::UiHarness ui;
    GameObject* holder = ui.Create<GameObject>();
    Button* button = holder->AddChild<Button>();
    button->Width = button->Height = 0.01f;
    // Without this baseline a button that never hits would pass the refusal half of the loop.
    ASSERT_TRUE(button->HitTest());
    struct Case {
        const char* what;
        bool* flag;
    };
    const Case cases[] = {{"hidden", &button->Hidden},
                          {"hidden parent", &holder->Hidden},
                          {"input disabled", &button->InputEnabled},
                          {"blocked", &button->InputBlocked},
                          {"blocked parent", &holder->InputBlocked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *c.flag = !*c.flag;
        EXPECT_FALSE(button->HitTest());
        *c.flag = !*c.flag;
        EXPECT_TRUE(button->HitTest());
    }
}

TEST(Button, HotKeysFromCharacters) {
    struct Case {
        char character;
        int32_t key;
    };
    // Upper and lower case give the same key, and letter codes are contiguous, so 'z' is kA + 25.
    // The last two characters lie outside ASCII; where char is signed they are negative (-80 and
    // -23), so the lookup must cope with values below zero and still return kNoHotKey.
    const Case cases[] = {{'a', koKey::kA},      {'A', koKey::kA}, {'z', koKey::kA + 25}, {'0', koKey::kDigit0},
                          {'8', koKey::kDigit8}, {' ', kNoHotKey}, {'\xB0', kNoHotKey},   {'\xE9', kNoHotKey}};
    for (const Case& c : cases) {
        // The cast prints the character's number on failure, as the raw byte may not be printable.
        EXPECT_EQ(KeyCodeForCharacter(c.character), c.key) << static_cast<int>(c.character);
    }
}

// Hover follows the hit test: the pointer does not move between the two checks, so only the key
// can make the button the hovered object.
TEST_F(ButtonFixture, HotKeyGatesHover) {
    button->Width = button->Height = 0.01f;
    button->HotKey = kKeyA;
    ui.Step(2);
    EXPECT_EQ(ui.app.GetHoveredObject(), nullptr) << "the pointer rests on the button but the key is up";
    ui.HoldKey(kKeyA);
    ui.Step();
    EXPECT_EQ(ui.app.GetHoveredObject(), button);
}

TEST_F(ButtonFixture, RefusedPressPerStatePostsItsNotice) {
    button->Width = button->Height = 0.01f;
    ui.Step();
    struct Case {
        int32_t state;
        // Sets both the button's DisableWhenPaused and the mode's pause. States 0 and 8 appear
        // once without it and once with it, which shows that a state that normally accepts a press
        // is refused when both are on.
        bool modePausedUnderDisable;
        const char* notice; // null: accepted
    };
    const Case cases[] = {
        {0, false, nullptr},       {1, false, nullptr},       {8, false, nullptr},      {2, false, "GAME PAUSED"},
        {3, false, "GAME PAUSED"}, {9, false, "GAME PAUSED"}, {4, false, "NO ACCESS"},  {5, false, "NO ACCESS"},
        {6, false, "NO ACCESS"},   {7, false, "NO ACCESS"},   {0, true, "GAME PAUSED"}, {8, true, "GAME PAUSED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << (c.modePausedUnderDisable ? " paused" : ""));
        button->InteractionState = c.state;
        button->DisableWhenPaused = c.modePausedUnderDisable;
        ui.SetModePaused(c.modePausedUnderDisable);
        // Drops notices from earlier cases, so the titles compared below come from this press
        // alone.
        ui.recorder.Clear();
        bool pressed = false;
        ui.PressMouse();
        // Pressed is sampled during the frame because it does not outlast it; Held stays up until
        // the release and can be read afterwards.
        ui.StepWith([&] { pressed = button->Pressed; });
        EXPECT_EQ(button->Held, c.notice == nullptr);
        EXPECT_EQ(pressed, c.notice == nullptr);
        const std::vector<std::string> expected =
            (c.notice == nullptr) ? std::vector<std::string>{} : std::vector<std::string>{c.notice};
        EXPECT_EQ(ui.recorder.NoticeTitles(), expected);
        // The release must be stepped through before the next case, or the following press would
        // find the button still down and not count as a new one.
        ui.ReleaseMouse();
        ui.Step();
        EXPECT_FALSE(button->Held);
    }
    // The recorder is cleared at the start of a case and not at its end, so the notice of the last
    // case (state 8, paused) is still there. The assertion also keeps back() from being called on
    // an empty list.
    ASSERT_FALSE(ui.recorder.notices.empty());
    const NotificationRequest& notice = ui.recorder.notices.back();
    EXPECT_EQ(notice.Text, "Simulation controls can't be adjusted while paused.");
    EXPECT_EQ(notice.Icon, "IconWarning");
    EXPECT_EQ(notice.Sound, "RejectedTransaction_01");
    EXPECT_TRUE(notice.PlaySound && notice.MuteRepeatedSound && notice.UniqueTitle);
}

TEST_F(ButtonFixture, ReleaseInARefusingStateEndsHeldAndReportsNothing) {
    button->Width = button->Height = 0.01f;
    ui.Step();
    ui.PressMouse();
    ui.Step();
    ASSERT_TRUE(button->Held);
    // The state changes between press and release, so the press was accepted and only the release
    // meets the refusal.
    button->InteractionState = 5;
    ui.ReleaseMouse();
    // Both start as true, the opposite of what is expected, so the test fails if the callback
    // never writes them.
    bool released = true;
    bool clicked = true;
    ui.StepWith([&] {
        released = button->Released;
        clicked = button->Clicked;
    });
    EXPECT_FALSE(button->Held);
    EXPECT_FALSE(released);
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(button->ClickLatched);
}

TEST_F(ButtonFixture, ClickFlagsAndTheLatch) {
    button->Width = button->Height = 0.01f;
    ui.Step();

    // First pass: press on the button, release off it. Released does not depend on where the
    // pointer is, Clicked does, and a release that is no click must not set the latch either.
    ui.PressMouse();
    ui.Step();
    ui.MoveMouse(200, 0); // 0.02 world units: off the button
    ui.ReleaseMouse();
    bool released = false;
    bool clicked = true;
    ui.StepWith([&] {
        released = button->Released;
        clicked = button->Clicked;
    });
    EXPECT_TRUE(released) << "released anywhere";
    EXPECT_FALSE(clicked) << "but not over the button";
    EXPECT_FALSE(button->ClickLatched);

    ui.MoveMouse(0, 0);
    ui.PressMouse();
    ui.Step();
    ui.ReleaseMouse();
    // clicked is still false from the first pass, so a true value can only come from this release.
    ui.StepWith([&] { clicked = button->Clicked; });
    EXPECT_TRUE(clicked);
    ui.Step(5);
    EXPECT_FALSE(button->Clicked) << "a one-frame flag";
    EXPECT_TRUE(button->ClickLatched) << "kept until the owner consumes it";
}

TEST_F(ButtonFixture, AutoRepeatTimelineAtSixtyFramesPerSecond) {
    button->Width = button->Height = 0.01f;
    button->AutoRepeat = true;
    ui.Step();
    ui.PressMouse();
    std::vector<int> firing;
    // Frame 0 is the press frame. At 60 frames per second 0.25 s is 15 frames and 0.05 s is 3, so
    // the first repeat comes at 15 + 3 = 18 and the next at 18 + 1 + 3 = 22.
    for (int frame = 0; frame <= 24; ++frame) { // 0.4 s after the press frame
        ui.StepWith([&] {
            if (button->Pressed) {
                firing.push_back(frame);
            }
        });
    }
    // The press; the 0.25 s delay runs out in frame 15 and arms the interval, which fires three frames later
    // and then every 0.05 s plus the frame that re-arms it.
    EXPECT_EQ(firing, (std::vector<int>{0, 18, 22}));
    // Carries on with the same frame numbers and the same list; the steady period of four frames
    // gives 26 and 30.
    for (int frame = 25; frame <= 30; ++frame) {
        ui.StepWith([&] {
            if (button->Pressed) {
                firing.push_back(frame);
            }
        });
    }
    EXPECT_EQ(firing, (std::vector<int>{0, 18, 22, 26, 30}));
    ui.ReleaseMouse();
    ui.Step();
    bool pressed = true;
    // The callback overwrites pressed, so the check sees the last value written; starting from
    // true catches a callback that did not run.
    ui.StepWith([&] { pressed = button->Pressed; }, 20);
    EXPECT_FALSE(pressed);
}

} // namespace
