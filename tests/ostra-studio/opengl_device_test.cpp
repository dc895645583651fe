// The OpenGL back end drawing into a real window under Mesa: pixels are read back, never taken on trust from
// return codes. Skipped without a display or OpenGL 4.3.
#include "gl_test_surface.h"
#include "kos_opengl_device.h"
#include "kos_sdl_window_system.h"
#include "kos_window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSize = 64; // px, window and targets
// Pixel centres lie a little off the texel centres of a 2 x 2 image, so linear filtering mixes in a few percent.
constexpr int kFilterTolerance = 16;

constexpr const char* kColourVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 offset;   // per instance: after the two vertex channels
void main() { gl_Position = vec4(position.xy + offset, position.z, 1.0); }
)";
constexpr const char* kColourPixel = R"(#version 430 core
layout(std140, binding = 0) uniform Material { vec4 color; };
out vec4 fragColor;
void main() { fragColor = color; }
)";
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

using Rgba = std::array<int, 4>;

struct Vertex {
    float x, y, z;
    float u, v;
};

// A rectangle in clip space, counter-clockwise as seen, uv (0, 0) at its top left.
std::vector<Vertex> Rectangle(float left, float bottom, float right, float top, float z = 0.5f) {
    return {{left, bottom, z, 0, 1}, {right, bottom, z, 1, 1}, {right, top, z, 1, 0}, {left, top, z, 0, 0}};
}
const std::vector<uint16_t> kRectangleIndices = {0, 1, 2, 0, 2, 3};

