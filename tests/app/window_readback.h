// Reading back what the whole game's window shows, for the tests that run the game on a display: the last shown
// frame as RGBA rows from the top, and a count of its colours to tell a drawn scene from a blank frame. Main
// thread, with the game's GL context current.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "app/game_application.h"

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows from the top
};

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

inline int DistinctColours(const Screenshot& shot) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        colours.insert(shot.rgba[i] | shot.rgba[i + 1] << 8 | shot.rgba[i + 2] << 16);
    }
    return static_cast<int>(colours.size());
}
