// The OpenGL back end's rig for the shared pixel tests: a window with a 4.3 core context (a hidden SDL window on
// Linux, a window of the Win32 window system with its WGL context on Windows), GLSL shaders compiled from source,
// the back buffer read just before it is swapped.
#include "device_rig.h"
#include "kos_opengl_api.h"
#include "kos_opengl_device.h"
#ifdef _WIN32
#include "win32_gl_test_surface.h"
#else
#include "gl_test_surface.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Puts the OpenGL device behind the DeviceRig interface, so that tests written for any back end
// can open it, compile shaders and read pixels. Open builds up in a fixed order: window, device,
// context, on-screen target; Close takes them down with the window last. A non-null context marks
// a device that needs destroying. Shader text travels through temporary files because the device
// compiles from a path, and the rig remembers those files for Close to delete. Both ways of
// reading pixels return four bytes per pixel.
constexpr const char* kColourVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 offset;   // per instance: after the two vertex channels
void main() { gl_Position = vec4(position.xy + offset, position.z, 1.0); }
)";
// The colour is a single vec4, 16 bytes under std140, in the uniform buffer bound at 0. The
// explicit binding spares a lookup by name.
constexpr const char* kColourPixel = R"(#version 430 core
layout(std140, binding = 0) uniform Material { vec4 color; };
out vec4 fragColor;
void main() { fragColor = color; }
)";
// Takes the texture coordinate at location 1, where the colour shader has nothing, and passes it
// on unchanged.
constexpr const char* kTexturedVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
out vec2 uv;
void main() { uv = texCoord; gl_Position = vec4(position, 1.0); }
)";
constexpr const char* kTexturedPixel = R"(#version 430 core
layout(binding = 0) uniform sampler2D image;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(image, uv); }
)";

class OpenGLDeviceRig : public DeviceRig {
public:
    // Covers a test that ends without closing the rig. After an earlier Close this is a second
    // run, which relies on DestroyRenderingContext having cleared the context through the pointer
    // it was given.
    ~OpenGLDeviceRig() override { Close(); }

    const char* Name() const override { return "OpenGL"; }
    DeviceFeatures Features() const override { return {}; }

    // Only a window that cannot be opened fills in the reason. Failing device calls are reported
    // as test failures, and the result then depends on whether a screen target exists.
    bool Open(int width, int height, std::string* reason) override {
        window = std::make_unique<GLTestSurface>(width, height);
        if (!window->IsOpen()) {
            *reason = window->Reason();
            // The context is still null here, so a later Close leaves the device alone.
            return false;
        }
        // Without this, each Present could wait for the display's refresh and slow the tests down.
        device.SetVerticalSync(false);
        EXPECT_EQ(device.InitializeDevice(), 0);
        EXPECT_EQ(device.CreateRenderingContext(&context, window->surface), 0);
        // The last argument asks for a depth buffer.
        EXPECT_EQ(device.CreateOnScreenRenderTarget(&screen, context, true), 0);
        EXPECT_EQ(device.SetRenderTarget(screen, 0), 0);
        return screen != nullptr;
    }

    // The context and the device go first, while the window they draw to still exists.
    void Close() override {
        if (context != nullptr) {
            EXPECT_EQ(device.DestroyRenderingContext(&context), 0);
            device.DestroyDevice();
        }
        for (const std::filesystem::path& file : files) {
            // The same path can be listed more than once, as shader file names repeat. Removing a
            // file that is already gone returns false and does not throw.
            std::filesystem::remove(file);
        }
        files.clear();
        window.reset();
    }

    koDevice& Device() override { return device; }
    koRenderingContext* Context() override { return context; }
    koRenderTarget* Screen() override { return screen; }

    koShader* CreateShader(TestShader which) override {
        // Anything that isn't one of the two pixel shaders counts as a vertex shader, so a new
        // pixel shader has to be added here as well as to the switch.
        const bool vertex = which != TestShader::ColourPixel && which != TestShader::TexturedPixel;
        const char* text = kTexturedPixel;
        switch (which) {
        case TestShader::ColourVertex:
        case TestShader::ColourInstancedVertex:
            text = kColourVertex; // an instance channel left unfed reads as 0
            break;
        case TestShader::ColourPixel:
            text = kColourPixel;
            break;
        case TestShader::TexturedVertex:
            text = kTexturedVertex;
            break;
        case TestShader::TexturedPixel:
            break;
        }
        koShader* shader = nullptr;
        // There are just two file names, so the next shader of the same kind overwrites this text.
        // The path is good only for the create call that follows.
        const std::wstring path = WriteFile(vertex ? "v.glsl" : "p.glsl", text);
        EXPECT_EQ(vertex ? device.CreateVertexShader(&shader, path.c_str(), L"", "main", true)
                         : device.CreatePixelShader(&shader, path.c_str(), L"", "main", true),
                  0)
            << device.GetLastLog();
        return shader;
    }

    std::wstring WriteFile(const std::string& name, const std::string& contents) override {
        // The process id keeps test programs running side by side from overwriting each other's
        // files.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kos_gl_" + std::to_string(getpid()) + "_" + name);
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the path is handed out. Binary mode keeps line ends as written.
        std::ofstream(path, std::ios::binary) << contents;
        files.push_back(path);
        return path.wstring();
    }

    std::vector<uint8_t> Read(koRenderTarget* target) override {
        std::vector<uint8_t> pixels(static_cast<size_t>(target->width * target->height * 4));
        EXPECT_EQ(device.ReadRenderTarget(target, pixels.data()), 0);
        return pixels;
    }

    std::vector<uint8_t> PresentAndReadWindow() override {
        const int width = screen->width;
        const int height = screen->height;
        std::vector<uint8_t> bottomUp(static_cast<size_t>(width * height * 4));
        // The pixels have to be fetched from inside Present, because the back buffer's contents
        // are undefined once it has been swapped.
        window->beforeSwap = [&] {
            // Framebuffer 0 is the window's own, so this reads what is about to be shown and not
            // one of the device's targets.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        };
        EXPECT_EQ(device.Present(), 0);
        // The hook refers to local variables of this method; left in place, a later Present would
        // write into a vector that no longer exists.
        window->beforeSwap = nullptr;
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            // OpenGL delivers the bottom row first, so rows are copied in reverse: with a height
            // of 48, output row 0 comes from row 47.
            std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, topDown.data() + y * row);
        }
        return topDown;
    }

private:
    // Declared before the device so that it is destroyed after it, since members are destroyed in
    // reverse order.
    std::unique_ptr<GLTestSurface> window;
    koOpenGLDevice device;
    koRenderingContext* context = nullptr;
    koRenderTarget* screen = nullptr;
    std::vector<std::filesystem::path> files;
};

} // namespace

std::unique_ptr<DeviceRig> MakeOpenGLDeviceRig() {
    return std::make_unique<OpenGLDeviceRig>();
}

#ifndef _WIN32
std::vector<std::string> DeviceRigNames() {
    return {"OpenGL"};
}

// The name can be ignored because DeviceRigNames offers only one.
std::unique_ptr<DeviceRig> MakeDeviceRig(const std::string&) {
    return MakeOpenGLDeviceRig();
}
#endif
