// What a player's hands send the whole game on Windows: key presses, pointer moves, button presses and the close
// button, posted to the game's window as the window messages the system sends, so that they travel the real path
// (the message pump, the window procedure, the virtual keyboard and mouse, the mouse dispatch) and are taken in by
// the next frame. Main thread, with the game's window open.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/game_application.h"
#include "client_point.h"
#include "kos_win32_window.h"

namespace player {

inline HWND Window(GameApplication* app) {
    return app->engine.window != nullptr
               ? static_cast<HWND>(static_cast<koWindowsWindow*>(app->engine.window)->GetHandle())
               : nullptr;
}

// A key message as the system sends it: repeat count 1, the scan code, and for a release the previous-state and
// transition bits.
inline void PushKey(GameApplication* app, int virtualKey, bool down) {
    const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    uint32_t bits = 1u | (scanCode & 0xFFu) << 16;
    if (!down) {
        bits |= 0xC0000000u;
    }
    PostMessageW(Window(app), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(bits));
}

inline void PushButton(GameApplication* app, int x, int y, bool down) {
    PostMessageW(Window(app), down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

// Moves the pointer to a client pixel (x right, y down), with the left button held or not: the system's pointer
// itself, which the game reads back as the mouse position, and the move message the window gets for it.
inline void MoveToPixel(GameApplication* app, int x, int y, bool buttonHeld) {
    POINT screen = {x, y};
    ClientToScreen(Window(app), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(Window(app), WM_MOUSEMOVE, buttonHeld ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

// The window's close button.
inline void CloseWindow(GameApplication* app) {
    PostMessageW(Window(app), WM_CLOSE, 0, 0);
}

// The hands of the step player (step_player.h).
struct Win32Hands {
    using KeyCode = int; // virtual key
    static void PushKey(GameApplication* app, KeyCode key, bool down) { player::PushKey(app, key, down); }
    static void PushButton(GameApplication* app, int x, int y, bool down) { player::PushButton(app, x, y, down); }
    static void MoveToPixel(GameApplication* app, int x, int y, bool held) { player::MoveToPixel(app, x, y, held); }
};

} // namespace player