class OpenGLDevice : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestSurface>(kSize, kSize);
        if (!window->IsOpen()) {
            GTEST_SKIP() << "no display with OpenGL 4.3: " << SDL_GetError();
        }
        device.SetVerticalSync(false);
        ASSERT_EQ(device.InitializeDevice(), 0);
        ASSERT_EQ(device.CreateRenderingContext(&context, window->surface), 0);
        ASSERT_EQ(device.CreateOnScreenRenderTarget(&screen, context, true), 0);
        ASSERT_EQ(device.SetRenderTarget(screen, 0), 0);
        vertexFormat.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat3);
        vertexFormat.AddChannel("TEXCOORD", 12, koRenderGeometryChannel::kTypeFloat2);
        instanceFormat.AddChannel("OFFSET", 0, koRenderGeometryChannel::kTypeFloat2);
    }

    void TearDown() override {
        if (context != nullptr) {
            EXPECT_EQ(device.DestroyRenderingContext(&context), 0);
            device.DestroyDevice();
        }
        for (const std::filesystem::path& file : files) {
            std::filesystem::remove(file);
        }
    }

    std::wstring WriteFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kos_gl_" + std::to_string(getpid()) + "_" + name);
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path.wstring();
    }

    koShader* Compile(bool vertex, const char* text) {
        koShader* shader = nullptr;
        const std::wstring path = WriteFile(vertex ? "v.glsl" : "p.glsl", text);
        EXPECT_EQ(vertex ? device.CreateVertexShader(&shader, path.c_str(), L"", "main", true)
                         : device.CreatePixelShader(&shader, path.c_str(), L"", "main", true),
                  0)
            << device.GetLastLog();
        return shader;
    }

    // An unlinked program of the two shaders.
    koShaderProgram* Attach(koShader* vertex, koShader* pixel) {
        koShaderProgram* program = nullptr;
        EXPECT_EQ(device.CreateShaderProgram(&program), 0);
        EXPECT_EQ(device.AttachShader(program, vertex), 0);
        EXPECT_EQ(device.AttachShader(program, pixel), 0);
        return program;
    }

    // A linked program from GLSL sources, in use with its input layout (instance channels when asked).
    koShaderProgram* Program(const char* vertexText, const char* pixelText, bool instanced = false) {
        koShader* vertex = Compile(true, vertexText);
        koShaderProgram* program = Attach(vertex, Compile(false, pixelText));
        EXPECT_EQ(device.LinkProgram(program), 0) << device.GetLastLog();
        koInputLayout* layout = nullptr;
        EXPECT_EQ(device.CreateInputLayout(&layout, vertex, &vertexFormat, instanced ? &instanceFormat : nullptr), 0);
        EXPECT_EQ(device.UseShaderProgram(program), 0);
        EXPECT_EQ(device.UseInputLayout(layout), 0);
        return program;
    }

    void UseColour(float r, float g, float b, float a) {
        const float colour[4] = {r, g, b, a};
        if (material == nullptr) {
            ASSERT_EQ(device.CreateConstantBuffer(&material, sizeof(colour), colour, false), 0);
        } else {
            ASSERT_EQ(device.EditBufferData(material, colour), 0);
        }
        ASSERT_EQ(device.UseConstantBuffer(material, 0), 0);
    }

    void UseGeometry(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices) {
        koGPUBuffer* vertexBuffer = nullptr;
        koGPUBuffer* indexBuffer = nullptr;
        ASSERT_EQ(device.CreateVertexBuffer(&vertexBuffer, static_cast<int32_t>(vertices.size() * sizeof(Vertex)),
                                            vertices.data(), false),
                  0);
        ASSERT_EQ(
            device.CreateIndexBuffer(&indexBuffer, static_cast<int32_t>(indices.size() * 2), indices.data(), false), 0);
        ASSERT_EQ(device.UseVertexBuffer(vertexBuffer, sizeof(Vertex), 0), 0);
        ASSERT_EQ(device.UseIndexBuffer(indexBuffer, 0), 0);
    }

    void Clear(float r, float g, float b) {
        const float colour[4] = {r, g, b, 1.0f};
        ASSERT_EQ(device.ClearBuffers(colour), 0);
    }

    // The target's pixels, rows from the top.
    std::vector<uint8_t> Read(koRenderTarget* target) {
        std::vector<uint8_t> pixels(static_cast<size_t>(target->width * target->height * 4));
        EXPECT_EQ(device.ReadRenderTarget(target, pixels.data()), 0);
        return pixels;
    }

    static Rgba At(const std::vector<uint8_t>& pixels, int x, int y, int width = kSize) {
        const size_t i = static_cast<size_t>((y * width + x) * 4);
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& where) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
        }
    }

    std::unique_ptr<GLTestSurface> window;
    koOpenGLDevice device;
    koRenderingContext* context = nullptr;
    koRenderTarget* screen = nullptr;
    koGPUBuffer* material = nullptr;
    koRenderGeometryFormat vertexFormat;
    koRenderGeometryFormat instanceFormat;
    std::vector<std::filesystem::path> files;
};

const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kBlack = {0, 0, 0, 255};

TEST_F(OpenGLDevice, ClearColourIsReadBackThroughTheMultisampledTarget) {
    EXPECT_GT(device.GetSampleCount(), 1);
    EXPECT_EQ(screen->parent->sampleCount, device.GetSampleCount());
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(device.ClearBuffers(colour), 0);
    const std::vector<uint8_t> pixels = Read(screen);
    ExpectNear(At(pixels, 0, 0), {64, 128, 191, 255}, 1, "top left");
    ExpectNear(At(pixels, kSize - 1, kSize - 1), {64, 128, 191, 255}, 1, "bottom right");

    ASSERT_EQ(device.SetRenderTarget(nullptr, 0), 0);
    EXPECT_EQ(device.ClearBuffers(colour), 17);
}

TEST_F(OpenGLDevice, PresentResolvesIntoTheWindowTheRightWayUp) {
    Program(kColourVertex, kColourPixel);
    Clear(0, 0, 1);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, 0, 1, 1), kRectangleIndices); // the upper half
    device.Draw(2, 0, 0);

    std::vector<uint8_t> window(kSize * kSize * 4);
    this->window->beforeSwap = [&window] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, window.data()); // bottom row first
    };
    ASSERT_EQ(device.Present(), 0);
    ExpectNear(At(window, 10, kSize - 1), kRed, 0, "top of the window");
    ExpectNear(At(window, 10, 0), kBlue, 0, "bottom of the window");
}

