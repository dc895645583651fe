// The device's API-independent checks and records, driven through the recording back end; the factory and the
// Vulkan stand-in. Headless.
#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_opengl_device.h"
#include "kos_recording_device.h"
#include "kos_vulkan_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A recording device, initialised, with one context and its on-screen target bound in slot 0.
struct DeviceFixture : ::testing::Test {
    // Each step needs the one before it: the context comes from an initialised device, and the
    // screen is made for that context. A failed ASSERT here is fatal, so gtest skips the test body
    // and no test runs on null pointers.
    void SetUp() override {
        ASSERT_EQ(device.InitializeDevice(), 0);
        ASSERT_EQ(device.CreateRenderingContext(&context, nullptr), 0);
        ASSERT_EQ(device.CreateOnScreenRenderTarget(&screen, context, true), 0);
    }

    // Returns the program with both shaders attached but not linked, so a caller must call
    // LinkProgram before UseShaderProgram, which answers 13 otherwise. The checks are EXPECT
    // because gtest's ASSERT macros need a function returning void.
    koShaderProgram* MakeProgram(koShader** vertex, koShader** pixel) {
        koShaderProgram* program = nullptr;
        EXPECT_EQ(device.CreateVertexShader(vertex, L"v.glsl", L"", "main", true), 0);
        EXPECT_EQ(device.CreatePixelShader(pixel, L"p.glsl", L"", "main", true), 0);
        EXPECT_EQ(device.CreateShaderProgram(&program), 0);
        EXPECT_EQ(device.AttachShader(program, *vertex), 0);
        EXPECT_EQ(device.AttachShader(program, *pixel), 0);
        return program;
    }

    // Held by value, and gtest builds a new fixture for each test, so the object lists and binding
    // slots start fresh and counts such as GetCount() == 1 don't depend on test order.
    koRecordingDevice device;
    koRenderingContext* context = nullptr;
    koRenderTarget* screen = nullptr;
};

// The Linux build knows OpenGL and the Vulkan stand-in; the Windows build has its own back ends.
#ifndef _WIN32
TEST(DeviceFactory, KnowsOnlyTheBackEndsOfThisBuild) {
    for (int32_t api : {-1, 0, 1, 2, 5, 99}) {
        // A non-null junk value, never dereferenced: it shows that a failed call writes null
        // itself. Starting from nullptr, the check below would also pass if the pointer were left
        // alone.
        koDevice* device = reinterpret_cast<koDevice*>(0x1);
        EXPECT_EQ(koDevice::CreateDevice(&device, api), 1) << "api " << api;
        EXPECT_EQ(device, nullptr) << "api " << api;
    }
    // A null out pointer gets the same code 1 as an unknown api, so the code alone doesn't tell
    // the two apart.
    EXPECT_EQ(koDevice::CreateDevice(nullptr, 3), 1);

    koDevice* opengl = nullptr;
    ASSERT_EQ(koDevice::CreateDevice(&opengl, koDevice::kApiOpenGL), 0);
    // The factory hands back a raw pointer that the caller must delete. The owner is taken right
    // after the ASSERT, so a later failure doesn't leak the device.
    std::unique_ptr<koDevice> openglOwner(opengl);
    EXPECT_NE(dynamic_cast<koOpenGLDevice*>(opengl), nullptr);
    EXPECT_TRUE(opengl->CheckSupport());
    EXPECT_EQ(opengl->GetTextureSlotCount(), 0); // not initialised yet
    EXPECT_STREQ(opengl->GetTypeName(), "API_DEVICE");
}
#endif

