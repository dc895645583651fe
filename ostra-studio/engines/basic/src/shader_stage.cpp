// Shader stages: constant buffers, texture and render-target inputs, binding and the per-object data copies.
// Main thread only.
#include "shader_stage.h"

#include "kos_device.h"
#include "kos_error_system.h"

#include <cstring>
#include <new>

namespace obasic {

namespace {

// A stage is set up by adding inputs, then bound in two steps: BindStage sets the render targets
// and whatever holds for the whole stage, and BindPerObject uploads the per-object constants and
// textures before each object's draw. Constant data stays in CPU memory and goes to the GPU at
// bind time. CopyObjectDataOut and CopyObjectDataIn save and restore the per-object part in one
// fixed layout, whose length perObjectDataSize tracks as inputs are added. ReleaseBuffers must run
// before destruction.
constexpr const char* kShaderStageSourceFile = "shader_stage";

// Grows array to 2 * capacity + 1 elements when full, keeping its order. false when memory runs out.
template <typename T> bool ReserveOneMore(T*& array, int32_t& capacity, int32_t count) {
    if (count < capacity) {
        return true;
    }
    const int32_t newCapacity = 2 * capacity + 1;
    T* grown = new (std::nothrow) T[newCapacity];
    if (grown == nullptr) {
        return false;
    }
    // Elements are moved, so the names inside constant buffer entries need not be copied. The old
    // array is freed only after this, and a failed allocation above leaves it intact.
    for (int32_t i = 0; i < count; ++i) {
        grown[i] = std::move(array[i]);
    }
    delete[] array;
    array = grown;
    capacity = newCapacity;
    return true;
}

} // namespace

// Frees the arrays only. GPU buffers and owned constant data are released by ReleaseBuffers.
ShaderStage::~ShaderStage() {
    delete[] constantBuffers;
    delete[] renderTargetInputs;
    delete[] textureInputs;
}

int ShaderStage::Raise(int code, int line, const char* message) {
    return koErrorSystem::GetInstance().RaiseError(code, line, this, kShaderStageSourceFile, message);
}

int ShaderStage::Initialize(koDevice* stageDevice, const std::string& stageName) {
    device = stageDevice;
    name = stageName;
    return koResult::kSuccess;
}

// Keeps the data pointer without copying, so the block must outlive the stage's use of it. Unless
// external is set, the stage takes ownership at once: deleter runs on failure too, so the caller
// must not free data afterwards, and deleter must not be null.
int ShaderStage::AddConstantBuffer(const std::string& bufferName, int32_t slot, int32_t bindingMode, void* data,
                                   int32_t size, bool external, void (*deleter)(void*), int32_t* index) {
    if (!ReserveOneMore(constantBuffers, constantBufferCapacity, constantBufferCount)) {
        if (!external) {
            deleter(data);
        }
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    ConstantBuffer& entry = constantBuffers[constantBufferCount++];
    entry = ConstantBuffer{};
    // The data is not passed here, because UploadConstantBuffers sends it at every bind.
    const int code = (device != nullptr) ? device->CreateConstantBuffer(&entry.buffer, size, nullptr, false)
                                         : Raise(koResult::kDeviceNotInitialized, __LINE__);
    if (code != koResult::kSuccess) {
        if (!external) {
            deleter(data);
        }
        return code;
    }
    entry.externalData = external;
    entry.data = data;
    entry.deleteData = deleter;
    entry.size = size;
    entry.name = bufferName;
    entry.bindingMode = bindingMode;
    entry.slot = slot;
    // Per-stage buffers stay out of the snapshot. A 64-byte per-object buffer and two texture
    // inputs give 64 + 2 * 8 = 80 bytes with 8-byte pointers.
    if (bindingMode == kBindPerObject) {
        perObjectDataSize += size;
    }
    if (index != nullptr) {
        *index = constantBufferCount - 1;
    }
    return koResult::kSuccess;
}

int ShaderStage::AddTextureInput(uint32_t slot, int32_t* index) {
    if (!ReserveOneMore(textureInputs, textureInputCapacity, textureInputCount)) {
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    if (index != nullptr) {
        *index = textureInputCount;
    }
    textureInputs[textureInputCount++] = TextureInput{nullptr, slot};
    // The snapshot holds the texture's pointer, not its pixels.
    perObjectDataSize += static_cast<int32_t>(sizeof(koTexture*));
    return koResult::kSuccess;
}

int ShaderStage::AddRenderTargetInput(koRenderTarget* target, uint32_t slot) {
    if (!ReserveOneMore(renderTargetInputs, renderTargetInputCapacity, renderTargetInputCount)) {
        return Raise(koResult::kOutOfMemory, __LINE__);
    }
    renderTargetInputs[renderTargetInputCount++] = RenderTargetInput{target, slot};
    return koResult::kSuccess;
}

// inputIndex is the index AddTextureInput gave out, not the slot. The device sees the texture at
// the next BindPerObject.
int ShaderStage::BindTexture(koTexture* texture, int32_t inputIndex) {
    if (inputIndex < 0 || inputIndex >= textureInputCount) {
        return Raise(koResult::kOutOfRange, __LINE__);
    }
    textureInputs[inputIndex].texture = texture;
    return koResult::kSuccess;
}

void ShaderStage::SetClearColor(float r, float g, float b, float a) {
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void ShaderStage::BindStage() {
    BindStage(clearColor);
}

void ShaderStage::BindStage(const float clearWith[4]) {
    // Targets are set before the clear so that it acts on this stage's targets and not on those of
    // the stage bound before.
    device->SetRenderTarget(renderTargets[0], 0);
    device->SetRenderTarget(renderTargets[1], 1);
    if (clear) {
        device->ClearBuffers(clearWith);
    }
    BindInputs();
}

void ShaderStage::BindInputs() {
    for (int32_t i = 0; i < renderTargetInputCount; ++i) {
        const RenderTargetInput& input = renderTargetInputs[i];
        if (input.target == nullptr || input.target->type != koRenderTarget::kOffScreen) {
            Raise(koResult::kInvalidState, __LINE__,
                  "Attempting to use a non-offscreen render target as an input to another stage");
        }
        device->UseRenderTargetAsTexture(input.target, static_cast<int32_t>(input.slot));
    }
    // A failed upload leaves the culling state as it was.
    if (!UploadConstantBuffers(kBindPerStage)) {
        return;
    }
    device->SetFaceCulling(true);
    device->SetFaceCullingMode(cullMode);
}

bool ShaderStage::UploadConstantBuffers(int32_t bindingMode) {
    for (int32_t i = 0; i < constantBufferCount; ++i) {
        const ConstantBuffer& entry = constantBuffers[i];
        // Entries of the other binding mode are left to the other bind call; one without a GPU
        // buffer has nothing to upload to.
        if (entry.bindingMode != bindingMode || entry.buffer == nullptr) {
            continue;
        }
        // The upload is repeated at every bind, so changes the owner made through the data pointer
        // since the last one take effect here. The first failure ends the loop, leaving later
        // buffers unbound.
        if (device->EditBufferData(entry.buffer, entry.data) != koResult::kSuccess ||
            device->UseConstantBuffer(entry.buffer, entry.slot) != koResult::kSuccess) {
            return false;
        }
    }
    return true;
}

// Draws on the stage state set by BindStage, so it is called after that, once per object. Textures
// are skipped when a constant upload fails.
void ShaderStage::BindPerObject() {
    if (!UploadConstantBuffers(kBindPerObject)) {
        return;
    }
    for (int32_t i = 0; i < textureInputCount; ++i) {
        if (device->UseTexture(textureInputs[i].texture, static_cast<int32_t>(textureInputs[i].slot)) !=
            koResult::kSuccess) {
            return;
        }
    }
}

int ShaderStage::ReleaseBuffers() {
    int first = koResult::kSuccess;
    for (int32_t i = 0; i < constantBufferCount; ++i) {
        ConstantBuffer& entry = constantBuffers[i];
        if (entry.buffer != nullptr && device != nullptr) {
            const int code = device->DestroyGPUBuffer(&entry.buffer);
            first = (first != koResult::kSuccess) ? first : code;
        }
        // Owned data is freed even when there is no device to destroy the GPU buffer.
        if (!entry.externalData && entry.data != nullptr) {
            entry.deleteData(entry.data);
        }
        entry = ConstantBuffer{};
    }
    // With the count back at zero, a second call finds nothing to free twice.
    delete[] constantBuffers;
    constantBuffers = nullptr;
    constantBufferCapacity = 0;
    constantBufferCount = 0;
    return first;
}

// Writes perObjectDataSize bytes without a length check; ShaderSet::ReadObjectData checks the room
// first. Constants come first in the order they were added, then the texture pointers.
void ShaderStage::CopyObjectDataOut(uint8_t* destination) const {
    for (int32_t i = 0; i < constantBufferCount; ++i) {
        const ConstantBuffer& entry = constantBuffers[i];
        if (entry.bindingMode == kBindPerObject) {
            std::memcpy(destination, entry.data, static_cast<size_t>(entry.size));
            destination += entry.size;
        }
    }
    for (int32_t i = 0; i < textureInputCount; ++i) {
        // Copied bytewise because the position may be unaligned for a pointer: after a 20-byte
        // buffer it falls at offset 20.
        std::memcpy(destination, &textureInputs[i].texture, sizeof(koTexture*));
        destination += sizeof(koTexture*);
    }
}

// Must walk the inputs in the same order as CopyObjectDataOut. It overwrites the constant data in
// place, external blocks included, and the GPU sees the result at the next BindPerObject. Restored
// texture pointers must still refer to living textures.
void ShaderStage::CopyObjectDataIn(const uint8_t* source) {
    for (int32_t i = 0; i < constantBufferCount; ++i) {
        const ConstantBuffer& entry = constantBuffers[i];
        if (entry.bindingMode == kBindPerObject) {
            std::memcpy(entry.data, source, static_cast<size_t>(entry.size));
            source += entry.size;
        }
    }
    for (int32_t i = 0; i < textureInputCount; ++i) {
        std::memcpy(&textureInputs[i].texture, source, sizeof(koTexture*));
        source += sizeof(koTexture*);
    }
}

} // namespace obasic
