// Interchange objects (vertex splitting, scaling) and the interchange reader and writer, including damaged files.
#include "kos_interchange_file_0_1.h"

#include "kos_error_system.h"
#include "scene_file_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using scene_fixtures::MakeQuad;
using scene_fixtures::ScratchDirectory;

// The position indices of all faces are flattened in face order, three per triangle, so a test can
// compare the whole topology with one list.
std::vector<int32_t> Corners(const koInterchangeObject& object) {
    std::vector<int32_t> corners;
    for (const koIndexTriple& face : object.positionFaces) {
        corners.insert(corners.end(), face.corner, face.corner + 3);
    }
    return corners;
}

TEST(InterchangeObject, RipByUVsSplitsTheSharedCornerOnceAndOnlyOnce) {
    koInterchangeObject quad = MakeQuad();
    quad.RipByNormals(); // one normal everywhere: nothing to split
    EXPECT_EQ(quad.positions.size(), 4u);

    quad.RipByUVs();
    // Both triangles use position 0, but with texture indices 0 and 4. The first keeps the
    // original; a copy with the same coordinates is appended as position 4, and the second
    // triangle is pointed at it.
    ASSERT_EQ(quad.positions.size(), 5u);
    EXPECT_EQ(quad.positions[4].x, -1.0f);
    EXPECT_EQ(quad.positions[4].y, -1.0f);
    EXPECT_EQ(Corners(quad), (std::vector<int32_t>{0, 1, 2, 4, 2, 3}));

    // After the first split each position has a single texture index, so a second call finds
    // nothing to copy.
    quad.RipByUVs();
    EXPECT_EQ(quad.positions.size(), 5u);
    EXPECT_EQ(Corners(quad), (std::vector<int32_t>{0, 1, 2, 4, 2, 3}));
}

TEST(InterchangeObject, RipFollowsTheChainOfCopies) {
    // Position 0 is used with attributes 7, 8, 7, 9 and 8: two copies, each found again when repeated.
    koInterchangeObject fan;
    fan.type = kSceneObjectMesh;
    fan.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    fan.positionFaces = {{{0, 1, 2}}, {{0, 1, 2}}, {{0, 1, 2}}, {{0, 1, 2}}, {{0, 1, 2}}};
    const std::vector<koIndexTriple> attributes = {{{7, 1, 1}}, {{8, 1, 1}}, {{7, 1, 1}}, {{9, 1, 1}}, {{8, 1, 1}}};
    fan.RipByIndexSet(attributes);
    ASSERT_EQ(fan.positions.size(), 5u);
    // Traced by face: attribute 7 keeps position 0, 8 makes copy 3, 7 finds 0 again, 9 makes copy
    // 4, and 8 finds copy 3. Positions 1 and 2 have the same attribute in every face and are never
    // copied.
    EXPECT_EQ(Corners(fan), (std::vector<int32_t>{0, 1, 2, 3, 1, 2, 0, 1, 2, 4, 1, 2, 3, 1, 2}));
}

TEST(InterchangeObject, ScaleMovesPositionsAndTheObjectButNotItsScale) {
    koInterchangeObject object = MakeQuad();
    object.positions[0] = {100, 0, -50};
    object.position = {100, 0, -50};
    object.scale = {2, 2, 2};
    object.Scale(0.01f);
    EXPECT_FLOAT_EQ(object.positions[0].x, 1.0f);
    EXPECT_FLOAT_EQ(object.positions[0].z, -0.5f);
    EXPECT_FLOAT_EQ(object.position.x, 1.0f);
    EXPECT_FLOAT_EQ(object.position.z, -0.5f);
    // The factor has already gone into the positions, for example 100 * 0.01 = 1, so the scale has
    // to stay as it was.
    EXPECT_EQ(object.scale.x, 2.0f);
}