// Creating the device succeeds although the back end is unsupported, so a result of 0 from
// CreateDevice isn't enough: callers must also ask CheckSupport. Initialising and destroying both
// answer 58.
TEST(VulkanDevice, IsUnsupportedAndHandsOutNothingReal) {
    koDevice* created = nullptr;
    ASSERT_EQ(koDevice::CreateDevice(&created, koDevice::kApiVulkan), 0);
    std::unique_ptr<koDevice> device(created);
    EXPECT_FALSE(device->CheckSupport());
    EXPECT_EQ(device->InitializeDevice(), 58);
    EXPECT_EQ(device->DestroyDevice(), 58);

    // A marker address that is only compared. Buffer creation here reports 0 yet leaves the
    // caller's pointer as it was, so on this back end a result of 0 doesn't mean there is a buffer
    // to use.
    koGPUBuffer* untouched = reinterpret_cast<koGPUBuffer*>(0x10);
    EXPECT_EQ(device->CreateVertexBuffer(&untouched, 16, nullptr, false), 0);
    EXPECT_EQ(untouched, reinterpret_cast<koGPUBuffer*>(0x10));

    koRenderingContext* context = nullptr;
    EXPECT_EQ(device->CreateRenderingContext(&context, nullptr), 6);
    // The device refuses to make a context (6), so the test supplies its own to reach target
    // creation.
    koVulkanContext standIn;
    koRenderTarget* first = nullptr;
    koRenderTarget* second = nullptr;
    EXPECT_EQ(device->CreateOnScreenRenderTarget(&first, &standIn, false), 0);
    // A second target for the same context is accepted here and gets its own record, where the
    // recording device answers 15.
    EXPECT_EQ(device->CreateOnScreenRenderTarget(&second, &standIn, false), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(device->GetRenderTargets().GetCount(), 2);
}

TEST(RenderGeometryFormat, StrideIsTheSumOfTheKnownChannelSizes) {
    koRenderGeometryFormat format;
    format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat4);
    format.AddChannel("TEXCOORD", 16, koRenderGeometryChannel::kTypeFloat2);
    format.AddChannel("NORMAL", 24, koRenderGeometryChannel::kTypeFloat4);
    // 16 (Float4) + 8 (Float2) + 16 (Float4) = 40.
    EXPECT_EQ(format.GetStride(), 40);
    // Type 9 has no known size: the channel is still stored and counted, making four, but adds 0
    // bytes, so the stride stays 40.
    format.AddChannel("BAD", 40, 9);
    EXPECT_EQ(format.GetStride(), 40);
    EXPECT_EQ(format.GetChannelCount(), 4);

    // Names are cut to 127 characters, not refused. Index 4 is the fifth channel, since the one
    // with the unknown type keeps its place. UInt3 adds 12 bytes, 40 + 12 = 52, and the offset of
    // 0 makes no difference because the stride sums sizes and ignores offsets.
    const std::string longName(200, 'x');
    format.AddChannel(longName.c_str(), 0, koRenderGeometryChannel::kTypeUInt3);
    EXPECT_EQ(std::strlen(format.GetChannel(4)->name), 127u);
    EXPECT_EQ(format.GetStride(), 52);
}

TEST(RenderTargetRecord, StartsAsItsOwnParentWithColourAndNoDepth) {
    koRenderTarget target(3);
    // A target with no parent points at itself, not at null, so GetRoot gives a usable target for
    // standalone targets too. Code that looks for a sub-target has to compare parent with the
    // target, not with null.
    EXPECT_EQ(target.parent, &target);
    EXPECT_EQ(target.GetRoot(), &target);
    EXPECT_EQ(target.type, koRenderTarget::kNoType);
    EXPECT_EQ(target.sampleCount, 1);
    EXPECT_TRUE(target.hasColorData);
    EXPECT_FALSE(target.hasDepthBuffer);
}

