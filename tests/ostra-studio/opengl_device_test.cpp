// What only the OpenGL back end does: GLSL compile and link failures with their logs, attribute locations, and
// the device on a window of the SDL window system. The pixel tests every back end shares are in
// device_pixel_test.cpp. Skipped without a display or OpenGL 4.3.
#include "device_rig.h"
#include "gl_driver_pin.h"
#include "gl_test_surface.h"
#include "kos_opengl_api.h"
#include "kos_opengl_device.h"
#include "kos_sdl_window_system.h"
#include "kos_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Exercises the OpenGL device in two settings. The fixture opens it through the rig and looks at
// shader errors and input layouts; the other tests build the device themselves, on an SDL window
// or a bare GL surface, to follow window size, mode and depth storage. Setup runs in the same
// order throughout: initialise the device, create the context, create its on-screen target, make
// that target current. Calls return integer codes with 0 for success, and shader failures also
// leave text in GetLastLog.
constexpr int kSize = 64; // px, the window

class OpenGLDevice : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, but TearDown still runs, so the rig's Close
    // must cope with a rig that did not open.
    void SetUp() override {
        rig = MakeDeviceRig("OpenGL");
        std::string reason;
        if (!rig->Open(kSize, kSize, &reason)) {
            GTEST_SKIP() << reason;
        }
        // One pair of floats at offset 0, so each instance takes 8 bytes.
        instanceFormat.AddChannel("OFFSET", 0, koRenderGeometryChannel::kTypeFloat2);
    }

    void TearDown() override { rig->Close(); }

    std::wstring WriteFile(const std::string& name, const std::string& text) { return rig->WriteFile(name, text); }

    // For sources that are expected to compile. A failure is recorded along with the log but does
    // not stop the test, so the result can be null.
    koShader* Compile(bool vertex, const char* text) {
        koShader* shader = nullptr;
        const std::wstring path = WriteFile(vertex ? "v.glsl" : "p.glsl", text);
        EXPECT_EQ(vertex ? device().CreateVertexShader(&shader, path.c_str(), L"", "main", true)
                         : device().CreatePixelShader(&shader, path.c_str(), L"", "main", true),
                  0)
            << device().GetLastLog();
        return shader;
    }

    // An unlinked program of the two shaders.
    koShaderProgram* Attach(koShader* vertex, koShader* pixel) {
        koShaderProgram* program = nullptr;
        // These checks don't stop the test either; linking is left to the caller, which lets a
        // test examine a link that fails.
        EXPECT_EQ(device().CreateShaderProgram(&program), 0);
        EXPECT_EQ(device().AttachShader(program, vertex), 0);
        EXPECT_EQ(device().AttachShader(program, pixel), 0);
        return program;
    }

    // The cast is unchecked and rests on SetUp having asked for the OpenGL rig by name.
    koOpenGLDevice& device() { return static_cast<koOpenGLDevice&>(rig->Device()); }

    std::unique_ptr<DeviceRig> rig;
    koRenderGeometryFormat instanceFormat;
};

TEST_F(OpenGLDevice, ShaderFailuresReturnTheirCodesWithTheLog) {
    struct Case {
        const char* what;
        bool vertex;
        const char* source;
        int expected;
    };
    // The vertex source lacks a semicolon and the pixel source assigns nothing, so neither gets
    // past the compiler. Each stage has a code of its own.
    const Case cases[] = {
        {"vertex syntax error", true, "#version 430 core\nvoid main() { gl_Position = vec4(1.0) }\n", 36},
        {"pixel syntax error", false, "#version 430 core\nout vec4 c;\nvoid main() { c = ; }\n", 37},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the null check below proves that a failing call clears
        // the pointer instead of leaving it alone.
        koShader* shader = reinterpret_cast<koShader*>(0x1);
        const std::wstring path = WriteFile("broken.glsl", c.source);
        const int code = c.vertex ? device().CreateVertexShader(&shader, path.c_str(), L"", "main", true)
                                  : device().CreatePixelShader(&shader, path.c_str(), L"", "main", true);
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_EQ(shader, nullptr) << c.what;
        EXPECT_FALSE(device().GetLastLog().empty()) << c.what;
    }
    koShader* missing = nullptr;
    // A file that can't be read gives 52, which keeps it apart from the compile errors 36 and 37.
    EXPECT_EQ(device().CreateVertexShader(&missing, L"/nonexistent/shader.glsl", L"", "main", true), 52);
    // Failed shaders must not stay in the device's list.
    EXPECT_EQ(device().GetShaders().GetCount(), 0);

    // Each shader is valid by itself. The conflict, a vec2 written and a vec3 read under the same
    // name, appears only when the two are linked.
    koShaderProgram* program = Attach(Compile(true, "#version 430 core\nout vec2 passed;\n"
                                                    "void main() { passed = vec2(0); gl_Position = vec4(0); }\n"),
                                      Compile(false, "#version 430 core\nin vec3 passed;\nout vec4 c;\n"
                                                     "void main() { c = vec4(passed, 1); }\n"));
    EXPECT_EQ(device().LinkProgram(program), 14);
    EXPECT_FALSE(program->linked);
    EXPECT_FALSE(device().GetLastLog().empty());
    EXPECT_EQ(device().LinkProgram(program), 14); // still unlinked, so it is tried again
    // Using an unlinked program has its own code, 13, distinct from the 14 of a failed link.
    EXPECT_EQ(device().UseShaderProgram(program), 13);
    // Passing true destroys the attached shaders along with the program, which the empty list
    // afterwards confirms.
    EXPECT_EQ(device().DestroyShaderProgram(&program, true), 0);
    EXPECT_EQ(device().GetShaders().GetCount(), 0);
}