TEST(InterchangeFile, WrittenObjectsReadBackAsWritten) {
    ScratchDirectory directory;
    const std::string path = directory.File("scene.oxf");

    koInterchangeObject mesh = MakeQuad(std::string(300, 'm')); // longer than a name field
    mesh.index = 12;
    mesh.parent = -5;
    mesh.rotation = {10, 20, 30};
    mesh.value[0] = 4;
    mesh.tangents = {{1, 0, 0}};
    // This channel has a single coordinate and no faces of its own. The zero indices written for
    // it are therefore valid when read back.
    mesh.textureCoordinates.push_back({{0.25f, 0.75f}});
    mesh.textureCoordinateFaces.push_back({}); // written as zero indices
    koInterchangeObject block;
    block.name = "block";
    block.type = kSceneObjectExtraBlock;
    block.parent = 0;
    for (std::size_t i = 0; i < block.extraBlock.size(); ++i) {
        // Every byte differs from its neighbour and the first is not zero, so a shifted or skipped
        // copy would show.
        block.extraBlock[i] = static_cast<uint8_t>(i + 1);
    }
    koInterchangeObject unknown;
    unknown.name = "unknown";
    // Type 9 is not one the reader knows; it must come back as kSceneObjectNone with its name
    // intact, without failing the file.
    unknown.type = 9;

    koInterchangeFileWriter0_1 writer;
    ASSERT_EQ(writer.Open(path, 0xABCD1234u, true), 0);
    for (const koInterchangeObject* object : {&mesh, &block, &unknown}) {
        ASSERT_EQ(writer.WriteObject(*object), 0);
    }
    // The object count is stored ahead of the objects, yet Open is not given it, so the file is
    // finished and closed before it is read.
    ASSERT_EQ(writer.Close(), 0);

    koInterchangeFile0_1 file;
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.GetHeaderValue(), 0xABCD1234);
    EXPECT_TRUE(file.GetForce());
    ASSERT_EQ(file.GetObjectCount(), 3);

    // One object is reused for all three reads on purpose, so that leftovers from the mesh would
    // show up in the block that follows.
    koInterchangeObject read;
    ASSERT_EQ(file.ReadObject(&read), 0);
    // The name field keeps 255 characters, so the last 45 of the 300 are cut.
    EXPECT_EQ(read.name, std::string(255, 'm'));
    EXPECT_EQ(read.materialName, "paint");
    EXPECT_EQ(read.type, kSceneObjectMesh);
    EXPECT_EQ(read.index, 12);
    EXPECT_EQ(read.parent, -5);
    EXPECT_EQ(read.rotation.y, 20.0f);
    EXPECT_EQ(read.value[0], 4.0f);
    EXPECT_EQ(read.positions.size(), 4u);
    ASSERT_EQ(read.textureCoordinates.size(), 2u);
    EXPECT_EQ(read.textureCoordinates[0][4].x, 0.5f);
    EXPECT_EQ(read.textureCoordinates[1][0].y, 0.75f);
    EXPECT_EQ(read.tangents.size(), 1u);
    EXPECT_EQ(Corners(read), Corners(mesh));
    EXPECT_EQ(read.textureCoordinateFaces[0][1].corner[0], 4);
    EXPECT_EQ(read.textureCoordinateFaces[1][1].corner[0], 0);

    ASSERT_EQ(file.ReadObject(&read), 0);
    EXPECT_EQ(read.type, kSceneObjectExtraBlock);
    EXPECT_EQ(read.extraBlock, block.extraBlock);
    EXPECT_TRUE(read.positions.empty()); // nothing carried over from the mesh read before

    ASSERT_EQ(file.ReadObject(&read), 0);
    EXPECT_EQ(read.name, "unknown");
    EXPECT_EQ(read.type, kSceneObjectNone);

    EXPECT_EQ(file.Close(), 0);
    // Closing also resets the header value to -1, and further reads are refused.
    EXPECT_EQ(file.GetHeaderValue(), -1);
    EXPECT_EQ(file.ReadObject(&read), koResult::kInvalidState);
}

// The bytes of a small file: a quad mesh and a type-7 object.
std::vector<uint8_t> SmallFile(const ScratchDirectory& directory) {
    // The writer's results are not checked here; the truncation test first reads the full bytes
    // successfully, which covers them.
    const std::string path = directory.File("small.oxf");
    koInterchangeObject block;
    block.type = kSceneObjectExtraBlock;
    koInterchangeFileWriter0_1 writer;
    writer.Open(path, 0, false);
    writer.WriteObject(MakeQuad());
    writer.WriteObject(block);
    writer.Close();
    return scene_fixtures::ReadBytes(path);
}

// Opens the bytes and reads every object; the first failing code, or 0.
int ReadAll(const std::vector<uint8_t>& bytes, std::size_t length) {
    koInterchangeFile0_1 file;
    int code = file.OpenMemory(bytes.data(), length);
    koInterchangeObject object;
    // Reading stops at the first failure, so the object checked below is the one that failed. If
    // that is the second object, the mesh read before it must have been cleared as well.
    for (int32_t i = 0; code == 0 && i < file.GetObjectCount(); ++i) {
        code = file.ReadObject(&object);
    }
    if (code != 0) {
        EXPECT_TRUE(object.positions.empty() && object.name.empty()) << "a failed read leaves a default object";
    }
    return code;
}

