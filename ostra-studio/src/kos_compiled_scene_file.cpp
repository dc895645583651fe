// Reader of compiled scene files: one pass over the file that checks every record before keeping it, then a
// check of the parent links. Main thread.
#include "kos_compiled_scene_file.h"

#include "kos_error_system.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kCompiledSceneFileSourceFile = "kos_compiled_scene_file";

// Bytes of a file or of memory, read front to back; knows how many are left.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies size bytes; false (nothing promised about destination) when fewer are left or reading fails.
    virtual bool Read(void* destination, uint64_t size) = 0;
    uint64_t Remaining() const { return remaining; }

protected:
    uint64_t remaining = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, std::size_t size) : data(data) { remaining = (data != nullptr) ? size : 0; }

    bool Read(void* destination, uint64_t size) override {
        if (size > remaining) {
            return false;
        }
        if (size == 0) {
            return true; // destination may be the null data of an empty list
        }
        std::memcpy(destination, data, size);
        data += size;
        remaining -= size;
        return true;
    }

private:
    const uint8_t* data;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path) {
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return;
        }
        if (std::fseek(file, 0, SEEK_END) != 0) {
            Close();
            return;
        }
        const long length = std::ftell(file);
        if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
            Close();
            return;
        }
        remaining = static_cast<uint64_t>(length);
    }
    ~FileSource() override { Close(); }

    bool IsOpen() const { return file != nullptr; }

    bool Read(void* destination, uint64_t size) override {
        if (size > remaining || (size > 0 && std::fread(destination, 1, size, file) != size)) {
            return false;
        }
        remaining -= size;
        return true;
    }

private:
    void Close() {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }

    std::FILE* file = nullptr;
};

constexpr int kBadFile = koResult::kOpenFileFailed;

// A file-local reference: negative means none (-1), otherwise it must name one of the file's objects.
bool NormalizeReference(int32_t* reference, int32_t objectCount) {
    if (*reference < 0) {
        *reference = -1;
        return true;
    }
    return *reference < objectCount;
}

bool ReadMesh(ByteSource& source, int32_t objectCount, koCompiledSceneObject* object, koCompiledScene* scene) {
    const koSceneObjectHeader& header = object->header;
    if (header.vertexCount < 0 || header.faceCount < 0 || header.boneCount < 0 || header.vertexBytes < 0) {
        return false;
    }
    if (header.vertexCount == 0) {
        if (header.vertexBytes != 0 || header.faceCount != 0) {
            return false;
        }
    } else {
        if (header.vertexBytes % header.vertexCount != 0) {
            return false;
        }
        object->vertexSize = header.vertexBytes / header.vertexCount;
        // At least the position (four floats), and whole floats.
        if (object->vertexSize < 16 || object->vertexSize % 4 != 0) {
            return false;
        }
    }

    const uint64_t vertexBytes = static_cast<uint64_t>(header.vertexBytes);
    uint64_t offset = scene->vertexData.size();
    if (object->vertexSize > 0) {
        offset = (offset + object->vertexSize - 1) / object->vertexSize * object->vertexSize;
    }
    if (vertexBytes > source.Remaining() || offset + vertexBytes > static_cast<uint64_t>(kSceneStagingVertexBytes)) {
        return false;
    }
    scene->vertexData.resize(offset + vertexBytes);
    if (!source.Read(scene->vertexData.data() + offset, vertexBytes)) {
        return false;
    }
    object->vertexOffset = static_cast<int32_t>(offset);

    const uint64_t indexCount = 3 * static_cast<uint64_t>(header.faceCount);
    const uint64_t firstIndex = scene->indices.size();
    if (indexCount * sizeof(uint16_t) > source.Remaining() ||
        firstIndex + indexCount > static_cast<uint64_t>(kSceneStagingIndices)) {
        return false;
    }
    scene->indices.resize(firstIndex + indexCount);
    if (!source.Read(scene->indices.data() + firstIndex, indexCount * sizeof(uint16_t))) {
        return false;
    }
    for (uint64_t i = firstIndex; i < firstIndex + indexCount; ++i) {
        if (scene->indices[i] >= header.vertexCount) {
            return false;
        }
    }
    object->firstIndex = static_cast<int32_t>(firstIndex);

    const uint64_t boneCount = static_cast<uint64_t>(header.boneCount);
    const uint64_t firstBone = scene->bones.size();
    if (boneCount * sizeof(int32_t) > source.Remaining()) {
        return false;
    }
    scene->bones.resize(firstBone + boneCount);
    if (!source.Read(scene->bones.data() + firstBone, boneCount * sizeof(int32_t))) {
        return false;
    }
    for (uint64_t i = firstBone; i < firstBone + boneCount; ++i) {
        if (scene->bones[i] < 0 || scene->bones[i] >= objectCount) {
            return false;
        }
    }
    object->firstBone = static_cast<int32_t>(firstBone);
    return true;
}

