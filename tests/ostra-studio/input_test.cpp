// Input system: key and button state machines, typed text, aggregators and the device registry. Headless: the
// virtual devices are fed through the window-message entry points.
#include "kos_input_system.h"
#include "kos_key_codes.h"
#include "kos_window_system.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// These are Windows virtual-key codes, the numbers OnKeyMessage takes, while the keyboard's own
// methods take koKey values. Letter codes are consecutive, so kVkA + 1 is B.
constexpr int kVkA = 0x41;
constexpr int kVkShift = 0x10;
constexpr int kVk1 = 0x31;
constexpr int kVkOemPlus = 0xBB;

// An input system linked to a window system that never opens a display.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The window system must be assigned before Initialize: without it Initialize returns 45
        // and there is no virtual keyboard, as the last test in this file shows.
        ASSERT_EQ(koWindowSystem::CreateWindowSystem(&windows, kPlatformSdlDesktop), 0);
        ASSERT_EQ(koInputSystem::CreateInputSystem(&input, kPlatformSdlDesktop), 0);
        ASSERT_EQ(windows->AssignInputSystem(input), 0);
        ASSERT_EQ(input->Initialize(), 0);
        keyboard = input->GetVirtualKeyboard();
        mouse = input->GetVirtualMouse();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_NE(mouse, nullptr);
    }
    void TearDown() override {
        // Teardown runs in reverse order of creation, so the input system goes while the window
        // system it is linked to still exists.
        koInputSystem::DestroyInputSystem(&input);
        koWindowSystem::DestroyWindowSystem(&windows);
    }
    // A device as the first input from it would leave it: bound and connected.
    koInputDevice* ConnectNewDevice(int type) {
        // The -1 leaves the device number to the input system. The numbering test gets 0 for the
        // first such keyboard, even with number 500 already in use.
        koInputDevice* device = input->CreateDevice(type, -1);
        device->connected = true;
        device->unbound = false;
        return device;
    }

    koWindowSystem* windows = nullptr;
    koInputSystem* input = nullptr;
    koKeyboard* keyboard = nullptr;
    koMouse* mouse = nullptr;
};

// Age stands for one frame passing, through UpdateKeyStates. ConsumePress has to succeed wherever
// it appears, while the result of ConsumeRelease is not checked, because one case uses it on a key
// that is still Pressed and expects no change.
enum class Step { Down, Repeat, Up, ConsumePress, ConsumeRelease, Age };

