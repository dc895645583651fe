// What the Direct3D back ends do beyond the shared pixel tests: their result codes, the records they keep, what
// they bind, and what Direct3D 10 lacks. Runs in the Windows build under Wine; skipped without a device.
#include "device_rig.h"
#include "kos_d3d10_device.h"
#include "kos_d3d11_device.h"
#include "kos_error_system.h"
#include "kos_window.h"
#include "win32_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Drives the Direct3D 10 and 11 devices directly and compares numeric result codes, record fields,
// bound Direct3D objects and a few pixels. A typed fixture opens a device rig by name and hands
// the test the concrete device class, so a test can look behind the shared interface at the
// immediate context. Each fixture test calls Open first, since the device pointer is null until
// then, and later steps often build on targets or slots that earlier steps left bound. The
// factory, result name and Wine checks need no rig, and the window test makes its own devices on a
// window from the Win32 fixture.
constexpr int kSize = 64;

// Counts the codes raised while it is registered.
class RaisedCodes : public koErrorHandler {
public:
    // Registration lasts as long as the object, so the tests put it in a small block around the
    // calls whose errors they want to see. An object that outlived its block would also count
    // errors from later, unrelated steps.
    RaisedCodes() { koErrorSystem::GetInstance().AddHandler(this); }
    ~RaisedCodes() override { koErrorSystem::GetInstance().RemoveHandler(this); }
    void OnError(int code, int, koObject*, const char* file) override {
        ++count;
        // Copies the characters into the string, so the name can still be compared after the
        // raising call has returned.
        lastFile = file;
    }
    int count = 0;
    std::string lastFile; // the source file that raised the last code
};

// Api is the concrete device class, which gives tests access to members the common device
// interface lacks, such as GetImmediateContext. The rig owns the device; the device pointer here
// is a borrowed view of it.
template <typename Api> class D3DDevice : public ::testing::Test {
protected:
    void Open(const char* name) {
        rig = MakeDeviceRig(name);
        std::string reason;
        if (!rig->Open(kSize, kSize, &reason)) {
            GTEST_SKIP() << reason;
        }
        // The cast is unchecked, so the name passed to Open must match Api: "D3D11" with
        // koD3D11Device, "D3D10" with koD3D10Device.
        device = static_cast<Api*>(&rig->Device());
    }
    void TearDown() override {
        // TearDown also runs after a skipped test, so Close may be called on a rig whose Open
        // failed. The null check covers a test that ended before any rig was made.
        if (rig != nullptr) {
            rig->Close();
        }
    }

    // Buffers of the three kinds kept in memory hold what they were made from.
    void ExpectRamCopies() {
        // Passing true as the last argument asks for the memory copy. The size of 16 bytes suits
        // all three kinds, because Direct3D 11 wants constant buffer sizes in multiples of 16.
        const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        koGPUBuffer* buffers[3] = {};
        ASSERT_EQ(device->CreateVertexBuffer(&buffers[0], sizeof(data), data, true), 0);
        ASSERT_EQ(device->CreateIndexBuffer(&buffers[1], sizeof(data), data, true), 0);
        ASSERT_EQ(device->CreateConstantBuffer(&buffers[2], sizeof(data), data, true), 0);
        // The array is filled in the order of the kind numbers, so the index doubles as the
        // expected kind: 0 vertex, 1 index, 2 constant.
        for (int kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(buffers[kind]->kind, kind);
            ASSERT_NE(buffers[kind]->ramCopy, nullptr);
            EXPECT_EQ(std::memcmp(buffers[kind]->ramCopy.get(), data, sizeof(data)), 0) << "kind " << kind;
        }
    }

    std::unique_ptr<DeviceRig> rig;
    Api* device = nullptr;
};

using D3D11Device = D3DDevice<koD3D11Device>;
using D3D10Device = D3DDevice<koD3D10Device>;

