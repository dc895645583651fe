// The Win32 window system under Wine: factory, monitors, a real window's placement in client values, resize,
// fullscreen and back, close once through every path, cursor visibility and the coordinate flip.
#include "win32_test_support.h"

#include "kos_input_system.h"

#include <gtest/gtest.h>

namespace {

using win32_support::CountingHandler;
using win32_support::WindowFixture;

// Runs without the fixture because it needs to see the factory before any window system exists.
TEST(Win32WindowSystem, FactoryAcceptsOnlyWindowsAndOneInstance) {
    // Starts as a non-null dummy, so the null checks below prove that a refused call clears the
    // pointer instead of leaving it alone.
    koWindowSystem* system = reinterpret_cast<koWindowSystem*>(0x1);
    EXPECT_EQ(koWindowSystem::CreateWindowSystem(nullptr, kPlatformWindows), 1);
    for (int platform : {static_cast<int>(kPlatformSdlDesktop), 5, -1}) {
        EXPECT_EQ(koWindowSystem::CreateWindowSystem(&system, platform), 1) << platform;
        EXPECT_EQ(system, nullptr) << platform;
    }
    ASSERT_EQ(koWindowSystem::CreateWindowSystem(&system, kPlatformWindows), 0);
    koWindowSystem* second = nullptr;
    // A second system is refused with its own code, 2, while the first is alive; a wrong platform
    // or null pointer gives 1.
    EXPECT_EQ(koWindowSystem::CreateWindowSystem(&second, kPlatformWindows), 2);
    EXPECT_EQ(second, nullptr);

    // Without a module instance no window can be made.
    koWindow* window = nullptr;
    // The fixture calls ConnectInstance before NewWindow; this test leaves that out to reach code
    // 18.
    EXPECT_EQ(system->NewWindow(&window), 18);
    EXPECT_EQ(system->NewWindow(nullptr), 1);
    // The one instance has to go here, or the SetUp of the next fixture test could not create its
    // own.
    koWindowSystem::DestroyWindowSystem(&system);
    EXPECT_EQ(system, nullptr);
}

TEST_F(WindowFixture, SurveyKeepsMonitorRecordsAndFindsTheWindowsMonitor) {
    koMonitor* first = system->GetMonitor(0);
    EXPECT_TRUE(first->found);
    EXPECT_GT(first->logicalWidth, 0);
    EXPECT_GT(first->physicalHeight, 0);
    EXPECT_FALSE(first->deviceName.empty());
    const int count = system->GetMonitorCount();
    // SetUp has already surveyed once, so this is the repeat. The same pointer must come back
    // afterwards, which lets callers keep a koMonitor pointer across surveys.
    ASSERT_EQ(system->SurveyMonitors(), 0);
    EXPECT_EQ(system->GetMonitorCount(), count); // updated in place, not added again
    EXPECT_EQ(system->GetMonitor(0), first);
    EXPECT_EQ(system->GetMonitorFromWindow(window), first);
}

TEST_F(WindowFixture, OpensAtTheRequestedClientRectangle) {
    EXPECT_EQ(window->GetWidth(), kWidth);
    EXPECT_EQ(window->GetHeight(), kHeight);
    // Asks Windows for the real position instead of the window object's stored values. If the
    // requested point were used for the outer frame, the client area would land lower and further
    // right than 100, 120.
    const RECT client = ClientOnScreen();
    EXPECT_EQ(client.left, kX);
    EXPECT_EQ(client.top, kY);
    EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetState(), koWindowState::Visible);

    wchar_t title[64] = {};
    GetWindowTextW(Handle(), title, 64);
    // The fixture passes the last letter as the two UTF-8 bytes C3 A9, which must arrive as one
    // wide character.
    EXPECT_STREQ(title, L"Win32 test \u00E9"); // UTF-8 in, the same text on the title bar
}

TEST_F(WindowFixture, ResizeAndMoveUseClientValuesAndTellTheHandler) {
    window->SetSize(800, 600);
    EXPECT_TRUE(Pump([&] { return window->GetWidth() == 800; }));
    EXPECT_EQ(window->GetHeight(), 600);
    EXPECT_EQ(handler.lastWidth, 800);
    EXPECT_EQ(handler.lastHeight, 600);
    EXPECT_EQ(window->GetWindowedWidth(), 800);

    window->SetLocation(200, 150);
    // A condition that never holds makes Pump run all its rounds, here 5 with a 5 ms sleep in
    // each, to let pending messages settle. The false result is expected and ignored.
    Pump([] { return false; }, 5);
    const RECT client = ClientOnScreen();
    EXPECT_EQ(client.left, 200);
    EXPECT_EQ(client.top, 150);
    // Only checks that a move was reported, as the number of move messages for one SetLocation is
    // not fixed.
    EXPECT_GT(handler.moves, 0);
}