TEST_F(InputFixture, KeyStateMachine) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int state;
        const char* typed;
    };
    // In the two-tap case the messages are press, release, press, release. Consuming the first
    // press brings up Released, and consuming that brings up the second press, so the key ends as
    // Pressed with "aa" typed. Ageing steps through a queue in the same way: down, up, age, age
    // ends at Up.
    const Case cases[] = {
        {"press", {Step::Down}, koKeyState::Pressed, "a"},
        {"repeat before consumption types again", {Step::Down, Step::Repeat, Step::Repeat}, koKeyState::Pressed, "aaa"},
        {"repeat after consumption keeps down", {Step::Down, Step::ConsumePress, Step::Repeat}, koKeyState::Down, "a"},
        {"repeat after ageing keeps down", {Step::Down, Step::Age, Step::Repeat}, koKeyState::Down, "a"},
        {"release", {Step::Down, Step::ConsumePress, Step::Up}, koKeyState::Released, "a"},
        {"consume release", {Step::Down, Step::ConsumePress, Step::Up, Step::ConsumeRelease}, koKeyState::Up, "a"},
        {"age release", {Step::Down, Step::Age, Step::Up, Step::Age}, koKeyState::Up, "a"},
        {"wrong consumption changes nothing", {Step::Down, Step::ConsumeRelease}, koKeyState::Pressed, "a"},
        {"second press", {Step::Down, Step::Up, Step::Age, Step::Age, Step::Down}, koKeyState::Pressed, "aa"},
        // A tap inside one frame: the press is seen first, its release waits behind it.
        {"tap keeps the press", {Step::Down, Step::Up}, koKeyState::Pressed, "a"},
        {"tap's release follows the consumed press",
         {Step::Down, Step::Up, Step::ConsumePress},
         koKeyState::Released,
         "a"},
        {"tap's release follows the aged press", {Step::Down, Step::Up, Step::Age}, koKeyState::Released, "a"},
        {"tap is over after two frames", {Step::Down, Step::Up, Step::Age, Step::Age}, koKeyState::Up, "a"},
        {"repeat behind a waiting press types but queues nothing",
         {Step::Down, Step::Up, Step::Down, Step::Repeat, Step::Age, Step::Age},
         koKeyState::Pressed,
         "aaa"},
        {"two taps in one frame are two presses",
         {Step::Down, Step::Up, Step::Down, Step::Up, Step::ConsumePress, Step::ConsumeRelease},
         koKeyState::Pressed,
         "aa"},
    };
    const int key = koKey::kA;
    for (const Case& c : cases) {
        // Each case needs an untouched keyboard, or typed text and waiting transitions would leak
        // into the next one. gtest has already run SetUp once, so the loop tears down first, and
        // gtest's own TearDown handles the last pair.
        TearDown();
        SetUp();
        for (Step step : c.steps) {
            switch (step) {
            case Step::Down:
                input->OnKeyMessage(kVkA, true, false);
                break;
            case Step::Repeat:
                input->OnKeyMessage(kVkA, true, true);
                break;
            case Step::Up:
                input->OnKeyMessage(kVkA, false, false);
                break;
            case Step::ConsumePress:
                EXPECT_TRUE(keyboard->ProcessKeyTransition(key, koKeyState::Pressed)) << c.name;
                break;
            case Step::ConsumeRelease:
                keyboard->ProcessKeyTransition(key, koKeyState::Released);
                break;
            case Step::Age:
                keyboard->UpdateKeyStates();
                break;
            }
        }
        // The state checked is the one at the front of the queue. After a tap it is still Pressed
        // although the key is physically up.
        EXPECT_TRUE(keyboard->IsKeyState(key, c.state)) << c.name;
        EXPECT_EQ(std::string(keyboard->typedText), c.typed) << c.name;
        // Both Pressed and Down count as down, so a tap whose press has not been consumed or aged
        // still reads as down.
        EXPECT_EQ(keyboard->IsKeyDown(key), c.state == koKeyState::Down || c.state == koKeyState::Pressed) << c.name;
    }
}

TEST_F(InputFixture, ShiftedCharacters) {
    input->OnKeyMessage(kVk1, true, false);
    input->OnKeyMessage(kVkShift, true, false);
    input->OnKeyMessage(kVk1, true, false);
    input->OnKeyMessage(kVkOemPlus, true, false);
    input->OnKeyMessage(kVkShift, false, false);
    input->OnKeyMessage(kVkOemPlus, true, false);
    // The 1 key gives "1" before shift and "!" with it; the plus key gives "+" with shift and "="
    // after its release. The character follows the latest shift state, not the visible one, which
    // is still Pressed when "=" is typed.
    EXPECT_EQ(std::string(keyboard->typedText), "1!+=");
    EXPECT_TRUE(keyboard->IsKeyState(koKey::kShift, koKeyState::Pressed)); // its release waits behind the press
    EXPECT_EQ(keyboard->GetLatestState(koKey::kShift), koKeyState::Released);
}

TEST_F(InputFixture, TypedTextKeepsTheLast255Characters) {
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        // The letters run through the alphabet, so the kept text shows exactly which characters
        // were dropped: of 300 typed, the first 45 go and the last 255 stay in order.
        const int letter = i % 26;
        input->OnKeyMessage(kVkA + letter, true, false);
        // No key state is consumed or aged in this loop, so transitions pile up at each key. Text
        // is added as the messages arrive and must stay complete regardless.
        input->OnKeyMessage(kVkA + letter, false, false);
        expected += static_cast<char>('a' + letter);
    }
    EXPECT_EQ(keyboard->typedCount, 255);
    EXPECT_EQ(std::string(keyboard->typedText), expected.substr(expected.size() - 255));
}