TEST(D3DDeviceFactory, MakesTheDirect3DAndOpenGLBackEndsOfTheWindowsBuild) {
    const struct {
        int32_t api;
        int expected;
    } cases[] = {{koDevice::kApiD3D10, 0}, {koDevice::kApiD3D11, 0}, {koDevice::kApiOpenGL, 0}, {0, 1}, {5, 1}};
    for (const auto& c : cases) {
        // A non-null start value makes the null check below meaningful: for API 0 or 5 the pointer
        // can be null only if CreateDevice wrote it.
        koDevice* device = reinterpret_cast<koDevice*>(0x1);
        EXPECT_EQ(koDevice::CreateDevice(&device, c.api), c.expected) << "API " << c.api;
        if (c.expected == 0) {
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(device->GetApi(), c.api);
            EXPECT_TRUE(device->CheckSupport());
            delete device;
        } else {
            EXPECT_EQ(device, nullptr) << "API " << c.api;
        }
    }
}

// Unknown results come back as lower-case hexadecimal without leading zeros, so 7 becomes "0x7"
// and not "0x00000007".
TEST(D3D11ResultNames, NameKnownResultsAndSpellOutTheRest) {
    const struct {
        uint32_t result;
        const wchar_t* name;
    } cases[] = {
        {0x00000000u, L"S_OK"},
        {0x80070057u, L"E_INVALIDARG"},
        {0x887A0002u, L"DXGI_ERROR_NOT_FOUND"},
        {0x887C0002u, L"D3D11_ERROR_FILE_NOT_FOUND"},
        {0x887A002Du, L"DXGI_ERROR_SDK_COMPONENT_MISSING"},
        {0x8000FFFFu, L"0x8000ffff"}, // E_UNEXPECTED is not in the table
        {0x00000007u, L"0x7"},
    };
    // The table holds unsigned values because failure codes have the top bit set and do not fit a
    // positive int32_t; the cast turns them into the signed form an HRESULT has.
    for (const auto& c : cases) {
        EXPECT_EQ(koD3D11Device::HresultToName(static_cast<int32_t>(c.result)), c.name) << std::hex << c.result;
    }
}

TEST_F(D3D11Device, TargetsAndContextsAnswerWithTheirCodes) {
    Open("D3D11");
    koRenderTarget* second = nullptr;
    {
        RaisedCodes raised;
        // A second on-screen target for the rig's context is refused with 15, and the error must
        // name the Direct3D 11 source file, which shows which back end raised it.
        EXPECT_EQ(device->CreateOnScreenRenderTarget(&second, rig->Context(), true), 15);
        EXPECT_EQ(raised.lastFile, "kos_d3d11_device");
    }

    // Counted before the refused call, so that the comparison afterwards shows a failed creation
    // leaves no record in the device's list. The R32F target made next is accepted here, while
    // Direct3D 10 answers the same request with 34.
    const int32_t targets = device->GetRenderTargets().GetCount();
    koRenderTarget* refused = nullptr;
    EXPECT_EQ(device->CreateOffScreenRenderTarget(&refused, 8, 8, koRenderTarget::kFormatDepth, true, false), 34);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(device->GetRenderTargets().GetCount(), targets);
    koRenderTarget* single = nullptr;
    EXPECT_EQ(device->CreateOffScreenRenderTarget(&single, 8, 8, koRenderTarget::kFormatR32F, true, false), 0);

    // The mode number is not checked against the known modes: 5 is accepted and stored in the
    // context as given.
    EXPECT_EQ(device->SetContextMode(rig->Context(), 5), 0);
    EXPECT_EQ(rig->Context()->mode, 5);

    // Slot 1 alone is cleared when slot 0 is empty.
    koRenderTarget* image = nullptr;
    ASSERT_EQ(device->CreateOffScreenRenderTarget(&image, 4, 4, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device->SetRenderTarget(nullptr, 0), 0);
    ASSERT_EQ(device->SetRenderTarget(image, 1), 0);
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(device->ClearBuffers(green), 0);
    std::vector<uint8_t> pixels = rig->Read(image);
    // Bytes 0 and 1 are red and green of the first pixel. Full green with no red shows that the
    // clear reached the target in slot 1.
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[0], 0);

    // A minimised window keeps its targets; a closed one is not presented to.
    ASSERT_EQ(device->SetRenderTarget(rig->Screen(), 0), 0);
    HWND handle = static_cast<HWND>(rig->Context()->window->GetNativeHandle());
    ShowWindow(handle, SW_MINIMIZE);
    EXPECT_EQ(device->UpdateRenderingContext(rig->Context()), 0);
    EXPECT_EQ(rig->Screen()->width, kSize);
    ShowWindow(handle, SW_RESTORE);
    rig->Context()->window->Close();
    EXPECT_EQ(device->Present(), 8);
}

