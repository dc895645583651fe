// Reading back what the whole game's window shows, for the tests that run the game on a display: the last shown
// frame as RGBA rows from the top. Main thread, with the game's GL context current.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/game_application.h"
#include "screenshot.h"

// The window's last shown frame.
inline Screenshot ReadFrontBuffer(GameApplication* app) {
    Screenshot shot;
    shot.width = app->GetScreenWidth();
    shot.height = app->GetScreenHeight();
    std::vector<uint8_t> rows(static_cast<size_t>(shot.width) * shot.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK); // still the last frame: the window's swap copies it to the screen and keeps it
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    shot.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(shot.width) * 4;
    for (int y = 0; y < shot.height; ++y) {
        std::copy_n(&rows[(shot.height - 1 - y) * stride], stride, &shot.rgba[y * stride]);
    }
    return shot;
}
