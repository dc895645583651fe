// The game's stages against the recording device: set-up and its failures, clip rectangles, mode words, the
// snapshot each draw keeps, and the cameras.
#include "graphics/shaders.h"

#include "kos_error_system.h"
#include "kos_recording_device.h"
#include "ostra_engine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fails the constant buffer with the given number (counted from 0) with code 25.
class FailingBufferDevice : public koRecordingDevice {
public:
    // The count goes up on refused requests too, so afterwards `created` tells how many were made
    // in all. The default failAt of -1 matches no request, and the device then acts like its base
    // class.
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override {
        if (created++ == failAt) {
            return 25;
        }
        return koRecordingDevice::CreateConstantBuffer(buffer, size, data, keepRamCopy);
    }
    int failAt = -1;
    int created = 0;
};

// Shares a recording device, an empty stage set and one render target. Tests call
// Shaders::Initialize themselves, because its arguments differ and several tests need only the
// values held in memory. TearDown destroys the set while the device still exists and makes the
// engine let go of the device, which belongs to the fixture.
class ShadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device.InitializeDevice(), 0);
        ASSERT_EQ(set.Initialize(&device), 0);
        ASSERT_EQ(device.CreateOffScreenRenderTarget(&target, 64, 64, koRenderTarget::kFormatRgba8, true, false), 0);
    }
    void TearDown() override {
        set.Destroy();
        engine.device = nullptr;
    }

    FailingBufferDevice device;
    obasic::ShaderSet set;
    koRenderTarget* target = nullptr;
    Shaders shaders;
    OstraEngine engine;
};

TEST_F(ShadersTest, InitializeBuildsBothStages) {
    ASSERT_EQ(shaders.Initialize(&set, target, target, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(set.GetStageCount(), 2);
    struct Expected {
        const char* name;
        uint64_t flags;
        bool clear;
        const ScreenData* screen;
    };
    const Expected stages[] = {{"ShaderStage::Main", Shaders::kMainStageFlags, true, &shaders.mainScreenData},
                               {"ShaderStage::UI", Shaders::kUiStageFlags, false, &shaders.uiScreenData}};
    for (int i = 0; i < 2; ++i) {
        const obasic::ShaderStage* stage = set.GetStage(i);
        SCOPED_TRACE(stages[i].name);
        EXPECT_EQ(stage->GetName(), stages[i].name);
        EXPECT_EQ(stage->GetFlags(), stages[i].flags);
        EXPECT_EQ(stage->clear, stages[i].clear);
        EXPECT_EQ(stage->renderTargets[0], target);
        ASSERT_EQ(stage->GetConstantBufferCount(), 3);
        // Each stage has its own screen data, while both point at the same object and lighting
        // data. The pointers must lead to the members of `shaders` itself, so that values set
        // later reach the buffers. Slot 2 is skipped.
        const struct {
            const char* name;
            int32_t size, slot, binding;
            const void* data;
        } buffers[] = {{"Buffer::ScreenData", 448, 0, obasic::ShaderStage::kBindPerStage, stages[i].screen},
                       {"Buffer::ObjectData", 160, 1, obasic::ShaderStage::kBindPerObject, &shaders.objectData},
                       {"Buffer::LightingData", 2064, 3, obasic::ShaderStage::kBindPerStage, &shaders.lightingData}};
        for (int b = 0; b < 3; ++b) {
            const obasic::ShaderStage::ConstantBuffer& buffer = stage->GetConstantBuffer(b);
            EXPECT_EQ(buffer.name, buffers[b].name);
            EXPECT_EQ(buffer.size, buffers[b].size);
            EXPECT_EQ(buffer.slot, buffers[b].slot);
            EXPECT_EQ(buffer.bindingMode, buffers[b].binding);
            EXPECT_EQ(buffer.data, buffers[b].data);
        }
        EXPECT_EQ(stage->GetTextureInputCount(), 1);
    }
}

TEST_F(ShadersTest, ASmokeTargetAddsItsStageFirstClearedToTransparentWithTheMainCamera) {
    koRenderTarget* smoke = nullptr;
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&smoke, 32, 32, koRenderTarget::kFormatRgba8, true, false), 0);
    // The smoke target is the optional last argument. Giving it puts a stage in front and moves
    // the main and UI stages from 0 and 1 to 1 and 2.
    ASSERT_EQ(shaders.Initialize(&set, target, target, nullptr, nullptr, nullptr, nullptr, smoke), 0);
    ASSERT_EQ(set.GetStageCount(), 3);
    const obasic::ShaderStage* stage = set.GetStage(0);
    EXPECT_EQ(stage, shaders.smokeStage);
    EXPECT_EQ(stage->GetName(), "ShaderStage::Smoke");
    EXPECT_EQ(stage->GetFlags(), Shaders::kSmokeStageFlags);
    EXPECT_EQ(stage->renderTargets[0], smoke);
    EXPECT_TRUE(stage->clear);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(stage->clearColor[c], 0.0f) << c;
    }
    ASSERT_EQ(stage->GetConstantBufferCount(), 3);
    EXPECT_EQ(stage->GetConstantBuffer(0).data, &shaders.mainScreenData);
    EXPECT_EQ(set.GetStage(1), shaders.mainStage);
    EXPECT_EQ(set.GetStage(2), shaders.uiStage);

    shaders.SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(stage->clearColor[3], 0.0f) << "the scene's clear colour is the main stage's alone";
    // Only an address to compare: the texture is never read, since this test draws nothing.
    koTexture* texture = reinterpret_cast<koTexture*>(0x10);
    shaders.SetTexture(texture);
    EXPECT_EQ(stage->GetTextureInput(shaders.textureInput).texture, texture);
}

