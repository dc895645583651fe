// The compiled-scene writer: headers, vertex records and indices as the reader sees them, and its refusals.
#include "kos_geometry_export_file.h"

#include "kos_compiled_scene_file.h"
#include "kos_error_system.h"
#include "scene_file_fixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

using scene_fixtures::MakeQuad;
using scene_fixtures::ScratchDirectory;

// Writes the objects with the options (count first) and reads the file back.
koCompiledScene WriteAndRead(const ScratchDirectory& directory, const std::vector<koInterchangeObject>& objects,
                             const koGeometryExportOptions* options) {
    const std::string path = directory.File("out.koce");
    koGeometryExportFile file;
    // The checks are EXPECT, not ASSERT, because gtest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_EQ(file.Open(path), 0);
    const int32_t count = static_cast<int32_t>(objects.size());
    // WriteObject adds no object count of its own, so these four bytes have to go in before the
    // first object for the reader to find them.
    EXPECT_EQ(file.WriteCustomData(&count, sizeof(count)), 0);
    for (const koInterchangeObject& object : objects) {
        EXPECT_EQ(file.WriteObject(&object, options), 0);
    }
    EXPECT_EQ(file.Close(), 0);
    koCompiledScene scene;
    koCompiledSceneFile reader;
    EXPECT_EQ(reader.Read(path, &scene), 0);
    return scene;
}

// Vertex data is a plain byte buffer, and vertexSize is in bytes, so a 40-byte record gives 10
// floats and vertex 4 starts 160 bytes after vertexOffset. The vertex number is not checked here;
// keep it below the object's vertex count.
std::vector<float> VertexFloats(const koCompiledScene& scene, const koCompiledSceneObject& object, int vertex) {
    std::vector<float> floats(object.vertexSize / 4);
    std::memcpy(floats.data(), scene.vertexData.data() + object.vertexOffset + vertex * object.vertexSize,
                object.vertexSize);
    return floats;
}

