// SDL desktop windows against a real display (run under xvfb-run): opening, style round trips, placement,
// close-once, the OpenGL surface, cursors, and synthetic SDL events pumped into the virtual devices.
// Skipped when SDL video cannot start.
#include "gl_driver_pin.h"
#include "kos_error_system.h"
#include "kos_gl_surface.h"
#include "kos_input_system.h"
#include "kos_key_codes.h"
#include "kos_sdl_window.h"
#include "kos_sdl_window_system.h"
#include "kos_window_icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the SDL window system against a live display. For each test the fixture builds a new window
// system, skips when no usable display is there, and takes monitor 0; Open then shows a window on
// that monitor and pumps until it settles. Tests act through window calls or push synthetic SDL
// events, which reach the window, its handler or the virtual devices only when ProcessMessages
// runs. Results are read from the engine's getters and often from SDL as well, so that the two
// records are held against each other. Tests of input call LinkInput before they open a window.
class CodeRecorder : public koErrorHandler {
public:
    // Codes are kept in order of arrival, so comparing the whole list also catches a second,
    // unexpected report.
    void OnError(int code, int line, koObject* object, const char* file) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Counts rather than flags, so a close that is notified twice shows up as 2.
class CountingHandler : public koWindowEventHandler {
public:
    void OnCloseWindow() override { ++closes; }
    int closes = 0;
};

class SdlWindowTest : public ::testing::Test {
protected:
    // A skip or fatal failure here returns at once and the test body does not run, but GoogleTest
    // still calls TearDown, which therefore has to cope with whatever was set up so far.
    void SetUp() override {
        ASSERT_EQ(koWindowSystem::CreateWindowSystem(&windows, kPlatformSdlDesktop), 0);
        windows->ConnectInstance(nullptr);
        // The cast holds because kPlatformSdlDesktop was requested above. The question makes sense
        // only after ConnectInstance.
        if (!static_cast<koSdlWindowSystem*>(windows)->IsVideoConnected()) {
            GTEST_SKIP() << "no display: SDL video did not start (" << SDL_GetError() << ")";
        }
        // SDL_GetCurrentVideoDriver returns null while video is not started, and a std::string
        // cannot be built from null, so the check above has to come first.
        if (std::string(SDL_GetCurrentVideoDriver()) == "dummy") {
            GTEST_SKIP() << "no display: the dummy video driver opens no OpenGL windows";
        }
        // The survey comes before GetMonitor, since the tests need a monitor record to place
        // windows on.
        ASSERT_EQ(windows->SurveyMonitors(), 0);
        monitor = windows->GetMonitor(0);
        ASSERT_NE(monitor, nullptr);
    }
    void TearDown() override {
        // Still null if creating the window system failed in SetUp.
        if (windows != nullptr) {
            windows->CloseAllWindows();
        }
        // Tests that never called LinkInput pass a pointer to null here. SDL itself is shut down
        // last, after both systems that use it.
        koInputSystem::DestroyInputSystem(&input);
        koWindowSystem::DestroyWindowSystem(&windows);
        SDL_Quit(); // also closes SDL's desktop-bus connection, which leaving video alone keeps
    }

    // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. The returned
    // pointer stays owned by the window system, and the cast relies on that system being the SDL
    // one.
    koSdlWindow* Open(int style, int x, int y, int width, int height, int state = koWindowState::Visible) {
        koWindow* window = nullptr;
        EXPECT_EQ(windows->NewWindow(&window), 0);
        EXPECT_EQ(
            window->InitializeWindow(nullptr, "Varnholt test", style, x, y, width, height, monitor, state, nullptr), 0);
        // Placement and size changes are answered asynchronously by the X server, so tests may
        // read them only after this.
        Pump();
        return static_cast<koSdlWindow*>(window);
    }

