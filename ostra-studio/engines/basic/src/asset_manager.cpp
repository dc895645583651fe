// Loading compiled scene files, textures and sounds into the asset manager, looking them up and releasing their
// device resources. Main thread only.
#include "asset_manager.h"

#include "kos_audio_system.h"
#include "kos_compiled_scene_file.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_text_encoding.h"
#include "kos_wave_file.h"
#include "ostra_engine.h"

#include <cstring>
#include <limits>
#include <new>

namespace obasic {

namespace {

// Turns compiled scenes, textures and sounds into named entries of the manager's lists and finds
// them again by name or index. Both scene loaders read into a temporary koCompiledScene and hand
// it, with the reader's code, to AddScene, which uploads the file's shared buffers, then appends
// its objects, and undoes both when memory runs out. Each file's object numbers are shifted by the
// number of objects already held, so that files loaded one after another share one list. Destroy
// needs the engine's device to still exist, and it leaves the entries in place without their
// textures and buffers.
constexpr const char* kAssetManagerSourceFile = "asset_manager";
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// T * Rz * Ry * Rx * S: scale first, then the x, y and z rotations, then the translation.
koMath::Matrix BuildLocalTransform(const koSceneObjectHeader& header) {
    using namespace koMath;
    const Matrix translation = TranslationTransform({header.position[0], header.position[1], header.position[2], 0});
    const Matrix rotationZ = RotationTransform({0, 0, 1, 0}, header.rotation[2] * kRadiansPerDegree);
    const Matrix rotationY = RotationTransform({0, 1, 0, 0}, header.rotation[1] * kRadiansPerDegree);
    const Matrix rotationX = RotationTransform({1, 0, 0, 0}, header.rotation[0] * kRadiansPerDegree);
    const Matrix scale = ScaleTransform({header.scale[0], header.scale[1], header.scale[2], 1});
    // The rightmost factor acts first on a column vector: with no rotation, scale 2 and
    // translation 5, x = 1 becomes 7, not 12.
    return MatMult(translation, MatMult(rotationZ, MatMult(rotationY, MatMult(rotationX, scale))));
}

// Capacity must be at least 1. A longer name is cut: with a capacity of 64, a name of 70
// characters keeps its first 63, and a look-up by the full name then misses it.
void CopyName(char* destination, const char* source, std::size_t capacity) {
    std::strncpy(destination, source, capacity - 1);
    destination[capacity - 1] = '\0';
}

// A linear, case-sensitive search. With duplicate names the entry added first wins, so a later
// file cannot replace an asset by reusing its name.
template <typename T> T* FindByName(const koDynamicArray<T>& list, std::string_view name) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (name == std::string_view(list[i]->name)) {
            return list[i];
        }
    }
    return nullptr;
}

} // namespace

int AssetManager::Raise(int code, int line, const char* message) {
    return koErrorSystem::GetInstance().RaiseError(code, line, this, kAssetManagerSourceFile, message);
}

// ---- Scene files ----

int AssetManager::LoadSceneFile(const wchar_t* path, bool upload, bool keepRamCopy) {
    if (path == nullptr) {
        return Raise(koResult::kInvalidArgument, __LINE__);
    }
    koCompiledScene scene;
    koCompiledSceneFile reader;
    // The caller passes the path without its extension: "scenes/a" opens "scenes/a.koce". The code
    // is not tested here because AddScene still adds the objects for one of the failures.
    const int code = reader.Read(koWideToUtf8(std::wstring(path) + L".koce"), &scene);
    return AddScene(scene, code, upload, keepRamCopy);
}

int AssetManager::LoadSceneData(const uint8_t* data, std::size_t size, bool upload, bool keepRamCopy) {
    koCompiledScene scene;
    koCompiledSceneFile reader;
    const int code = reader.ReadMemory(data, size, &scene);
    return AddScene(scene, code, upload, keepRamCopy);
}

