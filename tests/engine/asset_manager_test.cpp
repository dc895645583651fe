// The asset manager on a recording device: interchange files compiled and loaded back, packs in turn, planes,
// damaged packs, the compilation's up-to-date rule and refusals, sounds, textures and releasing.
#include "asset_manager.h"

#include "../ostra-studio/scene_file_fixtures.h"
#include "kos_audio_system.h"
#include "kos_error_system.h"
#include "kos_recording_device.h"
#include "ostra_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

using obasic::AssetManager;
using scene_fixtures::CompiledSceneBuilder;
using scene_fixtures::MakeQuad;
using scene_fixtures::ScratchDirectory;

// A recording device that counts what it holds and can refuse vertex buffers and missing texture files.
class TestDevice : public koRecordingDevice {
public:
    using koRecordingDevice::CreateTexture;

    // Tests read this before and after a call, so a buffer that was created but never given back
    // shows up even when the manager no longer lists it.
    int32_t GetBufferCount() const { return gpuBuffers.GetCount(); }
    int32_t GetTextureCount() const { return textures.GetCount(); }

    // Only vertex buffers are refused. Index buffers still go to the base class, so a load can
    // fail with one of its two buffers already made.
    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override {
        if (refuseVertexBuffers) {
            return koErrorSystem::GetInstance().RaiseError(koResult::kBufferCreationFailed, __LINE__, this, "test");
        }
        return koRecordingDevice::CreateVertexBuffer(buffer, size, data, keepRamCopy);
    }
    // Checks only that the path exists, so a one-byte file passes as an image. Declaring this
    // overload would hide the base class's other CreateTexture overloads, which is why the class
    // has the using-declaration.
    int CreateTexture(koTexture** texture, const wchar_t* path) override {
        if (!std::filesystem::exists(path)) {
            return koErrorSystem::GetInstance().RaiseError(koResult::kTextureFileFailed, __LINE__, this, "test");
        }
        return koRecordingDevice::CreateTexture(texture, path);
    }

    bool refuseVertexBuffers = false;
};

class AssetManagerTest : public ::testing::Test {
protected:
    // The engine only points at the fixture's device. The tests never open a window, so these two
    // pointers are all the wiring the manager gets.
    AssetManagerTest() {
        engine.device = &device;
        manager.engine = &engine;
    }
    // The manager lets go of its buffers and textures while the device is still attached. The
    // pointer is cleared afterwards, so the engine no longer refers to the device when the members
    // are destroyed.
    ~AssetManagerTest() override {
        manager.Destroy();
        engine.device = nullptr;
    }

    // The ASSERT macros need a void function and leave only this helper, so after a failed write
    // the calling test still runs on. The force flag is stored in the file itself and is separate
    // from the force argument of Compile.
    void WriteInterchange(const std::string& name, const std::vector<koInterchangeObject>& objects,
                          bool force = false) {
        koInterchangeFileWriter0_1 writer;
        ASSERT_EQ(writer.Open(directory.File(name + ".oxf"), 0, force), 0);
        for (const koInterchangeObject& object : objects) {
            ASSERT_EQ(writer.WriteObject(object), 0);
        }
        ASSERT_EQ(writer.Close(), 0);
    }
    // Source and target get the same path without an extension: the compiler reads name.oxf and
    // writes name.koce beside it.
    int Compile(const std::string& name, bool force = false, float scale = 1.0f) {
        return manager.CompileInterchangeFile(directory.WideFile(name).c_str(), directory.WideFile(name).c_str(), scale,
                                              force);
    }
    int Load(const std::string& name, bool upload = true) {
        return manager.LoadSceneFile(directory.WideFile(name).c_str(), upload, true);
    }
    // Counts that every failed load must leave as they were.
    std::vector<int64_t> State() const {
        // The manager's buffer list and the device's own count are both taken, because a buffer
        // dropped from the list but still alive in the device would change only the second.
        return {manager.GetSceneObjectCount(), manager.GetModelCount(),
                static_cast<int64_t>(manager.GetGPUBuffers().size()), device.GetBufferCount()};
    }

    // Members are destroyed in reverse order, so the device outlives the engine and manager that
    // point to it, and the directory goes last.
    ScratchDirectory directory;
    TestDevice device;
    OstraEngine engine;
    AssetManager manager;
};

