// Reading back what the whole game draws through its graphics device, whatever the device: the window's render
// target after the last frame, as RGBA rows from the top. Main thread, between two frames.
#pragma once

#include "app/game_application.h"
#include "kos_device.h"
#include "screenshot.h"

// The window's target as the last frame left it; empty when the device cannot read it back.
inline Screenshot ReadMainTarget(GameApplication* app) {
    Screenshot shot;
    koRenderTarget* target = app->engine.mainRenderTarget;
    if (app->engine.device == nullptr || target == nullptr) {
        return shot;
    }
    shot.width = target->width;
    shot.height = target->height;
    shot.rgba.resize(static_cast<size_t>(shot.width) * shot.height * 4);
    if (app->engine.device->ReadRenderTarget(target, shot.rgba.data()) != 0) {
        shot.rgba.clear();
    }
    return shot;
}
