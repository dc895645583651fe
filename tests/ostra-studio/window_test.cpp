// Platform-neutral window and window system: factory codes, style table, stored rectangles, close-once,
// cursor flags, monitor records and the link to the input system. Headless.
#include "kos_gl_surface.h"
#include "kos_input_system.h"
#include "kos_window.h"
#include "kos_window_system.h"

#include <gtest/gtest.h>

namespace {

// A window system whose windows are plain base windows; nothing native.
class PlainWindowSystem : public koWindowSystem {
public:
    // The default matches the platform used by the input system in the link test, so a plain
    // system can be paired with it; passing kPlatformWindows instead makes a mismatch on purpose.
    explicit PlainWindowSystem(int32_t platform = kPlatformSdlDesktop) : koWindowSystem(platform) {}
    // The window comes from the system's own list, so callers borrow the pointer and must not
    // delete it. Creation reports 0 unconditionally, which OpenWindow relies on.
    int NewWindow(koWindow** out) override {
        *out = windows.New(platform);
        return 0;
    }
    // No window is on a monitor here, so code under test that asks for one has to cope with null.
    koMonitor* GetMonitorFromWindow(koWindow*) override { return nullptr; }
    koMonitor* NewMonitor() override { return monitors.New(platform); }
    int ProcessMessages() override { return 0; }
};

// Counts the notifications a window forwards. Tests compare exact counts, so a duplicate event
// fails just as a lost one does.
class CountingHandler : public koWindowEventHandler {
public:
    void OnCloseWindow() override { ++closes; }
    // Keeps the newest size as well as the count, so a test can tell that the handler was given
    // the new values and not the old ones.
    void OnResizeWindow(int width, int height) override {
        ++resizes;
        lastWidth = width;
        lastHeight = height;
    }
    void OnMoveWindow(int x, int y) override { ++moves; }
    int closes = 0;
    int resizes = 0;
    int moves = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

// Creates and opens a visible window in one step. The result code of NewWindow is dropped and the
// pointer used straight away, so this suits only a system whose NewWindow cannot fail, such as
// PlainWindowSystem. The system keeps ownership.
koWindow* OpenWindow(koWindowSystem& system, int style, int x, int y, int width, int height) {
    koWindow* window = nullptr;
    system.NewWindow(&window);
    window->InitializeWindow(nullptr, L"test", style, x, y, width, height, nullptr, koWindowState::Visible, nullptr);
    return window;
}

TEST(WindowSystem, FactoryCodes) {
    // A non-null dummy, never dereferenced: the null checks in the loop below can pass only if a
    // failed creation really writes to the output pointer.
    koWindowSystem* system = reinterpret_cast<koWindowSystem*>(0x1);
    EXPECT_EQ(koWindowSystem::CreateWindowSystem(nullptr, kPlatformSdlDesktop), 1);
    for (int platform : {static_cast<int>(kPlatformWindows), 5, -1}) {
        EXPECT_EQ(koWindowSystem::CreateWindowSystem(&system, platform), 1) << platform;
        EXPECT_EQ(system, nullptr) << platform;
    }
    ASSERT_EQ(koWindowSystem::CreateWindowSystem(&system, kPlatformSdlDesktop), 0);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetTypeName(), std::string("WINDOW_SYSTEM"));
    EXPECT_EQ(koWindowSystem::GetInstance(), system);

    // Only one window system may exist at a time. A second creation while the first lives gives 2,
    // not the 1 of a bad argument, and hands out nothing.
    koWindowSystem* second = nullptr;
    EXPECT_EQ(koWindowSystem::CreateWindowSystem(&second, kPlatformSdlDesktop), 2);
    EXPECT_EQ(second, nullptr);