    // Lets the X server and SDL settle: a few short rounds of pumping.
    void Pump() {
        // Ten rounds of at least 10 ms make 100 ms or more per call. Pumping between the waits
        // lets replies to one round's work be picked up in a later round.
        for (int i = 0; i < 10; ++i) {
            SDL_Delay(10);
            windows->ProcessMessages();
        }
    }

    // The input system is handed to the window system before it is initialized; keep that order.
    void LinkInput() {
        ASSERT_EQ(koInputSystem::CreateInputSystem(&input, kPlatformSdlDesktop), 0);
        ASSERT_EQ(windows->AssignInputSystem(input), 0);
        ASSERT_EQ(input->Initialize(), 0);
    }

    // The rest of the event stays zero, key symbol and modifiers included, and no text event is
    // pushed, so the scancode alone identifies the key. Nothing is delivered until the next
    // ProcessMessages.
    static void PushKey(koSdlWindow* window, SDL_Scancode scancode, bool down, bool repeat = false) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window->GetWindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        // SDL copies the event into its queue, so the local may go out of scope. The result is 1
        // when queued, 0 when filtered out and negative on error.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Null until SetUp creates it; TearDown tests for that.
    koWindowSystem* windows = nullptr;
    koInputSystem* input = nullptr;
    // Borrowed from the window system and not released here. Open passes it to each window it
    // initializes.
    koMonitor* monitor = nullptr;
};

// Windows and this fixture hold plain monitor pointers, so a second survey has to update the
// records in place rather than replace them.
TEST_F(SdlWindowTest, MonitorRecordsStayValidAcrossSurveys) {
    EXPECT_TRUE(monitor->found);
    EXPECT_GT(monitor->logicalWidth, 0);
    EXPECT_GT(monitor->physicalHeight, 0);
    // Expects a display without scaling, as Xvfb provides.
    EXPECT_FLOAT_EQ(monitor->horizontalScale, 1.0f);
    const int count = windows->GetMonitorCount();
    ASSERT_EQ(windows->SurveyMonitors(), 0);
    EXPECT_EQ(windows->GetMonitorCount(), count);
    // Compares addresses: a new record with equal contents would fail.
    EXPECT_EQ(windows->GetMonitor(0), monitor);
    EXPECT_TRUE(monitor->found);
}

TEST_F(SdlWindowTest, WindowedFullscreenWindowedRestoresTheClientRectangle) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 100, 80, 640, 480);
    EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
    EXPECT_EQ(window->GetState(), koWindowState::Visible);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetWidth(), 640);
    EXPECT_EQ(window->GetHeight(), 480);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window->GetSdlWindow(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);

    // Fullscreen needs a monitor to fill; without one the style change is refused, as a later test
    // shows.
    window->SetMonitor(windows->GetMonitorFromWindow(window));
    ASSERT_EQ(window->GetMonitor(), monitor);
    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Fullscreen));
    Pump();
    EXPECT_EQ(window->GetStyle(), koWindowStyle::Fullscreen);
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of them SDL_WINDOW_FULLSCREEN, so
    // this passes for either kind of fullscreen.
    EXPECT_NE(SDL_GetWindowFlags(window->GetSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(window->GetWidth(), monitor->logicalWidth);
    EXPECT_EQ(window->GetHeight(), monitor->logicalHeight);
    EXPECT_EQ(window->GetStoredWidth(), monitor->logicalWidth);
    EXPECT_EQ(window->GetX(), monitor->originX);
    // In fullscreen the plain position and stored size follow the monitor, while the windowed
    // rectangle keeps 100 and 640 for the way back.
    EXPECT_EQ(window->GetWindowedX(), 100);
    EXPECT_EQ(window->GetWindowedWidth(), 640);

    ASSERT_TRUE(window->SetWindowStyle(koWindowStyle::Windowed));
    Pump();
    SDL_GetWindowPosition(window->GetSdlWindow(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(window->GetWidth(), 640);
    EXPECT_EQ(window->GetHeight(), 480);
    EXPECT_EQ(window->GetX(), 100);
    EXPECT_EQ(window->GetStoredWidth(), 640);
}

TEST_F(SdlWindowTest, ReopensWhereAndAsLargeAsItClosed) {
    koSdlWindow* first = Open(koWindowStyle::Windowed, 100, 80, 640, 480);
    first->SetLocation(210, 150);
    first->SetSize(500, 360);
    Pump();
    // Read before Close, because a closed window reports a width of 0.
    const int x = first->GetX();
    const int y = first->GetY();
    const int width = first->GetStoredWidth();
    const int height = first->GetStoredHeight();
    first->Close();

    koSdlWindow* second = Open(koWindowStyle::Windowed, x, y, width, height);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(second->GetSdlWindow(), &left, &top);
    // If the position read back included the frame's offset, or the size its borders, the second
    // window would drift away from 210, 150 and 500 x 360.
    EXPECT_EQ(left, 210);
    EXPECT_EQ(top, 150);
    EXPECT_EQ(second->GetWidth(), 500);
    EXPECT_EQ(second->GetHeight(), 360);
}

// The minimum holds whichever way the window is made smaller, and larger sizes stay free; one set before the
// window opens holds too.
TEST_F(SdlWindowTest, TheWindowCannotBeMadeSmallerThanItsMinimum) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 100, 80, 800, 600);
    window->SetMinimumSize(640, 360);
    // Each axis is limited on its own: 1000 x 200 becomes 1000 x 360, and 500 x 700 becomes 640 x
    // 700. The cases run on one window in turn, so a limited size must not stop a later one from
    // growing.
    static const struct {
        int width, height;   // asked
        int shownW, shownH;  // client size the window takes
    } kCases[] = {{320, 200, 640, 360}, {1000, 200, 1000, 360}, {500, 700, 640, 700}, {700, 400, 700, 400}};
    for (const auto& sized : kCases) {
        window->SetWindowSize(sized.width, sized.height);
        Pump();
        EXPECT_EQ(window->GetWidth(), sized.shownW) << sized.width << " x " << sized.height;
        EXPECT_EQ(window->GetHeight(), sized.shownH) << sized.width << " x " << sized.height;
    }
    window->Close();

    // Open cannot be used here, as it initializes the window straight after creating it and the
    // minimum has to be set in between.
    koWindow* later = nullptr;
    ASSERT_EQ(windows->NewWindow(&later), 0);
    later->SetMinimumSize(640, 360);
    ASSERT_EQ(later->InitializeWindow(nullptr, "Varnholt test", koWindowStyle::Windowed, 100, 80, 800, 600, monitor,
                                      koWindowState::Visible, nullptr),
              0);
    later->SetWindowSize(100, 100);
    Pump();
    EXPECT_EQ(later->GetWidth(), 640);
    EXPECT_EQ(later->GetHeight(), 360);
}

TEST_F(SdlWindowTest, FullscreenWithoutMonitorIsRefused) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 50, 50, 320, 240);
    // Open gave the window a monitor, so it is taken away again to reach the refusal.
    window->SetMonitor(nullptr);
    CodeRecorder recorder;
    koErrorSystem::GetInstance().AddHandler(&recorder);
    EXPECT_FALSE(window->SetWindowStyle(koWindowStyle::Fullscreen));
    // The recorder is a local registered by address, so it has to be removed before it goes out of
    // scope; doing it right after the call also keeps other reports out of the list.
    koErrorSystem::GetInstance().RemoveHandler(&recorder);
    EXPECT_EQ(recorder.codes, std::vector<int>{koResult::kMissingCurrentObject});
    // A refused change must leave the window as it was, style and size alike.
    EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
    EXPECT_EQ(window->GetWidth(), 320);
}