// SetWindowPos sets the outer size, yet the targets are expected to be exactly 40 x 30, so this
// relies on the rig's window having no frame around its client area. The screen target and its
// parent must both follow the new size.
TEST_F(D3D11Device, WindowResizeReachesBothTargets) {
    Open("D3D11");
    HWND handle = static_cast<HWND>(rig->Context()->window->GetNativeHandle());
    SetWindowPos(handle, nullptr, 0, 0, 40, 30, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_EQ(device->UpdateRenderingContext(rig->Context()), 0);
    EXPECT_EQ(rig->Screen()->width, 40);
    EXPECT_EQ(rig->Screen()->height, 30);
    EXPECT_EQ(rig->Screen()->parent->width, 40);
    const float blue[4] = {0, 0, 1, 1};
    // No target is bound again after the resize, so this clear works only if
    // UpdateRenderingContext left the resized targets bound.
    ASSERT_EQ(device->ClearBuffers(blue), 0);
    const std::vector<uint8_t> pixels = rig->Read(rig->Screen());
    // Blue byte of the last pixel, x 39 and y 29: (29 * 40 + 39) * 4 + 2 = 4798, in an image of
    // 4800 bytes.
    EXPECT_EQ(pixels[(29 * 40 + 39) * 4 + 2], 255);
    EXPECT_EQ(device->Present(), 0);
}

TEST_F(D3D11Device, ShadersComeFromCompiledFilesAndThePixelShaderIsBoundAtOnce) {
    Open("D3D11");
    // Starts non-null so that the check after the first failure proves the pointer was cleared.
    // The three failures have separate codes: 68 for a compiled file that does not exist, 38 for
    // an empty one, 1 for a null source name.
    koShader* shader = reinterpret_cast<koShader*>(0x1);
    EXPECT_EQ(device->CreateVertexShader(&shader, L"a.fx", L"Z:\\nonexistent\\a.fx.compiled", "VS", false), 68);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(device->CreatePixelShader(&shader, L"a.fx", rig->WriteFile("empty.fx.compiled", "").c_str(), "PS", false),
              38);
    EXPECT_EQ(device->CreatePixelShader(&shader, nullptr, L"x", "PS", false), 1);
    // Must come before the rig makes its shaders: it shows that none of the failed creations left
    // a record.
    EXPECT_EQ(device->GetShaders().GetCount(), 0);

    koShader* vertex = rig->CreateShader(TestShader::ColourVertex);
    koShader* pixel = rig->CreateShader(TestShader::ColourPixel);
    ASSERT_NE(pixel, nullptr);
    EXPECT_STREQ(pixel->name, "main");
    ID3D11PixelShader* boundPixel = nullptr;
    ID3D11VertexShader* boundVertex = nullptr;
    // Neither shader has been attached to a program or put to use, so whatever is bound now was
    // bound by creation itself. That holds for the pixel shader, while the vertex stage stays
    // empty.
    device->GetImmediateContext()->PSGetShader(&boundPixel, nullptr, nullptr);
    device->GetImmediateContext()->VSGetShader(&boundVertex, nullptr, nullptr);
    EXPECT_EQ(boundPixel, static_cast<koD3D11Shader*>(pixel)->pixelShader);
    EXPECT_EQ(boundVertex, nullptr);
    // PSGetShader adds a reference to the shader it returns, which has to be given back. The
    // vertex shader is expected to be null and so has none to release.
    if (boundPixel != nullptr) {
        boundPixel->Release();
    }

    // Instance channels follow the vertex channels; a channel without a type cannot be laid out.
    koRenderGeometryFormat format;
    format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat3);
    koRenderGeometryFormat instances;
    // Offsets start again at 0 because instance data comes from a buffer of its own, not from
    // behind the vertex data.
    instances.AddChannel("OFFSET", 0, koRenderGeometryChannel::kTypeFloat2);
    koInputLayout* layout = nullptr;
    EXPECT_EQ(
        device->CreateInputLayout(&layout, rig->CreateShader(TestShader::ColourInstancedVertex), &format, &instances),
        0);
    // The same shader without the instance format fails with 39, since Direct3D checks the layout
    // against the shader's inputs and nothing supplies OFFSET.
    EXPECT_EQ(
        device->CreateInputLayout(&layout, rig->CreateShader(TestShader::ColourInstancedVertex), &format, nullptr), 39);
    // This changes the shared format, so it has to follow the two calls above that need it valid.
    format.AddChannel("NONE", 12, koRenderGeometryChannel::kTypeNone);
    EXPECT_EQ(device->CreateInputLayout(&layout, vertex, &format, nullptr), 39);
    // The first call stored a real layout here, so null shows that a failed creation clears the
    // pointer.
    EXPECT_EQ(layout, nullptr);
}