    // Destruction takes the address of the pointer so that it can clear the caller's copy along
    // with the shared instance. The creation that follows proves the slot is free again.
    EXPECT_EQ(koWindowSystem::DestroyWindowSystem(&system), 0);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(koWindowSystem::GetInstance(), nullptr);
    ASSERT_EQ(koWindowSystem::CreateWindowSystem(&system, kPlatformSdlDesktop), 0);
    // Leaves no instance behind; otherwise a later test in the same process would get code 2 from
    // its own creation.
    koWindowSystem::DestroyWindowSystem(&system);
}

// SetWindowStyle answers false only when the requested style is already the current one.
// Uninitialized and unknown values are answered with true yet not stored: Windowed followed by 7
// returns true and GetStyle still gives Windowed.
TEST(Window, StyleTable) {
    struct Case {
        int from;
        int to;
        bool answer;
        int stored;
    };
    const Case cases[] = {
        {koWindowStyle::Uninitialized, koWindowStyle::Windowed, true, koWindowStyle::Windowed},
        {koWindowStyle::Windowed, koWindowStyle::Windowed, false, koWindowStyle::Windowed},
        {koWindowStyle::Windowed, koWindowStyle::Fullscreen, true, koWindowStyle::Fullscreen},
        {koWindowStyle::Fullscreen, koWindowStyle::Borderless, true, koWindowStyle::Borderless},
        {koWindowStyle::Borderless, koWindowStyle::Uninitialized, true, koWindowStyle::Borderless},
        {koWindowStyle::Windowed, 7, true, koWindowStyle::Windowed},
        {koWindowStyle::Windowed, -1, true, koWindowStyle::Windowed},
    };
    for (const Case& c : cases) {
        // A fresh window for each row, so no style carries over from the row before.
        koWindow window(kPlatformSdlDesktop);
        EXPECT_EQ(window.GetStyle(), koWindowStyle::Uninitialized);
        EXPECT_EQ(window.GetState(), koWindowState::Hidden);
        // A new window already is Uninitialized, and asking for that style would not set it
        // anyway, so such a row starts from the untouched window.
        if (c.from != koWindowStyle::Uninitialized) {
            window.SetWindowStyle(c.from);
        }
        EXPECT_EQ(window.SetWindowStyle(c.to), c.answer) << c.from << " -> " << c.to;
        EXPECT_EQ(window.GetStyle(), c.stored) << c.from << " -> " << c.to;
    }
}

TEST(Window, StoredRectanglesFollowTheStyle) {
    PlainWindowSystem system;
    koWindow* window = OpenWindow(system, koWindowStyle::Windowed, 10, 20, 640, 480);
    // Attached after the window was opened, so its counters start at 0 and record only the
    // placements made below.
    CountingHandler handler;
    window->AttachEventHandler(&handler);
    EXPECT_EQ(window->GetX(), 10);
    EXPECT_EQ(window->GetWindowedWidth(), 640);

    // Windowed: placing the window moves the rectangle it returns to; the handler hears it.
    window->SetLocation(30, 40);
    window->SetSize(800, 600);
    EXPECT_EQ(handler.moves, 1);
    EXPECT_EQ(handler.resizes, 1);
    EXPECT_EQ(handler.lastWidth, 800);
    EXPECT_EQ(window->GetWindowedX(), 30);
    EXPECT_EQ(window->GetWindowedY(), 40);
    EXPECT_EQ(window->GetWindowedWidth(), 800);
    EXPECT_EQ(window->GetWindowedHeight(), 600);

    // Fullscreen placement and notifications from the desktop leave the windowed rectangle alone.
    window->SetWindowStyle(koWindowStyle::Fullscreen);
    // The style has to change before these calls: in Windowed style the same two calls would
    // overwrite the 30, 40, 800 x 600 rectangle kept for the return.
    window->SetLocation(0, 0);
    window->SetSize(1920, 1080);
    // These enter through the notification methods instead of the setters. The current rectangle
    // follows them, to x 5 and width 1000, while the windowed one keeps x 30 and width 800.
    window->OnMoveWindow(5, 5);
    window->OnResizeWindow(1000, 700);
    EXPECT_EQ(window->GetX(), 5);
    EXPECT_EQ(window->GetWidth(), 1000);
    EXPECT_EQ(window->GetWindowedX(), 30);
    EXPECT_EQ(window->GetWindowedWidth(), 800);
    EXPECT_EQ(window->GetWindowedHeight(), 600);
}

TEST(Window, OpeningOnNoMonitorAndLongTitlesAreSafe) {
    koWindow window(kPlatformSdlDesktop);
    // With no monitor there is nothing to place the window on, so opening still succeeds and turns
    // it Visible, but x keeps the kUnset marker.
    EXPECT_EQ(window.InitializeWindow(nullptr, nullptr, koWindowStyle::Windowed, nullptr), 0);
    EXPECT_EQ(window.GetX(), koWindow::kUnset);
    EXPECT_EQ(window.GetState(), koWindowState::Visible);

    // Longer than the title buffer, so the text must be cut to kTitleCapacity - 1 characters,
    // which leaves the last element for the terminator.
    std::wstring longTitle(400, L'x');
    window.SetTitle(longTitle.c_str());
    EXPECT_EQ(std::wstring(window.GetTitle()), std::wstring(koWindow::kTitleCapacity - 1, L'x'));
}

// A close can start from the program (Close) or from the desktop (OnCloseWindow). Both must lead
// to one single notification, since a handler may do its shutdown work there.
TEST(Window, CloseNotifiesTheHandlerOnceWhateverThePath) {
    for (int path = 0; path < 3; ++path) {
        koWindow window(kPlatformSdlDesktop);
        // A new window is Hidden; setting the state is enough to make it count as open, without
        // going through InitializeWindow.
        window.SetState(koWindowState::Visible);
        CountingHandler handler;
        window.AttachEventHandler(&handler);
        EXPECT_TRUE(window.IsOpen());
        if (path == 0) {
            window.Close();
        } else if (path == 1) {
            window.OnCloseWindow();
        } else {
            window.OnCloseWindow();
            window.Close();
        }
        // Repeats both calls after each path. A missing guard in either one would raise the count
        // above 1.
        window.Close();
        window.OnCloseWindow();
        EXPECT_EQ(handler.closes, 1) << "path " << path;
        EXPECT_FALSE(window.IsOpen());
    }
}

TEST(Window, HandlerAndWindowForgetEachOther) {
    koWindow window(kPlatformSdlDesktop);
    CountingHandler first;
    CountingHandler second;
    // The link has two ends. Attaching the second handler must also clear the first one's window
    // pointer, or the first would go on referring to a window it no longer serves.
    window.AttachEventHandler(&first);
    window.AttachEventHandler(&second);
    EXPECT_EQ(first.GetWindow(), nullptr);
    EXPECT_EQ(second.GetWindow(), &window);
    {
        // The inner scope destroys this handler while it is still attached, so its destruction has
        // to clear the window's pointer.
        CountingHandler shortLived;
        window.AttachEventHandler(&shortLived);
    }
    EXPECT_EQ(window.GetEventHandler(), nullptr);
    window.Close(); // must not reach the destroyed handler
}

TEST(Window, BaseHasNoOpenGLSurface) {
    koWindow window(kPlatformSdlDesktop);
    EXPECT_EQ(window.GetGLSurface(nullptr), 1);
    // A null output gives 1, while a valid one gives 9 because the base window has no surface to
    // offer; the structure's makeCurrent stays null.
    koGLSurface surface;
    EXPECT_EQ(window.GetGLSurface(&surface), 9);
    EXPECT_EQ(surface.makeCurrent, nullptr);
}

// Closing and deleting take separate passes: the first call deletes the window that was already
// closed and closes the open one, and the second deletes that one. The count goes 2, 1, 0, and
// each raw pointer is invalid once its window is deleted.
TEST(WindowSystem, CloseAllWindowsClosesOpenAndDeletesClosed) {
    PlainWindowSystem system;
    koWindow* open = OpenWindow(system, koWindowStyle::Windowed, 0, 0, 100, 100);
    koWindow* closed = OpenWindow(system, koWindowStyle::Windowed, 0, 0, 100, 100);
    closed->Close();
    CountingHandler handler;
    open->AttachEventHandler(&handler);

    system.CloseAllWindows();
    ASSERT_EQ(system.GetWindowCount(), 1);
    EXPECT_EQ(system.GetWindow(0), open);
    EXPECT_FALSE(open->IsOpen());
    EXPECT_EQ(handler.closes, 1);
    // The window closed by the first pass now counts as closed, so this pass removes it; the
    // pointer named open must not be used from here on.
    system.CloseAllWindows();
    EXPECT_EQ(system.GetWindowCount(), 0);
    EXPECT_EQ(system.GetWindow(0), nullptr);
}

TEST(WindowSystem, CursorFlags) {
    PlainWindowSystem system;
    EXPECT_EQ(system.GetCursorShape(), koCursorShape::Arrow);
    EXPECT_TRUE(system.IsCursorVisible());
    // Two hides followed by one show leave the cursor visible: this is a plain flag, not a nesting
    // counter like that of the Win32 ShowCursor call.
    system.SetCursorVisible(false);
    system.SetCursorVisible(false);
    system.SetCursorVisible(true);
    EXPECT_TRUE(system.IsCursorVisible());
    // Confining with a null argument still sets the flag; ReleaseCursor is what clears it.
    system.ConfineCursor(nullptr);
    EXPECT_TRUE(system.IsCursorConfined());
    system.ReleaseCursor();
    EXPECT_FALSE(system.IsCursorConfined());
}

TEST(WindowSystem, SurveyKeepsMonitorRecords) {
    PlainWindowSystem system;
    koMonitor* monitor = system.NewMonitor();
    // Set by hand to show that the base survey clears the mark but keeps the record, so pointers
    // to monitors stay valid across a survey.
    monitor->found = true;
    EXPECT_EQ(system.SurveyMonitors(), 0);
    ASSERT_EQ(system.GetMonitorCount(), 1);
    EXPECT_EQ(system.GetMonitor(0), monitor);
    EXPECT_FALSE(monitor->found);
    EXPECT_EQ(system.GetMonitor(1), nullptr);
    EXPECT_EQ(system.GetMonitor(-1), nullptr);
}

TEST(WindowSystem, InputSystemLinkChecksPlatformAndSurvivesEitherDestruction) {
    // The platforms differ, so assignment must fail with 6 and leave both ends unlinked. A link
    // made on one side only would leave a pointer that nobody clears.
    PlainWindowSystem windows(kPlatformWindows);
    koInputSystem* input = nullptr;
    ASSERT_EQ(koInputSystem::CreateInputSystem(&input, kPlatformSdlDesktop), 0);
    EXPECT_EQ(windows.AssignInputSystem(input), 6);
    EXPECT_EQ(windows.GetInputSystem(), nullptr);
    EXPECT_EQ(input->GetWindowSystem(), nullptr);
    EXPECT_EQ(windows.AssignInputSystem(nullptr), 1);

    {
        // Same platform, so both ends are linked. This scope then destroys the window system
        // first, and the input system has to drop its pointer.
        PlainWindowSystem sameWindows;
        EXPECT_EQ(sameWindows.AssignInputSystem(input), 0);
        EXPECT_EQ(input->GetWindowSystem(), &sameWindows);
        EXPECT_EQ(sameWindows.GetInputSystem(), input);
    }
    EXPECT_EQ(input->GetWindowSystem(), nullptr);

    // The opposite order: the input system goes first while the window system lives on, and the
    // latter must then report null.
    PlainWindowSystem laterWindows;
    EXPECT_EQ(laterWindows.AssignInputSystem(input), 0);
    koInputSystem::DestroyInputSystem(&input);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(laterWindows.GetInputSystem(), nullptr);
}

} // namespace
