// Every graphics back end of the build drawing into a real window: pixels are read back, never taken on trust
// from return codes, and every back end must give the same pixels. The window targets hold sRGB-encoded colour,
// so the shaders' linear values come back encoded and reach the window encoded once. Solid fills must match
// exactly, blends within 2 of 255 (rounding), linearly filtered texels within kFilterTolerance once decoded.
// Skipped without a display or driver.
#include "device_rig.h"

#include "kos_color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64; // px, window and targets
// Pixel centres lie a little off the texel centres of a 2 x 2 image, so linear filtering mixes in a few percent.
constexpr int kFilterTolerance = 16;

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

// Red, green / blue, white, rows from the top; and the same image as a binary PPM file (RGB without alpha).
const uint8_t kImage[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
std::string ImageFile() {
    std::string ppm = "P6 2 2 255\n";
    for (int texel = 0; texel < 4; ++texel) {
        ppm.append(reinterpret_cast<const char*>(kImage) + texel * 4, 3);
    }
    return ppm;
}

const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kBlack = {0, 0, 0, 255};

class DevicePixels : public ::testing::TestWithParam<std::string> {
protected:
    // A linear colour channel (0..1) as a window's target holds it (sRGB-encoded), in 0..255.
    static int Shown(float linear) { return static_cast<int>(std::lround(255.0f * koColor::EncodeSrgb(linear))); }

    // A pixel read from a window's target with its colour channels back in linear values (0..255); alpha as it is.
    static Rgba Linear(const Rgba& shown) {
        Rgba linear = shown;
        for (int c = 0; c < 3; ++c) {
            linear[c] = static_cast<int>(std::lround(255.0f * koColor::DecodeSrgb(shown[c] / 255.0f)));
        }
        return linear;
    }

    void SetUp() override {
        rig = MakeDeviceRig(GetParam());
        std::string reason;
        if (!rig->Open(kSize, kSize, &reason)) {
            GTEST_SKIP() << reason;
        }
        features = rig->Features();
        vertexFormat.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat3);
        vertexFormat.AddChannel("TEXCOORD", 12, koRenderGeometryChannel::kTypeFloat2);
        instanceFormat.AddChannel("OFFSET", 0, koRenderGeometryChannel::kTypeFloat2);
    }

    void TearDown() override { rig->Close(); }

    koDevice& Device() { return rig->Device(); }

    // A linked program of the two shaders, in use with its input layout (instance channels when asked).
    void Program(TestShader vertexShader, TestShader pixelShader, bool instanced = false) {
        koShader* vertex = rig->CreateShader(vertexShader);
        koShader* pixel = rig->CreateShader(pixelShader);
        koShaderProgram* program = nullptr;
        ASSERT_EQ(Device().CreateShaderProgram(&program), 0);
        ASSERT_EQ(Device().AttachShader(program, vertex), 0);
        ASSERT_EQ(Device().AttachShader(program, pixel), 0);
        ASSERT_EQ(Device().LinkProgram(program), 0);
        koInputLayout* layout = nullptr;
        ASSERT_EQ(Device().CreateInputLayout(&layout, vertex, &vertexFormat, instanced ? &instanceFormat : nullptr), 0);
        ASSERT_EQ(Device().UseShaderProgram(program), 0);
        ASSERT_EQ(Device().UseInputLayout(layout), 0);
    }

    void UseColour(float r, float g, float b, float a) {
        const float colour[4] = {r, g, b, a};
        if (material == nullptr) {
            ASSERT_EQ(Device().CreateConstantBuffer(&material, sizeof(colour), colour, false), 0);
        } else {
            ASSERT_EQ(Device().EditBufferData(material, colour), 0);
        }
        ASSERT_EQ(Device().UseConstantBuffer(material, 0), 0);
    }

    // An opaque triangle whose slanted edge the samples smooth.
    void DrawSlantedTriangle() {
        UseColour(0.9f, 0.1f, 0.4f, 1.0f);
        UseGeometry({{-1, -1, 0.5f, 0, 0}, {0.9f, -1, 0.5f, 0, 0}, {-1, 0.7f, 0.5f, 0, 0}}, {0, 1, 2});
        Device().Draw(1, 0, 0);
    }

    void UseGeometry(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices) {
        koGPUBuffer* vertexBuffer = nullptr;
        koGPUBuffer* indexBuffer = nullptr;
        ASSERT_EQ(Device().CreateVertexBuffer(&vertexBuffer, static_cast<int32_t>(vertices.size() * sizeof(Vertex)),
                                              vertices.data(), false),
                  0);
        ASSERT_EQ(
            Device().CreateIndexBuffer(&indexBuffer, static_cast<int32_t>(indices.size() * 2), indices.data(), false),
            0);
        ASSERT_EQ(Device().UseVertexBuffer(vertexBuffer, sizeof(Vertex), 0), 0);
        ASSERT_EQ(Device().UseIndexBuffer(indexBuffer, 0), 0);
    }

    void Clear(float r, float g, float b) {
        const float colour[4] = {r, g, b, 1.0f};
        ASSERT_EQ(Device().ClearBuffers(colour), 0);
    }

    // The 2 x 2 test image as a texture: from pixels where the back end makes such textures, else from a file.
    koTexture* ImageTexture() {
        koTexture* texture = nullptr;
        if (features.texturesFromPixels) {
            EXPECT_EQ(Device().CreateTexture(&texture, 2, 2, kImage), 0);
        } else {
            EXPECT_EQ(Device().CreateTexture(&texture, rig->WriteFile("image.ppm", ImageFile()).c_str()), 0);
        }
        return texture;
    }

    std::vector<uint8_t> Read(koRenderTarget* target) { return rig->Read(target); }

    static Rgba At(const std::vector<uint8_t>& pixels, int x, int y, int width = kSize) {
        const size_t i = static_cast<size_t>((y * width + x) * 4);
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& where) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
        }
    }

    std::unique_ptr<DeviceRig> rig;
    DeviceFeatures features;
    koGPUBuffer* material = nullptr;
    koRenderGeometryFormat vertexFormat;
    koRenderGeometryFormat instanceFormat;
};

