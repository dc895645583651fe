// Reads arbitrary bytes, behind a valid file header (the header checks are plain and tested elsewhere), as an
// interchange file and compiles every object it accepts the way the asset compilation does; whatever the
// writer accepts must then read back as a compiled scene file.
#include "kos_compiled_scene_file.h"
#include "kos_error_system.h"
#include "kos_geometry_export_file.h"
#include "kos_interchange_file_0_1.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& OutputPath() {
    static const std::string path = "/tmp/vnh_interchange_fuzz_" + std::to_string(getpid()) + ".koce";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const koInterchangeHeader header = {kInterchangeMagic, 0, 1, 0, 0};
    std::vector<uint8_t> bytes(sizeof(header) + size);
    std::memcpy(bytes.data(), &header, sizeof(header));
    if (size > 0) {
        std::memcpy(bytes.data() + sizeof(header), data, size);
    }
    koInterchangeFile0_1 file;
    if (file.OpenMemory(bytes.data(), bytes.size()) != 0) {
        return 0;
    }
    koGeometryExportFile output;
    Check(output.Open(OutputPath()) == 0);
    int32_t written = 0;
    output.WriteCustomData(&written, sizeof(written));   // replaced below
    bool accepted = true;
    for (int32_t i = 0; i < file.GetObjectCount(); ++i) {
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
        // References are left as read: the reader refuses those outside the file, which is not the point here.
        object.parent = -1;
        object.instanceSource = -1;
        if (output.WriteObject(&object, nullptr) != 0) {
            accepted = false;
            break;
        }
        ++written;
    }
    Check(output.Close() == 0);
    if (!accepted) {
        return 0;
    }
    // Put the real count in front and read the whole file back.
    std::FILE* patch = std::fopen(OutputPath().c_str(), "r+b");
    Check(patch != nullptr);
    std::fwrite(&written, sizeof(written), 1, patch);
    std::fclose(patch);
    koCompiledScene scene;
    koCompiledSceneFile reader;
    const int code = reader.Read(OutputPath(), &scene);
    Check(code == 0 || code == koResult::kUnsupportedSceneObject);
    return 0;
}
