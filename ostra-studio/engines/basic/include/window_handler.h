// The engine's handler on the game window, and the two interfaces through which the engine tells the
// application about the window: dragging and sizing, and the close request. Main thread only.
#pragma once

#include "kos_window.h"

class koDevice;
class koRenderingContext;
class OstraEngine;

namespace obasic {

// Told when the user starts and stops dragging or sizing the game window.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void OnStartMoveResize() = 0;
    virtual void OnEndMoveResize() = 0;
};

// Told when the game window is being closed.
class WindowHandlerAttachment {
public:
    virtual ~WindowHandlerAttachment() = default;
    virtual void OnCloseWindow() = 0;
};

class WindowHandler : public koWindowEventHandler {
public:
    ~WindowHandler() override = default;

    void OnStartMoveResize() override;
    void OnEndMoveResize() override;
    // Keeps the context's swap chain and main target at the window's size, then refreshes the console. Does
    // nothing until the device and context are known.
    void OnResizeWindow(int width, int height) override;
    void OnCloseWindow() override;

    WindowHandlerAttachment* attachment = nullptr; // not owned; null until the application sets it
    koDevice* device = nullptr;                    // set by OstraEngine::CreateGameWindow
    koRenderingContext* context = nullptr;
    OstraEngine* engine = nullptr;
};

} // namespace obasic
