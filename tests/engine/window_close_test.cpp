// Closing the engine's window from the window system (the close button, Ctrl+C and SIGTERM all arrive as a quit
// event): the application's GPU objects and the engine's device go while the window's graphics context still
// exists, and the shutdown afterwards has nothing left to release. Skipped without a display.
#include "display_support.h"
#include "kos_device.h"
#include "kos_window.h"
#include "ostra_engine.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Holds one GPU buffer of its own and gives it back when the engine lets its device go.
struct BufferOwner : obasic::EventHandler, obasic::WindowHandlerAttachment {
    void OnStartMoveResize() override {}
    void OnEndMoveResize() override {}
    void OnReleaseGraphics() override {
        ++releases;
        deviceAtRelease = engine->device != nullptr;
        if (engine->device != nullptr && buffer != nullptr) {
            released = engine->device->DestroyGPUBuffer(&buffer) == 0;
            buffer = nullptr;
        }
    }
    void OnCloseWindow() override { closedFirst = releases == 0; }

    OstraEngine* engine = nullptr;
    koGPUBuffer* buffer = nullptr;
    int releases = 0;
    bool deviceAtRelease = false;
    bool released = false;
    bool closedFirst = false;
};

TEST(WindowCloseTest, AQuitEventReleasesTheGraphicsBeforeTheWindowGoes) {
    if (!display_support::HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    OstraEngine engine;
    BufferOwner owner;
    owner.engine = &engine;
    engine.windowHandler.attachment = &owner;
    const std::wstring buildDir = std::filesystem::path(VNH_BUILD_DIR).wstring();
    engine.consoleEnabled = false;
    OstraEngine::WindowSettings settings;
    const std::wstring shaderDirectory = buildDir + L"/shaders";
    settings.width = 160;
    settings.height = 120;
    settings.graphicsApi = koDevice::kApiOpenGL;
    settings.shaderSourceDirectory = shaderDirectory.c_str();
    settings.eventHandler = &owner;
    ASSERT_EQ(engine.CreateGameWindow(settings), 0);
    ASSERT_EQ(engine.device->CreateVertexBuffer(&owner.buffer, 64, nullptr, false), 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    engine.StartFrame();

    EXPECT_FALSE(engine.window->IsOpen());
    EXPECT_TRUE(owner.closedFirst);
    EXPECT_EQ(owner.releases, 1);
    EXPECT_TRUE(owner.deviceAtRelease);
    EXPECT_TRUE(owner.released);
    EXPECT_EQ(engine.device, nullptr);
    EXPECT_EQ(engine.EndFrame(), 0); // a frame after the close draws nothing
    EXPECT_EQ(engine.Destroy(), 0);
    EXPECT_EQ(owner.releases, 2); // told again by the shutdown, with nothing left to give back
}

} // namespace