TEST_F(OpenGLDevice, TexturedQuadShowsTheImageTopRowFirst) {
    // Red, green / blue, white; sampled at the texel centres, so linear filtering returns them exactly.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string ppm = "P6 2 2 255\n"; // the same image as a binary PPM file: RGB without alpha
    for (int texel = 0; texel < 4; ++texel) {
        ppm.append(reinterpret_cast<const char*>(pixels) + texel * 4, 3);
    }
    Program(kTexturedVertex, kTexturedPixel);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);

    for (bool fromFile : {false, true}) {
        koTexture* texture = nullptr;
        if (fromFile) {
            const std::wstring path = WriteFile("image.ppm", ppm);
            ASSERT_EQ(device.CreateTexture(&texture, path.c_str()), 0);
            EXPECT_EQ(std::wstring(texture->fileName), path);
        } else {
            ASSERT_EQ(device.CreateTexture(&texture, 2, 2, pixels), 0);
        }
        EXPECT_EQ(texture->width, 2);
        ASSERT_EQ(device.UseTexture(texture, 0), 0);
        Clear(0, 0, 0);
        device.Draw(2, 0, 0);
        const std::vector<uint8_t> image = Read(screen);
        const std::string source = fromFile ? "file " : "pixels ";
        ExpectNear(At(image, 16, 16), kRed, kFilterTolerance, source + "top left");
        ExpectNear(At(image, 48, 16), kGreen, kFilterTolerance, source + "top right");
        ExpectNear(At(image, 16, 48), kBlue, kFilterTolerance, source + "bottom left");
        ExpectNear(At(image, 48, 48), kWhite, kFilterTolerance, source + "bottom right");

        const uint8_t reversed[16] = {255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
        ASSERT_EQ(device.UpdateTexture(texture, reversed), 0);
        device.Draw(2, 0, 0);
        ExpectNear(At(Read(screen), 16, 16), kWhite, kFilterTolerance, source + "updated top left");
        ASSERT_EQ(device.DestroyTexture(&texture), 0);
    }

    koTexture* missing = nullptr;
    EXPECT_EQ(device.CreateTexture(&missing, WriteFile("broken.png", "not an image").c_str()), 40);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(OpenGLDevice, InstancesLandAtTheirOwnPlacesFromTheFirstInstance) {
    Program(kColourVertex, kColourPixel, true);
    Clear(0, 0, 0);
    UseColour(0, 1, 0, 1);
    UseGeometry(Rectangle(-1, 0.75f, -0.75f, 1), kRectangleIndices); // 8 x 8 px in the top-left corner
    const float offsets[4][2] = {{0, 0}, {0.5f, 0}, {1.0f, -0.5f}, {1.5f, -1.5f}};
    koGPUBuffer* instances = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&instances, sizeof(offsets), offsets, false), 0);
    ASSERT_EQ(device.UseInstanceBuffer(instances, sizeof(offsets[0]), 0), 0);
    device.DrawInstanced(2, 0, 0, 3, 1);

    const std::vector<uint8_t> image = Read(screen);
    ExpectNear(At(image, 4, 4), kBlack, 0, "instance 0 is not drawn");
    ExpectNear(At(image, 4 + 16, 4), kGreen, 0, "instance 1");
    ExpectNear(At(image, 4 + 32, 4 + 16), kGreen, 0, "instance 2");
    ExpectNear(At(image, 4 + 48, 4 + 48), kGreen, 0, "instance 3");
    ExpectNear(At(image, 4 + 16, 4 + 16), kBlack, 0, "between the instances");
}

