// Draw queue against the recording device: order across stages and layers, snapshots restored per call,
// object-data offsets, growth, call kinds and models without GPU buffers.
#include "ostra_engine.h"

#include "kos_error_system.h"
#include "kos_recording_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Per-object values shared by both stages, as a game's object data is.
struct TestObjectData {
    float id = 0.0f;
    float pad[7] = {};
};
static_assert(sizeof(TestObjectData) == 32, "constant-buffer layout");

// Per-stage values, as a game's screen data are.
struct ScreenValues {
    float exposure = 1.0f;
    float pad[3] = {};
};

constexpr uint64_t kStageA = 1u << 0;
constexpr uint64_t kStageB = 1u << 1;
constexpr uint64_t kNoStage = 1u << 5;

// The recording device, able to resolve one target's picture early and to copy its samples, as a window's back
// end is.
class ResolvingDevice : public koRecordingDevice {
public:
    bool CanResolvePicture(const koRenderTarget* target) const override { return target == resolvable; }
    int ResolvePicture(koRenderTarget* target) override {
        resolvedAfter.push_back(GetCalls().size());
        return CanResolvePicture(target) ? koResult::kSuccess : koResult::kNotSupported;
    }
    int CreateSampleCopy(koRenderTarget** copy, koRenderTarget* picture) override {
        ++copiesAsked;
        return failCopies ? koResult::kOutOfMemory : CreateOffScreenRenderTarget(copy, picture);
    }
    int CopySamples(koRenderTarget* destination, koRenderTarget* source) override {
        sampleCopies.push_back({destination, source, GetCalls().size()});
        return koResult::kSuccess;
    }
    struct SampleCopy {
        koRenderTarget* destination;
        koRenderTarget* source;
        size_t after; // the number of calls recorded before it
    };
    koRenderTarget* resolvable = nullptr; // none
    std::vector<size_t> resolvedAfter;    // the number of calls recorded at each ResolvePicture
    std::vector<SampleCopy> sampleCopies;
    bool failCopies = false;
    int copiesAsked = 0;
};

class DrawQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device.InitializeDevice(), 0);
        ASSERT_EQ(set.Initialize(&device), 0);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(set.NewStage(i == 0 ? "A" : "B", &stages[i]), 0);
            ASSERT_EQ(
                device.CreateOffScreenRenderTarget(&targets[i], 64, 64, koRenderTarget::kFormatRgba8, true, false), 0);
            stages[i]->renderTargets[0] = targets[i];
            stages[i]->flagBit = i;
            ASSERT_EQ(stages[i]->NewConstantBuffer("Object", 1, obasic::ShaderStage::kBindPerObject, &object, nullptr),
                      0);
            ASSERT_EQ(stages[i]->AddTextureInput(2, &textureInput[i]), 0);
        }
        ASSERT_EQ(device.CreateVertexBuffer(&vertices, 400, nullptr, false), 0);
        ASSERT_EQ(device.CreateIndexBuffer(&indices, 600, nullptr, false), 0);
        ASSERT_EQ(device.CreateVertexBuffer(&engine.quadVertexBuffer, 160, nullptr, false), 0);
        ASSERT_EQ(device.CreateIndexBuffer(&engine.quadIndexBuffer, 12, nullptr, false), 0);
        engine.device = &device;
        engine.shaderSet = &set;
    }

    void TearDown() override {
        set.Destroy();
        engine.device = nullptr;
    }

    // Sets the object id and a texture of its own, then queues a triangle call of id * 10 faces whose contents
    // contentKey names (0: unknown).
    void Queue(float id, uint64_t mask, int32_t layer, bool depthTest = true, uint64_t contentKey = 0) {
        UseObject(id);
        ASSERT_EQ(engine.DrawGeneric(mask, indices, vertices, nullptr, nullptr, 40, 0, 0,
                                     static_cast<uint32_t>(id * 10), depthTest, layer, koDevice::kBlendAlpha,
                                     contentKey),
                  0);
    }
    void QueueCover(float id, uint64_t mask, int32_t layer) {
        UseObject(id);
        ASSERT_EQ(engine.DrawCover(mask, indices, vertices, nullptr, nullptr, 40, 0, 0, static_cast<uint32_t>(id * 10),
                                   layer),
                  0);
    }
    // A texture of the id's own: the one it had unless textureOfId was cleared since.
    void UseObject(float id) {
        object.id = id;
        koTexture* texture = nullptr;
        for (const auto& [knownId, known] : textureOfId) {
            if (knownId == id) {
                texture = known;
            }
        }
        if (texture != nullptr) {
            stages[0]->BindTexture(texture, textureInput[0]);
            stages[1]->BindTexture(texture, textureInput[1]);
            return;
        }
        ASSERT_EQ(device.CreateTexture(&texture, 1, 1, kTexel), 0);
        stages[0]->BindTexture(texture, textureInput[0]);
        stages[1]->BindTexture(texture, textureInput[1]);
        textureOfId.push_back({id, texture});
    }

    struct Drawn {
        char stage;
        float id;
        bool operator==(const Drawn&) const = default;
    };

    // The draws of the trace as (stage, object id), checking each draw's texture is its call's own. A draw into
    // neither stage's target is stage 'C'.
    std::vector<Drawn> Trace() {
        std::vector<Drawn> out;
        for (const koRecordedCall& call : device.GetCalls()) {
            if (call.op != koRecordedOp::Draw) {
                continue;
            }
            float id = 0.0f;
            std::memcpy(&id, call.state.constantData[1].data(), sizeof(float));
            const char stage = (call.state.target == targets[0]) ? 'A' : (call.state.target == targets[1]) ? 'B' : 'C';
            for (const auto& [knownId, texture] : textureOfId) {
                if (knownId == id) {
                    EXPECT_EQ(call.state.textures[2].texture, texture) << "call " << id;
                }
            }
            EXPECT_EQ(call.args[0], static_cast<int32_t>(id * 10));
            out.push_back({stage, id});
        }
        return out;
    }

    // Stage A's draws and sample copies in order: "3" a draw of object 3, "2 beneath" one laid beneath the
    // resolved picture, "keep" the picture copied away, "restore" copied back.
    std::vector<std::string> SampleTrace() {
        std::vector<std::string> out;
        size_t copy = 0;
        const std::vector<koRecordedCall>& calls = device.GetCalls();
        for (size_t i = 0; i <= calls.size(); ++i) {
            for (; copy < device.sampleCopies.size() && device.sampleCopies[copy].after == i; ++copy) {
                const ResolvingDevice::SampleCopy& c = device.sampleCopies[copy];
                EXPECT_TRUE(c.destination == targets[0] || c.source == targets[0]);
                out.push_back(c.destination == targets[0] ? "restore" : "keep");
            }
            if (i < calls.size() && calls[i].op == koRecordedOp::Draw && calls[i].state.target == targets[0]) {
                float id = 0.0f;
                std::memcpy(&id, calls[i].state.constantData[1].data(), sizeof(float));
                const bool beneath = calls[i].state.blendMode == koDevice::kBlendUnder;
                out.push_back(std::to_string(static_cast<int>(id)) + (beneath ? " beneath" : ""));
            }
        }
        return out;
    }

    static constexpr uint8_t kTexel[4] = {255, 255, 255, 255};
    ResolvingDevice device;
    obasic::ShaderSet set;
    obasic::ShaderStage* stages[2] = {};
    koRenderTarget* targets[2] = {};
    int32_t textureInput[2] = {};
    TestObjectData object;
    koGPUBuffer* vertices = nullptr;
    koGPUBuffer* indices = nullptr;
    std::vector<std::pair<float, koTexture*>> textureOfId;
    OstraEngine engine;
};

