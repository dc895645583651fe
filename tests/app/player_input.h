// What a player's hands send the whole game on a display: key presses and taps, pointer moves and clicks queued as
// window events, so that they travel the real path (the message pump, the virtual keyboard and mouse, the mouse
// dispatch) and are taken in by the next frame. Main thread, with the game's window open.
#pragma once

#include <SDL2/SDL.h>

#include "app/game_application.h"
#include "client_point.h"
#include "graphics/game_object.h"
#include "kos_window.h"

namespace player {

// The game's window: the one its drawing context belongs to.
inline Uint32 WindowId() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

// Brings the game's window to the front with the input focus, as a player's first click on it would. A virtual
// display without a window manager may never give the focus on its own.
inline void FocusWindow() {
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
}

inline void PushKey(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

// A key pressed and released before the game's next frame.
inline void TapKey(SDL_Scancode key) {
    PushKey(key, true);
    PushKey(key, false);
}

inline void PushButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

// A left click whose press and release both arrive before the game's next frame.
inline void Click() {
    PushButton(true);
    PushButton(false);
}

// Moves the pointer to a client pixel.
inline void MoveToPixel(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Moves the pointer over a world point of the scene.
inline void MoveToWorld(GameApplication* app, float worldX, float worldY) {
    int x = 0;
    int y = 0;
    WorldToClient(app, worldX, worldY, false, &x, &y);
    MoveToPixel(x, y);
}

// Moves the pointer over a point of an object's local frame.
inline void MoveTo(GameApplication* app, GameObject* object, float localX, float localY) {
    int x = 0;
    int y = 0;
    ClientPoint(app, object, localX, localY, &x, &y);
    MoveToPixel(x, y);
}

// The hands of the step player (step_player.h): SDL takes a button at the pointer's last position.
struct SdlHands {
    using KeyCode = SDL_Scancode;
    static void PushKey(GameApplication*, KeyCode key, bool down) { player::PushKey(key, down); }
    static void PushButton(GameApplication*, int, int, bool down) { player::PushButton(down); }
    static void MoveToPixel(GameApplication*, int x, int y, bool) { player::MoveToPixel(x, y); }
};

} // namespace player
