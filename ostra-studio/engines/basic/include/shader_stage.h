// One render pass of a shader set: its render targets, clear, constant buffers, texture and render-target inputs,
// the flag bit draw calls select it by, and its per-object data (the part of the shader state every draw call
// snapshots). Main thread only.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <string>

class koDevice;
class koGPUBuffer;
class koRenderTarget;
class koTexture;

namespace obasic {

class ShaderStage : public koObject {
public:
    static constexpr int32_t kTypeScene = 0;      // draws the queued calls that select it
    static constexpr int32_t kTypeFullScreen = 1; // draws the built-in quad once per pass
    static constexpr int32_t kBindPerObject = 0;
    static constexpr int32_t kBindPerStage = 1;

    struct ConstantBuffer {
        std::string name;
        koGPUBuffer* buffer = nullptr;       // the device's constant buffer
        void* data = nullptr;                // size bytes of CPU-side values
        void (*deleteData)(void*) = nullptr; // frees data the stage allocated
        int32_t size = 0;                    // bytes
        int32_t slot = 0;
        int32_t bindingMode = kBindPerStage;
        bool externalData = false; // the data belongs to the caller
    };
    struct RenderTargetInput {
        koRenderTarget* target = nullptr;
        uint32_t slot = 0;
    };
    struct TextureInput {
        koTexture* texture = nullptr;
        uint32_t slot = 0;
    };

    ShaderStage() : koObject("SHADER_STAGE") {}
    virtual ~ShaderStage(); // frees the arrays; the buffers go with ReleaseBuffers
    ShaderStage(const ShaderStage&) = delete;
    ShaderStage& operator=(const ShaderStage&) = delete;

    virtual void OnPass(int32_t pass) {} // before each full-screen pass
    virtual void OnEndPasses() {}        // after the last full-screen pass

    int Initialize(koDevice* stageDevice, const std::string& stageName);

    // A constant buffer of sizeof(T) bytes. data null: the stage allocates a default T and frees it when its
    // buffers are released. A failed device creation returns its code and leaves the half-made entry listed.
    template <typename T>
    int NewConstantBuffer(const std::string& bufferName, int32_t slot, int32_t bindingMode, T* data, int32_t* index) {
        T* values = (data != nullptr) ? data : new T();
        return AddConstantBuffer(
            bufferName, slot, bindingMode, values, static_cast<int32_t>(sizeof(T)), data != nullptr,
            [](void* p) { delete static_cast<T*>(p); }, index);
    }
    int AddTextureInput(uint32_t slot, int32_t* index); // adds one texture pointer to the object data
    int AddRenderTargetInput(koRenderTarget* target, uint32_t slot);
    int BindTexture(koTexture* texture, int32_t inputIndex); // inputIndex must be valid
    void SetClearColor(float r, float g, float b, float a);
    uint64_t GetFlags() const { return uint64_t{1} << (flagBit & 63); }

    void BindStage();                         // the targets, cleared to the clear colour, then BindInputs
    void BindStage(const float clearWith[4]); // the same, cleared to the colour given
    void BindInputs(); // render-target inputs, per-stage constants and culling, the targets as they are bound
    void BindPerObject();
    int ReleaseBuffers();

    // Per-object data: the per-object buffers' values in the order they were added, then one texture pointer
    // per texture input. Both copy exactly perObjectDataSize bytes.
    void CopyObjectDataOut(uint8_t* destination) const;
    void CopyObjectDataIn(const uint8_t* source);

    int32_t GetConstantBufferCount() const { return constantBufferCount; }
    const ConstantBuffer& GetConstantBuffer(int32_t i) const { return constantBuffers[i]; }
    int32_t GetRenderTargetInputCount() const { return renderTargetInputCount; }
    int32_t GetTextureInputCount() const { return textureInputCount; }
    const TextureInput& GetTextureInput(int32_t i) const { return textureInputs[i]; }
    int32_t GetPerObjectDataSize() const { return perObjectDataSize; }
    const std::string& GetName() const { return name; }
    koDevice* GetDevice() const { return device; }

    koRenderTarget* renderTargets[2] = {}; // set by the owner
    int32_t type = kTypeScene;
    int32_t passCount = 1;
    int32_t flagBit = 0; // 0..63
    bool clear = true;
    // A scene stage whose target only the calls queued this frame read: with none selecting it, it is neither
    // bound nor cleared.
    bool skipWhenUnused = false;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t cullMode = 1; // 0 cull front faces, 1 cull back faces

private:
    int AddConstantBuffer(const std::string& bufferName, int32_t slot, int32_t bindingMode, void* data, int32_t size,
                          bool external, void (*deleter)(void*), int32_t* index);
    int Raise(int code, int line, const char* message = nullptr);
    // Uploads and binds the buffers of one binding mode in order; false at the first failure.
    bool UploadConstantBuffers(int32_t bindingMode);

    koDevice* device = nullptr;
    int32_t constantBufferCapacity = 0;
    int32_t constantBufferCount = 0;
    ConstantBuffer* constantBuffers = nullptr;
    int32_t renderTargetInputCapacity = 0;
    int32_t renderTargetInputCount = 0;
    RenderTargetInput* renderTargetInputs = nullptr;
    int32_t textureInputCapacity = 0;
    int32_t textureInputCount = 0;
    TextureInput* textureInputs = nullptr;
    std::string name;
    int32_t perObjectDataSize = 0; // bytes
};

} // namespace obasic
