// Keyboard and mouse input on Windows under Wine: keys and mouse events injected with SendInput reach the
// virtual keyboard and mouse (window messages) and the per-device records (raw input); registration and the
// device list.
#include "win32_test_support.h"

#include "kos_input_device_record.h"
#include "kos_key_codes.h"
#include "kos_keyboard.h"
#include "kos_mouse.h"
#include "kos_raw_input_system.h"

#include <gtest/gtest.h>

namespace {

// Sends synthetic keys and mouse events through the operating system and checks that they arrive
// twice: at the virtual keyboard and mouse, and at the record of the raw device. The fixture adds
// an input system to the window fixture; it must be assigned to the window system before
// Initialize, and the window needs focus before anything is sent. Delivery is asynchronous, so
// tests send first and then call Pump, which handles messages until a condition holds. Button and
// key states can queue up, which is why some checks ask for the latest state instead.
struct RawInputFixture : win32_support::WindowFixture {
    void SetUp() override {
        WindowFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the setup would carry on without a usable window.
        if (HasFatalFailure()) {
            return;
        }
        koInputSystem* created = nullptr;
        ASSERT_EQ(koInputSystem::CreateInputSystem(&created, kPlatformWindows), 0);
        // The cast is valid because the factory was asked for the Windows platform.
        input = static_cast<koWindowsInputSystem*>(created);
        ASSERT_EQ(system->AssignInputSystem(input), 0);
        ASSERT_EQ(input->Initialize(), 0);
        // Injected keys go to whichever window has the focus, so this one must have it before the
        // first test sends any.
        SetForegroundWindow(Handle());
        SetFocus(Handle());
        // The condition is never met, so this only lets pending messages, such as those about
        // focus, be handled first.
        Pump([] { return false; }, 10);
    }

    void TearDown() override {
        // The input system goes before the window system it was assigned to.
        koInputSystem::DestroyInputSystem(reinterpret_cast<koInputSystem**>(&input));
        WindowFixture::TearDown();
    }

    static void SendKey(WORD virtualKey, bool up) {
        INPUT event = {};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = virtualKey;
        // The scan code is filled in to resemble a real key press; otherwise the event would carry
        // 0 there.
        event.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
        event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &event, sizeof(INPUT));
    }

    // Without the absolute flag, dx and dy are relative movement. The data argument carries the
    // wheel amount.
    static void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
        INPUT event = {};
        event.type = INPUT_MOUSE;
        event.mi.dx = dx;
        event.mi.dy = dy;
        event.mi.mouseData = data;
        event.mi.dwFlags = flags;
        SendInput(1, &event, sizeof(INPUT));
    }

    // The first raw (non-virtual) device of the type, or null.
    koInputDevice* RawDevice(int type) const {
        // Tests poll this through Pump, because a raw record may not exist until input has been
        // handled. Virtual devices are passed over, as they share the same list and types.
        for (int i = 0; i < input->GetDeviceCount(); ++i) {
            koInputDevice* device = input->GetDevice(i);
            if (!device->isVirtual && device->GetType() == type) {
                return device;
            }
        }
        return nullptr;
    }

    koWindowsInputSystem* input = nullptr;
};

TEST(Win32InputSystem, FactoryAndInitialiseWithoutWindowSystem) {
    // The dummy value shows that the refused platform below sets the pointer to null.
    koInputSystem* system = reinterpret_cast<koInputSystem*>(0x1);
    EXPECT_EQ(koInputSystem::CreateInputSystem(nullptr, kPlatformWindows), 1);
    EXPECT_EQ(koInputSystem::CreateInputSystem(&system, kPlatformSdlDesktop), 1);
    EXPECT_EQ(system, nullptr);
    ASSERT_EQ(koInputSystem::CreateInputSystem(&system, kPlatformWindows), 0);
    // There is no window system assigned, which is reported as 45 and leaves the device list
    // empty.
    EXPECT_EQ(system->Initialize(), 45);
    EXPECT_EQ(system->GetDeviceCount(), 0);
    koInputSystem::DestroyInputSystem(&system);
}

TEST_F(RawInputFixture, InjectedKeysReachTheVirtualAndTheRawKeyboard) {
    koKeyboard* keyboard = input->GetVirtualKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // The key stays down until later in the test, so both keyboards can be checked for the press.
    SendKey('A', false);
    ASSERT_TRUE(Pump([&] { return keyboard->IsKeyState(koKey::kA, koKeyState::Pressed); }));
    // Lower case, since shift is not held.
    EXPECT_STREQ(keyboard->typedText, "a");

    koInputDevice* raw = nullptr;
    // The condition also stores the device it finds, so raw is set once the wait succeeds.
    ASSERT_TRUE(Pump([&] { return (raw = RawDevice(koInputDeviceType::Keyboard)) != nullptr; }));
    koKeyboard* rawKeyboard = raw->GetAsKeyboard();
    ASSERT_NE(rawKeyboard, nullptr);
    EXPECT_TRUE(rawKeyboard->IsKeyState(koKey::kA, koKeyState::Pressed));
    EXPECT_TRUE(raw->connected);
    EXPECT_FALSE(raw->unbound);
    EXPECT_EQ(raw->GetName(), "KEYBOARD000");
    EXPECT_TRUE(input->GetKeyboardAggregator().IsKeyDown(koKey::kA));

    SendKey('A', true); // waits behind the unconsumed press: the latest state tells it arrived
    EXPECT_TRUE(Pump([&] { return keyboard->GetLatestState(koKey::kA) == koKeyState::Released; }));
    EXPECT_TRUE(Pump([&] { return rawKeyboard->GetLatestState(koKey::kA) == koKeyState::Released; }));
    // The virtual keyboard, the virtual mouse and one raw keyboard; a second record for the
    // release would make it 4.
    EXPECT_EQ(input->GetDeviceCount(), 3); // the same raw device record took the release
}