TEST_F(DeviceFixture, BufferKindsAreCheckedWhenBound) {
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    koGPUBuffer* constants = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&vertices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateIndexBuffer(&indices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateConstantBuffer(&constants, 64, nullptr, false), 0);

    // The result is filled in by the device call inside the table itself, so the calls have all
    // run before the loop starts checking.
    struct Case {
        const char* what;
        int expected;
        int result;
    };
    // Elements of a braced list are evaluated in order, so these calls bind from top to bottom.
    // The wrong kind gives 5 for index and constant buffers but 6 for vertex and instance buffers.
    // Constant slots run from 0 to 13, so 14 and -1 give 11 and 13 is accepted. The checks after
    // the loop rely on the final row binding the vertex buffer.
    const Case cases[] = {
        {"index buffer given a vertex buffer", 5, device.UseIndexBuffer(vertices, 0)},
        {"constant buffer given an index buffer", 5, device.UseConstantBuffer(indices, 0)},
        {"vertex buffer given an index buffer", 6, device.UseVertexBuffer(indices, 40, 0)},
        {"instance buffer given a constant buffer", 6, device.UseInstanceBuffer(constants, 16, 0)},
        {"constant slot 14", 11, device.UseConstantBuffer(constants, koDevice::kConstantBufferSlots)},
        {"constant slot -1", 11, device.UseConstantBuffer(constants, -1)},
        {"last constant slot", 0, device.UseConstantBuffer(constants, koDevice::kConstantBufferSlots - 1)},
        {"vertex buffer", 0, device.UseVertexBuffer(vertices, 40, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kVertex), vertices);
    // The stride is given at bind time and recorded on the buffer: creation took only the size,
    // 64.
    EXPECT_EQ(vertices->stride, 40);
    // The refused attempt to bind a vertex buffer as indices must leave this record empty, not
    // half set.
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kIndex), nullptr);
    // An unknown kind reads as null instead of indexing past the records.
    EXPECT_EQ(device.GetActiveBuffer(7), nullptr);
    // Null is a valid argument that unbinds, so the result is 0 and the active record is cleared.
    EXPECT_EQ(device.UseVertexBuffer(nullptr, 0, 0), 0);
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kVertex), nullptr);
}

TEST_F(DeviceFixture, BufferEditsStayInsideTheBuffer) {
    koGPUBuffer* kept = nullptr;
    // The last argument asks the device to keep a copy of the contents in main memory, ramCopy;
    // the plain buffer below passes false and gets none.
    ASSERT_EQ(device.CreateVertexBuffer(&kept, 16, nullptr, true), 0);
    ASSERT_NE(kept->ramCopy, nullptr);
    // One byte longer than the buffer, so the 17-byte case has a full source and is refused for
    // the buffer's size alone. Each value is its position plus one, which makes a written byte
    // traceable to its source.
    const uint8_t bytes[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

    struct Case {
        int32_t size;
        int32_t offset;
        int expected;
    };
    // The rule is offset + size <= 16 with neither negative: 12 + 4 = 16 fits, 12 + 5 = 17 gives
    // 11, and an empty range at the very end (0 at 16) is allowed. Order matters: the first row
    // puts 13 at index 12, then the second overwrites it with 1, which the checks after the loop
    // look for.
    const Case cases[] = {{16, 0, 0}, {4, 12, 0}, {5, 12, 11}, {17, 0, 11}, {4, -1, 11}, {-1, 0, 11}, {0, 16, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(device.EditBufferDataRange(kept, bytes, c.size, c.offset), c.expected)
            << "size " << c.size << " offset " << c.offset;
    }
    EXPECT_EQ(kept->ramCopy[12], 1); // the last successful range wrote bytes 1..4 at offset 12
    EXPECT_EQ(kept->ramCopy[15], 4);
    // The range 4 at 0 is valid, so the 1 comes from the null pointer.
    EXPECT_EQ(device.EditBufferDataRange(kept, nullptr, 4, 0), 1);
    EXPECT_EQ(device.EditBufferDataRange(nullptr, bytes, 4, 0), 1);

    // Takes the copy away from a buffer that was created to keep one, which makes the edit fail
    // with 10. The plain buffer below also has a null ramCopy but edits fine, so the device must
    // go by what was asked at creation, not by the pointer alone.
    kept->ramCopy.reset();
    EXPECT_EQ(device.EditBufferData(kept, bytes), 10);

    koGPUBuffer* plain = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&plain, 16, nullptr, false), 0);
    EXPECT_EQ(plain->ramCopy, nullptr);
    EXPECT_EQ(device.EditBufferData(plain, bytes), 0);
}

