// SDL keyboard and mouse events turned into the window-message input of the virtual devices. Main thread only.
#include "kos_sdl_input_system.h"

#include "kos_error_system.h"
#include "kos_key_codes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kSdlInputSystemSourceFile = "kos_sdl_input_system";

// Engine mouse button slot of an SDL button: 0 left, 1 right, 2 middle; -1 for the others.
int ButtonSlot(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Screen position of a client point of the window with that SDL id (the client point itself without one).
void ClientToScreen(Uint32 windowId, int clientX, int clientY, int* screenX, int* screenY) {
    int windowX = 0;
    int windowY = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowPosition(window, &windowX, &windowY);
    }
    *screenX = windowX + clientX;
    *screenY = windowY + clientY;
}

} // namespace

int koSdlInputSystem::RegisterDevices() {
    return koErrorSystem::GetInstance().RaiseError(koResult::kSuccess, __LINE__, this, kSdlInputSystemSourceFile);
}

void koSdlInputSystem::ProcessEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKeyMessage(SdlScancodeToVirtualKey(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                     event.key.repeat != 0);
        break;
    case SDL_MOUSEMOTION: {
        int screenX = 0;
        int screenY = 0;
        ClientToScreen(event.motion.windowID, event.motion.x, event.motion.y, &screenX, &screenY);
        OnMouseMove(event.motion.x, event.motion.y, screenX, screenY);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int slot = ButtonSlot(event.button.button);
        if (slot >= 0) {
            OnMouseButton(slot, event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        const int64_t notches =
            (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) ? -int64_t{event.wheel.y} : int64_t{event.wheel.y};
        OnMouseWheel(static_cast<int>(std::clamp<int64_t>(notches * koMouse::kWheelNotch, INT32_MIN, INT32_MAX)));
        break;
    }
    default:
        break;
    }
}