TEST_F(SdlWindowTest, RequestedRectangles) {
    struct Case {
        const char* name;
        int style;
        int x, y, width, height;
        int expectedStyle;
        // kDefaultWidth here means the default as limited by the monitor; other values are
        // expected exactly.
        int expectedWidth;
    };
    const int kUnset = koWindow::kUnset;
    const Case cases[] = {
        {"off screen falls back to windowed", koWindowStyle::Fullscreen, 100000, 100000, 640, 480,
         koWindowStyle::Windowed, koSdlWindow::kDefaultWidth},
        {"unset position and size", koWindowStyle::Windowed, kUnset, kUnset, kUnset, kUnset, koWindowStyle::Windowed,
         koSdlWindow::kDefaultWidth},
        {"huge width from the left edge stays on screen", koWindowStyle::Borderless, 0, 0, kUnset, 300,
         koWindowStyle::Borderless, koSdlWindow::kDefaultWidth},
        {"width above the cap", koWindowStyle::Windowed, 0, 0, 9000, 200, koWindowStyle::Windowed, 8000},
        {"width at the cap", koWindowStyle::Windowed, 0, 0, 8000, 200, koWindowStyle::Windowed, 8000},
    };
    for (const Case& c : cases) {
        koSdlWindow* window = Open(c.style, c.x, c.y, c.width, c.height);
        ASSERT_NE(window->GetSdlWindow(), nullptr) << c.name;
        EXPECT_EQ(window->GetStyle(), c.expectedStyle) << c.name;
        // On a monitor narrower than the default, the monitor's width is expected instead. The cap
        // cases are not limited this way: 9000 gives 8000 whatever the monitor.
        const int expectedWidth = (c.expectedWidth == koSdlWindow::kDefaultWidth)
                                      ? std::min(koSdlWindow::kDefaultWidth, monitor->logicalWidth)
                                      : c.expectedWidth;
        EXPECT_EQ(window->GetWidth(), expectedWidth) << c.name;
        // The windowed position keeps what was asked for, even kUnset or the off-screen 100000.
        EXPECT_EQ(window->GetWindowedX(), c.x) << c.name;
        window->Close();
    }
}