// Parent is an index into the list of objects as written to the file, with -1 for none. Callers
// must count the objects that compilation will drop.
koInterchangeObject Object(const std::string& name, int32_t type, int32_t parent) {
    koInterchangeObject object;
    object.name = name;
    object.type = type;
    object.parent = parent;
    return object;
}

// First and count are in elements of T, not bytes, and nothing checks them against the buffer's
// size. The cast holds only for buffers made by the recording device, and memcpy avoids reading T
// through a byte pointer.
template <typename T> std::vector<T> Contents(const koGPUBuffer* buffer, int first, int count) {
    const auto* recorded = static_cast<const koRecordingGPUBuffer*>(buffer);
    std::vector<T> values(count);
    std::memcpy(values.data(), recorded->contents.data() + first * sizeof(T), count * sizeof(T));
    return values;
}

// The tolerance absorbs float rounding, for instance from a 90 degree turn whose cosine does not
// come out as exactly zero.
void ExpectNear(koMath::Vector v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(AssetManagerTest, InterchangeFileCompiledAndLoadedComesBackAsWritten) {
    koInterchangeObject body = MakeQuad("body");
    body.position = {10, 0, 0};
    body.rotation = {0, 0, 90};
    body.scale = {2, 2, 2};
    koInterchangeObject child = Object("child", kSceneObjectPlain1, 0);
    child.position = {1, 0, 0};
    koInterchangeObject copy = Object("copy", kSceneObjectInstance, -1);
    // Index 0 is "body", so the copy must end up sharing its model instead of adding a second one.
    copy.instanceSource = 0;
    koInterchangeObject block = Object("block", kSceneObjectExtraBlock, 2); // "child", once "dropped" is gone
    block.position = {0, 1, 0};
    block.extraBlock[0] = 0x5A;
    WriteInterchange("pack", {body, Object("dropped", 9, -1), child, copy, block});
    ASSERT_EQ(Compile("pack"), 0);
    ASSERT_EQ(Load("pack"), 0);

    // Five objects were written. The one of type 9 is dropped, which moves "child" from index 2 to
    // 1 and forces the parent indices after it to be renumbered.
    ASSERT_EQ(manager.GetSceneObjectCount(), 4);
    ASSERT_EQ(manager.GetModelCount(), 1);
    EXPECT_EQ(manager.GetSceneObject("dropped"), nullptr);
    const obasic::ModelAsset* model = manager.GetModelAsset("body");
    ASSERT_NE(model, nullptr);
    // A lookup must match the whole name, not a prefix.
    EXPECT_EQ(manager.GetModelAsset("bod"), nullptr);
    // Two triangles have six corners, but one vertex is shared (index 2 in the list below), which
    // leaves five. Each takes 40 bytes, or ten floats.
    EXPECT_EQ(model->vertexCount, 5);
    EXPECT_EQ(model->faceCount, 2);
    EXPECT_EQ(model->vertexSize, 40);
    EXPECT_EQ(model->textureCoordinateChannels, 1);
    ASSERT_NE(model->vertexBuffer, nullptr);
    ASSERT_NE(model->indexBuffer, nullptr);
    EXPECT_EQ(Contents<uint16_t>(model->indexBuffer, model->baseIndex, 6), (std::vector<uint16_t>{0, 1, 2, 4, 2, 3}));
    // Base vertex counts whole vertices, so it is multiplied by ten floats. Vertex 4 of a pack's
    // first mesh starts at float 40.
    EXPECT_EQ(Contents<float>(model->vertexBuffer, (model->baseVertex + 4) * 10, 10),
              (std::vector<float>{-1, -1, 0, 1, 0.5f, 0.5f, 0, 0, 1, 0}));
    EXPECT_EQ(manager.GetGPUBuffers(), (std::vector<koGPUBuffer*>{model->indexBuffer, model->vertexBuffer}));

    const obasic::SceneObjectAsset* bodyObject = manager.GetSceneObject("body");
    const obasic::SceneObjectAsset* childObject = manager.GetSceneObject("child");
    const obasic::SceneObjectAsset* blockObject = manager.GetSceneObject("block");
    ASSERT_NE(childObject, nullptr);
    ASSERT_NE(blockObject, nullptr);
    EXPECT_EQ(bodyObject->model, model);
    EXPECT_EQ(manager.GetSceneObject("copy")->model, model);
    EXPECT_EQ(childObject->parent, bodyObject->index);
    EXPECT_EQ(blockObject->parent, childObject->index);
    EXPECT_EQ(blockObject->extraBlock[0], 0x5A);
    EXPECT_EQ(blockObject->extraValue, -1);
    // Body: translate (10, 0, 0), turn 90 degrees about z, scale 2.
    ExpectNear(childObject->GetWorldPosition(), 10, 2, 0);
    // The block sits at (1, 1, 0) in the body's space: its own (0, 1, 0) plus the child's (1, 0,
    // 0). Scaling gives (2, 2, 0), the turn (-2, 2, 0) and the move (8, 2, 0). The w of 1 makes
    // the translation count.
    ExpectNear(koMath::MatMultVec(blockObject->GetWorldTransform(), {0, 0, 0, 1}), 8, 2, 0);
    ExpectNear(bodyObject->GetWorldPosition(), 10, 0, 0);
}

TEST_F(AssetManagerTest, PacksLoadedInTurnKeepGlobalIndices) {
    CompiledSceneBuilder first;
    first.AddMesh("shared", 3, 40, {0, 1, 2});
    koSceneObjectHeader marker = CompiledSceneBuilder::Header("marker", kSceneObjectPlain2);
    first.Add(marker);
    CompiledSceneBuilder second;
    // Same name as in the first pack but another vertex size, 32 bytes against 40, so a mix-up of
    // the two models would show.
    second.AddMesh("shared", 4, 32, {0, 1, 3});
    koSceneObjectHeader base = CompiledSceneBuilder::Header("base", kSceneObjectPlain1);
    base.position[1] = 5;
    second.Add(base);
    koSceneObjectHeader child = CompiledSceneBuilder::Header("child", kSceneObjectPlain5, 1);
    child.position[0] = 1;
    second.Add(child);
    // Given parent 0 on purpose: the checks below expect the loaded object to have no parent.
    second.Add(CompiledSceneBuilder::Header("", kSceneObjectIgnored, 0));
    scene_fixtures::WriteBytes(directory.File("first.koce"), first.Bytes());
    scene_fixtures::WriteBytes(directory.File("second.koce"), second.Bytes());
    ASSERT_EQ(Load("first"), 0);
    ASSERT_EQ(Load("second"), 0);

    ASSERT_EQ(manager.GetSceneObjectCount(), 6);
    const obasic::SceneObjectAsset* childObject = manager.GetSceneObject("child");
    EXPECT_EQ(childObject->parent, 3); // the second file's object 1 follows the first file's two objects
    ExpectNear(childObject->GetWorldPosition(), 1, 5, 0);
    // The later "shared" still takes slot 2, as the count of six shows, but a lookup by name does
    // not reach it.
    EXPECT_EQ(manager.GetSceneObject("shared"), manager.GetSceneObjectAt(0)); // first loaded wins
    const obasic::ModelAsset* secondModel = manager.GetModelAt(1);
    EXPECT_EQ(secondModel->vertexSize, 32);
    EXPECT_EQ(secondModel->baseVertex, 0); // each pack has buffers of its own
    EXPECT_NE(secondModel->vertexBuffer, manager.GetModelAt(0)->vertexBuffer);
    // An ignored record keeps its slot, so the file indices of the objects around it still map by
    // adding one fixed offset. Here that offset is 2, and the record at file index 3 lands at 5.
    const obasic::SceneObjectAsset* ignored = manager.GetSceneObjectAt(5);
    EXPECT_EQ(ignored->name[0], '\0');
    EXPECT_EQ(ignored->parent, -1);
    EXPECT_EQ(ignored->objectType, -1);
    EXPECT_EQ(manager.GetGPUBuffers().size(), 4u);
}

TEST_F(AssetManagerTest, WithoutUploadModelsHaveNoBuffersAndTheListGetsTwoNulls) {
    CompiledSceneBuilder pack;
    pack.AddMesh("m", 3, 40, {0, 1, 2});
    pack.AddMesh("n", 3, 40, {2, 1, 0});
    ASSERT_EQ(manager.LoadSceneData(pack.Bytes().data(), pack.Bytes().size(), false, false), 0);
    // Offsets are worked out even without an upload. They count vertices and indices, not bytes:
    // "m" has three of each, so "n" starts at 3 in both.
    EXPECT_EQ(manager.GetModelAsset("n")->baseVertex, 3);
    EXPECT_EQ(manager.GetModelAsset("n")->baseIndex, 3);
    EXPECT_EQ(manager.GetModelAsset("n")->vertexBuffer, nullptr);
    EXPECT_EQ(manager.GetGPUBuffers(), (std::vector<koGPUBuffer*>{nullptr, nullptr}));
    EXPECT_EQ(device.GetBufferCount(), 0);
}

TEST_F(AssetManagerTest, APlaneStopsThePackWithTheObjectsBeforeItKept) {
    CompiledSceneBuilder pack;
    pack.AddMesh("before", 3, 40, {0, 1, 2});
    pack.Add(CompiledSceneBuilder::Header("plane", kSceneObjectPlane));
    // Seven written zeros plus the literal's own terminator make the eight bytes.
    pack.Append("\0\0\0\0\0\0\0", 8);
    pack.Add(CompiledSceneBuilder::Header("after", kSceneObjectPlain1));
    ASSERT_EQ(manager.LoadSceneData(pack.Bytes().data(), pack.Bytes().size(), true, false),
              koResult::kUnsupportedSceneObject);
    // Unlike the other failed loads, this one keeps what was read before it stopped, including the
    // plane itself. The upload never takes place, so the kept model has no buffers.
    EXPECT_NE(manager.GetSceneObject("before"), nullptr);
    EXPECT_NE(manager.GetSceneObject("plane"), nullptr);
    EXPECT_EQ(manager.GetSceneObject("after"), nullptr);
    EXPECT_EQ(manager.GetModelAsset("before")->vertexBuffer, nullptr);
    EXPECT_TRUE(manager.GetGPUBuffers().empty());
    EXPECT_EQ(device.GetBufferCount(), 0);
}

TEST_F(AssetManagerTest, FailedLoadsLeaveTheManagerAsItWas) {
    WriteInterchange("pack", {MakeQuad(), Object("child", kSceneObjectPlain1, 0)});
    ASSERT_EQ(Compile("pack"), 0);
    ASSERT_EQ(Load("pack"), 0);
    const std::vector<int64_t> loaded = State();
    const std::vector<uint8_t> bytes = scene_fixtures::ReadBytes(directory.File("pack.koce"));
    // Tries every cut of the file from zero bytes to one short of the end. The full length is left
    // out because it would load and change the state.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(manager.LoadSceneData(bytes.data(), length, true, true), koResult::kOpenFileFailed) << length;
        EXPECT_EQ(State(), loaded) << length;
    }
    EXPECT_EQ(Load("missing"), koResult::kOpenFileFailed);
    device.refuseVertexBuffers = true;
    EXPECT_EQ(Load("pack"), koResult::kBufferCreationFailed);
    EXPECT_EQ(State(), loaded) << "the index buffer made before the refusal is given back";
    // The device is checked for as well, and its absence has an error code of its own.
    engine.device = nullptr;
    EXPECT_EQ(Load("pack"), koResult::kDeviceNotInitialized);
    EXPECT_EQ(State(), loaded);
    // The first pack's buffers are still held, so the device must be back before the fixture's
    // destructor calls Destroy.
    engine.device = &device;
}