TEST_P(DevicePixels, ClearColourIsReadBackThroughTheMultisampledTarget) {
    koRenderTarget* screen = rig->Screen();
    if (features.multisampledWindow) {
        EXPECT_GT(screen->parent->sampleCount, 1);
        EXPECT_EQ(screen->sampleCount, screen->parent->sampleCount);
    }
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(Device().ClearBuffers(colour), 0);
    const std::vector<uint8_t> pixels = Read(screen);
    const Rgba shown = {Shown(0.25f), Shown(0.5f), Shown(0.75f), 255}; // (137, 188, 225) when encoded
    ExpectNear(At(pixels, 0, 0), shown, 1, "top left");
    ExpectNear(At(pixels, kSize - 1, kSize - 1), shown, 1, "bottom right");

    ASSERT_EQ(Device().SetRenderTarget(nullptr, 0), 0);
    EXPECT_EQ(Device().ClearBuffers(colour), 17);
}

TEST_P(DevicePixels, PresentResolvesIntoTheWindowTheRightWayUp) {
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    Clear(0.25f, 0.5f, 0.75f);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, 0, 1, 1), kRectangleIndices); // the upper half
    Device().Draw(2, 0, 0);
    const std::vector<uint8_t> window = rig->PresentAndReadWindow();
    ExpectNear(At(window, 10, 0), kRed, 0, "top of the window");
    // The encoded bytes reach the window as they are: neither decoded nor encoded twice on the way.
    ExpectNear(At(window, 10, kSize - 1), {Shown(0.25f), Shown(0.5f), Shown(0.75f), 255}, 1, "bottom of the window");
}

