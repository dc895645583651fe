// The compiled-scene reader: shared-buffer layout, the plane stop, and every kind of damaged file.
#include "kos_compiled_scene_file.h"

#include "kos_error_system.h"
#include "scene_file_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using scene_fixtures::CompiledSceneBuilder;

// Builds compiled scenes in memory, feeds them to the reader and checks both the result code and
// what is left in the scene. A good file yields objects whose vertices and indices lie in two
// shared buffers. A damaged one is refused with an empty scene, while a plane object ends reading
// early but keeps the objects gathered so far. Parent and source references are object indices,
// with -1 for none, so the reader must not let one point outside the objects it returns.
int Read(const std::vector<uint8_t>& bytes, koCompiledScene* scene, std::size_t length) {
    koCompiledSceneFile reader;
    return reader.ReadMemory(bytes.data(), length, scene);
}

int Read(const std::vector<uint8_t>& bytes, koCompiledScene* scene) {
    return Read(bytes, scene, bytes.size());
}

TEST(CompiledSceneFile, MeshesShareTheBuffersAlignedToTheirVertexSize) {
    CompiledSceneBuilder builder;
    builder.AddMesh("a", 3, 40, {0, 1, 2});
    builder.AddMesh("b", 2, 32, {0, 1, 1, 1, 0, 0});
    builder.AddMesh("empty", 0, 0, {});
    koCompiledScene scene;
    ASSERT_EQ(Read(builder.Bytes(), &scene), 0);
    ASSERT_EQ(scene.objects.size(), 3u);
    EXPECT_EQ(scene.objects[0].vertexOffset, 0);
    EXPECT_EQ(scene.objects[0].firstIndex, 0);
    // 120 bytes of 40-byte vertices round up to 128 for 32-byte ones: base vertex 4, not 3.75.
    EXPECT_EQ(scene.objects[1].vertexSize, 32);
    EXPECT_EQ(scene.objects[1].vertexOffset, 128);
    EXPECT_EQ(scene.objects[1].firstIndex, 3);
    EXPECT_EQ(scene.objects[2].vertexSize, 0);
    // The first mesh's 120 bytes and 8 bytes of padding make 128, then two vertices of 32 bytes
    // add 64. The padding lets a draw address the second mesh by a whole base vertex, 128 / 32 =
    // 4.
    EXPECT_EQ(scene.vertexData.size(), 128u + 64u);
    EXPECT_EQ(scene.indices.size(), 9u);
    EXPECT_FALSE(scene.stoppedAtPlane);
}

TEST(CompiledSceneFile, APlaneStopsReadingWithTheObjectsUpToIt) {
    CompiledSceneBuilder builder;
    builder.Add(CompiledSceneBuilder::Header("before", kSceneObjectPlain1, 3)); // its parent lies beyond the plane
    // Index 3 is valid in the file, which has four objects, but only three are returned. The
    // reader has to reset such references to -1, or they would point past the end of the object
    // list.
    koSceneObjectHeader copy = CompiledSceneBuilder::Header("copy", kSceneObjectInstance);
    copy.instanceSource = 3; // so does its source
    builder.Add(copy);
    builder.Add(CompiledSceneBuilder::Header("plane", kSceneObjectPlane));
    // The literal spells out seven zeros and its terminator is the eighth byte.
    builder.Append("\0\0\0\0\0\0\0", 8);
    builder.Add(CompiledSceneBuilder::Header("after", kSceneObjectPlain1));
    builder.Append("garbage", 7); // never read
    koCompiledScene scene;
    // Unlike damage, this code comes with a usable scene: the plane itself is kept as the third
    // object.
    EXPECT_EQ(Read(builder.Bytes(), &scene), koResult::kUnsupportedSceneObject);
    ASSERT_EQ(scene.objects.size(), 3u);
    EXPECT_TRUE(scene.stoppedAtPlane);
    EXPECT_EQ(scene.objects[0].header.parent, -1);
    EXPECT_EQ(scene.objects[1].header.instanceSource, -1);
}

TEST(CompiledSceneFile, EveryTruncationIsRefusedAndLeavesNothing) {
    CompiledSceneBuilder builder;
    builder.AddMesh("a", 3, 40, {0, 1, 2});
    builder.Add(CompiledSceneBuilder::Header("child", kSceneObjectExtraBlock, 0), std::string(36, 'x').data(), 36);
    const std::vector<uint8_t> bytes = builder.Bytes();
    koCompiledScene scene;
    // The same scene is filled here and reused for the cut files, so finding it empty proves that
    // a failed read also clears what an earlier one left.
    ASSERT_EQ(Read(bytes, &scene), 0);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(Read(bytes, &scene, length), koResult::kOpenFileFailed) << "length " << length;
        EXPECT_TRUE(scene.objects.empty() && scene.vertexData.empty() && scene.indices.empty());
    }
}

