// The cursor shapes of the SDL window system: system cursors where SDL has one, small drawn bitmaps for the
// up-arrow, pin and help shapes. Main thread only, with SDL video running.
#include "kos_sdl_window_cursors.h"

#include "kos_window.h"

#include <SDL.h>

#include <cstdint>

namespace {

// Turns a shape number into a new SDL cursor. koCreateSdlCursor asks SDL for a system cursor or
// picks one of the character drawings below, which CreateDrawnCursor packs into the two one-bit
// planes that SDL_CreateCursor expects. The size must stay a multiple of 8, because SDL requires
// that of the width and the rows are packed into whole bytes.
constexpr int kSize = 16; // px, square drawn cursors

// 'X' black, '.' white, anything else transparent.
struct DrawnCursor {
    // Each row needs kSize characters, since the packing loop reads that many without looking for
    // the end of the string.
    const char* rows[kSize];
    // The hot spot is the pixel that does the pointing, counted from the top left. kPin has (7,
    // 14), the single black pixel at its tip.
    int hotX;
    int hotY;
};

// clang-format off
constexpr DrawnCursor kUpArrow = {{
    "       X        ",
    "      X.X       ",
    "     X...X      ",
    "    X.....X     ",
    "   X.......X    ",
    "  X.........X   ",
    " XXXXX...XXXXX  ",
    "     X...X      ",
    "     X...X      ",
    "     X...X      ",
    "     X...X      ",
    "     X...X      ",
    "     X...X      ",
    "     X...X      ",
    "     XXXXX      ",
    "                ",
}, 7, 0};

constexpr DrawnCursor kPin = {{
    "     XXXXX      ",
    "   XX.....XX    ",
    "  X.........X   ",
    "  X...XXX...X   ",
    " X...X   X...X  ",
    " X...X   X...X  ",
    " X...X   X...X  ",
    "  X...XXX...X   ",
    "  X.........X   ",
    "   X.......X    ",
    "    X.....X     ",
    "     X...X      ",
    "      X.X       ",
    "      X.X       ",
    "       X        ",
    "                ",
}, 7, 14};

constexpr DrawnCursor kHelp = {{
    "X               ",
    "XX       XXXX   ",
    "X.X     X....X  ",
    "X..X   X..XX..X ",
    "X...X  X.X  X.X ",
    "X....X  X  X..X ",
    "X.....X   X..X  ",
    "X......X X..X   ",
    "X.......XX.X    ",
    "X....XXXXX.X    ",
    "X.X..X   XXX    ",
    "XX X..X  X.X    ",
    "X  X..X  XXX    ",
    "    X..X        ",
    "    X..X        ",
    "     XX         ",
}, 0, 0};
// clang-format on

SDL_Cursor* CreateDrawnCursor(const DrawnCursor& drawing) {
    constexpr int kBytesPerRow = kSize / 8;
    Uint8 data[kSize * kBytesPerRow] = {};
    Uint8 mask[kSize * kBytesPerRow] = {};
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const char pixel = drawing.rows[row][column];
            const int byte = row * kBytesPerRow + column / 8;
            // The leftmost pixel is the highest bit. Row 1, column 10 lands in byte 1 * 2 + 1 = 3
            // with bit 0x80 >> 2 = 0x20.
            const auto bit = static_cast<Uint8>(0x80u >> (column % 8));
            // SDL reads mask 1 with data 1 as black, mask 1 with data 0 as white, and both 0 as
            // transparent. So white sets the mask alone, and black sets both.
            if (pixel == 'X' || pixel == '.') {
                mask[byte] |= bit;
            }
            if (pixel == 'X') {
                data[byte] |= bit;
            }
        }
    }
    return SDL_CreateCursor(data, mask, kSize, kSize, drawing.hotX, drawing.hotY);
}

} // namespace

SDL_Cursor* koCreateSdlCursor(int shape) {
    switch (shape) {
    case koCursorShape::Hand:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    case koCursorShape::Move:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    case koCursorShape::UpArrow:
        return CreateDrawnCursor(kUpArrow);
    case koCursorShape::Pin:
        return CreateDrawnCursor(kPin);
    case koCursorShape::Help:
        return CreateDrawnCursor(kHelp);
    case koCursorShape::Forbidden:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO);
    default:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
}
