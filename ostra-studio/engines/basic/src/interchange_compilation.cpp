// Compilation of interchange files (".oxf") into compiled scene files (".koce"). Used by the asset generator;
// the game never compiles. One thread at a time.
#include "asset_manager.h"

#include "kos_error_system.h"
#include "kos_geometry_export_file.h"
#include "kos_interchange_file_0_1.h"
#include "kos_text_encoding.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace obasic {

namespace {

// The destination exists and was written no earlier than the source.
bool IsUpToDate(const std::string& source, const std::string& destination) {
    std::error_code error;
    const auto destinationTime = std::filesystem::last_write_time(destination, error);
    if (error) {
        return false;
    }
    const auto sourceTime = std::filesystem::last_write_time(source, error);
    return !error && destinationTime >= sourceTime;
}

// Maps a file-local reference among all objects to one among the kept objects: negative stays none (-1), an
// object left out becomes none. False for a reference beyond the file.
bool RenumberReference(int32_t* reference, const std::vector<int32_t>& keptIndex) {
    if (*reference < 0) {
        *reference = -1;
        return true;
    }
    if (static_cast<std::size_t>(*reference) >= keptIndex.size()) {
        return false;
    }
    *reference = keptIndex[*reference];
    return true;
}

// Reads every object of an open file, keeping those of known types with their references renumbered.
int ReadKeptObjects(koInterchangeFile0_1& file, std::vector<koInterchangeObject>* kept) {
    std::vector<int32_t> keptIndex(file.GetObjectCount(), -1);
    for (int32_t i = 0; i < file.GetObjectCount(); ++i) {
        koInterchangeObject object;
        const int code = file.ReadObject(&object);
        if (code != 0) {
            return code;
        }
        if (object.type != kSceneObjectNone) {
            keptIndex[i] = static_cast<int32_t>(kept->size());
            kept->push_back(std::move(object));
        }
    }
    for (koInterchangeObject& object : *kept) {
        if (!RenumberReference(&object.parent, keptIndex) || !RenumberReference(&object.instanceSource, keptIndex)) {
            return koResult::kOpenFileFailed;
        }
    }
    return 0;
}

// Writes the objects, fixed up for the compiled format, to path.
int WriteCompiledFile(const std::string& path, std::vector<koInterchangeObject>& objects, float scale) {
    koGeometryExportFile output;
    int code = output.Open(path);
    const int32_t count = static_cast<int32_t>(objects.size());
    if (code == 0) {
        code = output.WriteCustomData(&count, sizeof(count));
    }
    for (std::size_t i = 0; code == 0 && i < objects.size(); ++i) {
        koInterchangeObject& object = objects[i];
        if (object.type == kSceneObjectMesh) {
            object.RipByNormals();
            object.RipByUVs();
        }
        object.Scale(scale);
        code = output.WriteObject(&object, nullptr);
    }
    const int closeCode = output.Close();
    return (code != 0) ? code : closeCode;
}

} // namespace

int AssetManager::CompileInterchangeFile(const wchar_t* sourcePath, const wchar_t* destinationPath, float scale,
                                         bool force) {
    if (sourcePath == nullptr || destinationPath == nullptr) {
        return Raise(koResult::kInvalidArgument, __LINE__);
    }
    const std::string source = koWideToUtf8(std::wstring(sourcePath) + L".oxf");
    const std::string destination = koWideToUtf8(std::wstring(destinationPath) + L".koce");

    koInterchangeFile0_1 file;
    int code = file.Open(source);
    if (code != 0) {
        return code;
    }
    if (!file.GetForce() && !force && IsUpToDate(source, destination)) {
        file.Close();
        return 0;
    }
    std::vector<koInterchangeObject> kept;
    code = ReadKeptObjects(file, &kept);
    file.Close();
    if (code != 0) {
        return Raise(code, __LINE__);
    }
    if (kept.empty()) {
        return Raise(koResult::kInvalidState, __LINE__, "nothing to compile");
    }

    // Written beside the destination and moved over it only when complete, so a failed compilation never
    // leaves a damaged file that would later pass for up to date.
    const std::string partial = destination + ".part";
    code = WriteCompiledFile(partial, kept, scale);
    if (code == 0 && std::rename(partial.c_str(), destination.c_str()) != 0) {
        code = koResult::kOpenFileFailed;
    }
    if (code != 0) {
        std::remove(partial.c_str());
    }
    return Raise(code, __LINE__);
}

} // namespace obasic
