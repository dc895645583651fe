// What a player does with the mouse and the keyboard, as SDL events pushed into the queue the game's window system
// reads: the pointer moved to a point of the world, buttons and keys pressed and released. The events are taken in
// by the next frame's message pump and reach the game through the real dispatch. Main thread, on a display.
#pragma once

#include <SDL2/SDL.h>

#include <cmath>

#include "app/game_application.h"
#include "graphics/game_object.h"

class PlayerInput {
public:
    explicit PlayerInput(GameApplication* game) : app(game) {}

    // The window pixel (top-left origin) under a world point, through the camera the last frame drew with.
    SDL_Point PixelOf(float worldX, float worldY) const {
        const float w = static_cast<float>(app->GetScreenWidth());
        const float h = static_cast<float>(app->GetScreenHeight());
        const float fromBottom = (worldY - app->cameraPosition.y) / app->cameraScale + 0.5f * h;
        return {static_cast<int>(std::lround((worldX - app->cameraPosition.x) / app->cameraScale + 0.5f * w)),
                static_cast<int>(std::lround(h - fromBottom))};
    }
    SDL_Point PixelOf(GameObject* object, float localX = 0.0f, float localY = 0.0f) const {
        const koMath::Vector p = object->transform.LocalToWorld({localX, localY, 0.0f, 1.0f});
        return PixelOf(p.x, p.y);
    }

    void MoveTo(SDL_Point pixel) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = pixel.x;
        event.motion.y = pixel.y;
        event.motion.xrel = pixel.x - pointer.x;
        event.motion.yrel = pixel.y - pointer.y;
        event.motion.state = buttonDown ? SDL_BUTTON_LMASK : 0;
        SDL_PushEvent(&event);
        pointer = pixel;
    }
    void Button(bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = WindowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = pointer.x;
        event.button.y = pointer.y;
        SDL_PushEvent(&event);
        buttonDown = down;
    }
    void Key(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = WindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }

    SDL_Point pointer{0, 0};

private:
    static uint32_t WindowId() {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        return window != nullptr ? SDL_GetWindowID(window) : 0;
    }

    GameApplication* app;
    bool buttonDown = false;
};
