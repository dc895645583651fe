// An engine window on the SDL desktop: an SDL window created for OpenGL, its GL context (made on first request)
// and the style, state and placement operations. Main thread only. No SDL header here.
#pragma once

#include "kos_window.h"

#include <cstdint>

struct SDL_Window;
class koSdlWindowSystem;

class koSdlWindow : public koWindow {
public:
    static constexpr int kDefaultWidth = 1280; // px, for a size left to the system
    static constexpr int kDefaultHeight = 720;

    explicit koSdlWindow(koSdlWindowSystem* owner);
    ~koSdlWindow() override; // deletes the GL context and the SDL window

    using koWindow::InitializeWindow;
    // 6: parent of another platform; 8: already open; 18: SDL could not create the window.
    int InitializeWindow(koWindow* parent, const std::string& title, int style, int x, int y, int width, int height,
                         koMonitor* monitor, int state, const float* color) override;
    void Close() override;
    void SetState(int newState) override;
    int GetState() const override; // from the SDL window; never Closed
    void CaptureMouse() override;
    void ReleaseMouse() override;
    int GetWidth() const override; // live client size; 0 without an SDL window
    int GetHeight() const override;
    void ScreenToLocal(int* screenX, int* screenY) const override;
    bool IsVisible() const override;
    void SetTitle(const std::string& newTitle) override;
    // Fullscreen needs the window's monitor (set it first); without one it is refused (code 18, false).
    bool SetWindowStyle(int newStyle) override;
    void SetWindowSize(int newWidth, int newHeight) override;
    void SetWindowPosition(int newX, int newY) override;
    void SetMinimumSize(int minWidth, int minHeight) override;
    // 1: null record; 18: no SDL window; 29: the context could not be created.
    int GetGLSurface(koGLSurface* surface) override;

    SDL_Window* GetSdlWindow() const { return sdlWindow; }
    void* GetGLContext() const { return glContext; }
    uint32_t GetWindowId() const { return windowId; } // 0 without an SDL window

private:
    void DestroyNative();
    int ResolveWidth(int requested) const; // kUnset and non-positive sizes become the default
    int ResolveHeight(int requested) const;

    koSdlWindowSystem* windowSystem; // the owner
    SDL_Window* sdlWindow = nullptr;
    void* glContext = nullptr;
    uint32_t windowId = 0;
    bool savedMaximized = false; // the windowed state Fullscreen returns to
};
