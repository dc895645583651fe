// What a player's hands send the whole game on a display: key presses and taps, pointer moves and clicks queued as
// window events, so that they travel the real path (the message pump, the virtual keyboard and mouse, the mouse
// dispatch) and are taken in by the next frame. Main thread, with the game's window open.
#pragma once

#include <SDL2/SDL.h>

#include <cmath>

#include "app/game_application.h"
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

// Client pixel (x right, y down) of a world point, through the camera the last frame drew with; a screen-space
// point is given from the window's centre.
inline void WorldToClient(GameApplication* app, float worldX, float worldY, bool screenSpace, int* x, int* y) {
    const float width = static_cast<float>(app->engine.GetScreenWidth());
    const float height = static_cast<float>(app->engine.GetScreenHeight());
    float fromCentreX = worldX;
    float fromCentreY = worldY;
    if (!screenSpace) {
        fromCentreX = (worldX - app->cameraPosition.x) / app->cameraScale;
        fromCentreY = (worldY - app->cameraPosition.y) / app->cameraScale;
    }
    *x = static_cast<int>(std::lround(fromCentreX + width * 0.5f));
    *y = static_cast<int>(std::lround(height - (fromCentreY + height * 0.5f)));
}

// Client pixel of a point given in an object's local frame.
inline void ClientPoint(GameApplication* app, GameObject* object, float localX, float localY, int* x, int* y) {
    const koMath::Vector world = object->transform.LocalToWorld({localX, localY, 0.0f, 1.0f});
    WorldToClient(app, world.x, world.y, object->IsScreenSpace(), x, y);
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

} // namespace player