TEST_F(DeviceFixture, ProgramsLinkOnceAndOnlyLinkedProgramsAreUsed) {
    koShader* vertex = nullptr;
    koShader* pixel = nullptr;
    koShaderProgram* program = MakeProgram(&vertex, &pixel);
    EXPECT_EQ(device.UseShaderProgram(program), 13);

    // A program holds one shader of each kind: before linking, attaching another vertex shader
    // replaces the first without an error.
    koShader* otherVertex = nullptr;
    ASSERT_EQ(device.CreateVertexShader(&otherVertex, L"v2.glsl", L"", "main", true), 0);
    EXPECT_EQ(device.AttachShader(program, otherVertex), 0);
    EXPECT_EQ(program->shaders[koShader::kVertex], otherVertex);

    EXPECT_EQ(device.LinkProgram(program), 0);
    // Linking is final. A second link and a later attach both answer 12, so shaders must be
    // swapped before LinkProgram.
    EXPECT_EQ(device.LinkProgram(program), 12);
    EXPECT_EQ(device.AttachShader(program, vertex), 12);
    EXPECT_EQ(device.UseShaderProgram(program), 0);
    EXPECT_EQ(device.GetActiveShaderProgram(), program);
    // Null unbinds the program and is no error, unlike the null program passed to AttachShader and
    // LinkProgram below, which gives 1.
    EXPECT_EQ(device.UseShaderProgram(nullptr), 0);
    EXPECT_EQ(device.AttachShader(nullptr, vertex), 1);
    EXPECT_EQ(device.LinkProgram(nullptr), 1);
}

// Run under ASan: a record left pointing at a freed shader shows up as a use after free.
TEST_F(DeviceFixture, ShadersAndProgramsDieInEitherOrder) {
    // Both passes share one device, so the zero counts at the end of each also show that nothing
    // is carried over into the next.
    for (bool shadersFirst : {true, false}) {
        koShader* vertex = nullptr;
        koShader* pixel = nullptr;
        koShaderProgram* program = MakeProgram(&vertex, &pixel);
        ASSERT_EQ(device.LinkProgram(program), 0);
        // The program is made active so that destroying it has a record to clear; otherwise the
        // GetActiveShaderProgram check below would prove nothing.
        ASSERT_EQ(device.UseShaderProgram(program), 0);
        if (shadersFirst) {
            EXPECT_EQ(device.DestroyShader(&vertex), 0);
            EXPECT_EQ(device.DestroyShader(&pixel), 0);
            // Destroying a shader must empty its place in the program, or the program would keep a
            // pointer to freed memory.
            EXPECT_EQ(program->shaders[koShader::kVertex], nullptr);
            EXPECT_EQ(device.DestroyShaderProgram(&program, false), 0);
        } else {
            // With true the program takes its attached shaders along, which is why the shader list
            // ends at 0. The local vertex and pixel pointers aren't reset by this call and must
            // not be used afterwards.
            EXPECT_EQ(device.DestroyShaderProgram(&program, true), 0);
        }
        EXPECT_EQ(program, nullptr);
        EXPECT_EQ(device.GetActiveShaderProgram(), nullptr);
        EXPECT_EQ(device.GetShaders().GetCount(), 0);
        EXPECT_EQ(device.GetShaderPrograms().GetCount(), 0);
    }
}

TEST_F(DeviceFixture, DestroyingAProgramWithAMissingShaderKeepsIt) {
    koShader* vertex = nullptr;
    koShaderProgram* program = nullptr;
    ASSERT_EQ(device.CreateVertexShader(&vertex, L"v.glsl", L"", "main", true), 0);
    ASSERT_EQ(device.CreateShaderProgram(&program), 0);
    ASSERT_EQ(device.AttachShader(program, vertex), 0);
    // Only a vertex shader is attached. Asked to destroy the shaders too, the device refuses with
    // 1 and keeps both the record and the caller's pointer. Passing false works even with shaders
    // gone, as the test above shows.
    EXPECT_EQ(device.DestroyShaderProgram(&program, true), 1);
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(device.GetShaderPrograms().GetCount(), 1);
}