TEST_F(D3D11Device, BuffersAndTextureSlotsBindWhatTheRecordsSay) {
    Open("D3D11");
    ID3D11DeviceContext* immediate = device->GetImmediateContext();
    koGPUBuffer* constants = nullptr;
    ASSERT_EQ(device->CreateConstantBuffer(&constants, 16, nullptr, false), 0);
    // One call must bind the buffer to slot 3 of both the vertex and the pixel stage; the two
    // queries below ask each stage separately. Each query adds a reference, hence the Release in
    // the loop.
    ASSERT_EQ(device->UseConstantBuffer(constants, 3), 0);
    ID3D11Buffer* stages[2] = {};
    immediate->VSGetConstantBuffers(3, 1, &stages[0]);
    immediate->PSGetConstantBuffers(3, 1, &stages[1]);
    for (ID3D11Buffer* bound : stages) {
        EXPECT_EQ(bound, static_cast<koD3D11GPUBuffer*>(constants)->buffer);
        if (bound != nullptr) {
            bound->Release();
        }
    }
    const uint8_t bytes[16] = {};
    EXPECT_EQ(device->EditBufferDataRange(constants, bytes, 0, 16), 0);
    // 9 + 8 = 17 passes the end of the 16-byte buffer and is refused with 11, while 8 + 8 = 16
    // ends exactly on it and is accepted.
    EXPECT_EQ(device->EditBufferDataRange(constants, bytes, 9, 8), 11);
    EXPECT_EQ(device->EditBufferDataRange(constants, bytes, 8, 8), 0);
    ExpectRamCopies();

    const uint8_t texel[4] = {1, 2, 3, 4};
    koTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(&texture, 1, 1, texel), 0);
    // The slot count itself is one past the last valid index, the smallest slot number that must
    // be refused.
    EXPECT_EQ(device->UseTexture(texture, koD3D11Device::kTextureSlotCount), 11);
    // The texture sits in two slots at once, so destroying it has to search the slots and not stop
    // at the first match. Both the Direct3D binding and the device's own slot record must be empty
    // afterwards.
    ASSERT_EQ(device->UseTexture(texture, 0), 0);
    ASSERT_EQ(device->UseTexture(texture, 7), 0);
    ASSERT_EQ(device->DestroyTexture(&texture), 0);
    for (UINT slot : {0u, 7u}) {
        ID3D11ShaderResourceView* view = nullptr;
        immediate->PSGetShaderResources(slot, 1, &view);
        EXPECT_EQ(view, nullptr) << "slot " << slot;
        EXPECT_EQ(device->GetTextureSlot(static_cast<int32_t>(slot)).texture, nullptr);
    }

    koRenderTarget* image = nullptr;
    ASSERT_EQ(device->CreateOffScreenRenderTarget(&image, 4, 4, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device->UseRenderTargetAsTexture(image, 5), 0);
    // Textures and render targets share the slot records, so setting a null texture must also drop
    // a render target held in that slot.
    ASSERT_EQ(device->UseTexture(nullptr, 5), 0);
    EXPECT_EQ(device->GetTextureSlot(5).renderTarget, nullptr);
}