int AssetManager::AddScene(const koCompiledScene& scene, int readCode, bool upload, bool keepRamCopy) {
    // This one failure is not fatal: the objects that were read are still added, without GPU
    // buffers, and the error is raised at the end. Any other read failure adds nothing.
    const bool stoppedAtPlane = readCode == koResult::kUnsupportedSceneObject;
    if (readCode != 0 && !stoppedAtPlane) {
        return readCode;
    }
    koGPUBuffer* indexBuffer = nullptr;
    koGPUBuffer* vertexBuffer = nullptr;
    if (upload && !stoppedAtPlane) {
        const int code = Upload(scene, keepRamCopy, &indexBuffer, &vertexBuffer);
        if (code != 0) {
            return code;
        }
    }
    // Room for the file's two entries first, so that nothing can fail once the objects are in; a failure on the
    // way takes out what this file appended.
    const int32_t modelCount = models.GetCount();
    // Both counts are taken before anything is appended, so RemoveAfter leaves the entries of
    // earlier files alone.
    const int32_t sceneObjectCount = sceneObjects.GetCount();
    bool appended = false;
    try {
        // With the space reserved, the two push_back calls at the end cannot reallocate and so
        // cannot throw. The catch also covers the vectors that AppendObjects fills.
        gpuBuffers.reserve(gpuBuffers.size() + 2);
        appended = AppendObjects(scene, indexBuffer, vertexBuffer);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        RemoveAfter(modelCount, sceneObjectCount);
        // The engine may be null when nothing was uploaded. A buffer that is not null proves that
        // Upload found an engine and a device.
        if (indexBuffer != nullptr || vertexBuffer != nullptr) {
            engine->device->DestroyGPUBuffer(&indexBuffer);
            engine->device->DestroyGPUBuffer(&vertexBuffer);
        }
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    if (stoppedAtPlane) {
        return Raise(koResult::kUnsupportedSceneObject, __LINE__, "Planes not supported.");
    }
    // The list owns the buffers, one pair per file, while the models only point at them. An entry
    // is null when upload was off or the file had no data of that kind.
    gpuBuffers.push_back(indexBuffer);
    gpuBuffers.push_back(vertexBuffer);
    return 0;
}

int AssetManager::Upload(const koCompiledScene& scene, bool keepRamCopy, koGPUBuffer** indexBuffer,
                         koGPUBuffer** vertexBuffer) {
    koDevice* device = (engine != nullptr) ? engine->device : nullptr;
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, __LINE__);
    }
    // A file without indices or vertex data gets no buffer of that kind.
    if (!scene.indices.empty()) {
        const int32_t bytes = static_cast<int32_t>(scene.indices.size() * sizeof(uint16_t));
        const int code = device->CreateIndexBuffer(indexBuffer, bytes, scene.indices.data(), keepRamCopy);
        if (code != 0) {
            return code;
        }
    }
    if (!scene.vertexData.empty()) {
        const int32_t bytes = static_cast<int32_t>(scene.vertexData.size());
        const int code = device->CreateVertexBuffer(vertexBuffer, bytes, scene.vertexData.data(), keepRamCopy);
        if (code != 0) {
            // AddScene returns at once when Upload fails, so the index buffer made above has to be
            // released here.
            device->DestroyGPUBuffer(indexBuffer);
            return code;
        }
    }
    return 0;
}