TEST_F(DeviceFixture, NullDestroysFollowTheirOwnRules) {
    koGPUBuffer* buffer = nullptr;
    koShaderProgram* program = nullptr;
    koShader* shader = nullptr;
    koRenderTarget* target = nullptr;
    koRenderingContext* noContext = nullptr;
    koTexture* texture = nullptr;
    koInputLayout* layout = nullptr;
    // The arguments are valid addresses of null pointers. Buffers and programs treat that as
    // nothing to do (0), so optional ones can be destroyed without a check, while the other kinds
    // below report 1.
    EXPECT_EQ(device.DestroyGPUBuffer(&buffer), 0);
    EXPECT_EQ(device.DestroyShaderProgram(&program, true), 0);
    EXPECT_EQ(device.DestroyShader(&shader), 1);
    EXPECT_EQ(device.DestroyRenderTarget(&target), 1);
    EXPECT_EQ(device.DestroyRenderingContext(&noContext), 1);
    EXPECT_EQ(device.DestroyTexture(&texture), 1);
    EXPECT_EQ(device.DestroyInputLayout(&layout), 1);
}

TEST_F(DeviceFixture, DestroyingAResourceClearsEveryRecordOfIt) {
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    koGPUBuffer* constants = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&vertices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateIndexBuffer(&indices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateConstantBuffer(&constants, 64, nullptr, false), 0);
    ASSERT_EQ(device.UseVertexBuffer(vertices, 40, 0), 0);
    // The same buffer serves as vertex and instance buffer, so a single destroy has to clear two
    // records.
    ASSERT_EQ(device.UseInstanceBuffer(vertices, 16, 0), 0);
    ASSERT_EQ(device.UseIndexBuffer(indices, 0), 0);
    // Slot 3 instead of 0, so the destroy must search the slots to find it.
    ASSERT_EQ(device.UseConstantBuffer(constants, 3), 0);
    EXPECT_EQ(device.DestroyGPUBuffer(&vertices), 0);
    EXPECT_EQ(device.DestroyGPUBuffer(&indices), 0);
    EXPECT_EQ(device.DestroyGPUBuffer(&constants), 0);
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kVertex), nullptr);
    EXPECT_EQ(device.GetActiveInstanceBuffer(), nullptr);
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kIndex), nullptr);
    EXPECT_EQ(device.GetActiveBuffer(koGPUBuffer::kConstant), nullptr);
    EXPECT_EQ(device.GetConstantBuffer(3), nullptr);

    const uint8_t pixel[4] = {};
    koTexture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(&texture, 1, 1, pixel), 0);
    ASSERT_EQ(device.UseTexture(texture, 0), 0);
    // One texture in two slots: the clean-up must go through the whole table and not stop at the
    // first match.
    ASSERT_EQ(device.UseTexture(texture, 7), 0);
    EXPECT_EQ(device.DestroyTexture(&texture), 0);
    EXPECT_EQ(device.GetTextureSlot(0).texture, nullptr);
    EXPECT_EQ(device.GetTextureSlot(7).texture, nullptr);

    koRenderTarget* image = nullptr;
    koRenderTarget* part = nullptr;
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&image, 32, 32, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device.CreateSubRenderTarget(&part, image, 4, 4, 8, 8), 0);
    ASSERT_EQ(device.SetRenderTarget(image, 1), 0);
    ASSERT_EQ(device.UseRenderTargetAsTexture(image, 2), 0);
    // The sub-target outlives its parent. Its parent pointer is reset to itself, the same state as
    // a standalone target, so it never points at the freed image, but it has no surface of its own
    // and binding it fails with 1.
    EXPECT_EQ(device.DestroyRenderTarget(&image), 0);
    EXPECT_EQ(device.GetBoundRenderTarget(1), nullptr);
    EXPECT_EQ(device.GetTextureSlot(2).renderTarget, nullptr);
    EXPECT_EQ(part->parent, part);
    EXPECT_EQ(device.SetRenderTarget(part, 0), 1); // orphaned: nothing left to draw into

    // Binding a target also makes its context the active one, which the next line checks.
    ASSERT_EQ(device.SetRenderTarget(screen, 0), 0);
    EXPECT_EQ(device.GetActiveRenderingContext(), context);
    // The context goes before the target made for it. The screen loses its context pointer but
    // stays a valid record that can still be destroyed, and that second destroy is what empties
    // slot 0.
    EXPECT_EQ(device.DestroyRenderingContext(&context), 0);
    EXPECT_EQ(device.GetActiveRenderingContext(), nullptr);
    EXPECT_EQ(screen->context, nullptr);
    EXPECT_EQ(device.DestroyRenderTarget(&screen), 0);
    EXPECT_EQ(device.GetBoundRenderTarget(0), nullptr);
}