TEST_F(OpenGLDevice, LineListDrawsItsSegments) {
    Program(kColourVertex, kColourPixel);
    Clear(0, 0, 0);
    UseColour(1, 1, 1, 1);
    const float row = 1.0f - 32.5f / 32.0f; // the centre of pixel row 32
    const float column = -1.0f + 8.5f / 32.0f;
    UseGeometry({{-1, row, 0.5f, 0, 0}, {1, row, 0.5f, 0, 0}, {column, -1, 0.5f, 0, 0}, {column, 1, 0.5f, 0, 0}},
                {0, 1, 2, 3});
    device.DrawLines(4, 0, 0);

    const std::vector<uint8_t> image = Read(screen);
    for (int x : {2, 31, 60}) {
        EXPECT_GT(At(image, x, 32)[0], 200) << "horizontal line at x " << x;
    }
    EXPECT_GT(At(image, 8, 5)[0], 200) << "vertical line";
    ExpectNear(At(image, 31, 20), kBlack, 0, "away from the lines");
}

TEST_F(OpenGLDevice, HalfAlphaQuadBlendsOverTheClearColour) {
    Program(kColourVertex, kColourPixel);
    Clear(0, 0, 1);
    UseColour(1, 1, 1, 0.5f);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
    device.Draw(2, 0, 0);
    const Rgba blended = At(Read(screen), 32, 32);
    EXPECT_NEAR(blended[0], 128, 2);
    EXPECT_NEAR(blended[1], 128, 2);
    EXPECT_NEAR(blended[2], 255, 1);
}

TEST_F(OpenGLDevice, SubTargetDrawsIntoItsRectangleFromTheTopLeft) {
    koRenderTarget* image = nullptr;
    koRenderTarget* part = nullptr;
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&image, kSize, kSize, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device.CreateSubRenderTarget(&part, image, 8, 16, 16, 8), 0);
    Program(kColourVertex, kColourPixel);
    ASSERT_EQ(device.SetRenderTarget(image, 0), 0);
    Clear(0, 0, 0);
    ASSERT_EQ(device.SetRenderTarget(part, 0), 0);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
    device.Draw(2, 0, 0);
    EXPECT_EQ(device.Present(), 8);

    const std::vector<uint8_t> pixels = Read(image);
    ExpectNear(At(pixels, 8, 16), kRed, 0, "first pixel of the rectangle");
    ExpectNear(At(pixels, 23, 23), kRed, 0, "last pixel of the rectangle");
    ExpectNear(At(pixels, 7, 16), kBlack, 0, "left of it");
    ExpectNear(At(pixels, 8, 15), kBlack, 0, "above it");
    ExpectNear(At(pixels, 24, 23), kBlack, 0, "right of it");
    ExpectNear(At(pixels, 8, 24), kBlack, 0, "below it");
    ASSERT_EQ(device.SetRenderTarget(screen, 0), 0);
}

TEST_F(OpenGLDevice, CreatingResourcesBetweenDrawsLeavesTheNextDrawAlone) {
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Program(kTexturedVertex, kTexturedPixel);
    UseGeometry(Rectangle(-0.5f, -0.5f, 0.5f, 0.5f), kRectangleIndices);
    koTexture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(&texture, 2, 2, pixels), 0);
    ASSERT_EQ(device.UseTexture(texture, 0), 0);
    Clear(0, 0, 0);
    device.Draw(2, 0, 0);
    const std::vector<uint8_t> first = Read(screen);

    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    koGPUBuffer* constants = nullptr;
    koTexture* other = nullptr;
    koRenderTarget* image = nullptr;
    const uint16_t junk[3] = {7, 7, 7};
    const uint8_t grey[4] = {9, 9, 9, 9};
    ASSERT_EQ(device.CreateVertexBuffer(&vertices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateIndexBuffer(&indices, sizeof(junk), junk, false), 0);
    ASSERT_EQ(device.CreateConstantBuffer(&constants, 16, nullptr, false), 0);
    ASSERT_EQ(device.EditBufferDataRange(indices, junk, 2, 0), 0);
    ASSERT_EQ(device.CreateTexture(&other, 1, 1, grey), 0);
    ASSERT_EQ(device.UpdateTexture(other, grey), 0);
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&image, 8, 8, koRenderTarget::kFormatRgba8, true, true), 0);

    Clear(0, 0, 0);
    device.Draw(2, 0, 0);
    EXPECT_EQ(Read(screen), first);
    ExpectNear(At(first, 24, 24), kRed, 2 * kFilterTolerance, "the quad itself");
}