// The palettes are given in sRGB and drawn as linear values: the window shows the palette's own bytes, cleared
// to or drawn, and half-transparent white over black shows linear 0.5 encoded (188), not 128; read back from the
// target and from the window after Present. The light, dark and demon palettes' backdrop (colour 1) and label
// (colour 2) colours.
TEST_P(DevicePixels, PaletteColoursReachTheWindowAsGiven) {
    struct Palette {
        const char* name;
        Rgba backdrop;
        Rgba text;
    };
    const Palette palettes[] = {
        {"light", {0x45, 0x72, 0xAE, 255}, {0xF3, 0xF3, 0xFF, 255}},
        {"dark", {0x04, 0x08, 0x0E, 255}, {0xA0, 0x99, 0xF0, 255}},
        {"demon", {0x06, 0x00, 0x03, 255}, {0xFF, 0xAA, 0x80, 255}},
    };
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    // A frame shown first, as a game's window has shown frames before any palette colour is looked at: under Wine a
    // window's first frame that follows a read-back of its target can fail to reach the screen.
    Clear(0.5f, 0.5f, 0.5f); // not the blank window's black, so the read sees the frame arrive
    rig->PresentAndReadWindow();
    for (const Palette& palette : palettes) {
        SCOPED_TRACE(palette.name);
        const Rgba& backdrop = palette.backdrop;
        const Rgba& text = palette.text;
        const koMath::Vector backdropLinear = koColor::SrgbiToLinear(backdrop[0], backdrop[1], backdrop[2], 255);
        const koMath::Vector textLinear = koColor::SrgbiToLinear(text[0], text[1], text[2], 255);
        Clear(backdropLinear.x, backdropLinear.y, backdropLinear.z);
        UseColour(textLinear.x, textLinear.y, textLinear.z, 1);
        UseGeometry(Rectangle(-1, 0, 0, 1), kRectangleIndices); // top left quarter
        Device().Draw(2, 0, 0);
        UseColour(0, 0, 0, 1);
        UseGeometry(Rectangle(0, -1, 1, 1), kRectangleIndices); // right half
        Device().Draw(2, 0, 0);
        UseColour(1, 1, 1, 0.5f);
        UseGeometry(Rectangle(0, -1, 1, 1, 0.25f), kRectangleIndices); // nearer: Direct3D 10 always tests depth
        Device().Draw(2, 0, 0);
        const std::vector<uint8_t> target = Read(rig->Screen());
        // Drawn again after the read, as a game frame follows the screenshot of the one before.
        UseColour(textLinear.x, textLinear.y, textLinear.z, 1);
        UseGeometry(Rectangle(-1, 0, 0, 1, 0.2f), kRectangleIndices);
        Device().Draw(2, 0, 0);
        const std::vector<uint8_t> window = rig->PresentAndReadWindow();
        for (const auto& [pixels, where] : {std::pair{&target, "target "}, std::pair{&window, "window "}}) {
            ExpectNear(At(*pixels, 16, 48), backdrop, 2, std::string(where) + "backdrop");
            ExpectNear(At(*pixels, 16, 16), text, 2, std::string(where) + "text");
            Rgba grey = At(*pixels, 48, 32);
            grey[3] = 255; // the blend's alpha is not shown
            ExpectNear(grey, {Shown(0.5f), Shown(0.5f), Shown(0.5f), 255}, 2,
                       std::string(where) + "half white over black");
        }
    }
}

TEST_P(DevicePixels, TexturedQuadShowsTheImageTopRowFirst) {
    Program(TestShader::TexturedVertex, TestShader::TexturedPixel);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);

    for (bool fromFile : {false, true}) {
        if (!fromFile && !features.texturesFromPixels) {
            koTexture* refused = reinterpret_cast<koTexture*>(0x1);
            EXPECT_EQ(Device().CreateTexture(&refused, 2, 2, kImage), 9);
            EXPECT_EQ(refused, nullptr);
            continue;
        }
        koTexture* texture = nullptr;
        if (fromFile) {
            const std::wstring path = rig->WriteFile("image.ppm", ImageFile());
            ASSERT_EQ(Device().CreateTexture(&texture, path.c_str()), 0);
            EXPECT_EQ(std::wstring(texture->fileName), path);
        } else {
            ASSERT_EQ(Device().CreateTexture(&texture, 2, 2, kImage), 0);
        }
        EXPECT_EQ(texture->width, 2);
        ASSERT_EQ(Device().UseTexture(texture, 0), 0);
        Clear(0, 0, 0);
        Device().Draw(2, 0, 0);
        const std::vector<uint8_t> image = Read(rig->Screen());
        const std::string source = fromFile ? "file " : "pixels ";
        ExpectNear(Linear(At(image, 16, 16)), kRed, kFilterTolerance, source + "top left");
        ExpectNear(Linear(At(image, 48, 16)), kGreen, kFilterTolerance, source + "top right");
        ExpectNear(Linear(At(image, 16, 48)), kBlue, kFilterTolerance, source + "bottom left");
        ExpectNear(Linear(At(image, 48, 48)), kWhite, kFilterTolerance, source + "bottom right");

        if (features.texturesFromPixels) {
            const uint8_t reversed[16] = {255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
            ASSERT_EQ(Device().UpdateTexture(texture, reversed), 0);
            Device().Draw(2, 0, 0);
            ExpectNear(Linear(At(Read(rig->Screen()), 16, 16)), kWhite, kFilterTolerance, source + "updated top left");
        }
        ASSERT_EQ(Device().DestroyTexture(&texture), 0);
    }

    koTexture* missing = nullptr;
    EXPECT_EQ(Device().CreateTexture(&missing, rig->WriteFile("broken.png", "not an image").c_str()), 40);
    EXPECT_EQ(missing, nullptr);
}