TEST_F(DrawQueueTest, ExecutesStageByStageThenLayerByLayerInRecordingOrder) {
    struct Case {
        float id;
        uint64_t mask;
        int32_t layer;
    };
    const Case calls[] = {
        {1, kStageA, 3},  {2, kStageA | kStageB, 1}, {3, kStageA, 1},  {4, kStageB, 255},
        {5, kNoStage, 0}, {6, kStageA, 300},         {7, kStageB, -4},
    };
    for (const Case& c : calls) {
        Queue(c.id, c.mask, c.layer);
    }
    EXPECT_EQ(engine.GetLayer(255).count, 2) << "layer 300 is clamped to 255";
    EXPECT_EQ(engine.GetLayer(0).count, 2) << "layer -4 is clamped to 0";
    object.id = 99.0f; // changed after recording: no call may draw it

    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    const std::vector<Drawn> expected = {{'A', 2}, {'A', 3}, {'A', 1}, {'A', 6}, {'B', 7}, {'B', 2}, {'B', 4}};
    EXPECT_EQ(Trace(), expected);
}

TEST_F(DrawQueueTest, SnapshotsSitAtConsecutiveOffsetsAndSurviveGrowth) {
    const int32_t size = set.GetObjectDataSize();
    ASSERT_EQ(size, 2 * (32 + 8));
    constexpr int kCalls = 600; // more than one layer's 256 and more than the buffer's first allocation
    for (int i = 0; i < kCalls; ++i) {
        Queue(static_cast<float>(i + 1), kStageA, 7);
    }
    const DrawLayer& layer = engine.GetLayer(7);
    ASSERT_EQ(layer.count, kCalls);
    EXPECT_EQ(layer.capacity, 2 * (2 * 256 + 1) + 1);
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(layer.calls[i].objectDataOffset, static_cast<int64_t>(i) * size);
        EXPECT_EQ(layer.calls[i].objectDataSize, size);
    }
    EXPECT_EQ(engine.GetObjectDataUsed(), static_cast<int64_t>(kCalls) * size);

    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    const std::vector<Drawn> drawn = Trace();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(drawn[i].id, static_cast<float>(i + 1));
    }

    const int64_t capacity = engine.GetObjectDataCapacity();
    engine.ClearDrawQueue();
    EXPECT_EQ(engine.GetLayer(7).count, 0);
    EXPECT_EQ(engine.GetLayer(7).capacity, layer.capacity);
    EXPECT_EQ(engine.GetObjectDataCapacity(), capacity);
}

TEST_F(DrawQueueTest, CallKindsReachTheDeviceAsTheirDraws) {
    engine.standardProgram = nullptr;
    ASSERT_EQ(engine.DrawLines(kStageA, indices, vertices, 40, 6, 2, 5, false, 0), 0);
    ASSERT_EQ(engine.DrawGenericInstanced(kStageA, indices, vertices, vertices, nullptr, nullptr, 40, 16, 3, 1, 4, 9, 2,
                                          true, 0),
              0);
    ASSERT_EQ(engine.DrawGeneric(kStageA, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 7, true, 0), 0);

    obasic::ModelAsset notUploaded;
    notUploaded.faceCount = 12;
    ASSERT_EQ(engine.DrawModel(kStageA, &notUploaded, 0), 0);
    EXPECT_EQ(engine.GetLayer(0).count, 3) << "a model without GPU buffers queues nothing";

    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    std::vector<koRecordedCall> draws;
    for (const koRecordedCall& call : device.GetCalls()) {
        if (call.op == koRecordedOp::Draw || call.op == koRecordedOp::DrawLines ||
            call.op == koRecordedOp::DrawInstanced) {
            draws.push_back(call);
        }
    }
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].op, koRecordedOp::DrawLines);
    EXPECT_EQ(draws[0].args[0], 10) << "n lines draw 2n indices";
    EXPECT_EQ(draws[0].args[1], 6);
    EXPECT_EQ(draws[0].args[2], 2);
    EXPECT_EQ(draws[1].op, koRecordedOp::DrawInstanced);
    EXPECT_EQ(draws[1].state.instanceBuffer, vertices);
    EXPECT_EQ(draws[1].args[3], 9);
    EXPECT_EQ(draws[1].args[4], 2);
    EXPECT_EQ(draws[2].op, koRecordedOp::Draw);
    EXPECT_EQ(draws[2].args[0], 2) << "a call without an index buffer draws the built-in quad";
    EXPECT_EQ(draws[2].state.indexBuffer, engine.quadIndexBuffer);
    EXPECT_EQ(draws[2].state.vertexBuffer, engine.quadVertexBuffer);
}