TEST_F(SdlWindowTest, ScreenToLocalMeasuresUpFromTheBottomEdge) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 120, 90, 400, 300);
    int left = 0;
    int top = 0;
    // Asks SDL for the real position, so the result does not depend on the window having landed
    // exactly at 120, 90.
    SDL_GetWindowPosition(window->GetSdlWindow(), &left, &top);
    int x = left;
    int y = top;
    window->ScreenToLocal(&x, &y);
    EXPECT_EQ(x, 0);
    // y is the height less the distance from the top: 300 - 0 = 300 at the top edge, and 300 - 300
    // = 0 for the point below. The call converts both values in place.
    EXPECT_EQ(y, 300);
    x = left + 10;
    y = top + 300;
    window->ScreenToLocal(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
}

TEST_F(SdlWindowTest, IconComesFromAnImageFileAndAMissingFileIsReported) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 100, 100, 320, 240);
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "vnh_window_icon_" + std::to_string(getpid()) + ".ppm";
    {
        // The enclosing block closes the stream, so the whole image is on disk before it is read.
        std::ofstream file(path, std::ios::binary);
        // A binary PPM: the header gives 4 x 4 pixels with a maximum of 255, followed by 4 * 4 * 3
        // = 48 bytes of mid-grey.
        file << "P6\n4 4\n255\n" << std::string(4 * 4 * 3, '\x80');
    }
    EXPECT_EQ(koSetWindowIconFromFile(window, path), koResult::kSuccess);
    std::remove(path.c_str());
    EXPECT_EQ(koSetWindowIconFromFile(window, path), koResult::kOpenFileFailed);
    // The file is gone by now too, so this result shows that the null window is reported ahead of
    // the missing file.
    EXPECT_EQ(koSetWindowIconFromFile(nullptr, path), koResult::kInvalidArgument);
}