TEST_P(DevicePixels, InstancesLandAtTheirOwnPlacesFromTheFirstInstance) {
    if (!features.instancedDraws) {
        GTEST_SKIP() << rig->Name() << " draws no instances";
    }
    Program(TestShader::ColourInstancedVertex, TestShader::ColourPixel, true);
    Clear(0, 0, 0);
    UseColour(0, 1, 0, 1);
    UseGeometry(Rectangle(-1, 0.75f, -0.75f, 1), kRectangleIndices); // 8 x 8 px in the top-left corner
    const float offsets[4][2] = {{0, 0}, {0.5f, 0}, {1.0f, -0.5f}, {1.5f, -1.5f}};
    koGPUBuffer* instances = nullptr;
    ASSERT_EQ(Device().CreateVertexBuffer(&instances, sizeof(offsets), offsets, false), 0);
    ASSERT_EQ(Device().UseInstanceBuffer(instances, sizeof(offsets[0]), 0), 0);
    Device().DrawInstanced(2, 0, 0, 3, 1);

    const std::vector<uint8_t> image = Read(rig->Screen());
    ExpectNear(At(image, 4, 4), kBlack, 0, "instance 0 is not drawn");
    ExpectNear(At(image, 4 + 16, 4), kGreen, 0, "instance 1");
    ExpectNear(At(image, 4 + 32, 4 + 16), kGreen, 0, "instance 2");
    ExpectNear(At(image, 4 + 48, 4 + 48), kGreen, 0, "instance 3");
    ExpectNear(At(image, 4 + 16, 4 + 16), kBlack, 0, "between the instances");
}

TEST_P(DevicePixels, LineListDrawsItsSegments) {
    if (!features.lineDraws) {
        GTEST_SKIP() << rig->Name() << " draws no lines";
    }
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    Clear(0, 0, 0);
    UseColour(1, 1, 1, 1);
    const float row = 1.0f - 32.5f / 32.0f; // the centre of pixel row 32
    const float column = -1.0f + 8.5f / 32.0f;
    UseGeometry({{-1, row, 0.5f, 0, 0}, {1, row, 0.5f, 0, 0}, {column, -1, 0.5f, 0, 0}, {column, 1, 0.5f, 0, 0}},
                {0, 1, 2, 3});
    Device().DrawLines(4, 0, 0);

    const std::vector<uint8_t> image = Read(rig->Screen());
    for (int x : {2, 31, 60}) {
        EXPECT_GT(At(image, x, 32)[0], 200) << "horizontal line at x " << x;
    }
    EXPECT_GT(At(image, 8, 5)[0], 200) << "vertical line";
    ExpectNear(At(image, 31, 20), kBlack, 0, "away from the lines");
}

TEST_P(DevicePixels, HalfAlphaQuadBlendsOverTheClearColour) {
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    Clear(0, 0, 1);
    UseColour(1, 1, 1, 0.5f);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
    Device().Draw(2, 0, 0);
    const Rgba blended = At(Read(rig->Screen()), 32, 32);
    EXPECT_NEAR(blended[0], Shown(0.5f), 2) << "blended in linear values, then encoded";
    EXPECT_NEAR(blended[1], Shown(0.5f), 2);
    EXPECT_NEAR(blended[2], 255, 1);
}