// Adds one list entry for each object of the file, in file order, because parents and bones are
// stored as file positions. On false the entries made so far stay in the lists, and AddScene
// removes them.
bool AssetManager::AppendObjects(const koCompiledScene& scene, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer) {
    // With 10 objects already held, a file's parent 3 becomes index 13 in the manager's list.
    const int32_t firstObject = sceneObjects.GetCount();
    std::vector<ModelAsset*> meshModels(scene.objects.size(), nullptr); // by file-local index
    for (std::size_t n = 0; n < scene.objects.size(); ++n) {
        const koCompiledSceneObject& source = scene.objects[n];
        const koSceneObjectHeader& header = source.header;
        SceneObjectAsset* object = sceneObjects.NewAligned();
        if (object == nullptr) {
            return false;
        }
        object->assetManager = this;
        // An object that is not kept still takes up its place, or every later index of the file
        // would be off by one. Its defaults remain: no name, no parent and an identity transform,
        // so a parent chain ends at it.
        if (!koIsSceneObjectKept(header.type)) {
            continue;
        }
        CopyName(object->name, header.name, SceneObjectAsset::kNameLength);
        object->objectType = header.type;
        object->parent = (header.parent < 0) ? -1 : firstObject + header.parent;
        if (header.type == kSceneObjectMesh) {
            ModelAsset* model = models.NewAligned();
            if (model == nullptr) {
                return false;
            }
            CopyName(model->name, header.name, ModelAsset::kNameLength);
            model->vertexBuffer = vertexBuffer;
            model->indexBuffer = indexBuffer;
            // The scene holds the bones of all its meshes in one array, and this mesh's share is
            // boneCount entries from firstBone. They are file-local object numbers, shifted below
            // in the same way as parents.
            model->bones.assign(scene.bones.begin() + source.firstBone,
                                scene.bones.begin() + source.firstBone + header.boneCount);
            for (int32_t& bone : model->bones) {
                bone += firstObject;
            }
            // Converts a byte offset into the shared vertex buffer to a vertex number: offset 1200
            // with 40-byte vertices gives 30. A vertex size of 0 gives 0 instead of a division by
            // zero.
            model->baseVertex = (source.vertexSize > 0) ? source.vertexOffset / source.vertexSize : 0;
            model->baseIndex = source.firstIndex;
            model->faceCount = header.faceCount;
            model->vertexCount = header.vertexCount;
            model->textureCoordinateChannels = header.textureCoordinateChannels;
            model->vertexSize = source.vertexSize;
            model->assetManager = this;
            object->model = model;
            meshModels[n] = model;
        } else {
            object->extraValue = header.extraValue;
        }
        if (header.type == kSceneObjectInstance && header.instanceSource >= 0) {
            // The source number is not shifted, since meshModels is indexed by file position. An
            // instance shares the mesh's ModelAsset and adds no model; an instance of another
            // instance gets null, because only meshes fill the table.
            object->model = meshModels[header.instanceSource]; // null unless a mesh read before
        }
        if (header.type == kSceneObjectExtraBlock) {
            object->extraBlock = source.extraBlock;
        }
        object->localTransform = BuildLocalTransform(header);
        // The translation is held twice, here and in localTransform. GetWorldPosition reads this
        // copy and GetWorldTransform the other, so code that moves an object must change both.
        object->position = {header.position[0], header.position[1], header.position[2], 1.0f};
        object->value = {header.value[0], header.value[1], header.value[2], header.value[3]};
    }
    return true;
}

// Removes from the end, so the indices of the remaining entries do not change.
void AssetManager::RemoveAfter(int32_t modelCount, int32_t sceneObjectCount) {
    while (models.GetCount() > modelCount) {
        models.Remove(models.GetCount() - 1, true);
    }
    while (sceneObjects.GetCount() > sceneObjectCount) {
        sceneObjects.Remove(sceneObjects.GetCount() - 1, true);
    }
}

// ---- Textures and sounds ----

int AssetManager::LoadTexture(const wchar_t* path, std::string_view name) {
    if (engine == nullptr || engine->device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, __LINE__);
    }
    koTexture* texture = nullptr;
    const int code = engine->LoadTexture(&texture, path);
    if (code != 0) {
        return code;
    }
    TextureAsset* asset = textures.New();
    if (asset == nullptr) {
        // The texture is in no list yet, so Destroy would not find it to release it.
        engine->device->DestroyTexture(&texture);
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    asset->texture = texture;
    asset->name = name;
    return 0;
}