// The engine's own shaders as the build compiled them: an untextured quad in the object's base colour, cut off
// at the clip rectangle's edges, and the standard layout fits the standard vertex shader.
TEST_F(D3D11Device, EngineShadersDrawTheBaseColourInsideTheClipRectangle) {
    Open("D3D11");
    const std::wstring directory = VNH_COMPILED_SHADER_DIR;
    koShader* vertex = nullptr;
    koShader* pixel = nullptr;
    ASSERT_EQ(device->CreateVertexShader(&vertex, L"/hlsl/ostra_engine_shader.fx",
                                         (directory + L"/vs_standard.fx.compiled").c_str(), "VS_STANDARD", false),
              0);
    ASSERT_EQ(device->CreatePixelShader(&pixel, L"/hlsl/ostra_engine_shader.fx",
                                        (directory + L"/ps.fx.compiled").c_str(), "PS", false),
              0);
    // The offsets mirror the ten floats of a quad vertex below: position takes bytes 0 to 15,
    // texture coordinates 16 to 23 and the normal 24 to 39, which gives a stride of 40. Changing
    // one side means changing the other.
    koRenderGeometryFormat format;
    format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat4);
    format.AddChannel("TEXCOORD", 16, koRenderGeometryChannel::kTypeFloat2);
    format.AddChannel("NORMAL", 24, koRenderGeometryChannel::kTypeFloat4);
    koInputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(&layout, vertex, &format, nullptr), 0);
    koShaderProgram* program = nullptr;
    ASSERT_EQ(device->CreateShaderProgram(&program), 0);
    ASSERT_EQ(device->AttachShader(program, vertex), 0);
    ASSERT_EQ(device->AttachShader(program, pixel), 0);
    ASSERT_EQ(device->LinkProgram(program), 0);
    ASSERT_EQ(device->UseShaderProgram(program), 0);
    ASSERT_EQ(device->UseInputLayout(layout), 0);

    // With identity for camera, projection and transform, the quad's positions are already clip
    // space coordinates. An identity matrix also reads the same by rows or by columns.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The 112 floats are two matrices of 16, four vectors of 4 and eight pairs of vectors: 32 + 16
    // + 64. The words therefore start at 40, and index 43 is their last component.
    float screenData[112] = {}; // camera, projection, eye, background, words, words 2, 8 light pairs
    std::memcpy(screenData, identity, sizeof(identity));
    std::memcpy(screenData + 16, identity, sizeof(identity));
    screenData[43] = 1.0f;     // exposure
    float objectData[40] = {}; // transform, multiplier, base colour, clip, inner clip, mode words, reserved
    std::memcpy(objectData, identity, sizeof(identity));
    // These fill floats 16 to 35, four per vector: multiplier at 16, base colour (opaque red) at
    // 20, clip at 24, inner clip at 28, mode words at 32. The last four floats stay zero. Both
    // clip rectangles run from -0.5 to 0.5 in x; their y range of -2 to 2 lies beyond the screen,
    // so just the left and right edges cut.
    const float words[20] = {1, 1, 1, 1, 1, 0, 0, 1, -0.5f, 0.5f, -2, 2, -0.5f, 0.5f, -2, 2, 1, 0, 0, 1};
    std::memcpy(objectData + 16, words, sizeof(words));
    koGPUBuffer* screenBuffer = nullptr;
    koGPUBuffer* objectBuffer = nullptr;
    ASSERT_EQ(device->CreateConstantBuffer(&screenBuffer, sizeof(screenData), screenData, false), 0);
    ASSERT_EQ(device->CreateConstantBuffer(&objectBuffer, sizeof(objectData), objectData, false), 0);
    ASSERT_EQ(device->UseConstantBuffer(screenBuffer, 0), 0);
    ASSERT_EQ(device->UseConstantBuffer(objectBuffer, 1), 0);

    const float quad[4][10] = {{-1, -1, 0.5f, 1, 0, 1, 1, 1, 1, 1},
                               {1, -1, 0.5f, 1, 1, 1, 1, 1, 1, 1},
                               {1, 1, 0.5f, 1, 1, 0, 1, 1, 1, 1},
                               {-1, 1, 0.5f, 1, 0, 0, 1, 1, 1, 1}};
    // Two counter-clockwise triangles, the winding that the shared pixel tests use for front
    // faces; Draw counts triangles, hence the 2 below.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indexBuffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(&vertices, sizeof(quad), quad, false), 0);
    ASSERT_EQ(device->CreateIndexBuffer(&indexBuffer, sizeof(indices), indices, false), 0);
    ASSERT_EQ(device->UseVertexBuffer(vertices, sizeof(quad[0]), 0), 0);
    ASSERT_EQ(device->UseIndexBuffer(indexBuffer, 0), 0);
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(device->ClearBuffers(black), 0);
    device->Draw(2, 0, 0);

    const std::vector<uint8_t> pixels = rig->Read(rig->Screen());
    // Clip x maps to pixels as (x + 1) * 32, so the rectangle from -0.5 to 0.5 covers columns 16
    // to 47. Columns 20 and 32 lie inside, 4 and 60 outside.
    auto red = [&](int x, int y) { return pixels[static_cast<size_t>((y * kSize + x) * 4)]; };
    EXPECT_EQ(red(32, 32), 255) << "inside the clip rectangle";
    EXPECT_EQ(red(20, 5), 255) << "inside, near its left edge";
    EXPECT_EQ(red(4, 32), 0) << "left of the clip rectangle";
    EXPECT_EQ(red(60, 32), 0) << "right of the clip rectangle";
}