TEST_F(OpenGLDevice, InputLayoutPlacesChannelsAtTheirIndices) {
    koShader* vertex = rig->CreateShader(TestShader::ColourVertex);
    koRenderGeometryFormat format;
    // Offsets are packed without gaps: four floats fill bytes 0 to 15, two fill 16 to 23 and one
    // fills 24 to 27, which makes the stride 28.
    format.AddChannel("A", 0, koRenderGeometryChannel::kTypeFloat4);
    format.AddChannel("B", 16, koRenderGeometryChannel::kTypeFloat2);
    format.AddChannel("C", 24, koRenderGeometryChannel::kTypeFloat);
    koInputLayout* layout = nullptr;
    ASSERT_EQ(device().CreateInputLayout(&layout, vertex, &format, &instanceFormat), 0);
    const auto* glLayout = static_cast<koOpenGLInputLayout*>(layout);
    EXPECT_EQ(glLayout->stride, 28);
    EXPECT_EQ(glLayout->instanceStride, 8);
    // Three vertex channels plus one instance channel. An assertion, because the loop below
    // indexes up to 3.
    ASSERT_EQ(glLayout->attributes.GetCount(), 4);
    // Component counts in location order. The instance channel continues the numbering after the
    // vertex channels, so it is the one at location 3.
    const int32_t components[4] = {4, 2, 1, 2};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glLayout->attributes[i]->components, components[i]) << "location " << i;
        EXPECT_EQ(glLayout->attributes[i]->perInstance, i == 3) << "location " << i;
    }
    // A channel without a type has no components to describe, so the layout is refused with 39
    // although the first three channels are valid.
    format.AddChannel("NONE", 28, koRenderGeometryChannel::kTypeNone);
    koInputLayout* refused = nullptr;
    EXPECT_EQ(device().CreateInputLayout(&refused, vertex, &format, nullptr), 39);
    // A mode out of range is refused with 1; 2 is still accepted.
    EXPECT_EQ(device().SetFaceCullingMode(3), 1);
    EXPECT_EQ(device().SetFaceCullingMode(2), 0);
}

