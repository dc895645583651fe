// Seam for the asset manager: the model record the draw queue reads and the manager object the engine owns and
// releases at shutdown. The full manager (scene files, textures, sounds) builds on these. Main thread only.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koGPUBuffer;

class OstraEngine;

namespace obasic {

class AssetManager;

// A mesh inside a loaded scene file's shared GPU buffers.
class ModelAsset : public koObject {
public:
    static constexpr int kNameLength = 64;       // characters, terminator included

    ModelAsset() : koObject("MODEL_ASSET") {}

    char name[kNameLength] = {};
    void* material = nullptr;                    // always null
    koGPUBuffer* vertexBuffer = nullptr;         // null when the file was not uploaded
    koGPUBuffer* indexBuffer = nullptr;
    int32_t boneCapacity = 0;
    int32_t boneCount = 0;
    int32_t* bones = nullptr;
    int32_t baseVertex = 0;                      // vertices of vertexSize bytes
    int32_t baseIndex = 0;
    int32_t faceCount = 0;                       // triangles
    int32_t vertexCount = 0;
    int32_t textureCoordinateChannels = 0;
    int32_t vertexSize = 0;                      // bytes per vertex
    AssetManager* assetManager = nullptr;        // the owner
};

class AssetManager : public koObject {
public:
    AssetManager() : koObject("AssetManager") {}

    // Gives every GPU resource back to the device; 0.
    int Destroy() { return 0; }

    OstraEngine* engine = nullptr;               // set before any load
};

} // namespace obasic