TEST_F(ShadersTest, ConstantBufferTheDeviceRefusesEndsSetUpWithItsCode) {
    // Refuses the first request, then one with two buffers already made, then one with four. The
    // device's 25 must come back unchanged each time.
    for (int failAt : {0, 2, 4}) {
        SCOPED_TRACE(failAt);
        // Each round gets a new set and a new Shaders, so stages half built in one round cannot
        // affect the next. The set is destroyed after the failure too, so Destroy has to cope with
        // an unfinished set-up.
        obasic::ShaderSet failingSet;
        ASSERT_EQ(failingSet.Initialize(&device), 0);
        device.failAt = failAt;
        device.created = 0;
        Shaders failing;
        EXPECT_EQ(failing.Initialize(&failingSet, target, target, nullptr, nullptr, nullptr, nullptr), 25);
        EXPECT_EQ(device.created, failAt + 1) << "nothing is made after the failure";
        failingSet.Destroy();
    }
}

TEST_F(ShadersTest, DefaultsAndResetState) {
    EXPECT_EQ(shaders.objectData.modeA, 0.0f) << "construction leaves the texture mode on";
    EXPECT_EQ(shaders.mainScreenData.reserved0, 16000.0f);
    EXPECT_EQ(shaders.uiScreenData.reserved1, 16001.0f);
    EXPECT_EQ(shaders.mainScreenData.lights[7].position[3], 1.0f);
    EXPECT_EQ(shaders.lightingData.records[31].enabled, 1);
    EXPECT_EQ(shaders.lightingData.records[0].direction[2], -1.0f);

    // Moves the fields away from their defaults first; otherwise a reset that did nothing would
    // pass.
    shaders.SetBaseColor(0.1f, 0.2f, 0.3f, 0.4f);
    shaders.SetClipRects(0, 10, 0, 5);
    shaders.SetModeB(1);
    shaders.SetModeC(1);
    shaders.objectData.modeD = 3;
    shaders.SetObjectTransform(koMath::TranslationTransform({1, 2, 3, 0}));
    shaders.ResetObjectState();
    const ObjectData reset;
    // Compares every byte with a newly constructed ObjectData, so a field the reset forgets is
    // caught even if no line here names it, provided it was changed above.
    EXPECT_EQ(std::memcmp(&shaders.objectData, &reset, sizeof(ObjectData)), 0);

    // The stored word is the inverse of the argument: true writes 0 and false writes 1.
    const bool modes[] = {true, false};
    const float written[] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        shaders.SetModeA(modes[i]);
        EXPECT_EQ(shaders.objectData.modeA, written[i]);
    }
}

TEST_F(ShadersTest, ClipRectsWidenOnlyBoundedSides) {
    struct Case {
        float in[4];
        float clip[4];
    };
    // The order is left, right, bottom, top. A bounded side moves outward by 0.00001, so a right
    // edge of 10 becomes 10.00001 and a left edge of 0 becomes -0.00001. A side at plus or minus
    // FLT_MAX means no limit and stays exactly as it is.
    const Case cases[] = {
        {{0, 10, 0, 5}, {-0.00001f, 10.00001f, -0.00001f, 5.00001f}},
        {{-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX}, {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX}},
        {{-FLT_MAX, 2, -1, FLT_MAX}, {-FLT_MAX, 2.00001f, -1.00001f, FLT_MAX}},
    };
    for (const Case& c : cases) {
        shaders.SetClipRects(c.in[0], c.in[1], c.in[2], c.in[3]);
        for (int k = 0; k < 4; ++k) {
            // The inner rectangle keeps the values as given; only `clip` is widened.
            EXPECT_EQ(shaders.objectData.innerClip[k], c.in[k]);
            EXPECT_FLOAT_EQ(shaders.objectData.clip[k], c.clip[k]);
        }
    }
}