TEST(CompiledSceneFile, InconsistentContentsAreRefused) {
    using Edit = std::function<void(CompiledSceneBuilder&)>;
    // Starts from a valid mesh, one face over three vertices of 16 bytes, and lets the case alter
    // the header. A refusal can then be traced to that alteration.
    const auto mesh = [](std::function<void(koSceneObjectHeader&)> change) {
        return [change](CompiledSceneBuilder& builder) {
            koSceneObjectHeader header = CompiledSceneBuilder::Header("m", kSceneObjectMesh);
            header.vertexCount = 3;
            header.faceCount = 1;
            header.vertexBytes = 3 * 16;
            change(header);
            // The header keeps the altered size, but at most 48 bytes are really written. A case
            // can thus claim 3 x 0x10000000 bytes without the test allocating them, and a negative
            // size would write none.
            const std::size_t vertexBytes = std::clamp(header.vertexBytes, 0, 48);
            builder.Add(header, std::vector<uint8_t>(vertexBytes).data(), vertexBytes);
            const uint16_t indices[3] = {0, 1, 2};
            builder.Append(indices, sizeof(indices));
        };
    };
    // Makes an object of a header alone, which is also how the extra block case comes to lack its
    // data.
    const auto object = [](int32_t type, int32_t parent, int32_t instanceSource) {
        return [=](CompiledSceneBuilder& builder) {
            koSceneObjectHeader header = CompiledSceneBuilder::Header("o", type, parent);
            header.instanceSource = instanceSource;
            builder.Add(header);
        };
    };
    struct Case {
        const char* what;
        std::vector<Edit> edits;
    };
    // The sizes are picked to get past the simpler checks: 6 vertices divide 48 bytes evenly but
    // leave 8 each, less than the 12 of a three-float position. A face count of 0x7FFFFFFF times
    // three indices overflows 32 bits, so the reader has to compare it with the file size without
    // wrapping.
    const Case cases[] = {
        {"negative vertex count", {mesh([](auto& h) { h.vertexCount = -3; })}},
        {"vertex bytes not a whole number of vertices", {mesh([](auto& h) { h.vertexBytes = 47; })}},
        {"vertices smaller than a position", {mesh([](auto& h) { h.vertexCount = 6; })}},
        {"vertex bytes beyond the file", {mesh([](auto& h) { h.vertexBytes = 3 * 0x10000000; })}},
        {"face count beyond the file", {mesh([](auto& h) { h.faceCount = 0x7FFFFFFF; })}},
        {"faces without vertices", {mesh([](auto& h) {
             h.vertexCount = 0;
             h.vertexBytes = 0;
         })}},
        {"index past the vertices", {mesh([](auto& h) {
             // Two vertices of 16 bytes are consistent in themselves, but the face still uses
             // index 2 and only 0 and 1 exist.
             h.vertexCount = 2;
             h.vertexBytes = 32;
         })}},
        {"bone count beyond the file", {mesh([](auto& h) { h.boneCount = 1000; })}},
        {"parent beyond the file", {object(kSceneObjectPlain1, 1, -1)}},
        {"parent of itself", {object(kSceneObjectPlain1, 0, -1)}},
        {"parents in a loop", {object(kSceneObjectPlain2, 1, -1), object(kSceneObjectPlain5, 0, -1)}},
        {"instance source beyond the file", {object(kSceneObjectInstance, -1, 5)}},
        {"extra block missing", {object(kSceneObjectExtraBlock, -1, -1)}},
    };
    for (const Case& c : cases) {
        CompiledSceneBuilder builder;
        for (const Edit& edit : c.edits) {
            edit(builder);
        }
        koCompiledScene scene;
        EXPECT_EQ(Read(builder.Bytes(), &scene), koResult::kOpenFileFailed) << c.what;
        EXPECT_TRUE(scene.objects.empty()) << c.what;
    }
}

TEST(CompiledSceneFile, CountsTheFileCannotHoldAreRefusedBeforeAnythingIsRead) {
    for (int32_t count : {-1, 1, 0x7FFFFFFF}) {
        // The 100 bytes after the count are too few for one object header, so even a count of 1 is
        // refused.
        std::vector<uint8_t> bytes(sizeof(count) + 100);
        std::memcpy(bytes.data(), &count, sizeof(count));
        koCompiledScene scene;
        EXPECT_EQ(Read(bytes, &scene), koResult::kOpenFileFailed) << count;
    }
    koCompiledScene scene;
    koCompiledSceneFile reader;
    // A file that cannot be opened gives the same code as a damaged one, so callers cannot tell
    // the two apart by it.
    EXPECT_EQ(reader.Read("/nonexistent/scene.koce", &scene), koResult::kOpenFileFailed);
}

TEST(CompiledSceneFile, IgnoredTypesNeedNoValidHeaderFields) {
    CompiledSceneBuilder builder;
    // Parent 99 and a vertex count of -7 would be refused on a mesh. For ignored and unknown types
    // the fields are not checked, and the parent is reset to -1 so that the bad index does not
    // reach callers.
    koSceneObjectHeader header = CompiledSceneBuilder::Header("ignored", kSceneObjectIgnored, 99);
    header.vertexCount = -7;
    builder.Add(header);
    builder.Add(CompiledSceneBuilder::Header("unknown type", 42, 99));
    koCompiledScene scene;
    ASSERT_EQ(Read(builder.Bytes(), &scene), 0);
    EXPECT_EQ(scene.objects[0].header.parent, -1);
    EXPECT_EQ(scene.objects[1].header.parent, -1);
}

} // namespace