TEST_F(InputFixture, OutOfRangeKeysAndButtonsAreIgnored) {
    // The two codes lie just below and just above the range 0 to 255. kKeyCount, used next, is the
    // first index past the key table.
    input->OnKeyMessage(-1, true, false);
    input->OnKeyMessage(256, true, false);
    keyboard->SetKeyState(koKeyboard::kKeyCount, koKeyState::Pressed, 0);
    // Queries outside the range answer false, even when the state asked for is Up.
    EXPECT_FALSE(keyboard->IsKeyDown(-5));
    EXPECT_FALSE(keyboard->ProcessKeyTransition(1000, koKeyState::Up));
    input->OnMouseButton(8, true);
    input->OnMouseButton(-1, true);
    EXPECT_FALSE(mouse->IsButtonDown(8));
    EXPECT_FALSE(mouse->ProcessMouseButton(-1, koMouseButtonState::Up));
    // An ignored key must not leave a character behind either.
    EXPECT_EQ(keyboard->typedCount, 0);
}

TEST_F(InputFixture, MouseButtonsPositionAndWheel) {
    input->OnMouseButton(0, true);
    input->OnMouseButton(2, true);
    EXPECT_EQ(mouse->GetButtonState(0), koMouseButtonState::Pressed);
    EXPECT_TRUE(mouse->IsButtonDown(2));
    // Consuming works only on the state in front: asking for a release while the press is there
    // returns false and leaves the press in place for the next line.
    EXPECT_FALSE(mouse->ProcessMouseButton(0, koMouseButtonState::Released));
    EXPECT_TRUE(mouse->ProcessMouseButton(0, koMouseButtonState::Pressed));
    EXPECT_EQ(mouse->GetButtonState(0), koMouseButtonState::Down);
    // The press was already consumed, so nothing is in front of this release and it shows at once.
    // Consuming it takes the button from Released to Up.
    input->OnMouseButton(0, false);
    EXPECT_FALSE(mouse->IsButtonDown(0));
    EXPECT_TRUE(mouse->ProcessMouseButton(0, koMouseButtonState::Released));
    EXPECT_EQ(mouse->GetButtonState(0), koMouseButtonState::Up);

    // A click inside one frame: press, then release, each consumed once and in that order.
    input->OnMouseButton(1, true);
    input->OnMouseButton(1, false);
    EXPECT_FALSE(mouse->ProcessMouseButton(1, koMouseButtonState::Released));
    EXPECT_TRUE(mouse->ProcessMouseButton(1, koMouseButtonState::Pressed));
    EXPECT_TRUE(mouse->ProcessMouseButton(1, koMouseButtonState::Released));
    EXPECT_FALSE(mouse->ProcessMouseButton(1, koMouseButtonState::Pressed));
    EXPECT_EQ(mouse->GetButtonState(1), koMouseButtonState::Up);
    // A burst longer than the queue keeps its order and ends in the button's real state.
    for (int i = 0; i < 20; ++i) {
        // Twenty clicks are 40 transitions with nothing consumed in between.
        input->OnMouseButton(1, true);
        input->OnMouseButton(1, false);
    }
    int presses = 0;
    int releases = 0;
    // Each round takes at most one press and one release, so 40 rounds are enough to drain
    // whatever the queue kept. The two counters prove the alternation: after a press there is one
    // more press than releases, after a release they are equal.
    for (int i = 0; i < 40; ++i) {
        if (mouse->ProcessMouseButton(1, koMouseButtonState::Pressed)) {
            ++presses;
            EXPECT_EQ(presses, releases + 1);
        }
        if (mouse->ProcessMouseButton(1, koMouseButtonState::Released)) {
            ++releases;
            EXPECT_EQ(presses, releases);
        }
    }
    // How many clicks survive depends on the queue's length, so only a lower bound is checked. The
    // final state must be Up because the last message was a release.
    EXPECT_GE(presses, 3);
    EXPECT_EQ(mouse->GetButtonState(1), koMouseButtonState::Up);

    input->OnMouseMove(12, 34, 112, 134);
    // The position is absolute, so the second move replaces the first. The first pair is the
    // position in the window, the second pair the one on the screen.
    input->OnMouseMove(15, 30, 115, 130);
    EXPECT_EQ(mouse->GetX(), 15);
    EXPECT_EQ(mouse->GetY(), 30);
    EXPECT_EQ(mouse->GetScreenX(), 115);
    EXPECT_EQ(mouse->GetScreenY(), 130);
    input->OnMouseWheel(240);
    input->OnMouseWheel(-120);
    // Unlike the position, the wheel adds up: 240 - 120 = 120.
    EXPECT_EQ(mouse->GetWheel(), 120);

    // Counters wrap instead of overflowing; the difference between two readings stays right across the wrap.
    const int before = mouse->GetWheel();
    input->OnMouseWheel(INT_MAX);
    input->OnMouseWheel(120);
    // Both readings are cast to unsigned before subtracting, since a signed difference could
    // overflow. The counter moved by INT_MAX + 120 in two steps, and the unsigned difference gives
    // exactly that.
    EXPECT_EQ(static_cast<unsigned>(mouse->GetWheel()) - static_cast<unsigned>(before), INT_MAX + 120u);
    mouse->UpdatePosition(INT_MAX, 0, true);
    // The true argument makes the move relative: 15 + INT_MAX passes the top by 15, and as the
    // first step past it is INT_MIN, the result is INT_MIN + 14.
    EXPECT_EQ(mouse->GetX(), INT_MIN + 14);
}