TEST_F(RawInputFixture, ShiftedKeysTypeTheirShiftedCharacter) {
    koKeyboard* keyboard = input->GetVirtualKeyboard();
    // Shift must go down before the digit and come up after it for the digit to count as shifted.
    SendKey(VK_SHIFT, false);
    SendKey('1', false);
    SendKey('1', true);
    SendKey(VK_SHIFT, true);
    // Shift's release was sent last, so its arrival means the earlier events have been handled
    // too.
    EXPECT_TRUE(Pump([&] { return keyboard->GetLatestState(koKey::kShift) == koKeyState::Released; }));
    // Exactly one character: neither shift nor the releases add any text.
    EXPECT_STREQ(keyboard->typedText, "!");
}

TEST_F(RawInputFixture, InjectedMouseReachesTheVirtualAndTheRawMouse) {
    const RECT client = ClientOnScreen();
    // Puts the pointer inside the client area first, so the small relative move that follows is
    // reported to this window.
    SetCursorPos(client.left + 40, client.top + 30);
    SendMouse(MOUSEEVENTF_MOVE, 5, 7);
    koMouse* mouse = input->GetVirtualMouse();
    // The exact position isn't checked, because pointer speed and acceleration settings can alter
    // a relative move.
    ASSERT_TRUE(Pump([&] { return mouse->GetX() != 0 || mouse->GetY() != 0; }));
    // Window and screen coordinates differ by the position of the client area, which has to agree
    // with what Windows reports.
    EXPECT_EQ(mouse->GetScreenX(), client.left + mouse->GetX());

    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(Pump([&] { return mouse->IsButtonDown(0); }));
    EXPECT_TRUE(mouse->ProcessMouseButton(0, koMouseButtonState::Pressed));

    koInputDevice* raw = nullptr;
    ASSERT_TRUE(Pump([&] { return (raw = RawDevice(koInputDeviceType::Mouse)) != nullptr; }));
    koMouse* rawMouse = raw->GetAsMouse();
    ASSERT_TRUE(Pump([&] { return rawMouse->IsButtonDown(0); }));
    EXPECT_TRUE(rawMouse->IsButtonDown(3)); // the left button's numbered slot too
    EXPECT_FALSE(rawMouse->IsButtonDown(1));

    SendMouse(MOUSEEVENTF_LEFTUP);
    // The wheel amount travels in an unsigned field, so a backward turn is cast. Both mice must
    // give back -120, not a huge positive number.
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
    EXPECT_TRUE(Pump([&] { return mouse->GetWheel() == -WHEEL_DELTA; }));
    EXPECT_TRUE(Pump([&] { return rawMouse->GetWheel() == -WHEEL_DELTA; }));
    EXPECT_TRUE(mouse->ProcessMouseButton(0, koMouseButtonState::Released));
}

TEST_F(RawInputFixture, AltAloneOpensNoWindowMenu) {
    // By default Windows answers a lone Alt press and release by activating the window's menu,
    // which would take over the keyboard.
    SendKey(VK_MENU, false);
    SendKey(VK_MENU, true);
    EXPECT_TRUE(Pump([&] { return input->GetVirtualKeyboard()->GetLatestState(koKey::kAlt) == koKeyState::Released; }));
    // Alt is held around F4 to form the usual shortcut for closing a window, which must not take
    // effect here.
    SendKey(VK_MENU, false);
    SendKey(VK_F4, false);
    SendKey(VK_F4, true);
    SendKey(VK_MENU, true);
    // There is no event to wait for, so messages are handled for a while to give an unwanted close
    // the chance to happen.
    Pump([] { return false; }, 20);
    EXPECT_TRUE(window->IsOpen());
}

TEST_F(RawInputFixture, DeviceChecksKeepListedDevicesAndDropVanishedOnes) {
    SendKey('B', false);
    SendKey('B', true);
    koInputDevice* raw = nullptr;
    ASSERT_TRUE(Pump([&] { return (raw = RawDevice(koInputDeviceType::Keyboard)) != nullptr; }));
    EXPECT_EQ(input->CheckDeviceStatus(nullptr), 1);
    EXPECT_EQ(input->CheckAllDevices(), 0);
    // Comparing addresses shows that the record was kept, not dropped and created again.
    EXPECT_EQ(RawDevice(koInputDeviceType::Keyboard), raw); // still listed by the system

    // A record bound to no listed device goes; one with users stays, disconnected.
    koInputDevice* stale = input->CreateDevice(koInputDeviceType::Mouse, -1);
    koInputDevice* kept = input->CreateDevice(koInputDeviceType::Keyboard, -1);
    // Marks the record as in use, which is what makes the check below disconnect it instead of
    // removing it.
    kept->dependencyCount = 1;
    const int before = input->GetDeviceCount();
    EXPECT_EQ(input->CheckDeviceStatus(stale), 0);
    // The unused record has left the list, so stale must not be used from here on.
    EXPECT_EQ(input->GetDeviceCount(), before - 1);
    EXPECT_EQ(input->CheckDeviceStatus(kept), 0);
    EXPECT_FALSE(kept->connected);
    // The count has not dropped again: the record in use is still listed, only marked as
    // disconnected.
    EXPECT_EQ(input->GetDeviceCount(), before - 1);
}

} // namespace