TEST_F(DeviceFixture, TextureSlotsHoldOneKindAndStayInTheTable) {
    ASSERT_EQ(device.GetTextureSlotCount(), koRecordingDevice::kTextureSlotCount);
    for (int32_t slot = 0; slot < device.GetTextureSlotCount(); ++slot) {
        ASSERT_EQ(device.GetTextureSlot(slot).texture, nullptr);
        ASSERT_EQ(device.GetTextureSlot(slot).renderTarget, nullptr);
    }
    const uint8_t pixel[4] = {};
    koTexture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(&texture, 1, 1, pixel), 0);
    // The slot table is bounded by the count the device reports, so the tests use last and last +
    // 1 as the two sides of the edge.
    const int32_t last = device.GetTextureSlotCount() - 1;
    EXPECT_EQ(device.UseTexture(texture, -1), 11);
    EXPECT_EQ(device.UseTexture(texture, last + 1), 11);
    EXPECT_EQ(device.UseRenderTargetAsTexture(screen, last + 1), 11);
    EXPECT_EQ(device.UseTexture(texture, last), 0);

    // Puts a render target in the slot first, so that binding a texture there must clear it. A
    // slot holding both would leave it unclear which one is sampled.
    ASSERT_EQ(device.UseRenderTargetAsTexture(screen, 5), 0);
    EXPECT_EQ(device.UseTexture(texture, 5), 0);
    EXPECT_EQ(device.GetTextureSlot(5).renderTarget, nullptr);
    EXPECT_EQ(device.GetTextureSlot(5).texture, texture);
    EXPECT_EQ(device.UseTexture(nullptr, 5), 0);
    EXPECT_EQ(device.GetTextureSlot(5).texture, nullptr);
}

TEST_F(DeviceFixture, RenderTargetSlotsAndNullTargetsAreChecked) {
    // There are two render target slots, 0 and 1.
    EXPECT_EQ(device.SetRenderTarget(screen, 2), 11);
    EXPECT_EQ(device.SetRenderTarget(screen, -1), 11);
    EXPECT_EQ(device.SetDepthTestEnabled(nullptr, true), 1);
    EXPECT_EQ(device.ResizeRenderTarget(nullptr, 1, 1, 1, 1), 1);
    // Only a sub-target has a position to change, so the screen is refused with 1, while the part
    // made from it below moves.
    EXPECT_EQ(device.RepositionRenderTarget(screen, 1, 1), 1);
    EXPECT_EQ(device.ReadRenderTarget(nullptr, nullptr), 1);
    koRenderTarget* second = nullptr;
    // The context already has its screen from SetUp, and this device allows one on-screen target
    // per context.
    EXPECT_EQ(device.CreateOnScreenRenderTarget(&second, context, false), 15);
    EXPECT_EQ(device.CreateOffScreenRenderTarget(&second, nullptr), 1);

    koRenderTarget* part = nullptr;
    ASSERT_EQ(device.CreateSubRenderTarget(&part, screen, 10, 20, 30, 40), 0);
    EXPECT_EQ(device.RepositionRenderTarget(part, 5, 6), 0);
    EXPECT_EQ(part->x, 5);
    ASSERT_EQ(device.SetRenderTarget(part, 0), 0);
    // GetActiveRenderTarget follows the bound part to the target that is really drawn into, while
    // GetBoundRenderTarget returns what was passed in. Mixing them up loses the part's rectangle
    // or its surface.
    EXPECT_EQ(device.GetActiveRenderTarget(0), screen);
    EXPECT_EQ(device.GetBoundRenderTarget(0), part);
    // The switch is kept on the root, so turning it on through a part changes the screen and
    // everything else that draws into it.
    EXPECT_EQ(device.SetDepthTestEnabled(part, true), 0);
    EXPECT_TRUE(screen->depthTestEnabled);
    EXPECT_EQ(device.Present(), 8);

    koRenderTarget* copy = nullptr;
    koRenderTarget* depthOnly = nullptr;
    // The settings differ from an ordinary colour target in format and both flags, so the copy
    // made from it shows that each was carried over. A width of 16 beside a height of 8 would also
    // reveal swapped sizes.
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&depthOnly, 16, 8, koRenderTarget::kFormatDepth, false, true), 0);
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&copy, depthOnly), 0);
    EXPECT_EQ(copy->width, 16);
    EXPECT_EQ(copy->format, koRenderTarget::kFormatDepth);
    EXPECT_FALSE(copy->hasColorData);
    EXPECT_TRUE(copy->hasDepthBuffer);
}

