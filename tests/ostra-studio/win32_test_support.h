// A Win32 window system with one open window for the Windows platform tests, a handler that counts what it
// hears, and a message pump that waits (bounded) for an outcome. Run under Wine on an X display.
#pragma once

#include "kos_win32_window.h"
#include "kos_win32_window_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace win32_support {

class CountingHandler : public koWindowEventHandler {
public:
    void OnCloseWindow() override { ++closes; }
    void OnResizeWindow(int width, int height) override {
        ++resizes;
        lastWidth = width;
        lastHeight = height;
    }
    void OnMoveWindow(int x, int y) override { ++moves; }
    void OnStartMoveResize() override { ++moveResizeStarts; }
    void OnEndMoveResize() override { ++moveResizeEnds; }

    int closes = 0;
    int resizes = 0;
    int moves = 0;
    int moveResizeStarts = 0;
    int moveResizeEnds = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

struct WindowFixture : ::testing::Test {
    static constexpr int kX = 100; // client area requested for the window (px)
    static constexpr int kY = 120;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override {
        koWindowSystem* created = nullptr;
        ASSERT_EQ(koWindowSystem::CreateWindowSystem(&created, kPlatformWindows), 0);
        system = static_cast<koWindowsWindowSystem*>(created);
        system->ConnectInstance(nullptr);
        ASSERT_EQ(system->SurveyMonitors(), 0);
        ASSERT_GT(system->GetMonitorCount(), 0);
        koWindow* opened = nullptr;
        ASSERT_EQ(system->NewWindow(&opened), 0);
        window = static_cast<koWindowsWindow*>(opened);
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        ASSERT_EQ(window->InitializeWindow(nullptr, "Win32 test \xC3\xA9", koWindowStyle::Windowed, kX, kY, kWidth,
                                           kHeight, system->GetMonitor(0), koWindowState::Visible, grey),
                  0);
        ASSERT_NE(window->GetHandle(), nullptr);
        window->AttachEventHandler(&handler);
        Pump([] { return false; }, 5);
    }

    void TearDown() override { koWindowSystem::DestroyWindowSystem(reinterpret_cast<koWindowSystem**>(&system)); }

    HWND Handle() const { return static_cast<HWND>(window->GetHandle()); }

    // The client rectangle in screen coordinates.
    RECT ClientOnScreen() const {
        RECT client = {};
        GetClientRect(Handle(), &client);
        POINT origin = {0, 0};
        ClientToScreen(Handle(), &origin);
        return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    }

    // Runs the message pump until done() holds or the rounds run out; the answer is done().
    bool Pump(const std::function<bool()>& done, int rounds = 200) {
        for (int i = 0; i < rounds && !done(); ++i) {
            system->ProcessMessages();
            Sleep(5);
        }
        system->ProcessMessages();
        return done();
    }

    koWindowsWindowSystem* system = nullptr;
    koWindowsWindow* window = nullptr;
    CountingHandler handler;
};

} // namespace win32_support