TEST_F(AssetManagerTest, DestroyReleasesBuffersAndTexturesAndForgetsThem) {
    WriteInterchange("pack", {MakeQuad()});
    ASSERT_EQ(Compile("pack"), 0);
    ASSERT_EQ(Load("pack"), 0);
    const std::string image = directory.File("image.png");
    // The content does not matter, since the test device only looks for the file.
    scene_fixtures::WriteBytes(image, {1});
    ASSERT_EQ(manager.LoadTexture(std::filesystem::path(image).wstring().c_str(), "image"), 0);
    ASSERT_NE(manager.GetTexture("image")->texture, nullptr);
    EXPECT_EQ(device.GetBufferCount(), 2);

    EXPECT_EQ(manager.Destroy(), 0);
    EXPECT_EQ(device.GetBufferCount(), 0);
    EXPECT_EQ(device.GetTextureCount(), 0);
    // Destroy gives back the device's resources but keeps the asset records: lookups still work
    // and find null pointers.
    EXPECT_EQ(manager.GetModelAsset("quad")->vertexBuffer, nullptr);
    EXPECT_EQ(manager.GetTexture("image")->texture, nullptr);
    EXPECT_TRUE(manager.GetGPUBuffers().empty());
    // A second call must do no harm, and the fixture's destructor makes a further one.
    EXPECT_EQ(manager.Destroy(), 0);
}

