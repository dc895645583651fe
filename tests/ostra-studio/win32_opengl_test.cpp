// The OpenGL back end on windows of the Win32 window system: the WGL context the windows share, the entry points
// loaded through it, and a second window drawing with the first window's context. The shared pixel tests run the
// back end through the same context (device_pixel_test.cpp). Under Wine, which hands OpenGL to the X server's.
#include "kos_error_system.h"
#include "kos_opengl_api.h"
#include "kos_opengl_device.h"
#include "kos_text_encoding.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using win32_support::WindowFixture;

struct OpenGLOnWin32 : WindowFixture {
    void SetUp() override {
        WindowFixture::SetUp();
        koDevice* created = nullptr;
        ASSERT_EQ(koDevice::CreateDevice(&created, koDevice::kApiOpenGL), 0);
        device.reset(static_cast<koOpenGLDevice*>(created));
        device->SetVerticalSync(false);
        ASSERT_EQ(device->InitializeDevice(), 0);
    }

    void TearDown() override {
        for (koRenderingContext* context : {second, first}) {
            if (context != nullptr) {
                EXPECT_EQ(device->DestroyRenderingContext(&context), 0);
            }
        }
        device->DestroyDevice();
        device.reset();
        WindowFixture::TearDown();
    }

    // The on-screen target's colour after a clear, read back through the window's multisampled target.
    std::vector<uint8_t> ClearAndRead(koRenderTarget* screen, const float colour[4]) {
        EXPECT_EQ(device->SetRenderTarget(screen, 0), 0);
        EXPECT_EQ(device->ClearBuffers(colour), 0);
        std::vector<uint8_t> pixels(static_cast<size_t>(screen->width * screen->height * 4));
        EXPECT_EQ(device->ReadRenderTarget(screen, pixels.data()), 0);
        return pixels;
    }

    std::unique_ptr<koOpenGLDevice> device;
    koRenderingContext* first = nullptr;
    koRenderingContext* second = nullptr;
};

TEST_F(OpenGLOnWin32, TheFirstWindowMakesTheContextAndLoadsTheEntryPoints) {
    const int code = device->CreateRenderingContext(&first, window);
    if (code == koResult::kContextCreationFailed) {
        GTEST_SKIP() << "no OpenGL 4.3 core context here: " << koWideToUtf8(koErrorSystem::GetInstance().GetLog());
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(first->window, window);
    EXPECT_TRUE(static_cast<koOpenGLVirtualContext*>(first)->ownsContext);
    EXPECT_EQ(device->FindLiveContext(), first);
    EXPECT_TRUE(koOpenGLEntryPointsLoaded());
    EXPECT_GE(koOpenGLVersion(), 43);

    koRenderTarget* screen = nullptr;
    ASSERT_EQ(device->CreateOnScreenRenderTarget(&screen, first, true), 0);
    EXPECT_EQ(screen->width, kWidth);
    EXPECT_EQ(screen->height, kHeight);
    const float green[4] = {0, 1, 0, 1};
    const std::vector<uint8_t> pixels = ClearAndRead(screen, green);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[pixels.size() - 3], 255);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(device->Present(), 0);
}

// The second window takes no context of its own: its target is drawn with the first window's context, and the
// claim on the context passes to it when the first window's context object goes.
TEST_F(OpenGLOnWin32, ASecondWindowDrawsWithTheSharedContext) {
    if (device->CreateRenderingContext(&first, window) == koResult::kContextCreationFailed) {
        GTEST_SKIP() << "no OpenGL 4.3 core context here";
    }
    ASSERT_NE(first, nullptr);
    koWindow* other = nullptr;
    ASSERT_EQ(system->NewWindow(&other), 0);
    ASSERT_EQ(other->InitializeWindow(nullptr, "second", koWindowStyle::Borderless, 10, 10, 32, 24,
                                      system->GetMonitor(0), koWindowState::Visible, nullptr),
              0);
    ASSERT_EQ(device->CreateRenderingContext(&second, other), 0);
    EXPECT_FALSE(static_cast<koOpenGLVirtualContext*>(second)->ownsContext);
    EXPECT_EQ(device->FindLiveContext(), first);

    koRenderTarget* firstScreen = nullptr;
    koRenderTarget* secondScreen = nullptr;
    ASSERT_EQ(device->CreateOnScreenRenderTarget(&firstScreen, first, true), 0);
    ASSERT_EQ(device->CreateOnScreenRenderTarget(&secondScreen, second, true), 0);
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    EXPECT_EQ(ClearAndRead(secondScreen, red)[0], 255);
    EXPECT_EQ(device->GetActiveRenderingContext(), second);
    EXPECT_EQ(device->Present(), 0);
    EXPECT_EQ(ClearAndRead(firstScreen, blue)[2], 255);
    EXPECT_EQ(device->GetActiveRenderingContext(), first);

    ASSERT_EQ(device->DestroyRenderingContext(&first), 0);
    EXPECT_TRUE(static_cast<koOpenGLVirtualContext*>(second)->ownsContext);
    EXPECT_EQ(device->FindLiveContext(), second);
    EXPECT_EQ(ClearAndRead(secondScreen, blue)[2], 255);
}

TEST_F(OpenGLOnWin32, RefusesWindowsOfAnotherPlatform) {
    koWindow foreign(kPlatformSdlDesktop);
    koRenderingContext* context = reinterpret_cast<koRenderingContext*>(0x1);
    EXPECT_EQ(device->CreateRenderingContext(&context, &foreign), koResult::kIncompatibleObject);
    EXPECT_EQ(context, nullptr);
}

} // namespace
