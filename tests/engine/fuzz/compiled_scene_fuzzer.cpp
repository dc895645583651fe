// Loads arbitrary bytes as two compiled scene packs in turn and walks what was kept: a refused pack must leave
// the manager as it was, and every kept model and parent chain must stay inside what the pack holds.
#include "asset_manager.h"
#include "kos_error_system.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void LoadAndCheck(obasic::AssetManager& manager, const uint8_t* data, size_t size) {
    const int32_t objectsBefore = manager.GetSceneObjectCount();
    const int32_t modelsBefore = manager.GetModelCount();
    const size_t buffersBefore = manager.GetGPUBuffers().size();
    const int code = manager.LoadSceneData(data, size, false, false);
    if (code != 0 && code != koResult::kUnsupportedSceneObject) {
        Check(manager.GetSceneObjectCount() == objectsBefore && manager.GetModelCount() == modelsBefore &&
              manager.GetGPUBuffers().size() == buffersBefore);
        return;
    }
    for (int32_t i = objectsBefore; i < manager.GetSceneObjectCount(); ++i) {
        const obasic::SceneObjectAsset* object = manager.GetSceneObjectAt(i);
        Check(object->parent == -1 ||
              (object->parent >= objectsBefore && object->parent < manager.GetSceneObjectCount()));
        object->GetWorldTransform();   // parent chains end
        object->GetWorldPosition();
    }
    for (int32_t i = modelsBefore; i < manager.GetModelCount(); ++i) {
        const obasic::ModelAsset* model = manager.GetModelAt(i);
        Check(model->faceCount >= 0 && model->vertexCount >= 0 && model->baseIndex >= 0 && model->baseVertex >= 0);
        Check(model->vertexCount == 0 || model->vertexSize >= 16);
        for (int32_t bone : model->bones) {
            Check(bone >= objectsBefore && manager.GetSceneObjectAt(bone) != nullptr);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    obasic::AssetManager manager;
    LoadAndCheck(manager, data, size);
    LoadAndCheck(manager, data, size);
    return 0;
}