// Reads the payload of one object and checks its references; false for a bad record.
bool ReadObject(ByteSource& source, int32_t objectCount, koCompiledSceneObject* object, koCompiledScene* scene) {
    koSceneObjectHeader& header = object->header;
    header.name[kSceneNameLength - 1] = '\0';
    header.materialName[kSceneNameLength - 1] = '\0';
    if (!koIsSceneObjectKept(header.type)) {
        header.parent = -1; // nothing of the header is used
        return true;
    }
    if (!NormalizeReference(&header.parent, objectCount)) {
        return false;
    }
    switch (header.type) {
    case kSceneObjectMesh:
        return ReadMesh(source, objectCount, object, scene);
    case kSceneObjectInstance:
        return NormalizeReference(&header.instanceSource, objectCount);
    case kSceneObjectExtraBlock:
        return source.Read(object->extraBlock.data(), object->extraBlock.size());
    default:
        return true; // no payload; a plane's is never read
    }
}

// False when a chain of parents loops. Parents and instance sources outside the objects read (after a plane)
// are cleared first, so every reference kept names a kept object.
bool CheckParents(std::vector<koCompiledSceneObject>& objects) {
    const int32_t count = static_cast<int32_t>(objects.size());
    for (koCompiledSceneObject& object : objects) {
        for (int32_t* reference : {&object.header.parent, &object.header.instanceSource}) {
            if (*reference >= count) {
                *reference = -1;
            }
        }
    }
    // 0 unvisited, 1 on the chain being walked, 2 known to end at a root.
    std::vector<uint8_t> state(objects.size(), 0);
    for (int32_t start = 0; start < count; ++start) {
        int32_t at = start;
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            at = objects[at].header.parent;
        }
        if (at >= 0 && state[at] == 1) {
            return false;
        }
        for (at = start; at >= 0 && state[at] == 1; at = objects[at].header.parent) {
            state[at] = 2;
        }
    }
    return true;
}

int Parse(ByteSource& source, koCompiledScene* scene) {
    int32_t objectCount = 0;
    if (!source.Read(&objectCount, sizeof(objectCount)) || objectCount < 0 ||
        static_cast<uint64_t>(objectCount) > source.Remaining() / sizeof(koSceneObjectHeader)) {
        return kBadFile;
    }
    for (int32_t n = 0; n < objectCount; ++n) {
        koCompiledSceneObject object;
        if (!source.Read(&object.header, sizeof(object.header)) || !ReadObject(source, objectCount, &object, scene)) {
            return kBadFile;
        }
        scene->objects.push_back(object);
        if (object.header.type == kSceneObjectPlane) {
            scene->stoppedAtPlane = true;
            break;
        }
    }
    if (!CheckParents(scene->objects)) {
        return kBadFile;
    }
    return scene->stoppedAtPlane ? static_cast<int>(koResult::kUnsupportedSceneObject) : 0;
}

// Parses into a fresh scene; on 52 or 4 the scene is left empty.
int ParseInto(ByteSource& source, koCompiledScene* scene) {
    *scene = koCompiledScene();
    int code = 0;
    try {
        code = Parse(source, scene);
    } catch (const std::bad_alloc&) {
        code = koResult::kOutOfMemory;
    }
    if (code != 0 && code != koResult::kUnsupportedSceneObject) {
        *scene = koCompiledScene();
    }
    return code;
}

// Raises the outcome of a read with the reader as object; a plane gets its sentence.
int Report(koObject* reader, int code, int line) {
    const char* message = (code == koResult::kUnsupportedSceneObject) ? "Planes not supported." : nullptr;
    return koErrorSystem::GetInstance().RaiseError(code, line, reader, kCompiledSceneFileSourceFile, message);
}

} // namespace

int koCompiledSceneFile::Read(const std::string& path, koCompiledScene* scene) {
    if (scene == nullptr) {
        return Report(this, koResult::kInvalidArgument, __LINE__);
    }
    FileSource source(path);
    if (!source.IsOpen()) {
        *scene = koCompiledScene();
        return Report(this, koResult::kOpenFileFailed, __LINE__);
    }
    return Report(this, ParseInto(source, scene), __LINE__);
}

int koCompiledSceneFile::ReadMemory(const uint8_t* data, std::size_t size, koCompiledScene* scene) {
    if (scene == nullptr) {
        return Report(this, koResult::kInvalidArgument, __LINE__);
    }
    MemorySource source(data, size);
    return Report(this, ParseInto(source, scene), __LINE__);
}
