// Where a point of the game's scene lies in its window's client area: the pixel a player points at to reach it.
// Main thread, with the game's window open; shared by the SDL and the Win32 player input.
#pragma once

#include <cmath>

#include "app/game_application.h"
#include "graphics/game_object.h"

namespace player {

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

} // namespace player