TEST_F(AssetManagerTest, MissingTexturesAreReportedAndNotAdded) {
    EXPECT_EQ(manager.LoadTexture(directory.WideFile("absent.png").c_str(), "absent"), koResult::kTextureFileFailed);
    EXPECT_EQ(manager.GetTexture("absent"), nullptr);
    engine.device = nullptr;
    // The file is still absent, yet the code differs from the one above: a missing device is
    // reported before the path is looked at.
    EXPECT_EQ(manager.LoadTexture(directory.WideFile("absent.png").c_str(), "absent"), koResult::kDeviceNotInitialized);
    engine.device = &device;
}

TEST_F(AssetManagerTest, CompilationRewritesOnlyWhenAskedOrOutOfDate) {
    WriteInterchange("pack", {MakeQuad()});
    ASSERT_EQ(Compile("pack"), 0);
    const std::string compiled = directory.File("pack.koce");
    const std::vector<uint8_t> marker = {'o', 'l', 'd'};
    // Tells whether the compiled file was replaced, then puts the marker back. That also renews
    // the file's write time, so each call prepares the next step and the order of the steps
    // matters.
    const auto rewritten = [&]() {
        const bool changed = scene_fixtures::ReadBytes(compiled) != marker;
        scene_fixtures::WriteBytes(compiled, marker);
        return changed;
    };
    scene_fixtures::WriteBytes(compiled, marker);

    EXPECT_EQ(Compile("pack"), 0);
    EXPECT_FALSE(rewritten()) << "present, newer than the source, no force";
    EXPECT_EQ(Compile("pack", true), 0);
    EXPECT_TRUE(rewritten()) << "force argument";
    std::filesystem::last_write_time(directory.File("pack.oxf"),
                                     std::filesystem::last_write_time(compiled) + std::chrono::hours(1));
    EXPECT_EQ(Compile("pack"), 0);
    EXPECT_TRUE(rewritten()) << "source edited after the compiled file";
    // Writing the source again also renews its time. It is then set an hour older than the
    // compiled file, so only the force word can cause the rewrite.
    WriteInterchange("pack", {MakeQuad()}, true);
    std::filesystem::last_write_time(directory.File("pack.oxf"),
                                     std::filesystem::last_write_time(compiled) - std::chrono::hours(1));
    EXPECT_EQ(Compile("pack"), 0);
    EXPECT_TRUE(rewritten()) << "force word of the file";
}

