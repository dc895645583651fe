// The shared instance store and the instanced particle system without a window: slots granted up to the
// capacity and never past it, the one upload per frame, and what a particle system queues.
#include "instanced_drawing_fixture.h"

#include "graphics/game_object.h"
#include "graphics/instanced_particle_system.h"
#include "kos_color.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(InstanceBufferTest, ReservationsStopAtTheCapacity) {
    InstanceBuffer buffer;
    ASSERT_EQ(buffer.Initialize(nullptr, 10), 0);
    struct Case {
        int64_t count;
        int64_t granted;
        int64_t first;
        int64_t usedAfter;
    };
    // In order, on one buffer: nothing for 0 or a negative count, a full grant, a partial one, then none.
    const Case cases[] = {{0, 0, 0, 0},  {-5, 0, 0, 0},  {4, 4, 0, 4},          {5, 5, 4, 9},
                          {3, 1, 9, 10}, {1, 0, 10, 10}, {INT64_MAX, 0, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        int64_t granted = -1;
        int64_t first = -1;
        const InstanceBuffer::Instance* slots = buffer.Reserve(c.count, &granted, &first);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(buffer.GetUsed(), c.usedAfter);
        EXPECT_EQ(slots, c.granted > 0 ? buffer.GetInstances() + c.first : nullptr);
    }
}

using InstancedParticleSystemTest = instanced_fixtures::InstancedDrawingTest;

TEST_F(InstancedParticleSystemTest, FlushUploadsTheFrameOnceAndStartsOver) {
    int64_t granted = 0;
    int64_t first = 0;
    InstanceBuffer::Instance* slots = instances.Reserve(2, &granted, &first);
    ASSERT_NE(slots, nullptr);
    slots[1] = {1.5f, -2.0f, 0.25f, 0x11223344};
    device.ClearCalls();
    ASSERT_EQ(instances.Flush(&device), 0);
    ASSERT_EQ(device.GetCalls().size(), 1u);
    const koRecordedCall& upload = device.GetCalls()[0];
    EXPECT_EQ(upload.op, koRecordedOp::EditBuffer);
    EXPECT_EQ(upload.object, gpuInstances);
    EXPECT_EQ(upload.args[0], 0);  // offset
    EXPECT_EQ(upload.args[1], 32); // bytes
    ASSERT_EQ(upload.data.size(), 32u);
    EXPECT_EQ(std::memcmp(upload.data.data() + 16, &slots[1], 16), 0);
    EXPECT_EQ(instances.GetUsed(), 0);

    // A frame without instances uploads nothing; instances without a device are dropped with a code.
    device.ClearCalls();
    EXPECT_EQ(instances.Flush(&device), 0);
    EXPECT_TRUE(device.GetCalls().empty());
    instances.Reserve(1, &granted, &first);
    EXPECT_NE(instances.Flush(nullptr), 0);
    EXPECT_EQ(instances.GetUsed(), 0);
}

TEST_F(InstancedParticleSystemTest, MoreParticlesThanSlotsDrawWhatFits) {
    LoadPack(instanced_fixtures::GlyphPack("test", ""));
    const obasic::ModelAsset* quad = app.engine.assetManager.GetModelAsset("Quad");
    ASSERT_NE(quad, nullptr);
    vnh::InstancedParticleSystem system;
    system.Initialize(&app);
    system.SetBuffers(&instances, quad);
    for (int i = 0; i < 70000; ++i) {
        system.AddParticleRaw({static_cast<float>(i), 0.0f, 0.0f, 0.0f}, 1.0f, 0xFFFFFFFF);
    }
    system.LateRender();

    const std::vector<DrawCall> calls = Queued(100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instanceCount, 64000u);
    EXPECT_EQ(calls[0].firstInstance, 0u);
    EXPECT_EQ(calls[0].instanceBuffer, gpuInstances);
    EXPECT_EQ(calls[0].instanceStride, 16u);
    EXPECT_EQ(calls[0].vertexBuffer, quad->vertexBuffer);
    EXPECT_EQ(calls[0].primitiveCount, 2u);
    EXPECT_EQ(instances.GetInstances()[63999].x, 63999.0f);
    EXPECT_EQ(system.GetParticleCount(), 0u) << "the rest are dropped for this frame";
    int64_t granted = 0;
    int64_t first = 0;
    EXPECT_EQ(instances.Reserve(1, &granted, &first), nullptr);
    EXPECT_EQ(granted, 0);

    // Next frame the buffer is empty again, and a system that is given nothing queues nothing.
    ASSERT_EQ(instances.Flush(&device), 0);
    system.LateRender();
    EXPECT_EQ(Queued(100).size(), 1u);
    EXPECT_EQ(instances.GetUsed(), 0);
}

TEST_F(InstancedParticleSystemTest, DrawsWithTheObjectsStateOrNotAtAll) {
    LoadPack(instanced_fixtures::GlyphPack("test", ""));
    GameObject owner;
    owner.Opacity = 0.5f;
    vnh::InstancedParticleSystem system;
    system.Initialize(&app);
    system.parent = &owner;
    system.Opacity = 0.8f;
    system.ParticleLayer = 110;
    system.ClipRect = {-1.0f, -2.0f, 3.0f, 4.0f};
    system.InnerClipRect = {-0.5f, -1.5f, 2.5f, 3.5f};
    system.transform.SetPosition({2.0f, 0.0f, 0.0f, 1.0f});

    // Without a model (a missing asset) the particles are dropped and nothing is queued or reserved.
    system.SetBuffers(&instances, nullptr);
    system.AddParticle({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    system.LateRender();
    EXPECT_EQ(Queued(110).size(), 0u);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_EQ(instances.GetUsed(), 0);

    system.SetBuffers(&instances, app.engine.assetManager.GetModelAsset("Quad"));
    system.AddParticle({0.25f, 0.5f, 0.0f, 0.0f}, 0.1f, {1.0f, 0.0f, 0.0f, 1.0f});
    system.LateRender();
    const std::vector<DrawCall> calls = Queued(110);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].depthTest);
    EXPECT_EQ(calls[0].stageMask, shaders.GetMainStageFlags());
    const InstanceBuffer::Instance& drawn = instances.GetInstances()[0];
    EXPECT_EQ(drawn.color, koColor::LinearToSrgbPacked({1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(drawn.size, 0.1f);
    const ObjectData& state = shaders.objectData;
    EXPECT_FLOAT_EQ(state.baseColor[3], 0.4f) << "the parent's opacity times the system's";
    EXPECT_EQ(state.modeC, 1.0f);
    EXPECT_EQ(state.transform.rows[0].w, 2.0f);
    const float clip[4] = {-1.0f, 3.0f, -2.0f, 4.0f}; // min x, max x, min y, max y
    const float innerClip[4] = {-0.5f, 2.5f, -1.5f, 3.5f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(state.clip[k], clip[k]) << k;
        EXPECT_EQ(state.innerClip[k], innerClip[k]) << k;
    }
}

} // namespace
