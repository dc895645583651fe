// What a window hands the OpenGL back end: plain callbacks, so neither side sees the other's headers.
// Main thread only. The callbacks stay valid while the window that filled the record is open.
#pragma once

struct koGLSurface {
    void* window = nullptr;                                          // the window's own handle, passed back below
    bool (*makeCurrent)(void* window) = nullptr;                     // makes the window's GL context current
    void (*swapBuffers)(void* window) = nullptr;                     // presents the default framebuffer
    void (*getDrawableSize)(void* window, int* width, int* height) = nullptr; // pixels
    bool (*setSwapInterval)(int interval) = nullptr;                 // 0 = immediate, 1 = v-sync
};