TEST_F(InputFixture, AggregatorsAnswerForEveryDevice) {
    koInputDevice* second = ConnectNewDevice(koInputDeviceType::Keyboard);
    koInputDevice* secondMouse = ConnectNewDevice(koInputDeviceType::Mouse);
    koKeyboardAggregator& keyboards = input->GetKeyboardAggregator();
    koMouseAggregator& mice = input->GetMouseAggregator();
    ASSERT_EQ(keyboards.GetKeyboardCount(), 2);
    ASSERT_EQ(mice.GetMouseCount(), 2);

    second->GetAsKeyboard()->SetKeyState(koKey::kB, koKeyState::Pressed, 0);
    keyboard->SetKeyState(koKey::kB, koKeyState::Pressed, 0);
    EXPECT_TRUE(keyboards.IsKeyDown(koKey::kB));
    EXPECT_TRUE(keyboards.IsKeyState(koKey::kB, koKeyState::Up)); // its own records stay up
    // One call consumes the press on one keyboard only. The second keyboard still holds its own
    // press, so another call could consume that one.
    EXPECT_TRUE(keyboards.ProcessKeyTransition(koKey::kB, koKeyState::Pressed));
    EXPECT_TRUE(keyboard->IsKeyState(koKey::kB, koKeyState::Down)); // the first keyboard answered
    EXPECT_TRUE(second->GetAsKeyboard()->IsKeyState(koKey::kB, koKeyState::Pressed));

    keyboards.SetKeyState(koKey::kC, koKeyState::Pressed, 0);
    // The "b" came from the press set on this device directly, the "c" from the press set on the
    // aggregator, which passes it on.
    EXPECT_EQ(std::string(second->GetAsKeyboard()->typedText), "bc");

    mouse->UpdatePosition(10, 20, false);
    mouse->SetScreenPosition(7, 8);
    secondMouse->GetAsMouse()->UpdatePosition(3, 4, true);
    secondMouse->GetAsMouse()->UpdateWheel(120);
    // Positions are summed over the mice: 10 + 3 = 13 and 20 + 4 = 24.
    EXPECT_EQ(mice.GetX(), 13);
    EXPECT_EQ(mice.GetY(), 24);
    EXPECT_EQ(mice.GetWheel(), 120);
    EXPECT_EQ(mice.GetScreenX(), 7);

    second->GetAsKeyboard()->SetKeyState(koKey::kD, koKeyState::Pressed, 0);
    EXPECT_TRUE(keyboards.IsKeyDown(koKey::kD));
    input->DisconnectDevice(second);
    input->DisconnectDevice(secondMouse);
    EXPECT_EQ(keyboards.GetKeyboardCount(), 1);
    EXPECT_EQ(mice.GetMouseCount(), 1);
    // The key was never released, but its keyboard is gone from the aggregator, so a device
    // unplugged with a key held cannot leave that key stuck down.
    EXPECT_FALSE(keyboards.IsKeyDown(koKey::kD));
}

