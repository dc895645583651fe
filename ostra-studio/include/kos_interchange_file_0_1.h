// Interchange scene files (".oxf", format 0.1): the object record with its vertex-splitting and scaling
// fix-ups, the reader the compilation uses, and the writer the asset generator uses. Main thread or a tool;
// each object is used by one thread at a time.
#pragma once

#include "kos_compiled_scene_file.h"
#include "kos_object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct koFloat2 {
    float x = 0.0f;
    float y = 0.0f;
};
struct koFloat3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
// One attribute index per corner of a triangle.
struct koIndexTriple {
    int32_t corner[3] = {};
};
static_assert(sizeof(koFloat2) == 8 && sizeof(koFloat3) == 12 && sizeof(koIndexTriple) == 12, "stored as read");

constexpr uint32_t kInterchangeMagic = 0x000FEA4A;
constexpr int kInterchangeNameLength = 256; // bytes per name field, terminator included

// The 20-byte file header.
struct koInterchangeHeader {
    uint32_t magic;
    int32_t majorVersion; // 0
    int32_t minorVersion; // 1
    uint32_t headerValue; // the authoring tool's; carried
    int32_t force;        // non-zero: a compilation always rewrites the compiled file
};
static_assert(sizeof(koInterchangeHeader) == 20, "interchange file header");

// The fixed part of an object record: names, four integers and the transform.
struct koInterchangeObjectRecord {
    char name[kInterchangeNameLength];
    char materialName[kInterchangeNameLength];
    int32_t index;          // the authoring tool's; carried
    int32_t parent;         // file-local object index, negative for none
    int32_t instanceSource; // file-local object index, -1 for none
    int32_t type;           // koSceneObjectType
    float position[3];
    float rotation[3]; // degrees about x, y, z
    float value[4];
    float scale[3];
};
static_assert(sizeof(koInterchangeObjectRecord) == 580, "interchange object record");

// One object of an interchange file. A mesh's face lists run in parallel: face f has positionFaces[f] and, when
// the list is not empty, normalFaces[f], tangentFaces[f] and textureCoordinateFaces[channel][f].
class koInterchangeObject {
public:
    std::string name; // at most 255 bytes are stored
    std::string materialName;
    int32_t type = kSceneObjectNone;
    int32_t index = 0;
    int32_t parent = -1;
    int32_t instanceSource = -1;
    koFloat3 position;
    koFloat3 rotation; // degrees about x, y, z
    float value[4] = {};
    koFloat3 scale = {1.0f, 1.0f, 1.0f};

    std::vector<koFloat3> positions;
    std::vector<std::vector<koFloat2>> textureCoordinates; // one list per channel
    std::vector<koFloat3> normals;
    std::vector<koFloat3> tangents;
    std::vector<koIndexTriple> positionFaces;
    std::vector<koIndexTriple> normalFaces;
    std::vector<koIndexTriple> tangentFaces;
    std::vector<std::vector<koIndexTriple>> textureCoordinateFaces; // one list per channel

    std::array<uint8_t, kSceneExtraBlockBytes> extraBlock = {}; // type 7
    int32_t planeValues[2] = {};                                // type 3; nothing reads them from a file

    // Splits positions so that every position a face corner uses is paired with one attribute index of the set
    // (parallel to positionFaces). Copies are appended; only positionFaces changes. Corners whose position
    // index is out of range, and faces beyond the set's length, are left alone.
    void RipByIndexSet(const std::vector<koIndexTriple>& attributeFaces);
    void RipByNormals();
    void RipByUVs(); // each texture-coordinate channel in turn
    // Multiplies every position and the object's own position (not its scale field) by factor.
    void Scale(float factor);

    // Whether every corner of faces indexes a list of count entries (true for no faces).
    static bool IndicesInRange(const std::vector<koIndexTriple>& faces, std::size_t count);
};

// Reads an interchange file. Every count is checked against the bytes left in the file and every face index
// against its list, so a truncated or inconsistent file gives 52 and never a partly filled object.
class koInterchangeFile0_1 : public koObject {
public:
    koInterchangeFile0_1() : koObject("INTERCHANGE_FILE") {}

    // Opens a file (UTF-8 path) unless one is open (then 0) and reads its header and object count:
    // 52 cannot be opened, too short, or a count the file cannot hold; 53 wrong magic; 54 not version 0.1.
    // The file is closed again on every failure.
    int Open(const std::string& path);
    // The same over a copy of size bytes (tests and fuzzing).
    int OpenMemory(const uint8_t* data, std::size_t size);
    // Reads the next object record into object, replacing its contents. 8 when no file is open; 52 when the
    // record is truncated or a count or face index is out of range (object then holds defaults).
    int ReadObject(koInterchangeObject* object);
    int Close(); // 0; header value back to -1

    bool IsOpen() const { return stream != nullptr; }
    int64_t GetHeaderValue() const { return headerValue; } // -1 when no file is open
    int32_t GetObjectCount() const { return objectCount; }
    bool GetForce() const { return force; }

private:
    int OpenStream(std::unique_ptr<std::istream> opened, uint64_t size);
    bool ReadBytes(void* destination, uint64_t size);
    bool ReadMesh(koInterchangeObject* object);

    std::unique_ptr<std::istream> stream;
    uint64_t remaining = 0; // bytes left after the read position
    int64_t headerValue = -1;
    int32_t objectCount = 0;
    bool force = false;
};

// Writes an interchange file: header, object count (filled in by Close) and object records.
class koInterchangeFileWriter0_1 : public koObject {
public:
    koInterchangeFileWriter0_1() : koObject("INTERCHANGE_FILE_WRITER") {}
    ~koInterchangeFileWriter0_1() { Close(); }

    // Creates or truncates the file (UTF-8 path) and writes the header; 52 when it cannot be opened.
    int Open(const std::string& path, uint32_t headerValue, bool force);
    // 48 when no file is open; 1 when a face list's length is neither 0 (written as zero indices) nor the
    // face count, or there are more texture-coordinate face lists than channels; 52 when writing fails.
    int WriteObject(const koInterchangeObject& object);
    // Writes the object count and closes; 52 when any write failed. 0 when nothing was open.
    int Close();

private:
    void WriteMesh(const koInterchangeObject& object);

    std::ofstream stream;
    int32_t objectCount = 0;
};
