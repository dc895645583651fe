// The connection between a graphics device and one window. Created and deleted by the device only; main thread.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koWindow;
class koRenderTarget;

class koRenderingContext : public koContextObject {
public:
    static constexpr int32_t kModeWindowed = 0;
    static constexpr int32_t kModeFullscreen = 1;
    static constexpr int32_t kModeNotSet = 2;

    explicit koRenderingContext(int32_t api) : koContextObject("RENDERING_CONTEXT", api) {}

    koWindow* window = nullptr;               // the window presented into; not owned
    koRenderTarget* onScreenTarget = nullptr; // made by CreateOnScreenRenderTarget; at most one
    int32_t mode = kModeNotSet;
    int32_t secondary = 0; // 1 for contexts another context may not be handed to
};
