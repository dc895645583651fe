// The engine's handler on the game window. Main thread only (inside the window system's message pump).
#include "window_handler.h"

#include "kos_device.h"
#include "ostra_engine.h"

namespace obasic {

void WindowHandler::OnStartMoveResize() {
    if (engine != nullptr) {
        engine->HandleMoveResize(true);
    }
}

void WindowHandler::OnEndMoveResize() {
    if (engine != nullptr) {
        engine->HandleMoveResize(false);
    }
}

void WindowHandler::OnResizeWindow(int width, int height) {
    if (device == nullptr || context == nullptr) {
        return;
    }
    device->UpdateRenderingContext(context);
    if (engine != nullptr) {
        engine->console.Refresh();
    }
}

void WindowHandler::OnCloseWindow() {
    if (attachment != nullptr) {
        attachment->OnCloseWindow();
    }
    if (engine != nullptr) {
        engine->ReleaseGraphics();
    }
}

} // namespace obasic
