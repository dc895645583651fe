// OpenGL contexts on Windows through WGL. A core-profile context can only be asked for through extension
// functions that exist once some context is current, so the first one is bootstrapped through a hidden window
// holding a legacy context. Main thread only.
#pragma once

#include <windows.h>

#include <string>

struct koWglContext {
    HGLRC context = nullptr;
    int pixelFormat = 0; // set on every window that draws with the context
};

// Chooses a pixel format for the window's device context (double-buffered RGBA, 32 colour bits, 24 depth, 8
// stencil, no multisampling: the back end resolves its own multisampled target), sets it, creates a core-profile
// context of the given version on it, makes it current and loads the entry points. Result codes: 28 the bootstrap
// context cannot be made, 26 it cannot be made current, 29 no context of the version, 27 it cannot be made
// current; the reason (when known) goes to *reason. Nothing is left behind on failure.
int koCreateWglContext(HDC deviceContext, HINSTANCE instance, int major, int minor, koWglContext* created,
                       std::string* reason);
// Gives a further window's device context the pixel format of the context, so that the context can be made
// current on it. False when the window holds another format.
bool koSetWglPixelFormat(HDC deviceContext, const koWglContext& context);
// Makes no context current and deletes the context; false when the system refuses to delete it.
bool koDeleteWglContext(koWglContext* context);
// Asks for a swap interval (0 immediate, 1 v-sync) on the current context; false when the driver offers none.
bool koSetWglSwapInterval(int interval);