TEST_F(ShadersTest, EachDrawKeepsTheColourItWasQueuedWith) {
    ASSERT_EQ(shaders.Initialize(&set, target, target, nullptr, nullptr, nullptr, nullptr), 0);
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&vertices, 400, nullptr, false), 0);
    ASSERT_EQ(device.CreateIndexBuffer(&indices, 600, nullptr, false), 0);
    engine.device = &device;
    engine.shaderSet = &set;
    const float reds[] = {0.25f, 0.75f};
    for (float red : reds) {
        shaders.SetBaseColor(red, 0, 0, 1);
        ASSERT_EQ(engine.DrawGeneric(shaders.GetMainStageFlags() | shaders.GetUiStageFlags(), indices, vertices,
                                     nullptr, nullptr, 40, 0, 0, 1, true, 0),
                  0);
    }
    // Changed after both draws are queued and before they run: a draw that read the live object
    // data on execution would show a red of 0.
    shaders.SetBaseColor(0, 0, 0, 0);
    // Drops the calls made during set-up, so the loop sees only what the queue issues.
    device.ClearCalls();
    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    int draws = 0;
    for (const koRecordedCall& call : device.GetCalls()) {
        if (call.op != koRecordedOp::Draw) {
            continue;
        }
        ObjectData drawn;
        // Index 1 is the slot of Buffer::ObjectData, the buffer bound for each object.
        ASSERT_EQ(call.state.constantData[1].size(), sizeof(ObjectData));
        std::memcpy(&drawn, call.state.constantData[1].data(), sizeof(drawn));
        // The queue runs stage by stage, with both draws in each, so the reds come as 0.25, 0.75,
        // 0.25, 0.75. Going draw by draw would give 0.25 twice in a row.
        EXPECT_EQ(drawn.baseColor[0], reds[draws % 2]) << "draw " << draws;
        ++draws;
    }
    EXPECT_EQ(draws, 4) << "two calls in two stages";
}

// Where a point lands in normalised device coordinates through a stage's camera and projection, read as the
// shaders read them: rows of column-vector matrices.
koMath::Vector Project(const ScreenData& screen, koMath::Vector p) {
    auto apply = [](const koMath::Matrix& m, koMath::Vector v) {
        auto row = [&](const koMath::Vector& r) { return r.x * v.x + r.y * v.y + r.z * v.z + r.w * v.w; };
        return koMath::Vector{row(m.rows[0]), row(m.rows[1]), row(m.rows[2]), row(m.rows[3])};
    };
    // The camera goes first, then the projection; swapping them would give a different point. The
    // result is not divided by w.
    return apply(screen.projection, apply(screen.camera, p));
}

TEST_F(ShadersTest, CamerasMapTheirViewsToTheScreen) {
    shaders.SetUiCamera(1920, 1080);
    // The UI view is centred on the origin with y up, so half of 1920 by 1080 is its top right
    // corner and lands at (1, 1).
    const koMath::Vector corner = Project(shaders.uiScreenData, {960, 540, 0, 1});
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    // Depth has to fall strictly between 0 and 1, or a UI element at z = 0 would lie on or beyond
    // a clipping plane.
    EXPECT_GT(corner.z, 0.0f);
    EXPECT_LT(corner.z, 1.0f);
    EXPECT_EQ(shaders.uiScreenData.eye[2], 10.0f);
    EXPECT_EQ(shaders.uiScreenData.eye[3], 1.0f);

    shaders.cameraPosition[0] = 5;
    shaders.cameraPosition[1] = -2;
    // Reads cameraPosition when called, so the position is set first. A view of 4 by 2 around (5,
    // -2) spans x from 3 to 7 and y from -3 to -1, which makes (3, -3) the bottom left corner.
    shaders.SetMainCamera(4, 2, 0);
    const koMath::Vector centre = Project(shaders.mainScreenData, {5, -2, 0, 1});
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    const koMath::Vector bottomLeft = Project(shaders.mainScreenData, {3, -3, 0, 1});
    EXPECT_NEAR(bottomLeft.x, -1.0f, 1e-6f);
    EXPECT_NEAR(bottomLeft.y, -1.0f, 1e-6f);
    EXPECT_EQ(shaders.mainScreenData.eye[0], 5.0f);
    EXPECT_EQ(shaders.mainScreenData.eye[2], 10.0f);
}

} // namespace