TEST_F(D3D10Device, LacksWhatItLacksWithItsOwnCodes) {
    Open("D3D10");
    {
        RaisedCodes raised;
        // Culling calls are refused quietly: they return 9 but raise no error, unlike the refused
        // target format further down.
        EXPECT_EQ(device->SetFaceCulling(true), 9);
        EXPECT_EQ(device->SetFaceCullingMode(1), 9);
        EXPECT_EQ(raised.count, 0);
    }
    const uint8_t texel[4] = {1, 2, 3, 4};
    for (bool alpha : {false, true}) {
        koTexture* texture = reinterpret_cast<koTexture*>(0x1);
        EXPECT_EQ(alpha ? device->CreateAlphaTexture(&texture, 1, 1, texel)
                        : device->CreateTexture(&texture, 1, 1, texel),
                  9);
        EXPECT_EQ(texture, nullptr);
    }

    koRenderTarget* target = nullptr;
    {
        RaisedCodes raised;
        EXPECT_EQ(device->CreateOffScreenRenderTarget(&target, 8, 8, koRenderTarget::kFormatR32F, true, false), 34);
        EXPECT_EQ(raised.lastFile, "kos_d3d10_device");
    }
    // Resizing from 8 x 8 to 16 x 4 must keep the format the target was made with and leave it
    // with a render target view.
    ASSERT_EQ(device->CreateOffScreenRenderTarget(&target, 8, 8, koRenderTarget::kFormatRgba32F, true, true), 0);
    ASSERT_EQ(device->ResizeRenderTarget(target, 16, 4, 16, 4), 0);
    EXPECT_EQ(target->format, koRenderTarget::kFormatRgba32F);
    EXPECT_EQ(target->width, 16);
    EXPECT_NE(static_cast<koD3D10RenderTarget*>(target)->renderTargetView, nullptr);

    // One float and one unsigned integer have no vertex format here.
    koShader* vertex = rig->CreateShader(TestShader::ColourVertex);
    for (int32_t type : {koRenderGeometryChannel::kTypeFloat, koRenderGeometryChannel::kTypeUInt}) {
        koRenderGeometryFormat format;
        format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat3);
        // The shared pixel tests give this shader a TEXCOORD channel it accepts, so an additional
        // channel is no obstacle; the type of EXTRA is what leads to 39.
        format.AddChannel("EXTRA", 12, type);
        koInputLayout* layout = nullptr;
        EXPECT_EQ(device->CreateInputLayout(&layout, vertex, &format, nullptr), 39) << "type " << type;
    }
    koGPUBuffer* none = nullptr;
    EXPECT_EQ(device->DestroyGPUBuffer(&none), 1);
    ExpectRamCopies();

    // Slot 1 alone is cleared when slot 0 is empty; with neither bound there is nothing to clear.
    koRenderTarget* image = nullptr;
    ASSERT_EQ(device->CreateOffScreenRenderTarget(&image, 4, 4, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device->SetRenderTarget(nullptr, 0), 0);
    ASSERT_EQ(device->SetRenderTarget(image, 1), 0);
    const float red[4] = {1, 0, 0, 1};
    ASSERT_EQ(device->ClearBuffers(red), 0);
    EXPECT_EQ(rig->Read(image)[0], 255);
    // Slot 0 is still empty from above, so this takes away the last target and the next clear has
    // to answer 17.
    ASSERT_EQ(device->SetRenderTarget(nullptr, 1), 0);
    EXPECT_EQ(device->ClearBuffers(red), 17);
}

