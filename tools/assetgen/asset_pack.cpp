// One asset pack: interchange file out, compiled scene file through the engine's own compiler.
#include "asset_pack.h"

#include "asset_manager.h"

#include <cstdio>
#include <filesystem>

namespace assetgen {

// Streams the collected objects, in the order they were added, into the .oxf file, then has the
// engine's compiler turn it into the scene. A failed write returns before the compiler runs.
bool AssetPack::Write(const std::string& directory) const {
    const std::string base = directory + "/" + name;
    koInterchangeFileWriter0_1 writer;
    int code = writer.Open(base + ".oxf", 0, true);
    for (std::size_t i = 0; code == 0 && i < objects.size(); ++i) {
        code = writer.WriteObject(objects[i]);
    }
    // Close runs even when Open or WriteObject failed. The earliest non-zero code is the one
    // reported, so a close error counts only after clean writes.
    const int closeCode = writer.Close();
    code = (code != 0) ? code : closeCode;
    if (code != 0) {
        std::fprintf(stderr, "assetgen: cannot write %s.oxf (code %d)\n", base.c_str(), code);
        return false;
    }
    obasic::AssetManager compiler;
    const std::wstring widePath = std::filesystem::path(base).wstring();
    code = compiler.CompileInterchangeFile(widePath.c_str(), widePath.c_str(), 1.0f, true);
    if (code != 0) {
        std::fprintf(stderr, "assetgen: cannot compile %s.oxf (code %d)\n", base.c_str(), code);
        return false;
    }
    return true;
}

} // namespace assetgen
