// A frame of the whole game's window read back for a test: RGBA rows from the top, and a count of its colours to
// tell a drawn scene from a blank frame.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows from the top
};

inline int DistinctColours(const Screenshot& shot) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        colours.insert(shot.rgba[i] | shot.rgba[i + 1] << 8 | shot.rgba[i + 2] << 16);
    }
    return static_cast<int>(colours.size());
}
