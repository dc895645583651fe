// What the headless tests of instanced drawing share: an application whose engine draws through the recording
// device, the game's shaders, a 64,000-instance store, and small glyph packs built in memory. Main thread.
#pragma once

#include "../ostra-studio/scene_file_fixtures.h"

#include "app/game_application.h"
#include "graphics/instance_buffer.h"
#include "graphics/shaders.h"
#include "kos_recording_device.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace instanced_fixtures {

// GCC 12 takes the builder's vector insert, once inlined here, for a copy past a four-byte array (a false alarm).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
// A pack with a three-vertex mesh "font_<font>_<c>" for every character of meshes, a mesh-less placeholder for
// the space, and a mesh "Quad".
inline std::vector<uint8_t> GlyphPack(const std::string& font, std::string_view meshes) {
    scene_fixtures::CompiledSceneBuilder builder;
    for (const char c : meshes) {
        builder.AddMesh(("font_" + font + "_" + c).c_str(), 3, 40, {0, 1, 2});
    }
    builder.Add(scene_fixtures::CompiledSceneBuilder::Header(("font_" + font + "_ ").c_str(), kSceneObjectPlain1));
    builder.AddMesh("Quad", 4, 40, {0, 1, 2, 0, 2, 3});
    return builder.Bytes();
}
#pragma GCC diagnostic pop

class InstancedDrawingTest : public ::testing::Test {
protected:
    static constexpr int64_t kInstanceCount = 64000;

    void SetUp() override {
        ASSERT_EQ(device.InitializeDevice(), 0);
        app.engine.device = &device;
        app.engine.assetManager.engine = &app.engine;
        ASSERT_EQ(device.CreateVertexBuffer(&gpuInstances, kInstanceCount * 16, nullptr, false), 0);
        ASSERT_EQ(instances.Initialize(gpuInstances, kInstanceCount), 0);
    }

    void TearDown() override {
        app.engine.assetManager.Destroy();
        device.DestroyGPUBuffer(&gpuInstances);
        app.engine.device = nullptr;
    }

    void LoadPack(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(app.engine.assetManager.LoadSceneData(bytes.data(), bytes.size(), true, false), 0);
    }

    // The calls queued in a layer, in recording order.
    std::vector<DrawCall> Queued(int32_t layer) const {
        const DrawLayer& queued = app.engine.GetLayer(layer);
        return std::vector<DrawCall>(queued.calls, queued.calls + queued.count);
    }

    koRecordingDevice device;
    GameApplication app;
    Shaders& shaders = app.shaders;
    koGPUBuffer* gpuInstances = nullptr;
    InstanceBuffer& instances = app.instanceBuffer; // the application's own
};

} // namespace instanced_fixtures