TEST_F(OpenGLDevice, BackFacesAreCulledAndDepthIsTestedWhenAsked) {
    Program(kColourVertex, kColourPixel);
    Clear(0, 0, 0);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1), {0, 2, 1, 0, 3, 2}); // clockwise as seen
    device.Draw(2, 0, 0);
    ExpectNear(At(Read(screen), 32, 32), kBlack, 0, "a back face");

    ASSERT_EQ(device.SetDepthTestEnabled(screen, true), 0);
    UseGeometry(Rectangle(-1, -1, 1, 1, 0.2f), kRectangleIndices);
    device.Draw(2, 0, 0);
    UseColour(0, 1, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1, 0.8f), kRectangleIndices);
    device.Draw(2, 0, 0);
    ExpectNear(At(Read(screen), 32, 32), kRed, 0, "the farther quad is hidden");

    UseGeometry(Rectangle(-1, -1, 1, 1, -0.5f), kRectangleIndices);
    device.Draw(2, 0, 0);
    ExpectNear(At(Read(screen), 32, 32), kRed, 0, "depth below 0 is clipped");

    ASSERT_EQ(device.SetDepthTestEnabled(screen, false), 0);
    UseGeometry(Rectangle(-1, -1, 1, 1, 0.8f), kRectangleIndices);
    device.Draw(2, 0, 0);
    ExpectNear(At(Read(screen), 32, 32), kGreen, 0, "without the test the last quad wins");
}

TEST_F(OpenGLDevice, ShaderFailuresReturnTheirCodesWithTheLog) {
    struct Case {
        const char* what;
        bool vertex;
        const char* source;
        int expected;
    };
    const Case cases[] = {
        {"vertex syntax error", true, "#version 430 core\nvoid main() { gl_Position = vec4(1.0) }\n", 36},
        {"pixel syntax error", false, "#version 430 core\nout vec4 c;\nvoid main() { c = ; }\n", 37},
    };
    for (const Case& c : cases) {
        koShader* shader = reinterpret_cast<koShader*>(0x1);
        const std::wstring path = WriteFile("broken.glsl", c.source);
        const int code = c.vertex ? device.CreateVertexShader(&shader, path.c_str(), L"", "main", true)
                                  : device.CreatePixelShader(&shader, path.c_str(), L"", "main", true);
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_EQ(shader, nullptr) << c.what;
        EXPECT_FALSE(device.GetLastLog().empty()) << c.what;
    }
    koShader* missing = nullptr;
    EXPECT_EQ(device.CreateVertexShader(&missing, L"/nonexistent/shader.glsl", L"", "main", true), 52);
    EXPECT_EQ(device.GetShaders().GetCount(), 0);

    koShaderProgram* program = Attach(Compile(true, "#version 430 core\nout vec2 passed;\n"
                                                    "void main() { passed = vec2(0); gl_Position = vec4(0); }\n"),
                                      Compile(false, "#version 430 core\nin vec3 passed;\nout vec4 c;\n"
                                                     "void main() { c = vec4(passed, 1); }\n"));
    EXPECT_EQ(device.LinkProgram(program), 14);
    EXPECT_FALSE(program->linked);
    EXPECT_FALSE(device.GetLastLog().empty());
    EXPECT_EQ(device.LinkProgram(program), 14); // still unlinked, so it is tried again
    EXPECT_EQ(device.UseShaderProgram(program), 13);
    EXPECT_EQ(device.DestroyShaderProgram(&program, true), 0);
    EXPECT_EQ(device.GetShaders().GetCount(), 0);
}