// The user's sizing loop asks the window how small it may be: the minimum client size with the frame around it.
TEST_F(WindowFixture, TheMinimumClientSizeLimitsTheSizingLoop) {
    MINMAXINFO limits = {};
    SendMessageW(Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const LONG systemMinimum = limits.ptMinTrackSize.x;
    // Confirms that the limit without a minimum is below 640, so the later match cannot come from
    // the system's own default.
    EXPECT_LT(systemMinimum, 640);

    window->SetMinimumSize(640, 360);
    RECT outer = {0, 0, 640, 360};
    // Grows the client rectangle to the outer one for this style with no menu. Left and top become
    // negative, so the outer size is right minus left and bottom minus top.
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    limits = {};
    SendMessageW(Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, outer.right - outer.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, outer.bottom - outer.top);
}

TEST_F(WindowFixture, FullscreenCoversTheMonitorAndWindowedRestoresTheRectangle) {
    const RECT before = ClientOnScreen();
    koMonitor* monitor = system->GetMonitorFromWindow(window);
    ASSERT_NE(monitor, nullptr);
    window->SetMonitor(monitor);

    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Fullscreen));
    // False means the style did not change, not that the call failed.
    EXPECT_FALSE(window->SetWindowStyle(koWindowStyle::Fullscreen)); // already set
    Pump([] { return false; }, 5);
    // In fullscreen there is no frame, so the client size has to equal the monitor's whole logical
    // size.
    EXPECT_EQ(window->GetWidth(), monitor->logicalWidth);
    EXPECT_EQ(window->GetHeight(), monitor->logicalHeight);
    EXPECT_EQ(handler.lastWidth, monitor->logicalWidth);
    const RECT full = ClientOnScreen();
    EXPECT_EQ(full.left, monitor->originX);
    EXPECT_EQ(full.top, monitor->originY);
    EXPECT_EQ(GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_CAPTION, 0);

    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Windowed));
    Pump([] { return false; }, 5);
    const RECT after = ClientOnScreen();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // WS_CAPTION is made of two bits, so the masked value is compared with the whole constant; a
    // nonzero test would also accept a border without a title bar.
    EXPECT_EQ(GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);

    // Not a style: accepted, nothing done.
    EXPECT_TRUE(window->SetWindowStyle(7));
    EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
}

TEST_F(WindowFixture, BorderlessKeepsThePlaceAndWindowedRectangle) {
    const RECT before = ClientOnScreen();
    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Borderless));
    Pump([] { return false; }, 5);
    EXPECT_EQ(GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_CAPTION, 0);
    // The stored windowed rectangle must survive the borderless style, because the switch back
    // below is checked against the original place and width.
    EXPECT_EQ(window->GetWindowedX(), kX);
    EXPECT_EQ(window->GetWindowedWidth(), kWidth);
    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Windowed));
    Pump([] { return false; }, 5);
    const RECT after = ClientOnScreen();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right - after.left, kWidth);
}

TEST_F(WindowFixture, ClosesOnceWhicheverPathAsksFirst) {
    // The title bar's close button: WM_CLOSE.
    SendMessageW(Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(handler.closes, 1);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->GetHandle(), nullptr);
    EXPECT_EQ(window->GetWidth(), 0);
    EXPECT_EQ(window->GetState(), koWindowState::Hidden); // never reported Closed by the live query
    window->Close();
    // From here on the window pointer is dangling, so the remaining checks use only the handler
    // and the system.
    system->CloseAllWindows(); // deletes the closed window
    EXPECT_EQ(handler.closes, 1);
    EXPECT_EQ(system->GetWindowCount(), 0);
}

TEST_F(WindowFixture, CloseAllWindowsClosesOpenOnesAndDeletesClosedOnes) {
    koWindow* second = nullptr;
    ASSERT_EQ(system->NewWindow(&second), 0);
    ASSERT_EQ(second->InitializeWindow(nullptr, "second", koWindowStyle::Windowed, 50, 50, 200, 100, nullptr,
                                       koWindowState::Visible, nullptr),
              0);
    CountingHandler secondHandler;
    second->AttachEventHandler(&secondHandler);
    // Closing does not remove the window from the system's list; that is left to the next
    // CloseAllWindows.
    second->Close();
    system->CloseAllWindows();
    // One call does one step per window: the closed one is deleted, while the open one is closed
    // and stays listed until a later call.
    EXPECT_EQ(system->GetWindowCount(), 1);
    EXPECT_EQ(system->GetWindow(0), window);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(handler.closes, 1);
    // Still one: deleting an already closed window must not report the close again.
    EXPECT_EQ(secondHandler.closes, 1);
}

