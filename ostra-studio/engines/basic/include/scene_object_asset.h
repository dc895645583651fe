// A named object of a loaded scene file: its place in the scene-object tree, its local transform and the mesh it
// draws. Main thread; lives as long as the asset manager that holds it.
#pragma once

#include "kos_compiled_scene_file.h"
#include "kos_math.h"
#include "kos_object.h"

#include <array>
#include <cstdint>

namespace obasic {

class AssetManager;
class ModelAsset;

class SceneObjectAsset : public koObject {
public:
    static constexpr int kNameLength = 64; // characters, terminator included

    SceneObjectAsset() : koObject("SceneObjectAsset") {}

    // Without a parent: the position as stored; with one: the parent's world transform applied to (x, y, z, 1).
    koMath::Vector GetWorldPosition() const;
    // The parents' local transforms, outermost on the left, times this object's. A parent index that names
    // nothing in the manager counts as no parent.
    koMath::Matrix GetWorldTransform() const;

    char name[kNameLength] = {};
    int32_t parent = -1;     // index in the manager's scene-object list; -1 none
    int32_t extraValue = -1; // from the file, for objects other than meshes
    int32_t objectType = -1; // koSceneObjectType; -1 for objects whose header is not kept
    std::array<uint8_t, kSceneExtraBlockBytes> extraBlock = {}; // type 7, as read
    void* material = nullptr;                                   // always null
    ModelAsset* model = nullptr;                            // the mesh drawn: its own (type 0) or its source's (type 4)
    AssetManager* assetManager = nullptr;                   // the owner
    koMath::Vector position;                                // (x, y, z, 1) from the file; zero for objects not kept
    koMath::Matrix localTransform = koMath::LoadIdentity(); // translation, z, y, x rotations, scale
    koMath::Vector value = {1.0f, 0.0f, 0.0f, 0.0f};        // the file's four-float value, as read
};

} // namespace obasic