TEST_F(DrawQueueTest, AStageSkippedWhenUnusedIsClearedOnlyInFramesThatDrawInIt) {
    stages[0]->skipWhenUnused = true;
    const auto clearsOf = [&](obasic::ShaderStage* stage) {
        int clears = 0;
        for (const koRecordedCall& call : device.GetCalls()) {
            clears += (call.op == koRecordedOp::Clear && call.object == stage->renderTargets[0]) ? 1 : 0;
        }
        return clears;
    };
    Queue(1, kStageB, 0);
    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    EXPECT_EQ(clearsOf(stages[0]), 0) << "nothing drawn in it: its target is left alone";
    EXPECT_EQ(clearsOf(stages[1]), 1) << "a stage that is not skipped clears every frame";
    EXPECT_EQ(Trace(), (std::vector<Drawn>{{'B', 1}}));

    engine.ClearDrawQueue();
    device.ClearCalls();
    Queue(2, kStageA, 7);
    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    EXPECT_EQ(clearsOf(stages[0]), 1);
    EXPECT_EQ(Trace(), (std::vector<Drawn>{{'A', 2}}));
}

// A cover hides what its stage queued before it. Where the device resolves the stage's target early, the stage is
// cleared transparent and the cover is drawn last, beneath the resolved picture; a call before the cover that
// tests the target's depth buffer leaves the stage drawing every call in order.
TEST_F(DrawQueueTest, ACoverHidesWhatCameBeforeItAndGoesBeneathWhereTheDeviceResolves) {
    struct Case {
        const char* name;
        bool resolvable;
        bool depthBuffer; // stage A's target has one; the call before the cover tests depth
        std::vector<Drawn> expected;
    };
    const Case cases[] = {
        {"drawn in place", false, false, {{'A', 2}, {'A', 3}, {'B', 2}, {'B', 4}}},
        {"beneath", true, false, {{'A', 3}, {'B', 2}, {'B', 4}, {'A', 2}}},
        {"depth tested before", true, true, {{'A', 1}, {'A', 2}, {'A', 3}, {'B', 2}, {'B', 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ClearDrawQueue();
        device.ClearCalls();
        device.resolvedAfter.clear();
        textureOfId.clear(); // each case binds new textures to the same ids
        device.resolvable = c.resolvable ? targets[0] : nullptr;
        targets[0]->hasDepthBuffer = c.depthBuffer;
        Queue(1, kStageA, 0, true);
        QueueCover(2, kStageA | kStageB, 0);
        Queue(3, kStageA, 0, false);
        Queue(4, kStageB, 5, false);
        ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
        EXPECT_EQ(Trace(), c.expected);

        const bool beneath = c.resolvable && !c.depthBuffer;
        const std::vector<koRecordedCall>& calls = device.GetCalls();
        ASSERT_EQ(calls.front().op, koRecordedOp::Clear);
        EXPECT_EQ(calls.front().color[3], beneath ? 0.0f : 1.0f) << "stage A's target cleared transparent";
        ASSERT_EQ(device.resolvedAfter.size(), beneath ? 1u : 0u);
        if (beneath) {
            size_t drawsBefore = 0; // draws recorded before the picture was resolved
            for (size_t i = 0; i < device.resolvedAfter[0]; ++i) {
                drawsBefore += (calls[i].op == koRecordedOp::Draw) ? 1 : 0;
            }
            EXPECT_EQ(drawsBefore, c.expected.size() - 1) << "resolved right before the cover";
            EXPECT_EQ(calls.back().state.blendMode, koDevice::kBlendUnder);
            EXPECT_EQ(device.GetBlendMode(), koDevice::kBlendAlpha) << "and the usual blend after it";
        }
    }
}

// The calls from the cover on that repeat the last frame's (object data, contents, the stage's constants and the
// picture's size) are drawn once more, the cover first, and their picture kept; from then on it is laid back
// instead of drawing them while they repeat. A call whose contents are unknown ends the kept calls; the cover goes
// beneath the picture when nothing repeats; more calls repeating than were kept are kept anew.
TEST_F(DrawQueueTest, TheCallsThatRepeatFromTheCoverOnAreKeptAndLaidBackWhileTheyRepeat) {
    device.resolvable = targets[0];
    ScreenValues screen;
    ASSERT_EQ(stages[0]->NewConstantBuffer("Screen", 0, obasic::ShaderStage::kBindPerStage, &screen, nullptr), 0);
    using Trace = std::vector<std::string>;
    struct Frame {
        const char* name;
        uint64_t contentKey; // of object 3
        float exposure;
        int32_t width;
        Trace expected;
    };
    const Frame frames[] = {
        {"first", 7, 1.0f, 64, {"3", "4", "5", "2 beneath"}},
        {"repeated", 7, 1.0f, 64, {"2", "3", "keep", "4", "5"}},
        {"repeated again", 7, 1.0f, 64, {"restore", "4", "5"}},
        {"contents changed", 8, 1.0f, 64, {"2", "keep", "3", "4", "5"}},
        {"repeated: more than kept", 8, 1.0f, 64, {"2", "3", "keep", "4", "5"}},
        {"repeated again", 8, 1.0f, 64, {"restore", "4", "5"}},
        {"contents unknown", 0, 1.0f, 64, {"2", "keep", "3", "4", "5"}},
        {"repeated", 0, 1.0f, 64, {"restore", "3", "4", "5"}},
        {"stage constants", 8, 0.5f, 64, {"3", "4", "5", "2 beneath"}},
        {"picture resized", 8, 0.5f, 32, {"3", "4", "5", "2 beneath"}},
        {"repeated", 8, 0.5f, 32, {"2", "3", "keep", "4", "5"}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        engine.ClearDrawQueue();
        device.ClearCalls();
        device.sampleCopies.clear();
        screen.exposure = f.exposure;
        targets[0]->width = f.width;
        Queue(1, kStageA, 0, false, 9); // hidden by the cover
        QueueCover(2, kStageA, 0);
        Queue(3, kStageA, 0, false, f.contentKey);
        Queue(4, kStageA, 1, false, 0); // contents unknown: drawn every frame
        Queue(5, kStageA, 2, false, 9);
        ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
        EXPECT_EQ(SampleTrace(), f.expected);
    }
    EXPECT_EQ(device.copiesAsked, 2) << "a copy made again for the picture resized";
}

// Without a copy of its samples the cover is drawn beneath every frame, and the device is asked again only once the
// calls changed.
TEST_F(DrawQueueTest, ACoverWhoseSamplesCannotBeCopiedIsDrawnBeneathAsItIs) {
    device.resolvable = targets[0];
    device.failCopies = true;
    const float ids[] = {2, 2, 2, 5, 5};
    for (float id : ids) {
        engine.ClearDrawQueue();
        device.ClearCalls();
        QueueCover(id, kStageA, 0);
        ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
        EXPECT_EQ(SampleTrace(), (std::vector<std::string>{std::to_string(static_cast<int>(id)) + " beneath"}));
    }
    EXPECT_EQ(device.copiesAsked, 2) << "once for each cover that repeated";
}

TEST_F(DrawQueueTest, FullScreenStagesDrawTheQuadOncePerPassWithoutConsultingTheQueue) {
    stages[1]->type = obasic::ShaderStage::kTypeFullScreen;
    stages[1]->passCount = 3;
    stages[0]->type = 7; // an unknown type draws nothing
    Queue(1, kStageA | kStageB, 0);
    ASSERT_EQ(engine.ExecuteDrawQueue(), 0);
    int quads = 0;
    for (const koRecordedCall& call : device.GetCalls()) {
        if (call.op == koRecordedOp::Draw) {
            EXPECT_EQ(call.args[0], 2);
            EXPECT_EQ(call.state.indexBuffer, engine.quadIndexBuffer);
            EXPECT_EQ(call.state.target, targets[1]);
            ++quads;
        }
    }
    EXPECT_EQ(quads, 3);
}

TEST_F(DrawQueueTest, ModelDrawsItsRangeWithTheStandardProgram) {
    obasic::ModelAsset model;
    model.indexBuffer = indices;
    model.vertexBuffer = vertices;
    model.vertexSize = 40;
    model.baseIndex = 12;
    model.baseVertex = 4;
    model.faceCount = 8;
    ASSERT_EQ(engine.DrawModel(kStageB, &model, 2), 0);
    ASSERT_EQ(engine.GetLayer(2).count, 1);
    const DrawCall& call = engine.GetLayer(2).calls[0];
    EXPECT_EQ(call.indexBuffer, indices);
    EXPECT_EQ(call.primitiveCount, 8u);
    EXPECT_EQ(call.baseIndex, 12u);
    EXPECT_EQ(call.baseVertex, 4u);
    EXPECT_EQ(call.vertexStride, 40u);
    EXPECT_TRUE(call.depthTest);
    EXPECT_NE(call.contentKey, 0u) << "a model names its uploaded contents";
    EXPECT_EQ(call.stageMask, kStageB);
}

TEST(ShaderSetTest, PerObjectLayoutAndBufferOwnership) {
    koRecordingDevice device;
    ASSERT_EQ(device.InitializeDevice(), 0);
    obasic::ShaderSet set;
    set.Initialize(&device);
    EXPECT_EQ(set.GetObjectDataSize(), 0);
    EXPECT_EQ(set.ReadObjectData(nullptr, 0), 0) << "an empty set snapshots nothing";

    struct Small {
        float v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    };
    struct Large {
        float v[40] = {};
    };
    Small external;
    obasic::ShaderStage* first = nullptr;
    obasic::ShaderStage* second = nullptr;
    ASSERT_EQ(set.NewStage("first", &first), 0);
    ASSERT_EQ(set.NewStage("second", &second), 0);
    int32_t index = -1;
    ASSERT_EQ(first->NewConstantBuffer<Small>("small", 1, obasic::ShaderStage::kBindPerObject, &external, &index), 0);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(first->NewConstantBuffer<Large>("large", 2, obasic::ShaderStage::kBindPerObject, nullptr, nullptr), 0);
    ASSERT_EQ(first->NewConstantBuffer<Large>("stage", 0, obasic::ShaderStage::kBindPerStage, nullptr, nullptr), 0);
    int32_t texture = -1;
    ASSERT_EQ(first->AddTextureInput(0, &texture), 0);
    Small secondData;
    secondData.v[0] = 42.0f;
    ASSERT_EQ(second->NewConstantBuffer<Small>("s", 1, obasic::ShaderStage::kBindPerObject, &secondData, nullptr), 0);
    EXPECT_EQ(first->GetPerObjectDataSize(), 200);
    EXPECT_EQ(set.GetObjectDataSize(), 232);

    std::vector<uint8_t> snapshot(232);
    EXPECT_EQ(set.ReadObjectData(snapshot.data(), 231), koResult::kInvalidState);
    ASSERT_EQ(set.ReadObjectData(snapshot.data(), 232), 0);
    float v = 0.0f;
    std::memcpy(&v, snapshot.data() + 200, sizeof v);
    EXPECT_EQ(v, 42.0f) << "the second stage's data starts right after the first's 200 bytes";

    secondData.v[0] = 0.0f;
    EXPECT_EQ(set.WriteObjectData(snapshot.data(), 1, 231), koResult::kInvalidState);
    EXPECT_EQ(secondData.v[0], 0.0f);
    ASSERT_EQ(set.WriteObjectData(snapshot.data(), 1, 232), 0);
    EXPECT_EQ(secondData.v[0], 42.0f);

    // Only the stage's own buffers are freed: the external data stays usable (ASan would see a bad free).
    EXPECT_EQ(set.Destroy(), 0);
    EXPECT_EQ(external.v[7], 8.0f);
    EXPECT_EQ(device.GetGPUBuffers().GetCount(), 0);
    EXPECT_EQ(set.GetStageCount(), 0);
}

} // namespace
