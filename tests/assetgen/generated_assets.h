// What the asset tests share: where the build's generated assets lie and the compiled packs read back.
#pragma once

#include "kos_compiled_scene_file.h"

#include <string>
#include <vector>

namespace generated_assets {

// The build's asset folder (the one ostra.conf names), with a trailing separator.
inline std::string Directory() {
    return std::string(VNH_BUILD_DIR) + "/assets/";
}

// The packs the game loads, in its loading order.
inline const std::vector<std::string>& PackNames() {
    static const std::vector<std::string> names = {"assets", "assets_dlc", "wvdlc_bld", "font_rubik_extra_bold",
                                                   "font_courier_prime_bold"};
    return names;
}

// A compiled pack of the build; empty when it cannot be read.
inline koCompiledScene ReadPack(const std::string& name) {
    koCompiledScene scene;
    koCompiledSceneFile file;
    file.Read(Directory() + name + ".koce", &scene);
    return scene;
}

// The header of the object named name in scene, or null.
inline const koSceneObjectHeader* FindObject(const koCompiledScene& scene, const std::string& name) {
    for (const koCompiledSceneObject& object : scene.objects) {
        if (name == object.header.name) {
            return &object.header;
        }
    }
    return nullptr;
}

} // namespace generated_assets
