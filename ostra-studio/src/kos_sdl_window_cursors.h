// The cursor shapes of the SDL window system: system cursors where SDL has one, small drawn bitmaps for the
// up-arrow, pin and help shapes. Main thread only, with SDL video running.
#pragma once

struct SDL_Cursor;

// A new cursor for a shape (0-6; other values give the arrow), or null when SDL cannot make it. The caller frees
// it with SDL_FreeCursor.
SDL_Cursor* koCreateSdlCursor(int shape);