TEST_F(AssetManagerTest, CompilationFailuresLeaveNoDamagedFile) {
    koInterchangeObject tooBig = MakeQuad("big");
    // One vertex over the limit, the smallest mesh that must be refused.
    tooBig.positions.resize(kSceneMaxMeshVertices + 1);
    WriteInterchange("big", {tooBig});
    // Type 9 is dropped during compilation, which leaves no object to write.
    WriteInterchange("empty", {Object("unknown", 9, -1)});
    // Parent 4 does not exist in a file of one object.
    WriteInterchange("orphan", {Object("child", kSceneObjectPlain1, 4)});
    WriteInterchange("good", {MakeQuad()});
    scene_fixtures::WriteBytes(directory.File("magic.oxf"), std::vector<uint8_t>(24, 0));
    // Stands for an earlier good result, which a failed compilation must leave untouched.
    scene_fixtures::WriteBytes(directory.File("big.koce"), {'o', 'l', 'd'});

    // Force is needed here: big.koce is newer than its source, so without it the compilation would
    // be skipped and report success.
    EXPECT_EQ(Compile("big", true), koResult::kOutOfRange);
    EXPECT_EQ(scene_fixtures::ReadBytes(directory.File("big.koce")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Compile("empty"), koResult::kInvalidState);
    EXPECT_FALSE(std::filesystem::exists(directory.File("empty.koce")));
    EXPECT_EQ(Compile("orphan"), koResult::kOpenFileFailed);
    EXPECT_EQ(Compile("absent"), koResult::kOpenFileFailed);
    EXPECT_EQ(Compile("magic"), koResult::kBadMagicNumber);
    // The directories do not exist, and the compiler is expected to fail and not create them.
    const std::wstring unwritable = directory.WideFile("no/such/dir/good");
    EXPECT_EQ(manager.CompileInterchangeFile(directory.WideFile("good").c_str(), unwritable.c_str(), 1.0f, true),
              koResult::kOpenFileFailed);
    // Checked once after all the failures, so a .part file left in this directory by any of them
    // is caught.
    for (const auto& entry : std::filesystem::directory_iterator(directory.File(""))) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

TEST_F(AssetManagerTest, ScaledCompilationScalesPositionsNotScaleFields) {
    koInterchangeObject quad = MakeQuad();
    quad.position = {100, 0, -50};
    // Vertices are scaled at compilation, so scaling this field too would shrink the mesh twice: a
    // corner at -1 should end at -0.01 * 3 = -0.03, not -0.01 * 0.03 = -0.0003.
    quad.scale = {3, 3, 3};
    WriteInterchange("pack", {quad});
    ASSERT_EQ(Compile("pack", true, 0.01f), 0);
    ASSERT_EQ(Load("pack"), 0);
    const obasic::SceneObjectAsset* object = manager.GetSceneObject("quad");
    ExpectNear(object->position, 1, 0, -0.5f);
    EXPECT_NEAR(object->localTransform.rows[0].x, 3.0f, 1e-6f);
    const obasic::ModelAsset* model = object->model;
    EXPECT_NEAR(Contents<float>(model->vertexBuffer, 0, 1)[0], -0.01f, 1e-7f);
}

// A mono 16-bit wave file of the given samples.
std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes;
    // Copies values in the machine's byte order. The RIFF format is little-endian, so this relies
    // on a little-endian host.
    const auto put = [&bytes](const void* data, std::size_t size) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    // The size leaves out the first eight bytes: 4 for "WAVE", 8 + 16 for the format chunk and 8
    // for the data header make 36. Five samples add 10, giving 46.
    const uint32_t riffSize = 36 + dataBytes;
    const uint32_t fmtSize = 16;
    const uint16_t format[2] = {1, 1};            // PCM, one channel
    const uint32_t rates[2] = {44100, 44100 * 2}; // frames and bytes per second
    const uint16_t layout[2] = {2, 16};           // block align, bits
    put("RIFF", 4);
    put(&riffSize, 4);
    put("WAVEfmt ", 8);
    put(&fmtSize, 4);
    put(format, 4);
    put(rates, 8);
    put(layout, 4);
    put("data", 4);
    put(&dataBytes, 4);
    put(samples.data(), dataBytes);
    return bytes;
}

TEST_F(AssetManagerTest, SoundsLoadIntoBuffersOrWithoutAnAudioSystem) {
    const std::string wave = directory.File("click.wav");
    scene_fixtures::WriteBytes(wave, WaveBytes({1, 2, 3, 4, 5}));
    // Exists and can be read but has no wave header. It must give the same code as a missing file.
    scene_fixtures::WriteBytes(directory.File("text.wav"), {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    const std::wstring widePath = std::filesystem::path(wave).wstring();

    EXPECT_EQ(manager.LoadAudioFile(directory.WideFile("absent.wav").c_str(), "absent", 1.0f),
              koResult::kOpenFileFailed);
    EXPECT_EQ(manager.LoadAudioFile(directory.WideFile("text.wav").c_str(), "text", 1.0f), koResult::kOpenFileFailed);
    EXPECT_EQ(manager.GetAudioAssetCount(), 0);

    // No audio system exists yet, so the load succeeds and keeps the name and volume with a null
    // buffer.
    ASSERT_EQ(manager.LoadAudioFile(widePath.c_str(), "silent", 0.5f), 0);
    EXPECT_EQ(manager.GetAudioAsset("silent")->buffer, nullptr);
    EXPECT_EQ(manager.GetAudioAsset("silent")->volume, 0.5f);

    ASSERT_EQ(koAudioSystem::CreateAudioSystem(&engine.audioSystem, kAudioApiSdl), 0);
    ASSERT_EQ(manager.LoadAudioFile(widePath.c_str(), "click", 1.0f), 0);
    const koAudioBuffer* buffer = manager.GetAudioAsset("click")->buffer;
    ASSERT_NE(buffer, nullptr);
    // Ten data bytes at two bytes a sample. Checking the last sample below shows that the copy
    // reaches the end of the data.
    ASSERT_EQ(buffer->GetSampleCount(), 5);
    int16_t samples[5] = {};
    std::memcpy(samples, buffer->GetSamples(), sizeof(samples));
    EXPECT_EQ(samples[4], 5);
    // The fixture's destructor looks after the manager and the device only, so the test must take
    // down the audio system it created.
    EXPECT_EQ(koAudioSystem::DestroyAudioSystem(&engine.audioSystem), 0);
}

} // namespace
