// A mesh of a loaded scene file: where it lies in the file's shared vertex and index buffers. Main thread; lives
// as long as the asset manager that holds it.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <vector>

class koGPUBuffer;

namespace obasic {

class AssetManager;

class ModelAsset : public koObject {
public:
    static constexpr int kNameLength = 64; // characters, terminator included

    ModelAsset() : koObject("MODEL_ASSET") {}

    char name[kNameLength] = {};
    void* material = nullptr;            // always null
    koGPUBuffer* vertexBuffer = nullptr; // the file's shared buffers; null when not uploaded or released
    koGPUBuffer* indexBuffer = nullptr;
    std::vector<int32_t> bones; // indices in the manager's scene-object list
    int32_t baseVertex = 0;     // first vertex, in vertices of vertexSize bytes
    int32_t baseIndex = 0;      // first index in the shared index buffer
    int32_t faceCount = 0;      // triangles
    int32_t vertexCount = 0;
    int32_t textureCoordinateChannels = 0;
    int32_t vertexSize = 0;               // bytes per vertex; 0 for a mesh without vertices
    AssetManager* assetManager = nullptr; // the owner
};

} // namespace obasic
