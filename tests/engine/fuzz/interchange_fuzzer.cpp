// Fuzzes the interchange reader and the compilation steps behind it. The input describes a few objects (counts,
// indices and values chosen by the bytes, often out of range), which the writer stores as a file; the file is
// then damaged once (cut short, or one 32-bit word overwritten) as the input says. Whatever the reader accepts
// is split, scaled and written as a compiled scene file, which must read back.
#include "kos_compiled_scene_file.h"
#include "kos_error_system.h"
#include "kos_geometry_export_file.h"
#include "kos_interchange_file_0_1.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Hands out the input's bytes as small numbers; zeros once it is used up.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | Byte();
        }
        return value;
    }
    int32_t Below(int32_t limit) { return static_cast<int32_t>(Byte() % limit); } // 0..limit-1
    float Value() { return static_cast<float>(static_cast<int8_t>(Byte())) * 0.25f; }

private:
    uint8_t Byte() { return (at < size) ? data[at++] : 0; }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

std::vector<koIndexTriple> Faces(Input& in, int32_t faceCount, int32_t listSize) {
    std::vector<koIndexTriple> faces(faceCount);
    for (koIndexTriple& face : faces) {
        for (int32_t& corner : face.corner) {
            corner = in.Below(listSize + 2) - 1; // -1 and listSize lie outside the list
        }
    }
    return faces;
}

std::vector<koFloat3> Points(Input& in, int32_t count) {
    std::vector<koFloat3> points(count);
    for (koFloat3& p : points) {
        p = {in.Value(), in.Value(), in.Value()};
    }
    return points;
}

koInterchangeObject MakeObject(Input& in, int32_t objectCount) {
    koInterchangeObject object;
    object.name = std::string(in.Below(4), 'n');
    object.type = in.Below(10) - 1;
    object.parent = in.Below(objectCount + 2) - 1;
    object.instanceSource = in.Below(objectCount + 2) - 1;
    object.position = {in.Value(), in.Value(), in.Value()};
    object.rotation = {in.Value() * 90.0f, in.Value() * 90.0f, in.Value() * 90.0f};
    object.scale = {in.Value(), in.Value(), in.Value()};
    if (object.type == kSceneObjectExtraBlock) {
        object.extraBlock[0] = static_cast<uint8_t>(in.Below(256));
    }
    if (object.type != kSceneObjectMesh) {
        return object;
    }
    object.positions = Points(in, in.Below(8));
    object.normals = Points(in, in.Below(3));
    object.tangents = Points(in, in.Below(3));
    const int32_t faceCount = in.Below(6);
    object.positionFaces = Faces(in, faceCount, static_cast<int32_t>(object.positions.size()));
    object.normalFaces = Faces(in, faceCount, static_cast<int32_t>(object.normals.size()));
    object.tangentFaces = Faces(in, faceCount, static_cast<int32_t>(object.tangents.size()));
    object.textureCoordinates.resize(in.Below(3));
    for (std::vector<koFloat2>& channel : object.textureCoordinates) {
        channel.resize(in.Below(5));
        for (koFloat2& uv : channel) {
            uv = {in.Value(), in.Value()};
        }
        object.textureCoordinateFaces.push_back(Faces(in, faceCount, static_cast<int32_t>(channel.size())));
    }
    return object;
}

std::string ScratchPath(const char* extension) {
    return "/tmp/vnh_interchange_fuzz_" + std::to_string(getpid()) + extension;
}

std::vector<uint8_t> WrittenFile(Input& in) {
    const std::string path = ScratchPath(".oxf");
    koInterchangeFileWriter0_1 writer;
    Check(writer.Open(path, in.Word(), false) == 0);
    const int32_t objectCount = in.Below(4);
    for (int32_t i = 0; i < objectCount; ++i) {
        Check(writer.WriteObject(MakeObject(in, objectCount)) == 0);
    }
    Check(writer.Close() == 0);
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    const uint32_t damage = in.Below(3); // 0 none, 1 cut short, 2 one word overwritten
    const size_t offset = bytes.empty() ? 0 : in.Word() % bytes.size();
    if (damage == 1) {
        bytes.resize(offset);
    } else if (damage == 2 && offset + 4 <= bytes.size()) {
        const uint32_t word = in.Word();
        std::memcpy(bytes.data() + offset, &word, sizeof(word));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::vector<uint8_t> bytes = WrittenFile(in);
    koInterchangeFile0_1 file;
    if (file.OpenMemory(bytes.data(), bytes.size()) != 0) {
        return 0;
    }
    const std::string compiledPath = ScratchPath(".koce");
    koGeometryExportFile output;
    Check(output.Open(compiledPath) == 0);
    const int32_t count = file.GetObjectCount();
    Check(output.WriteCustomData(&count, sizeof(count)) == 0);
    for (int32_t i = 0; i < count; ++i) {
        koInterchangeObject object;
        if (file.ReadObject(&object) != 0) {
            return 0;
        }
        if (object.type == kSceneObjectMesh) {
            const size_t positions = object.positions.size();
            object.RipByNormals();
            object.RipByUVs();
            Check(object.positions.size() >= positions);
        }
        object.Scale(0.5f);
        // The compilation renumbers references; here they are cleared, the reader's checks of them being
        // fuzzed on their own.
        object.parent = -1;
        object.instanceSource = -1;
        Check(output.WriteObject(&object, nullptr) == 0); // what the reader accepts compiles
    }
    Check(output.Close() == 0);
    koCompiledScene scene;
    koCompiledSceneFile reader;
    const int code = reader.Read(compiledPath, &scene);
    Check(code == 0 || code == koResult::kUnsupportedSceneObject);
    return 0;
}