TEST_F(WindowFixture, UserSizeLoopResizesOnceAtItsEnd) {
    // Sends the messages that Windows sends around a user's drag, so the loop can be tested
    // without a mouse.
    SendMessageW(Handle(), WM_ENTERSIZEMOVE, 0, 0);
    const int resizesBefore = handler.resizes;
    // 500 by 400 is the outer size, frame included, so the check after the loop compares with the
    // window's own width and not with 500.
    SetWindowPos(Handle(), nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(handler.resizes, resizesBefore); // WM_SIZE ignored while sizing
    SendMessageW(Handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(handler.resizes, resizesBefore + 1);
    EXPECT_EQ(handler.lastWidth, window->GetWidth());
    EXPECT_EQ(handler.moveResizeStarts, 1);
    EXPECT_EQ(handler.moveResizeEnds, 1);
}

TEST_F(WindowFixture, ScreenToLocalMeasuresUpFromTheBottomEdge) {
    const RECT client = ClientOnScreen();
    int x = client.left;
    int y = client.top;
    window->ScreenToLocal(&x, &y);
    EXPECT_EQ(x, 0);
    // The client area spans 120 to 600 on the screen, so its top edge is 600 - 120 = 480 up from
    // the bottom and its bottom edge is 0. Only y is flipped; x just loses the left offset.
    EXPECT_EQ(y, kHeight);
    x = client.left;
    y = client.bottom;
    window->ScreenToLocal(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(WindowFixture, CursorVisibilityIsOneCallAwayWhateverWasCounted) {
    system->SetCursorVisible(false);
    system->SetCursorVisible(false);
    // ShowCursor adds one to a display count and returns the new value; the cursor shows while the
    // count is zero or more. A hidden cursor has at most -1, so one more show gives at most 0. The
    // call after it undoes this probe.
    EXPECT_LT(ShowCursor(TRUE), 1); // still hidden after one more show
    ShowCursor(FALSE);
    // One call must make up for both hides above, so it cannot be a single plain increment of the
    // count.
    system->SetCursorVisible(true);
    EXPECT_GE(ShowCursor(TRUE), 1); // shown: the count was zero or more
    ShowCursor(FALSE);
    EXPECT_TRUE(system->IsCursorVisible());

    system->SetCursorShape(7); // not a shape: the arrow
    // The getter returns the number as it was set, even though the arrow is what appears.
    EXPECT_EQ(system->GetCursorShape(), 7);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(WindowFixture, ConfiningClipsToTheClientAreaUntilReleased) {
    system->ConfineCursor(window);
    EXPECT_TRUE(system->IsCursorConfined());
    RECT clip = {};
    GetClipCursor(&clip);
    const RECT client = ClientOnScreen();
    // Both rectangles are in screen coordinates, so they can be compared directly.
    EXPECT_EQ(clip.left, client.left);
    EXPECT_EQ(clip.bottom, client.bottom);
    system->ReleaseCursor();
    EXPECT_FALSE(system->IsCursorConfined());
    GetClipCursor(&clip);
    EXPECT_NE(clip.bottom, client.bottom);
}

TEST_F(WindowFixture, OffScreenRequestOpensWindowedWhereTheSystemChooses) {
    koWindow* distant = nullptr;
    ASSERT_EQ(system->NewWindow(&distant), 0);
    ASSERT_EQ(distant->InitializeWindow(nullptr, "distant", koWindowStyle::Fullscreen, 100000, 100000, 300, 200,
                                        nullptr, koWindowState::Visible, nullptr),
              0);
    // Fullscreen was asked for, but the point lies on no monitor and no monitor was passed, so the
    // window falls back to the windowed style.
    EXPECT_EQ(distant->GetStyle(), koWindowStyle::Windowed);
    EXPECT_EQ(distant->GetX(), 100000); // the request is still what is stored
    EXPECT_GT(distant->GetWidth(), 0);
    RECT outer = {};
    // GetX returns the stored request, so the real place has to be asked of Windows through the
    // handle.
    GetWindowRect(static_cast<HWND>(static_cast<koWindowsWindow*>(distant)->GetHandle()), &outer);
    EXPECT_LT(outer.left, 100000);
}

TEST_F(WindowFixture, InputSystemOfAnotherPlatformIsRefused) {
    // The smallest concrete input system: the platform given to the base constructor is what sets
    // it apart, and RegisterDevices does nothing.
    class OtherInput : public koInputSystem {
    public:
        OtherInput() : koInputSystem(kPlatformSdlDesktop) {}
        int RegisterDevices() override { return 0; }
    } other;
    EXPECT_EQ(system->AssignInputSystem(&other), 6);
    // No input system was assigned before, so null shows that the refused one was not kept.
    EXPECT_EQ(system->GetInputSystem(), nullptr);
}

} // namespace