TEST_F(InputFixture, DeviceNamesAndNumbering) {
    koInputDevice* virtualKeyboard = input->GetVirtualKeyboardDevice();
    EXPECT_EQ(std::string(virtualKeyboard->GetName()), "VIRTUAL_KEYBOARD");
    EXPECT_EQ(virtualKeyboard->deviceIndex, -1);
    EXPECT_TRUE(virtualKeyboard->connected);
    EXPECT_TRUE(virtualKeyboard->isVirtual);
    EXPECT_EQ(std::string(input->GetVirtualMouseDevice()->GetName()), "VIRTUAL_MOUSE");

    // A connected keyboard with a number far beyond the device count must not be marked outside the table.
    koInputDevice* farAway = input->CreateDevice(koInputDeviceType::Keyboard, 500);
    farAway->connected = true;
    EXPECT_EQ(std::string(farAway->GetName()), "KEYBOARD500");

    koInputDevice* first = ConnectNewDevice(koInputDeviceType::Keyboard);
    koInputDevice* second = ConnectNewDevice(koInputDeviceType::Keyboard);
    koInputDevice* firstMouse = ConnectNewDevice(koInputDeviceType::Mouse);
    // Numbers are counted separately for each device type and padded to three digits, so the first
    // mouse is 000 although two keyboards already have numbers.
    EXPECT_EQ(std::string(first->GetName()), "KEYBOARD000");
    EXPECT_EQ(std::string(second->GetName()), "KEYBOARD001");
    EXPECT_EQ(std::string(firstMouse->GetName()), "MOUSE000");

    // A long UTF-8 product name is kept whole, not cut at a byte count in the middle of a character.
    const std::string longName = std::string(300, 'x') + "\xc3\xa9";
    firstMouse->SetName(longName);
    EXPECT_EQ(firstMouse->GetName(), longName);
    EXPECT_TRUE(second->unbound == false && second->GetAsKeyboard() != nullptr);
    EXPECT_EQ(second->GetAsMouse(), nullptr);

    const int count = input->GetDeviceCount();
    input->DisconnectDevice(first);
    EXPECT_EQ(input->GetDeviceCount(), count - 1);
    koInputDevice* third = ConnectNewDevice(koInputDeviceType::Keyboard);
    // The lowest free number is given out again: 0 was freed by the disconnect while 1 is still
    // held by the second keyboard.
    EXPECT_EQ(third->deviceIndex, 0);

    // A device with users stays listed, disconnected, and its number becomes free.
    third->dependencyCount = 1;
    input->DisconnectDevice(third);
    // The index is the device's place in the list, whereas deviceIndex is its number within its
    // type. The place is kept while the device has users; the number can go to a new keyboard at
    // once.
    EXPECT_EQ(input->GetDevice(third->index), third);
    EXPECT_FALSE(third->connected);
    EXPECT_EQ(ConnectNewDevice(koInputDeviceType::Keyboard)->deviceIndex, 0);

    EXPECT_EQ(input->CheckDeviceStatus(nullptr), 1);
    EXPECT_EQ(input->CheckAllDevices(), 0);
}

TEST(InputSystem, FactoryAndInitializeCodes) {
    // The pointer starts as a non-null dummy so that the loop can prove a refused platform sets it
    // to null. It is never dereferenced.
    koInputSystem* input = reinterpret_cast<koInputSystem*>(0x1);
    EXPECT_EQ(koInputSystem::CreateInputSystem(nullptr, kPlatformSdlDesktop), 1);
    for (int platform : {static_cast<int>(kPlatformWindows), 7}) {
        EXPECT_EQ(koInputSystem::CreateInputSystem(&input, platform), 1) << platform;
        EXPECT_EQ(input, nullptr) << platform;
    }
    ASSERT_EQ(koInputSystem::CreateInputSystem(&input, kPlatformSdlDesktop), 0);
    EXPECT_EQ(input->GetTypeName(), std::string("INPUT_SYSTEM"));
    // No window system was assigned, so Initialize fails with 45 and creates no devices, not even
    // the virtual ones.
    EXPECT_EQ(input->Initialize(), 45);
    EXPECT_EQ(input->GetDeviceCount(), 0);
    EXPECT_EQ(input->GetVirtualKeyboard(), nullptr);
    input->OnKeyMessage(kVkA, true, false); // no virtual keyboard yet: ignored
    koInputSystem::DestroyInputSystem(&input);
}

} // namespace