// The device on a window of the window system: the surface comes from the window, and the window's new size
// reaches the targets through UpdateRenderingContext.
TEST(OpenGLDeviceOnWindow, DrawsIntoTheWindowAndFollowsItsSize) {
    koWindowSystem* windows = nullptr;
    ASSERT_EQ(koWindowSystem::CreateWindowSystem(&windows, kPlatformSdlDesktop), 0);
    windows->ConnectInstance(nullptr);
    // The connection is tested first because SDL returns a null driver name when video isn't
    // running, and building a string from null is undefined. The dummy driver counts as no
    // display.
    if (!static_cast<koSdlWindowSystem*>(windows)->IsVideoConnected() ||
        std::string(SDL_GetCurrentVideoDriver()) == "dummy") {
        // The skip returns from the test at once, so everything has to be released before it.
        koWindowSystem::DestroyWindowSystem(&windows);
        SDL_Quit();
        GTEST_SKIP() << "no display with OpenGL windows";
    }
    ASSERT_EQ(windows->SurveyMonitors(), 0);
    koWindow* window = nullptr;
    ASSERT_EQ(windows->NewWindow(&window), 0);
    // Width and height differ so that swapping them would show in the size checks below.
    ASSERT_EQ(window->InitializeWindow(nullptr, "device test", koWindowStyle::Windowed, 0, 0, 96, 48,
                                       windows->GetMonitor(0), koWindowState::Visible, nullptr),
              0);
    // Lets the events from creating the window be handled before the device takes it over.
    windows->ProcessMessages();
    {
        // The inner block makes the device's owner go out of scope before the windows are closed
        // further down.
        koDevice* created = nullptr;
        ASSERT_EQ(koDevice::CreateDevice(&created, koDevice::kApiOpenGL), 0);
        std::unique_ptr<koDevice> device(created);
        koRenderingContext* context = nullptr;
        koRenderTarget* screen = nullptr;
        device->SetVerticalSync(false);
        ASSERT_EQ(device->InitializeDevice(), 0);
        ASSERT_EQ(device->CreateRenderingContext(&context, window), 0);
        PinOpenGLDrivers();
        EXPECT_EQ(context->window, window);
        ASSERT_EQ(device->CreateOnScreenRenderTarget(&screen, context, true), 0);
        EXPECT_EQ(screen->width, 96);
        EXPECT_EQ(screen->height, 48);
        ASSERT_EQ(device->SetRenderTarget(screen, 0), 0);
        EXPECT_EQ(device->GetActiveRenderingContext(), context);

        window->SetWindowSize(40, 30);
        // A resize may be reported some time after the request, so the loop gives it about 100 ms
        // while handling messages.
        for (int i = 0; i < 10; ++i) {
            SDL_Delay(10);
            windows->ProcessMessages();
        }
        ASSERT_EQ(device->UpdateRenderingContext(context), 0);
        EXPECT_EQ(screen->width, 40);
        // The parent target has to follow the new size too, not only the one that stands for the
        // window.
        EXPECT_EQ(screen->parent->width, 40);
        const float green[4] = {0, 1, 0, 1};
        ASSERT_EQ(device->ClearBuffers(green), 0);
        std::vector<uint8_t> pixels(40 * 30 * 4);
        ASSERT_EQ(device->ReadRenderTarget(screen, pixels.data()), 0);
        // The green byte of the last pixel: (29 * 40 + 39) * 4 + 1 = 4797 of 4800 bytes. A clear
        // or read that still used another size would be likely to miss this corner.
        EXPECT_EQ(pixels[(29 * 40 + 39) * 4 + 1], 255);
        EXPECT_EQ(device->Present(), 0);

        // Changing the mode through the device must restyle the window as well, so both sides are
        // checked in each direction.
        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeFullscreen), 0);
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Fullscreen);
        EXPECT_EQ(context->mode, koRenderingContext::kModeFullscreen);
        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeWindowed), 0);
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
        // The context goes before the device that made it, and both before the window.
        EXPECT_EQ(device->DestroyRenderingContext(&context), 0);
        EXPECT_EQ(device->DestroyDevice(), 0);
    }
    windows->CloseAllWindows();
    koWindowSystem::DestroyWindowSystem(&windows);
    SDL_Quit();
}

// Every picture is drawn into the context's multisampled target. It carries a depth buffer only when the window's
// target asks for one, so a game that never tests depth does not pay for clearing it with every picture.
TEST(OpenGLDeviceOnWindow, TheMultisampledTargetHasDepthOnlyWhenTheWindowTargetAsks) {
    for (const bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "with depth" : "without depth");
        // Each pass has its own window and device, so nothing carries over from the pass without
        // depth. The window is declared first and therefore outlives the device.
        GLTestSurface window(kSize, kSize);
        if (!window.IsOpen()) {
            GTEST_SKIP() << window.Reason();
        }
        koOpenGLDevice device;
        koRenderingContext* context = nullptr;
        koRenderTarget* screen = nullptr;
        ASSERT_EQ(device.InitializeDevice(), 0);
        ASSERT_EQ(device.CreateRenderingContext(&context, window.surface), 0);
        ASSERT_EQ(device.CreateOnScreenRenderTarget(&screen, context, depth), 0);
        koRenderTarget* multisampled = screen->GetRoot();
        // If the root were the screen target itself, there would be no separate target to inspect
        // and the checks below would mean nothing.
        ASSERT_NE(multisampled, screen);
        EXPECT_EQ(multisampled->hasDepthBuffer, depth);
        // Binds the framebuffer directly to ask OpenGL what is really attached, independent of the
        // flag checked above.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<koOpenGLRenderTarget*>(multisampled)->framebuffer);
        // Neither expected answer is -1, so a query that writes nothing fails the comparison.
        GLint attached = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
        EXPECT_EQ(attached, depth ? GL_RENDERBUFFER : GL_NONE);

        ASSERT_EQ(device.SetRenderTarget(screen, 0), 0);
        const float green[4] = {0, 1, 0, 1};
        ASSERT_EQ(device.ClearBuffers(green), 0);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        ASSERT_EQ(device.ReadRenderTarget(screen, pixels.data()), 0);
        // The green byte of the first pixel shows that clearing and reading back work with or
        // without depth storage.
        EXPECT_EQ(pixels[1], 255);
        EXPECT_EQ(device.DestroyRenderingContext(&context), 0);
        EXPECT_EQ(device.DestroyDevice(), 0);
    }
}

} // namespace