// Translucent layers gathered in a half-size 8-bit target (kBlendAccumulate) and laid over the window once
// (kBlendPremultiplied) give what blending them straight in gives, the right way up.
TEST_P(DevicePixels, LayersGatheredOffScreenMatchBlendingThemStraightIn) {
    const float layers[][4] = {{1.0f, 0.5f, 0.0f, 0.5f}, {0.0f, 1.0f, 1.0f, 0.25f}, {1.0f, 1.0f, 1.0f, 0.1f}};
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    const auto drawLayers = [&] {
        float z = 0.5f; // each layer nearer than the last: Direct3D 10 tests depth wherever there is a buffer
        for (const float* colour : layers) {
            UseColour(colour[0], colour[1], colour[2], colour[3]);
            UseGeometry(Rectangle(-1, 0, 1, 1, z), kRectangleIndices); // the upper half
            Device().Draw(2, 0, 0);
            z -= 0.1f;
        }
    };
    Clear(0, 0, 1);
    drawLayers();
    const std::vector<uint8_t> straight = Read(rig->Screen());

    koRenderTarget* gathered = nullptr;
    ASSERT_EQ(Device().CreateOffScreenRenderTarget(&gathered, kSize / 2, kSize / 2, koRenderTarget::kFormatRgba8, true,
                                                   false),
              0);
    ASSERT_EQ(Device().SetRenderTarget(gathered, 0), 0);
    const float transparent[4] = {0, 0, 0, 0};
    ASSERT_EQ(Device().ClearBuffers(transparent), 0);
    ASSERT_EQ(Device().SetBlendMode(koDevice::kBlendAccumulate), 0);
    drawLayers();
    ASSERT_EQ(Device().SetRenderTarget(rig->Screen(), 0), 0);
    Clear(0, 0, 1);
    ASSERT_EQ(Device().SetBlendMode(koDevice::kBlendPremultiplied), 0);
    Program(TestShader::TexturedVertex, TestShader::TexturedPixel);
    ASSERT_EQ(Device().UseRenderTargetAsTexture(gathered, 0), 0);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
    Device().Draw(2, 0, 0);
    const std::vector<uint8_t> laidOver = Read(rig->Screen());
    ASSERT_EQ(Device().SetBlendMode(koDevice::kBlendAlpha), 0);

    // Colour only: the window's alpha is not shown, and the modes write it differently.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(At(laidOver, 32, 16)[c], At(straight, 32, 16)[c], 2) << "upper half, channel " << c;
        EXPECT_EQ(At(laidOver, 32, 48)[c], kBlue[c]) << "lower half: nothing laid over, channel " << c;
    }
    EXPECT_GT(At(straight, 32, 16)[0], 150) << "the layers show";
    EXPECT_EQ(Device().SetBlendMode(4), 1);
    EXPECT_EQ(Device().GetBlendMode(), koDevice::kBlendAlpha) << "a mode that does not exist changes nothing";
}

// A picture drawn over transparency, resolved, with an opaque backdrop laid beneath it once per pixel
// (kBlendUnder) gives what drawing the backdrop first into every sample gives: translucent layers, and an
// opaque triangle whose slanted edge is smoothed by the samples; the window's alpha ends opaque. Clearing the
// window afterwards draws into the multisampled target again.
TEST_P(DevicePixels, BackdropBeneathTheResolvedPictureMatchesDrawingItFirst) {
    if (!Device().CanResolvePicture(rig->Screen())) {
        GTEST_SKIP() << rig->Name() << " draws everything into its multisampled target";
    }
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    const auto backdrop = [&] {
        UseColour(0.2f, 0.6f, 0.01f, 1.0f);
        UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
        Device().Draw(2, 0, 0);
    };
    const auto picture = [&] {
        DrawSlantedTriangle();
        const float layers[][4] = {{1.0f, 0.5f, 0.0f, 0.5f}, {0.0f, 1.0f, 1.0f, 0.25f}};
        for (const float* colour : layers) {
            UseColour(colour[0], colour[1], colour[2], colour[3]);
            UseGeometry(Rectangle(-0.5f, -0.5f, 1, 1), kRectangleIndices);
            Device().Draw(2, 0, 0);
        }
    };
    Clear(0, 0, 0);
    backdrop();
    picture();
    const std::vector<uint8_t> first = Read(rig->Screen());

    const float transparent[4] = {0, 0, 0, 0};
    ASSERT_EQ(Device().ClearBuffers(transparent), 0);
    picture();
    ASSERT_EQ(Device().ResolvePicture(rig->Screen()), 0);
    ASSERT_EQ(Device().SetBlendMode(koDevice::kBlendUnder), 0);
    backdrop();
    ASSERT_EQ(Device().SetBlendMode(koDevice::kBlendAlpha), 0);
    const std::vector<uint8_t> beneath = Read(rig->Screen());
    const std::vector<uint8_t> window = rig->PresentAndReadWindow();

    int edgePixels = 0; // smoothed: neither the triangle's nor the backdrop's colour
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::string where = "pixel " + std::to_string(x) + ", " + std::to_string(y);
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(At(beneath, x, y)[c], At(first, x, y)[c], 2) << where << " channel " << c;
                ASSERT_EQ(At(window, x, y)[c], At(beneath, x, y)[c]) << where << " shown, channel " << c;
            }
            ASSERT_EQ(At(beneath, x, y)[3], 255) << where;
            const int red = At(first, x, y)[0];
            edgePixels += (red > Shown(0.2f) + 8 && red < Shown(0.9f) - 8 && x < 16) ? 1 : 0;
        }
    }
    EXPECT_GT(edgePixels, 4) << "the triangle's edge is smoothed";
    ExpectNear(At(beneath, 60, 60), {Shown(0.2f), Shown(0.6f), Shown(0.01f), 255}, 1, "the backdrop alone");

    Clear(0, 0, 1);
    ExpectNear(At(Read(rig->Screen()), 32, 32), kBlue, 0, "cleared: the multisampled target is read again");
}