TEST_F(SdlWindowTest, StatesAndHiddenWindows) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 10, 10, 200, 100, koWindowState::Hidden);
    EXPECT_EQ(window->GetState(), koWindowState::Hidden);
    EXPECT_FALSE(window->IsVisible());
    window->SetState(koWindowState::Visible);
    Pump();
    EXPECT_EQ(window->GetState(), koWindowState::Visible);
    EXPECT_TRUE(window->IsVisible());
    window->SetState(koWindowState::Hidden);
    // Checked without pumping: hiding has to show in IsVisible at once.
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(SdlWindowTest, CloseNotifiesOnceWhicheverWayItIsRequested) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 10, 10, 200, 100);
    CountingHandler handler;
    window->AttachEventHandler(&handler);

    // Three requests follow: a close event for the window, a quit event in the same queue, and a
    // direct Close. Only the first to be handled may notify.
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = window->GetWindowId();
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = {};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    windows->ProcessMessages();
    window->Close();

    EXPECT_EQ(handler.closes, 1);
    // The window object outlives its SDL window: after closing it still answers, with empty
    // values, and refuses a style change.
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->GetSdlWindow(), nullptr);
    EXPECT_EQ(window->GetWidth(), 0);
    EXPECT_EQ(window->GetState(), koWindowState::Hidden);
    EXPECT_FALSE(window->SetWindowStyle(koWindowStyle::Borderless));
    windows->CloseAllWindows();
    EXPECT_EQ(windows->GetWindowCount(), 0);
}