TEST(GeometryExportFile, DefaultOptionsGiveFortyByteVerticesAndTheHeaderFields) {
    ScratchDirectory directory;
    koInterchangeObject quad = MakeQuad();
    quad.index = 3;
    quad.parent = 1;
    quad.position = {1, 2, 3};
    // A vertex record holds one normal and one coordinate per channel, so corners that differ are
    // split before writing. The quad's 4 positions become 5, and the vertex count, byte total and
    // index list below depend on that.
    quad.RipByNormals();
    quad.RipByUVs();
    koInterchangeObject marker;
    marker.name = "marker";
    marker.type = kSceneObjectPlain1;
    const koCompiledScene scene = WriteAndRead(directory, {quad, marker}, nullptr);
    ASSERT_EQ(scene.objects.size(), 2u);

    const koCompiledSceneObject& mesh = scene.objects[0];
    const koSceneObjectHeader& h = mesh.header;
    EXPECT_STREQ(h.name, "quad");
    EXPECT_STREQ(h.materialName, "paint");
    EXPECT_EQ(h.sourceIndex, 3);
    EXPECT_EQ(h.parent, 1);
    EXPECT_EQ(h.extraValue, -1);
    EXPECT_EQ(h.position[2], 3.0f);
    EXPECT_EQ(h.vertexCount, 5);
    EXPECT_EQ(h.faceCount, 2);
    EXPECT_EQ(h.boneCount, 0);
    EXPECT_EQ(h.formatValue, 3);
    EXPECT_EQ(h.vertexFlags, kSceneVertexNormals | kSceneVertexTextureCoordinates);
    EXPECT_EQ(h.textureCoordinateChannels, 1);
    // Each record takes 16 bytes for the position with a trailing 1, 8 for the one texture channel
    // and 16 for the normal with a trailing 0: 40 bytes, or 200 for five vertices.
    EXPECT_EQ(h.vertexBytes, 5 * 40);
    EXPECT_EQ(mesh.vertexSize, 40);
    EXPECT_EQ(h.boundsMin[0], -1.0f);
    EXPECT_EQ(h.boundsMax[1], 1.0f);
    EXPECT_EQ(h.boundsMax[2], 0.0f);

    // The split copy of corner 0 carries the second triangle's coordinate.
    EXPECT_EQ(VertexFloats(scene, mesh, 0), (std::vector<float>{-1, -1, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(VertexFloats(scene, mesh, 4), (std::vector<float>{-1, -1, 0, 1, 0.5f, 0.5f, 0, 0, 1, 0}));
    // The first triangle keeps 0, 1, 2; the second starts at 4, the split copy, where it would
    // otherwise share vertex 0.
    EXPECT_EQ(std::vector<uint16_t>(scene.indices.begin(), scene.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 4, 2, 3}));

    const koSceneObjectHeader& m = scene.objects[1].header;
    EXPECT_EQ(m.vertexCount, 0);
    EXPECT_EQ(m.vertexBytes, 0);
    // Without vertices the bounds stay inverted, minimum above maximum, so merging them with other
    // bounds by min and max changes nothing.
    EXPECT_EQ(m.boundsMin[0], FLT_MAX);
    EXPECT_EQ(m.boundsMax[2], -FLT_MAX);
}

TEST(GeometryExportFile, OptionsChooseTheRecordAndMissingAttributesAreZero) {
    ScratchDirectory directory;
    koInterchangeObject quad = MakeQuad();
    // Both the normals and their faces go, so the object has no normals while the options still
    // ask for them.
    quad.normals.clear();
    quad.normalFaces.clear();
    quad.tangents = {{0, 1, 0}};
    const koGeometryExportOptions options = {true, true, true, 2};
    const koCompiledScene scene = WriteAndRead(directory, {quad}, &options);
    const koCompiledSceneObject& mesh = scene.objects[0];
    // Position 16, two channels of 8 bytes each, normal 16 and tangent 16 make 64 bytes, the 16
    // floats compared below.
    EXPECT_EQ(mesh.vertexSize, 16 + 2 * 8 + 16 + 16);
    // The flags describe the record layout the options chose, not what the object has: the normals
    // flag is set although the normals are zeros.
    EXPECT_EQ(mesh.header.vertexFlags, kSceneVertexNormals | kSceneVertexTangents | kSceneVertexTextureCoordinates);
    // Position, channel 0, channel 1 (the object has none), normal (none), tangent.
    EXPECT_EQ(VertexFloats(scene, mesh, 1), (std::vector<float>{1, -1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
}

TEST(GeometryExportFile, PayloadsOfPlanesAndExtraBlocks) {
    ScratchDirectory directory;
    koInterchangeObject block;
    block.type = kSceneObjectExtraBlock;
    block.extraBlock[35] = 0xEE;
    koInterchangeObject plane;
    plane.type = kSceneObjectPlane;
    const std::string path = directory.File("out.koce");
    koGeometryExportFile file;
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.WriteObject(&block, nullptr), 0);
    ASSERT_EQ(file.WriteObject(&plane, nullptr), 0);
    ASSERT_EQ(file.Close(), 0);
    const std::vector<uint8_t> bytes = scene_fixtures::ReadBytes(path);
    // No count was written, so the size is exactly two headers plus the two payloads. The block's
    // payload follows its header directly, which puts its byte 35 at header size + 35.
    ASSERT_EQ(bytes.size(), 2 * sizeof(koSceneObjectHeader) + kSceneExtraBlockBytes + kScenePlaneBytes);
    EXPECT_EQ(bytes[sizeof(koSceneObjectHeader) + 35], 0xEE);
}

TEST(GeometryExportFile, RefusesWhatItCannotWrite) {
    ScratchDirectory directory;
    koGeometryExportFile file;
    const int32_t word = 0;
    const koInterchangeObject quad = MakeQuad();
    EXPECT_EQ(file.WriteCustomData(&word, 4), koResult::kExportFileNotOpen);
    EXPECT_EQ(file.WriteObject(&quad, nullptr), koResult::kExportFileNotOpen);
    EXPECT_EQ(file.Open(directory.File("missing/dir/out.koce")), koResult::kOpenFileFailed);

    // The failed Open above leaves the same writer object usable for another path.
    ASSERT_EQ(file.Open(directory.File("out.koce")), 0);
    EXPECT_EQ(file.WriteCustomData(nullptr, 4), koResult::kInvalidArgument);
    EXPECT_EQ(file.WriteObject(nullptr, nullptr), koResult::kInvalidArgument);
    const koGeometryExportOptions negative = {false, true, true, -1};
    EXPECT_EQ(file.WriteObject(&quad, &negative), koResult::kInvalidArgument);

    koInterchangeObject tooBig = MakeQuad();
    // No face refers to the added positions, so the count alone decides: one above the limit is
    // refused, the limit itself is accepted.
    tooBig.positions.resize(kSceneMaxMeshVertices + 1);
    EXPECT_EQ(file.WriteObject(&tooBig, nullptr), koResult::kOutOfRange);
    tooBig.positions.resize(kSceneMaxMeshVertices);
    EXPECT_EQ(file.WriteObject(&tooBig, nullptr), 0);

    koInterchangeObject badFace = MakeQuad();
    // The quad has positions 0 to 3, so 4 is the first index outside. The object is rebuilt before
    // the next case so that only one index is wrong at a time; there 5 is the first index past
    // five coordinates.
    badFace.positionFaces[1].corner[2] = 4;
    EXPECT_EQ(file.WriteObject(&badFace, nullptr), koResult::kOutOfRange);
    badFace = MakeQuad();
    badFace.textureCoordinateFaces[0][0].corner[0] = 5;
    EXPECT_EQ(file.WriteObject(&badFace, nullptr), koResult::kOutOfRange);
    EXPECT_EQ(file.Close(), 0);
}

} // namespace
