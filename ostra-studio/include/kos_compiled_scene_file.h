// Compiled scene files (".koce"): the object-header record, object types and vertex flags shared by the writer
// (koGeometryExportFile) and the reader, and the reader itself, which checks a whole file against its size and
// the staging bounds and lays its meshes out for one shared vertex buffer and one shared index buffer.
// Main thread (asset loading and compilation); one reader object per thread.
#pragma once

#include "kos_object.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "compiled scene records are stored as laid out in memory");

// Object types of a compiled scene (the interchange file uses the same numbers).
enum koSceneObjectType : int32_t {
    kSceneObjectNone = -1,  // an interchange type outside 0..7
    kSceneObjectMesh = 0,   // vertex data, 16-bit indices and bone indices follow the header
    kSceneObjectPlain1 = 1, // types 1, 2 and 5: a named transform without payload
    kSceneObjectPlain2 = 2,
    kSceneObjectPlane = 3,    // 8 bytes follow; the loader refuses planes
    kSceneObjectInstance = 4, // repeats the mesh named by the instance source
    kSceneObjectPlain5 = 5,
    kSceneObjectIgnored = 6,    // the loader keeps nothing of its header
    kSceneObjectExtraBlock = 7, // a 36-byte block follows
};

// Whether the loader keeps an object's header (types 0 to 5 and 7); other types become empty scene objects.
constexpr bool koIsSceneObjectKept(int32_t type) {
    return type >= kSceneObjectMesh && type <= kSceneObjectExtraBlock && type != kSceneObjectIgnored;
}

// Bits of the header's vertex flags.
enum koSceneVertexFlags : int32_t {
    kSceneVertexNormals = 2,
    kSceneVertexTangents = 4,
    kSceneVertexTextureCoordinates = 8,
};

constexpr int kSceneNameLength = 64;                     // characters, terminator included
constexpr int kSceneExtraBlockBytes = 36;                // payload of type 7: int32, 3 floats, 8 bytes, int32, 2 floats
constexpr int kScenePlaneBytes = 8;                      // payload of type 3: two 32-bit values
constexpr int32_t kSceneFormatValue = 3;                 // written into every header
constexpr int32_t kSceneMaxMeshVertices = 65536;         // reachable by 16-bit indices
constexpr int64_t kSceneStagingIndices = 16'777'216;     // indices of one file (32 MiB of 16-bit indices)
constexpr int64_t kSceneStagingVertexBytes = 67'108'864; // vertex bytes of one file, alignment included

// One object header as stored (252 bytes, little-endian). Names are zero-terminated within their fields.
struct koSceneObjectHeader {
    char name[kSceneNameLength];
    char materialName[kSceneNameLength];
    int32_t sourceIndex;    // the object's index field in the interchange file; not read
    int32_t parent;         // file-local object index, negative for none
    int32_t instanceSource; // type 4: file-local index of the repeated mesh, -1 none
    int32_t extraValue;     // written -1
    int32_t type;           // koSceneObjectType
    float position[3];
    float rotation[3]; // degrees about x, y, z
    float value[4];    // the interchange object's four-float value, carried as is
    float scale[3];
    float boundsMin[3];                // of a mesh's positions; FLT_MAX each when there are none
    float boundsMax[3];                // -FLT_MAX each when there are none
    int32_t textureCoordinateChannels; // (u, v) pairs per vertex
    int32_t vertexCount;               // 0 for objects other than meshes
    int32_t faceCount;                 // triangles; 0 for objects other than meshes
    int32_t boneCount;                 // bone indices in the payload; the writer writes 0
    int32_t formatValue;               // kSceneFormatValue
    int32_t vertexFlags;               // koSceneVertexFlags
    int32_t vertexBytes;               // byte length of the vertex data in the payload
};
static_assert(sizeof(koSceneObjectHeader) == 252, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, sourceIndex) == 128, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, position) == 148, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, value) == 172, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, boundsMin) == 200, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, textureCoordinateChannels) == 224, "compiled scene object header");
static_assert(offsetof(koSceneObjectHeader, vertexBytes) == 248, "compiled scene object header");

// One object as read, with where its mesh data landed in the scene's shared arrays.
struct koCompiledSceneObject {
    koSceneObjectHeader header = {}; // names terminated; parent < 0 stored as -1
    int32_t vertexSize = 0;          // bytes per vertex of a mesh; 0 for an empty mesh and other types
    int32_t vertexOffset = 0;        // bytes into vertexData, a multiple of vertexSize
    int32_t firstIndex = 0;          // into indices
    int32_t firstBone = 0;           // into bones
    std::array<uint8_t, kSceneExtraBlockBytes> extraBlock = {}; // type 7
};

// The whole contents of one compiled scene file, checked.
struct koCompiledScene {
    std::vector<koCompiledSceneObject> objects;
    std::vector<uint8_t> vertexData; // every mesh's vertices, each mesh aligned to its vertex size
    std::vector<uint16_t> indices;   // every mesh's indices, positions in the mesh's own vertex list
    std::vector<int32_t> bones;      // file-local object indices
    bool stoppedAtPlane = false;     // the last object is a plane and nothing after it was read
};

// Reads compiled scene files. Every count, size and offset is checked against the bytes left in the file and
// against the staging bounds, and every reference against the file's objects, before anything is kept:
//   52  the file cannot be opened, is truncated or is inconsistent (sizes, counts, references, parent cycles);
//   4   memory ran out;
//   56  a plane was met ("Planes not supported."): the scene holds the objects up to and including it.
// On 52 and 4 the scene is left empty.
class koCompiledSceneFile : public koObject {
public:
    koCompiledSceneFile() : koObject("COMPILED_SCENE_FILE") {}

    int Read(const std::string& path, koCompiledScene* scene); // UTF-8 path
    int ReadMemory(const uint8_t* data, std::size_t size, koCompiledScene* scene);
};