TEST_F(DeviceFixture, ObjectsOfAnotherApiAreRefused) {
    // The recording device can pose as another api. Its objects carry that api, which is how the
    // fixture's device tells them from its own.
    koRecordingDevice other(koDevice::kApiD3D11);
    ASSERT_EQ(other.InitializeDevice(), 0);
    koGPUBuffer* foreignBuffer = nullptr;
    koShader* foreignShader = nullptr;
    koShaderProgram* foreignProgram = nullptr;
    koTexture* foreignTexture = nullptr;
    const uint8_t pixel[4] = {};
    ASSERT_EQ(other.CreateVertexBuffer(&foreignBuffer, 16, nullptr, false), 0);
    ASSERT_EQ(other.CreateVertexShader(&foreignShader, L"v", L"", "main", true), 0);
    ASSERT_EQ(other.CreateShaderProgram(&foreignProgram), 0);
    ASSERT_EQ(other.CreateTexture(&foreignTexture, 1, 1, pixel), 0);

    koShaderProgram* program = nullptr;
    ASSERT_EQ(device.CreateShaderProgram(&program), 0);
    koRenderGeometryFormat format;
    format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat2);
    koInputLayout* layout = nullptr;
    // The calls run in reading order, so the number in a failure message counts from 0 across the
    // rows: case 5 is UseShaderProgram. The pixel data is 4 bytes and the foreign buffer 16, so
    // the edit has to be refused before it copies.
    const int results[] = {
        device.UseVertexBuffer(foreignBuffer, 8, 0), device.EditBufferData(foreignBuffer, pixel),
        device.DestroyGPUBuffer(&foreignBuffer),     device.AttachShader(program, foreignShader),
        device.LinkProgram(foreignProgram),          device.UseShaderProgram(foreignProgram),
        device.DestroyShader(&foreignShader),        device.CreateInputLayout(&layout, foreignShader, &format, nullptr),
        device.UseTexture(foreignTexture, 0),        device.DestroyTexture(&foreignTexture),
    };
    for (size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], 6) << "case " << i;
    }
    // A refused destroy must leave the caller's pointer and the owning device's list untouched,
    // since the object is still alive there.
    EXPECT_NE(foreignBuffer, nullptr);
    EXPECT_EQ(other.GetGPUBuffers().GetCount(), 1);
}