// Both back ends on a window of the Win32 window system: drawn and presented, switched to fullscreen and back,
// and a context destroyed while fullscreen leaves its window windowed.
using D3DOnWin32Window = win32_support::WindowFixture;

TEST_F(D3DOnWin32Window, DrawsPresentsAndSwitchesToFullscreenAndBack) {
    // Both back ends take turns on the same window, so each pass must hand it back windowed, and
    // its device must be gone before the next pass begins.
    for (int32_t api : {koDevice::kApiD3D11, koDevice::kApiD3D10}) {
        koDevice* created = nullptr;
        ASSERT_EQ(koDevice::CreateDevice(&created, api), 0);
        std::unique_ptr<koDevice> device(created);
        // CreateDevice makes just the object; a machine without a usable Direct3D device shows up
        // here, at initialisation.
        if (device->InitializeDevice() != 0) {
            GTEST_SKIP() << "no Direct3D device";
        }
        koRenderingContext* context = nullptr;
        koRenderTarget* screen = nullptr;
        ASSERT_EQ(device->CreateRenderingContext(&context, window), 0) << "API " << api;
        ASSERT_EQ(device->CreateOnScreenRenderTarget(&screen, context, true), 0);
        EXPECT_EQ(screen->width, kWidth);
        EXPECT_EQ(screen->height, kHeight);
        ASSERT_EQ(device->SetRenderTarget(screen, 0), 0);
        // No call names the context as active: binding its screen target to slot 0 does that.
        EXPECT_EQ(device->GetActiveRenderingContext(), context);
        const float green[4] = {0, 1, 0, 1};
        EXPECT_EQ(device->ClearBuffers(green), 0);
        EXPECT_EQ(device->Present(), 0);

        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeFullscreen), 0) << "API " << api;
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Fullscreen);
        // The predicate never becomes true, so nothing cuts the pumping short. It gives the
        // window's messages about the style change a chance to be handled before the context is
        // updated.
        Pump([] { return false; }, 5);
        EXPECT_EQ(device->UpdateRenderingContext(context), 0);
        EXPECT_EQ(device->SetContextMode(context, koRenderingContext::kModeWindowed), 0);
        EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
        EXPECT_EQ(context->mode, koRenderingContext::kModeWindowed);

        ASSERT_EQ(device->SetContextMode(context, koRenderingContext::kModeFullscreen), 0);
        EXPECT_EQ(device->DestroyRenderingContext(&context), 0);
        EXPECT_EQ(context, nullptr);
        // The return to a windowed style by destroying the context is asserted for Direct3D 10
        // alone. The explicit style change below covers both, so the next pass finds the window at
        // its expected size.
        if (api == koDevice::kApiD3D10) {
            EXPECT_EQ(window->GetStyle(), koWindowStyle::Windowed);
        }
        window->SetWindowStyle(koWindowStyle::Windowed);
        Pump([] { return false; }, 5);
        // Shuts the device down while the object still exists; the unique_ptr deletes the object
        // at the end of the pass.
        EXPECT_EQ(device->DestroyDevice(), 0);
    }
}

// The back end ends each frame with Wine's workaround only where the check finds Wine's version export: these tests
// run under Wine, whose ntdll carries it; modules without it must not pass for Wine.
TEST(WineCheck, FindsWinesVersionExportOnlyWhereItIs) {
    struct Case {
        const char* name;
        HMODULE module;
        bool exports;
    };
    // GetModuleHandleW takes no reference, so there is nothing to free; with nullptr it returns
    // the running program's own module. The null module case requires the check to answer false
    // without a module to search.
    const Case cases[] = {
        {"no module", nullptr, false},
        {"this program", GetModuleHandleW(nullptr), false},
        {"kernel32", GetModuleHandleW(L"kernel32.dll"), false},
        {"ntdll", GetModuleHandleW(L"ntdll.dll"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportsWineVersion(c.module), c.exports) << c.name;
    }
    // True under Wine alone: on Windows itself this line and the ntdll case would both fail, as
    // its ntdll has no such export.
    EXPECT_TRUE(RunsUnderWine());
}

} // namespace