// Every sample of a picture copied away and back gives the picture again: a translucent layer drawn over it then
// blends with each sample as over the picture drawn anew, smoothed edges included. Only pictures made alike copy.
TEST_P(DevicePixels, SamplesCopiedAwayAndBackGiveThePictureAgain) {
    koRenderTarget* copy = nullptr;
    const int made = Device().CreateSampleCopy(&copy, rig->Screen());
    if (made == koResult::kNotSupported) {
        GTEST_SKIP() << rig->Name() << " keeps no copy of a picture's samples";
    }
    ASSERT_EQ(made, 0);
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    const auto layer = [&] {
        UseColour(0.0f, 1.0f, 1.0f, 0.25f);
        UseGeometry(Rectangle(-0.5f, -0.5f, 1, 1), kRectangleIndices);
        Device().Draw(2, 0, 0);
    };
    Clear(0, 0, 0);
    DrawSlantedTriangle();
    layer();
    const std::vector<uint8_t> drawn = Read(rig->Screen());

    Clear(0, 0, 0);
    DrawSlantedTriangle();
    ASSERT_EQ(Device().CopySamples(copy, rig->Screen()), 0);
    Clear(0, 0, 1);
    ASSERT_EQ(Device().CopySamples(rig->Screen(), copy), 0);
    layer();
    const std::vector<uint8_t> laidBack = Read(rig->Screen());
    int edgePixels = 0; // neither the triangle's colour nor the black beside it
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(At(laidBack, x, y)[c], At(drawn, x, y)[c]) << "pixel " << x << ", " << y << " channel " << c;
            }
            const int red = At(drawn, x, y)[0];
            edgePixels += (red > 8 && red < Shown(0.9f) - 8 && x < 16) ? 1 : 0;
        }
    }
    EXPECT_GT(edgePixels, 4) << "the triangle's edge is smoothed";
    EXPECT_EQ(Device().CopySamples(copy, copy), koResult::kIncompatibleObject);
    ASSERT_EQ(Device().DestroyRenderTarget(&copy), 0);
}

TEST_P(DevicePixels, SubTargetDrawsIntoItsRectangleFromTheTopLeft) {
    koRenderTarget* image = nullptr;
    koRenderTarget* part = nullptr;
    ASSERT_EQ(Device().CreateOffScreenRenderTarget(&image, kSize, kSize, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(Device().CreateSubRenderTarget(&part, image, 8, 16, 16, 8), 0);
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    ASSERT_EQ(Device().SetRenderTarget(image, 0), 0);
    Clear(0, 0, 0);
    ASSERT_EQ(Device().SetRenderTarget(part, 0), 0);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1), kRectangleIndices);
    Device().Draw(2, 0, 0);
    EXPECT_EQ(Device().Present(), 8);

    const std::vector<uint8_t> pixels = Read(image);
    ExpectNear(At(pixels, 8, 16), kRed, 0, "first pixel of the rectangle");
    ExpectNear(At(pixels, 23, 23), kRed, 0, "last pixel of the rectangle");
    ExpectNear(At(pixels, 7, 16), kBlack, 0, "left of it");
    ExpectNear(At(pixels, 8, 15), kBlack, 0, "above it");
    ExpectNear(At(pixels, 24, 23), kBlack, 0, "right of it");
    ExpectNear(At(pixels, 8, 24), kBlack, 0, "below it");
    ASSERT_EQ(Device().SetRenderTarget(rig->Screen(), 0), 0);
}