TEST_F(DeviceFixture, ClearAndPresentNeedSomethingToShow) {
    // A separate device, because the fixture's is already initialised. It walks through the states
    // in turn: 16 before initialising, 17 once initialised with no target to clear, and 18 for
    // Present with nothing to show.
    koRecordingDevice fresh;
    const float black[4] = {0, 0, 0, 1};
    EXPECT_EQ(fresh.ClearBuffers(black), 16);
    ASSERT_EQ(fresh.InitializeDevice(), 0);
    EXPECT_EQ(fresh.ClearBuffers(black), 17);
    EXPECT_EQ(fresh.Present(), 18);

    koRenderTarget* image = nullptr;
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&image, 8, 8, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(device.SetRenderTarget(image, 1), 0);
    ASSERT_EQ(device.ClearBuffers(black), 0);
    EXPECT_EQ(device.GetCalls().back().object, image); // slot 0 empty: slot 1's target is cleared
}

TEST_F(DeviceFixture, DrawsCaptureTheBoundStateAndTheConstantData) {
    koShader* vertex = nullptr;
    koShader* pixel = nullptr;
    koShaderProgram* program = MakeProgram(&vertex, &pixel);
    // Linking has to come before UseShaderProgram, and the layout is made from the vertex shader,
    // whose inputs it is matched with.
    ASSERT_EQ(device.LinkProgram(program), 0);
    koRenderGeometryFormat format;
    format.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat2);
    koInputLayout* layout = nullptr;
    ASSERT_EQ(device.CreateInputLayout(&layout, vertex, &format, nullptr), 0);
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    koGPUBuffer* constants = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&vertices, 64, nullptr, false), 0);
    ASSERT_EQ(device.CreateIndexBuffer(&indices, 12, nullptr, false), 0);
    ASSERT_EQ(device.CreateConstantBuffer(&constants, 4, nullptr, false), 0);
    ASSERT_EQ(device.SetRenderTarget(screen, 0), 0);
    ASSERT_EQ(device.UseShaderProgram(program), 0);
    ASSERT_EQ(device.UseInputLayout(layout), 0);
    ASSERT_EQ(device.UseVertexBuffer(vertices, 8, 0), 0);
    ASSERT_EQ(device.UseIndexBuffer(indices, 0), 0);
    ASSERT_EQ(device.UseConstantBuffer(constants, 1), 0);
    // Drops the calls recorded during setup, so the indexes below count from the first edit: 0
    // edit, 1 Draw, 2 range edit, 3 DrawInstanced, 4 DrawLines.
    device.ClearCalls();

    const uint8_t first[4] = {1, 2, 3, 4};
    const uint8_t second[4] = {5, 6, 7, 8};
    ASSERT_EQ(device.EditBufferData(constants, first), 0);
    device.Draw(2, 0, 0);
    // Writes the first 2 bytes of second at offset 2, turning 1 2 3 4 into 1 2 5 6. The Draw
    // recorded before must still show 1 2 3 4, so each record needs its own copy of the constant
    // data, not a pointer to the buffer.
    ASSERT_EQ(device.EditBufferDataRange(constants, second, 2, 2), 0);
    // Five different values, so arguments recorded in the wrong order would show: args[3] is 10
    // and args[4] is 3.
    device.DrawInstanced(2, 6, 4, 10, 3);
    device.DrawLines(4, 0, 0);

    const auto& calls = device.GetCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].op, koRecordedOp::Draw);
    EXPECT_EQ(calls[1].state.program, program);
    EXPECT_EQ(calls[1].state.layout, layout);
    EXPECT_EQ(calls[1].state.target, screen);
    EXPECT_EQ(calls[1].state.constantBuffers[1], constants);
    EXPECT_EQ(calls[1].state.constantData[1], (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(calls[3].op, koRecordedOp::DrawInstanced);
    EXPECT_EQ(calls[3].args[3], 10);
    EXPECT_EQ(calls[3].args[4], 3);
    EXPECT_EQ(calls[3].state.constantData[1], (std::vector<uint8_t>{1, 2, 5, 6}));
    EXPECT_EQ(calls[4].op, koRecordedOp::DrawLines);

    // The layout is still bound here, so destroying it must also clear the active record.
    EXPECT_EQ(device.DestroyInputLayout(&layout), 0);
    EXPECT_EQ(device.GetActiveInputLayout(), nullptr);
}

} // namespace
