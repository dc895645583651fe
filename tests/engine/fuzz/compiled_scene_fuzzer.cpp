// Reads arbitrary bytes as a compiled scene file. A refused file must leave the scene empty; an accepted one must
// keep every mesh, index, bone and parent inside what the scene holds, which is what the asset manager relies on
// when it turns the scene into models and scene objects.
#include "kos_compiled_scene_file.h"
#include "kos_error_system.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckScene(const koCompiledScene& scene) {
    const int64_t count = static_cast<int64_t>(scene.objects.size());
    for (int64_t n = 0; n < count; ++n) {
        const koCompiledSceneObject& object = scene.objects[n];
        const koSceneObjectHeader& header = object.header;
        Check(header.name[kSceneNameLength - 1] == '\0' && header.materialName[kSceneNameLength - 1] == '\0');
        Check(header.parent >= -1 && header.parent < count);
        // Parent chains end within count steps.
        int64_t at = header.parent;
        for (int64_t steps = 0; at >= 0; ++steps) {
            Check(steps < count);
            at = scene.objects[at].header.parent;
        }
        if (header.type != kSceneObjectMesh) {
            continue;
        }
        Check(header.vertexCount == 0 || (object.vertexSize >= 16 && object.vertexOffset % object.vertexSize == 0));
        Check(static_cast<uint64_t>(object.vertexOffset) + static_cast<uint64_t>(header.vertexBytes) <=
              scene.vertexData.size());
        Check(static_cast<uint64_t>(object.firstIndex) + 3 * static_cast<uint64_t>(header.faceCount) <=
              scene.indices.size());
        for (int64_t i = 0; i < 3 * static_cast<int64_t>(header.faceCount); ++i) {
            Check(scene.indices[object.firstIndex + i] < header.vertexCount);
        }
        Check(static_cast<uint64_t>(object.firstBone) + static_cast<uint64_t>(header.boneCount) <= scene.bones.size());
    }
    for (int32_t bone : scene.bones) {
        Check(bone >= 0 && bone < count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    koCompiledScene scene;
    koCompiledSceneFile reader;
    const int code = reader.ReadMemory(data, size, &scene);
    if (code == 0 || code == koResult::kUnsupportedSceneObject) {
        CheckScene(scene);
    } else {
        Check(scene.objects.empty() && scene.vertexData.empty() && scene.indices.empty() && scene.bones.empty());
    }
    return 0;
}