TEST_F(OpenGLDevice, InputLayoutPlacesChannelsAtTheirIndices) {
    koShader* vertex = Compile(true, kColourVertex);
    koRenderGeometryFormat format;
    format.AddChannel("A", 0, koRenderGeometryChannel::kTypeFloat4);
    format.AddChannel("B", 16, koRenderGeometryChannel::kTypeFloat2);
    format.AddChannel("C", 24, koRenderGeometryChannel::kTypeFloat);
    koInputLayout* layout = nullptr;
    ASSERT_EQ(device.CreateInputLayout(&layout, vertex, &format, &instanceFormat), 0);
    const auto* glLayout = static_cast<koOpenGLInputLayout*>(layout);
    EXPECT_EQ(glLayout->stride, 28);
    EXPECT_EQ(glLayout->instanceStride, 8);
    ASSERT_EQ(glLayout->attributes.GetCount(), 4);
    const int32_t components[4] = {4, 2, 1, 2};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glLayout->attributes[i]->components, components[i]) << "location " << i;
        EXPECT_EQ(glLayout->attributes[i]->perInstance, i == 3) << "location " << i;
    }
    format.AddChannel("NONE", 28, koRenderGeometryChannel::kTypeNone);
    koInputLayout* refused = nullptr;
    EXPECT_EQ(device.CreateInputLayout(&refused, vertex, &format, nullptr), 39);
    EXPECT_EQ(device.SetFaceCullingMode(3), 1);
    EXPECT_EQ(device.SetFaceCullingMode(2), 0);
}

// The device on a window of the window system: the surface comes from the window, and the window's new size
// reaches the targets through UpdateRenderingContext.
TEST(OpenGLDeviceOnWindow, DrawsIntoTheWindowAndFollowsItsSize) {
    koWindowSystem* windows = nullptr;
    ASSERT_EQ(koWindowSystem::CreateWindowSystem(&windows, kPlatformSdlDesktop), 0);
    windows->ConnectInstance(nullptr);
    if (!static_cast<koSdlWindowSystem*>(windows)->IsVideoConnected() ||
        std::string(SDL_GetCurrentVideoDriver()) == "dummy") {
        koWindowSystem::DestroyWindowSystem(&windows);
        SDL_Quit();
        GTEST_SKIP() << "no display with OpenGL windows";
    }
    ASSERT_EQ(windows->SurveyMonitors(), 0);
    koWindow* window = nullptr;
    ASSERT_EQ(windows->NewWindow(&window), 0);
    ASSERT_EQ(window->InitializeWindow(nullptr, L"device test", koWindowStyle::Windowed, 0, 0, 96, 48,
                                       windows->GetMonitor(0), koWindowState::Visible, nullptr),
              0);
    windows->ProcessMessages();
    {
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
        for (int i = 0; i < 10; ++i) {
            SDL_Delay(10);
            windows->ProcessMessages();
        }
        ASSERT_EQ(device->UpdateRenderingContext(context), 0);
        EXPECT_EQ(screen->width, 40);
        EXPECT_EQ(screen->parent->width, 40);
        const float green[4] = {0, 1, 0, 1};
        ASSERT_EQ(device->ClearBuffers(green), 0);
        std::vector<uint8_t> pixels(40 * 30 * 4);
        ASSERT_EQ(device->ReadRenderTarget(screen, pixels.data()), 0);
        EXPECT_EQ(pixels[(29 * 40 + 39) * 4 + 1], 255);
        EXPECT_EQ(device->Present(), 0);

        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeFullscreen), 0);
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Fullscreen);
        EXPECT_EQ(context->mode, koRenderingContext::kModeFullscreen);
        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeWindowed), 0);
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
        EXPECT_EQ(device->DestroyRenderingContext(&context), 0);
        EXPECT_EQ(device->DestroyDevice(), 0);
    }
    windows->CloseAllWindows();
    koWindowSystem::DestroyWindowSystem(&windows);
    SDL_Quit();
}

} // namespace
