// The asset manager: models and scene objects of compiled scene files, textures and sound effects, looked up by
// name; and the compilation of interchange files into compiled scene files. Main thread only.
#pragma once

#include "audio_asset.h"
#include "kos_dynamic_array.h"
#include "kos_object.h"
#include "model_asset.h"
#include "scene_object_asset.h"
#include "texture_asset.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class OstraEngine;
class koGPUBuffer;
struct koCompiledScene;

namespace obasic {

// Assets are appended and never removed before the manager goes, so pointers to them stay valid for the
// manager's life. A failed load returns its code and leaves the manager as it was, except for the plane case.
class AssetManager : public koObject {
public:
    AssetManager() : koObject("AssetManager") {}
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Loads path + ".koce". Its scene objects follow those already held (a file-local index n is scene object
    // S + n); its meshes become models sharing one index buffer and one vertex buffer when upload is set
    // (keepRamCopy keeps a copy of their contents in memory), and null buffers otherwise; the buffers (or two
    // null entries) are appended to the GPU-buffer list. Codes: 52 missing, truncated or inconsistent file;
    // 4 out of memory; 16 upload without an engine device; the device's code when a buffer cannot be made;
    // 56 ("Planes not supported.") for a plane, after the objects up to it were kept without GPU buffers.
    int LoadSceneFile(const wchar_t* path, bool upload, bool keepRamCopy);
    // The same for the bytes of a compiled scene file in memory.
    int LoadSceneData(const uint8_t* data, std::size_t size, bool upload, bool keepRamCopy);
    // Decodes an image file into a texture through the engine's device. The device's code (40 for a missing or
    // undecodable image), or 16 without an engine device, and nothing is added.
    int LoadTexture(const wchar_t* path, std::string_view name);
    // Reads a wave file into a buffer of the engine's audio system; without an audio system the asset is added
    // with a null buffer. 52 for a missing or unreadable wave file, the audio system's code when the buffer
    // cannot be made; nothing is added then.
    int LoadAudioFile(const wchar_t* path, std::string_view name, float volume);

    // The first asset (in loading order) whose name equals name exactly; null when there is none.
    ModelAsset* GetModelAsset(std::string_view name) const;
    SceneObjectAsset* GetSceneObject(std::string_view name) const;
    TextureAsset* GetTexture(std::string_view name) const;
    AudioAsset* GetAudioAsset(std::string_view name) const;

    SceneObjectAsset* GetSceneObjectAt(int32_t index) const; // null outside 0..count-1
    ModelAsset* GetModelAt(int32_t index) const;             // null outside 0..count-1
    int32_t GetModelCount() const { return models.GetCount(); }
    int32_t GetSceneObjectCount() const { return sceneObjects.GetCount(); }
    int32_t GetTextureCount() const { return textures.GetCount(); }
    int32_t GetAudioAssetCount() const { return audioAssets.GetCount(); }
    // Two entries per loaded scene file: its index buffer, then its vertex buffer (null when not uploaded).
    const std::vector<koGPUBuffer*>& GetGPUBuffers() const { return gpuBuffers; }

    // Gives every texture and scene-file buffer back to the engine's device and clears the assets' pointers to
    // them, so nothing can draw with a released buffer; the assets themselves stay. 0. Safe to call twice.
    int Destroy();

    // Compiles source path + ".oxf" into destination path + ".koce": meshes are split so that every vertex has
    // one normal and one set of texture coordinates, everything is scaled by scale, and objects of unknown
    // types are left out (parents and instance sources renumbered to match). Unless force is set or the file
    // asks for it, an existing destination no older than the source is left as it is (0). The destination is
    // replaced only by a complete file. Codes: the reader's (52, 53, 54) for the source; 52 for a parent
    // outside the file or a destination that cannot be written; 8 when no object is left to write; the
    // writer's 11 for a mesh beyond 16-bit indices or with faces out of range.
    int CompileInterchangeFile(const wchar_t* sourcePath, const wchar_t* destinationPath, float scale, bool force);

    OstraEngine* engine = nullptr; // set before any load; not owned

private:
    int AddScene(const koCompiledScene& scene, int readCode, bool upload, bool keepRamCopy);
    int Upload(const koCompiledScene& scene, bool keepRamCopy, koGPUBuffer** indexBuffer, koGPUBuffer** vertexBuffer);
    bool AppendObjects(const koCompiledScene& scene, koGPUBuffer* indexBuffer, koGPUBuffer* vertexBuffer);
    void RemoveAfter(int32_t modelCount, int32_t sceneObjectCount);
    int Raise(int code, int line, const char* message = nullptr);

    koDynamicArray<ModelAsset> models;
    koDynamicArray<SceneObjectAsset> sceneObjects;
    koDynamicArray<TextureAsset> textures;
    koDynamicArray<AudioAsset> audioAssets;
    std::vector<koGPUBuffer*> gpuBuffers;
};

} // namespace obasic
