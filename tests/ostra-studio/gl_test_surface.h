// Test helper: a hidden SDL window with an OpenGL 4.3 core context, handed to the OpenGL device as a koGLSurface.
// Main thread only; one at a time.
#pragma once

#include "gl_driver_pin.h"
#include "kos_gl_surface.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>

class GLTestSurface {
public:
    // Opens the window and its context; IsOpen() is false when there is no display or no OpenGL 4.3.
    GLTestSurface(int width, int height) {
        instance = this;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("kos test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window != nullptr) {
            context = SDL_GL_CreateContext(window);
        }
        PinOpenGLDrivers();
        surface.window = window;
        surface.makeCurrent = [](void* w) {
            return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(w), instance->context) == 0;
        };
        surface.swapBuffers = [](void* w) {
            if (instance->beforeSwap) {
                instance->beforeSwap();
            }
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(w));
        };
        surface.getDrawableSize = [](void* w, int* width, int* height) {
            SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(w), width, height);
        };
        surface.setSwapInterval = [](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; };
    }

    ~GLTestSurface() {
        if (context != nullptr) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        instance = nullptr;
    }

    GLTestSurface(const GLTestSurface&) = delete;
    GLTestSurface& operator=(const GLTestSurface&) = delete;

    bool IsOpen() const { return context != nullptr; }
    std::string Reason() const { return std::string("no display with OpenGL 4.3: ") + SDL_GetError(); }

    koGLSurface surface;
    std::function<void()> beforeSwap; // runs with the finished frame in the back buffer

private:
    static inline GLTestSurface* instance = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};