TEST(InterchangeFile, EveryTruncationIsReported) {
    ScratchDirectory directory;
    const std::vector<uint8_t> bytes = SmallFile(directory);
    // The complete file has to read cleanly first, otherwise the failures below would not prove
    // that the missing bytes caused them.
    ASSERT_EQ(ReadAll(bytes, bytes.size()), 0);
    // Lengths run from 0 to one byte short of the file, so cuts fall in the header, the count, the
    // mesh and the last payload. All give the same code.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(ReadAll(bytes, length), koResult::kOpenFileFailed) << "length " << length;
    }
}

TEST(InterchangeFile, DamagedHeadersAndCountsAreRefused) {
    ScratchDirectory directory;
    const std::vector<uint8_t> good = SmallFile(directory);
    // Offsets within the file: header 0..19, object count 20, the mesh record at 24, its five counts at 604.
    constexpr std::size_t kMeshCounts = 24 + sizeof(koInterchangeObjectRecord);
    // The five counts take 20 bytes, four positions 48, the texture channel 4 + 40 and the single
    // normal 12: 124 bytes after the counts begin, so the first face starts at 604 + 124 = 728.
    // Any change to the layout or to MakeQuad moves this offset.
    constexpr std::size_t kFirstFace = kMeshCounts + 20 + 4 * 12 + 4 + 5 * 8 + 12;
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
        int code;
    };
    // The bad indices are the first ones outside the quad's data: 4 for four positions, 1 for one
    // normal, 5 for five coordinates. The huge counts would overflow 32 bits when multiplied by an
    // element size.
    const Case cases[] = {
        {"magic", 0, 0x000FEA4B, koResult::kBadMagicNumber},
        {"major version", 4, 1, koResult::kUnsupportedVersion},
        {"minor version", 8, 2, koResult::kUnsupportedVersion},
        {"negative object count", 20, -1, koResult::kOpenFileFailed},
        {"object count beyond the file", 20, 0x7FFFFFFF, koResult::kOpenFileFailed},
        {"channel count beyond the file", kMeshCounts, 0x7FFFFFFF, koResult::kOpenFileFailed},
        {"position count beyond the file", kMeshCounts + 4, 0x7FFFFFFF, koResult::kOpenFileFailed},
        {"negative normal count", kMeshCounts + 8, -1, koResult::kOpenFileFailed},
        {"face count beyond the file", kMeshCounts + 16, 0x7FFFFFFF, koResult::kOpenFileFailed},
        {"position index past the positions", kFirstFace, 4, koResult::kOpenFileFailed},
        {"negative position index", kFirstFace + 4, -1, koResult::kOpenFileFailed},
        {"normal index past the normals", kFirstFace + 12, 1, koResult::kOpenFileFailed},
        {"texture index past the channel", kFirstFace + 36, 5, koResult::kOpenFileFailed},
    };
    for (const Case& c : cases) {
        // Each case patches its own copy, so only one field is wrong at a time.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
        EXPECT_EQ(ReadAll(bytes, bytes.size()), c.code) << c.what;
    }
}

TEST(InterchangeFile, MissingFilesAndUnwritablePathsGive52) {
    ScratchDirectory directory;
    koInterchangeFile0_1 file;
    EXPECT_EQ(file.Open(directory.File("absent.oxf")), koResult::kOpenFileFailed);
    EXPECT_FALSE(file.IsOpen());
    koInterchangeFileWriter0_1 writer;
    EXPECT_EQ(writer.Open(directory.File("no/such/dir.oxf"), 0, false), koResult::kOpenFileFailed);
    // The failed Open leaves the writer closed, so writing reports that no file is open.
    EXPECT_EQ(writer.WriteObject(MakeQuad()), koResult::kExportFileNotOpen);
}

TEST(InterchangeFile, WriterRefusesFaceListsOfTheWrongLength) {
    ScratchDirectory directory;
    koInterchangeFileWriter0_1 writer;
    ASSERT_EQ(writer.Open(directory.File("scene.oxf"), 0, false), 0);
    koInterchangeObject quad = MakeQuad();
    // One normal face is left for two position faces. An empty list is allowed and written as
    // zeros, but a partly filled one is refused.
    quad.normalFaces.pop_back();
    EXPECT_EQ(writer.WriteObject(quad), koResult::kInvalidArgument);
    quad = MakeQuad();
    // The added list is empty, yet it is still refused, because the quad has only one texture
    // channel for it to belong to.
    quad.textureCoordinateFaces.push_back({}); // more face lists than channels
    EXPECT_EQ(writer.WriteObject(quad), koResult::kInvalidArgument);
}

} // namespace
