// One asset pack of the asset generator: objects collected in order, written as an interchange file and compiled
// into the compiled scene file the game loads. One thread.
#pragma once

#include "kos_interchange_file_0_1.h"

#include <string>
#include <vector>

namespace assetgen {

class AssetPack {
public:
    explicit AssetPack(std::string name) : name(std::move(name)) {}

    void Add(koInterchangeObject object) { objects.push_back(std::move(object)); }

    // Writes directory/<name>.oxf and compiles it into directory/<name>.koce with the engine's compiler.
    // False, with a message on standard error, when either step fails.
    bool Write(const std::string& directory) const;

    const std::string name;

private:
    std::vector<koInterchangeObject> objects;
};

} // namespace assetgen