TEST_F(SdlWindowTest, OpenGLSurface) {
    koSdlWindow* window = Open(koWindowStyle::Windowed, 10, 10, 320, 200);
    koGLSurface surface;
    ASSERT_EQ(window->GetGLSurface(&surface), 0) << SDL_GetError();
    ASSERT_NE(window->GetGLContext(), nullptr);
    // Kept to check below that a second request returns the same context.
    void* context = window->GetGLContext();
    EXPECT_EQ(surface.window, window);
    // SDL_GL_GetAttribute reports on the current context, so this has to succeed before the
    // queries below.
    EXPECT_TRUE(surface.makeCurrent(surface.window));
    PinOpenGLDrivers();
    int major = 0;
    int profile = 0;
    // Starts at -1 because 0 is the expected answer; a query that wrote nothing would otherwise
    // pass.
    int multisample = -1;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &multisample);
    EXPECT_GE(major, 4);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
    EXPECT_EQ(multisample, 0);
    int width = 0;
    int height = 0;
    surface.getDrawableSize(surface.window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    surface.setSwapInterval(0); // may be refused where the display has no swap control
    surface.swapBuffers(surface.window);

    koGLSurface again;
    ASSERT_EQ(window->GetGLSurface(&again), 0);
    EXPECT_EQ(window->GetGLContext(), context); // one context per window

    window->Close();
    EXPECT_EQ(window->GetGLContext(), nullptr);
    // The surface may be held longer than the window stays open, so its functions must fail
    // quietly after Close. width still holds 320 from before, so reading 0 proves that the call
    // wrote it.
    EXPECT_FALSE(surface.makeCurrent(surface.window));
    surface.getDrawableSize(surface.window, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(window->GetGLSurface(&again), 18);
}

TEST_F(SdlWindowTest, CursorVisibilityAndShapes) {
    windows->SetCursorVisible(false);
    // Hidden twice but shown once below: visibility is a plain state, not a count of calls that
    // must balance.
    windows->SetCursorVisible(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    windows->SetCursorVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    const bool driverHasCursors = SDL_GetDefaultCursor() != nullptr; // the offscreen driver has none
    // The shape is reported back as set, -1 included.
    for (int shape : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        windows->SetCursorShape(shape);
        EXPECT_EQ(windows->GetCursorShape(), shape);
        EXPECT_TRUE(!driverHasCursors || SDL_GetCursor() != nullptr) << shape;
    }
    koSdlWindow* window = Open(koWindowStyle::Windowed, 10, 10, 200, 100);
    windows->ConfineCursor(window);
    EXPECT_TRUE(windows->IsCursorConfined());
    window->Close();
    windows->ReleaseCursor(); // the grabbing window is already gone
    EXPECT_FALSE(windows->IsCursorConfined());
}

TEST_F(SdlWindowTest, KeyEventsReachTheVirtualKeyboard) {
    // Linked before the window opens, so that events have virtual devices to go to.
    LinkInput();
    koSdlWindow* window = Open(koWindowStyle::Windowed, 10, 10, 200, 100);
    koKeyboard* keyboard = input->GetVirtualKeyboard();

    PushKey(window, SDL_SCANCODE_A, true);
    // A repeat queued right behind the press must not move the key on from Pressed.
    PushKey(window, SDL_SCANCODE_A, true, true);
    windows->ProcessMessages();
    EXPECT_TRUE(keyboard->IsKeyState(koKey::kA, koKeyState::Pressed));
    EXPECT_TRUE(keyboard->ProcessKeyTransition(koKey::kA, koKeyState::Pressed));
    PushKey(window, SDL_SCANCODE_A, true, true);
    // Order matters for the typed text: the A repeat is queued ahead of Shift and the 1 behind it,
    // giving a lower-case a but a shifted 1, which is an exclamation mark.
    PushKey(window, SDL_SCANCODE_RSHIFT, true);
    PushKey(window, SDL_SCANCODE_1, true);
    PushKey(window, SDL_SCANCODE_A, false);
    windows->ProcessMessages();
    EXPECT_TRUE(keyboard->IsKeyState(koKey::kA, koKeyState::Released));
    EXPECT_TRUE(keyboard->IsKeyDown(koKey::kShift)); // right Shift arrives as the side-less key
    EXPECT_FALSE(keyboard->IsKeyDown(koKey::kRightShift));
    EXPECT_EQ(std::string(keyboard->typedText), "aa!");
}

TEST_F(SdlWindowTest, MouseEventsReachTheVirtualMouse) {
    LinkInput();
    koSdlWindow* window = Open(koWindowStyle::Windowed, 60, 40, 300, 200);
    koMouse* mouse = input->GetVirtualMouse();

    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window->GetWindowId();
    // SDL gives motion relative to the client area's top-left corner, so y grows downwards here.
    event.motion.x = 25;
    event.motion.y = 50;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const std::pair<Uint8, bool> buttons[] = {
        {SDL_BUTTON_LEFT, true}, {SDL_BUTTON_RIGHT, true}, {SDL_BUTTON_RIGHT, false}, {SDL_BUTTON_X1, true}};
    for (const auto& [button, down] : buttons) {
        event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window->GetWindowId();
        event.button.button = button;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 2;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // Only the amount and direction change from the event before. Flipped means the sign is
    // reversed, so this 1 counts as -1.
    event.wheel.y = 1;
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    windows->ProcessMessages();

    EXPECT_EQ(mouse->GetX(), 25);
    EXPECT_EQ(mouse->GetY(), 50);
    int screenX = mouse->GetScreenX();
    int screenY = mouse->GetScreenY();
    window->ScreenToLocal(&screenX, &screenY);
    EXPECT_EQ(screenX, 25);
    EXPECT_EQ(screenY, 150); // 200 - 50: measured up from the bottom edge
    EXPECT_EQ(mouse->GetButtonState(0), koMouseButtonState::Pressed);
    // The right button's press and release in one pump: the press first, its release behind it.
    EXPECT_EQ(mouse->GetButtonState(1), koMouseButtonState::Pressed);
    // Taking the press brings forward the release waiting behind it, so a click that falls within
    // one pump is not lost.
    EXPECT_TRUE(mouse->ProcessMouseButton(1, koMouseButtonState::Pressed));
    EXPECT_EQ(mouse->GetButtonState(1), koMouseButtonState::Released);
    // Nothing pushed above may appear at index 3, the X1 press included.
    EXPECT_EQ(mouse->GetButtonState(3), koMouseButtonState::Up);
    // 2 - 1 = 1 notch, reported as 120 units; both wheel events of the pump are added up.
    EXPECT_EQ(mouse->GetWheel(), 120);
}

} // namespace