int AssetManager::LoadAudioFile(const wchar_t* path, std::string_view name, float volume) {
    if (path == nullptr) {
        return Raise(koResult::kInvalidArgument, __LINE__);
    }
    koRiffWaveFile file;
    // The sample count is cast to int32_t below, so a count above 2147483647 is refused, with the
    // same code as a file that does not open.
    if (file.OpenFile(koWideToUtf8(path)) != koAudioFileResult::kSuccess ||
        file.GetSampleCount() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return Raise(koResult::kOpenFileFailed, __LINE__);
    }
    koAudioSystem* audioSystem = (engine != nullptr) ? engine->GetAudioSystem() : nullptr;
    koAudioBuffer* buffer = nullptr;
    // Without an audio system the sound is still registered, with a null buffer, so look-ups by
    // name keep working. The file must still open.
    if (audioSystem != nullptr) {
        const int code =
            audioSystem->CreateAudioBuffer(file.GetParameters(), static_cast<int32_t>(file.GetSampleCount()), &buffer);
        if (code != 0) {
            return code;
        }
        // FillBuffer writes into the target buffer, so the target has to be set first.
        file.SetTargetBuffer(buffer);
        if (file.FillBuffer(0) != koAudioFileResult::kSuccess) {
            audioSystem->DestroyAudioBuffer(buffer);
            return Raise(koResult::kOpenFileFailed, __LINE__);
        }
    }
    file.CloseFile();
    AudioAsset* asset = audioAssets.New();
    if (asset == nullptr) {
        if (buffer != nullptr) {
            audioSystem->DestroyAudioBuffer(buffer);
        }
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    asset->volume = volume;
    asset->buffer = buffer;
    asset->name = name;
    return 0;
}

// ---- Look-ups ----

ModelAsset* AssetManager::GetModelAsset(std::string_view name) const {
    return FindByName(models, name);
}

SceneObjectAsset* AssetManager::GetSceneObject(std::string_view name) const {
    return FindByName(sceneObjects, name);
}

TextureAsset* AssetManager::GetTexture(std::string_view name) const {
    return FindByName(textures, name);
}

AudioAsset* AssetManager::GetAudioAsset(std::string_view name) const {
    return FindByName(audioAssets, name);
}

// An index out of range gives null. Parent walks rely on this: the parent -1 of a root ends them.
SceneObjectAsset* AssetManager::GetSceneObjectAt(int32_t index) const {
    return (index >= 0 && index < sceneObjects.GetCount()) ? sceneObjects[index] : nullptr;
}

ModelAsset* AssetManager::GetModelAt(int32_t index) const {
    return (index >= 0 && index < models.GetCount()) ? models[index] : nullptr;
}

// ---- Release ----

int AssetManager::Destroy() {
    // Without a device the pointers are only cleared. A second call finds null textures and an
    // empty buffer list and releases nothing.
    koDevice* device = (engine != nullptr) ? engine->device : nullptr;
    for (int32_t i = 0; i < textures.GetCount(); ++i) {
        if (device != nullptr && textures[i]->texture != nullptr) {
            device->DestroyTexture(&textures[i]->texture);
        }
        textures[i]->texture = nullptr;
    }
    for (koGPUBuffer*& buffer : gpuBuffers) {
        if (device != nullptr) {
            device->DestroyGPUBuffer(&buffer);
        }
    }
    gpuBuffers.clear();
    for (int32_t i = 0; i < models.GetCount(); ++i) {
        // Models of one file share the buffers released above, so their pointers are cleared and
        // not destroyed one by one.
        models[i]->vertexBuffer = nullptr;
        models[i]->indexBuffer = nullptr;
    }
    return 0;
}

// ---- Scene objects ----

koMath::Vector SceneObjectAsset::GetWorldPosition() const {
    const SceneObjectAsset* parentObject = (assetManager != nullptr) ? assetManager->GetSceneObjectAt(parent) : nullptr;
    if (parentObject == nullptr) {
        return position;
    }
    // The position lies in the parent's space, so the object's own rotation and scale play no
    // part: under a root parent at x = 10 with scale 2 and no rotation, a child at x = 3 is at 16.
    return koMath::MatMultVec(parentObject->GetWorldTransform(), {position.x, position.y, position.z, 1.0f});
}

koMath::Matrix SceneObjectAsset::GetWorldTransform() const {
    // Parent chains are free of loops: the loader refuses files whose parents loop, and a file's parents lie
    // within the file.
    koMath::Matrix world = localTransform;
    const SceneObjectAsset* at = (assetManager != nullptr) ? assetManager->GetSceneObjectAt(parent) : nullptr;
    while (at != nullptr) {
        // Each ancestor goes on the left: for C under B under A the product grows from C to B * C
        // to A * B * C. Nothing is cached, so a changed localTransform shows at the next call.
        world = koMath::MatMult(at->localTransform, world);
        at = at->assetManager->GetSceneObjectAt(at->parent);
    }
    return world;
}

} // namespace obasic