TEST_P(DevicePixels, CreatingResourcesBetweenDrawsLeavesTheNextDrawAlone) {
    Program(TestShader::TexturedVertex, TestShader::TexturedPixel);
    UseGeometry(Rectangle(-0.5f, -0.5f, 0.5f, 0.5f), kRectangleIndices);
    koTexture* texture = ImageTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(Device().UseTexture(texture, 0), 0);
    Clear(0, 0, 0);
    Device().Draw(2, 0, 0);
    const std::vector<uint8_t> first = Read(rig->Screen());

    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    koGPUBuffer* constants = nullptr;
    koTexture* other = nullptr;
    koRenderTarget* image = nullptr;
    const uint16_t junk[3] = {7, 7, 7};
    const uint8_t grey[4] = {9, 9, 9, 9};
    ASSERT_EQ(Device().CreateVertexBuffer(&vertices, 64, nullptr, false), 0);
    ASSERT_EQ(Device().CreateIndexBuffer(&indices, sizeof(junk), junk, false), 0);
    ASSERT_EQ(Device().CreateConstantBuffer(&constants, 16, nullptr, false), 0);
    ASSERT_EQ(Device().EditBufferDataRange(indices, junk, 2, 0), 0);
    if (features.texturesFromPixels) {
        ASSERT_EQ(Device().CreateTexture(&other, 1, 1, grey), 0);
        ASSERT_EQ(Device().UpdateTexture(other, grey), 0);
    } else {
        other = ImageTexture();
    }
    ASSERT_EQ(Device().CreateOffScreenRenderTarget(&image, 8, 8, koRenderTarget::kFormatRgba8, true, true), 0);

    Clear(0, 0, 0);
    Device().Draw(2, 0, 0);
    EXPECT_EQ(Read(rig->Screen()), first);
    ExpectNear(Linear(At(first, 24, 24)), kRed, 2 * kFilterTolerance, "the quad itself");
}

TEST_P(DevicePixels, BackFacesAreCulledAndDepthIsTestedWhenAsked) {
    Program(TestShader::ColourVertex, TestShader::ColourPixel);
    Clear(0, 0, 0);
    UseColour(1, 0, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1), {0, 2, 1, 0, 3, 2}); // clockwise as seen
    Device().Draw(2, 0, 0);
    ExpectNear(At(Read(rig->Screen()), 32, 32), kBlack, 0, "a back face");

    ASSERT_EQ(Device().SetDepthTestEnabled(rig->Screen(), true), 0);
    UseGeometry(Rectangle(-1, -1, 1, 1, 0.2f), kRectangleIndices);
    Device().Draw(2, 0, 0);
    UseColour(0, 1, 0, 1);
    UseGeometry(Rectangle(-1, -1, 1, 1, 0.8f), kRectangleIndices);
    Device().Draw(2, 0, 0);
    ExpectNear(At(Read(rig->Screen()), 32, 32), kRed, 0, "the farther quad is hidden");

    if (features.depthClipping) {
        UseGeometry(Rectangle(-1, -1, 1, 1, -0.5f), kRectangleIndices);
        Device().Draw(2, 0, 0);
        ExpectNear(At(Read(rig->Screen()), 32, 32), kRed, 0, "depth below 0 is clipped");
    }
    if (features.depthTestSwitch) {
        ASSERT_EQ(Device().SetDepthTestEnabled(rig->Screen(), false), 0);
        UseGeometry(Rectangle(-1, -1, 1, 1, 0.8f), kRectangleIndices);
        Device().Draw(2, 0, 0);
        ExpectNear(At(Read(rig->Screen()), 32, 32), kGreen, 0, "without the test the last quad wins");
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DevicePixels, ::testing::ValuesIn(DeviceRigNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
