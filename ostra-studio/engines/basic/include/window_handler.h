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
    // The engine is about to release its graphics device: the application releases what it made on the device.
    // Called once the window closes (while its graphics context still exists) and again by OstraEngine::Destroy,
    // so it must be safe to call twice.
    virtual void OnReleaseGraphics() {}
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
    // Tells the attachment, then has the engine release its graphics device, before the window's graphics
    // context goes with the window.
    void OnCloseWindow() override;

    WindowHandlerAttachment* attachment = nullptr; // not owned; null until the application sets it
    koDevice* device = nullptr;                    // set by OstraEngine::CreateGameWindow
    koRenderingContext* context = nullptr;
    OstraEngine* engine = nullptr;
};

} // namespace obasic
