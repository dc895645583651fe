// What the asset tests share: where the build's generated assets lie and the compiled packs read back.
#pragma once

#include "kos_compiled_scene_file.h"

#include <cstring>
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

// The x and y of every vertex of the mesh named name in scene (a vertex starts with its position as floats);
// empty when there is no such mesh.
struct Point2 {
    double x;
    double y;
};
inline std::vector<Point2> MeshPoints(const koCompiledScene& scene, const std::string& name) {
    std::vector<Point2> points;
    for (const koCompiledSceneObject& object : scene.objects) {
        if (name != object.header.name || object.vertexSize == 0) {
            continue;
        }
        for (int32_t v = 0; v < object.header.vertexCount; ++v) {
            float xy[2];
            std::memcpy(xy, &scene.vertexData[object.vertexOffset + static_cast<std::size_t>(v) * object.vertexSize],
                        sizeof(xy));
            points.push_back({xy[0], xy[1]});
        }
    }
    return points;
}

} // namespace generated_assets
