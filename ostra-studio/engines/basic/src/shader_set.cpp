// Shader sets: the ordered stages, their per-object data snapshots and their release. Main thread only.
#include "shader_set.h"

#include "kos_error_system.h"

#include <new>

namespace obasic {

namespace {
// Stages sit in a growing array of owned pointers, and their order fixes the snapshot layout:
// ReadObjectData packs one slice per stage back to back, and WriteObjectData skips the earlier
// slices to restore a single stage. Both work from the stages' current sizes, so an input added to
// a stage between the two calls shifts the layout. Initialize has to come before NewStage, which
// passes the stored device on to the new stage.
constexpr const char* kShaderSetSourceFile = "shader_set";
constexpr const char* kShortBuffer = "Buffer is not big enough for all object data";
} // namespace

// Frees the pointer array alone; the stages and their GPU buffers go in Destroy, which has to run
// first.
ShaderSet::~ShaderSet() {
    delete[] stages;
}

int ShaderSet::Initialize(koDevice* setDevice) {
    device = setDevice;
    return koResult::kSuccess;
}

int ShaderSet::NewStage(const std::string& name, ShaderStage** stage) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (stageCount == stageCapacity) {
        // Capacity runs 0, 1, 3, 7; the + 1 gets it off zero. Only pointers move, so stages handed
        // out earlier keep their addresses.
        const int32_t newCapacity = 2 * stageCapacity + 1;
        auto** grown = new (std::nothrow) ShaderStage*[newCapacity]();
        if (grown == nullptr) {
            return errors.RaiseError(koResult::kOutOfMemory, __LINE__, this, kShaderSetSourceFile);
        }
        for (int32_t i = 0; i < stageCount; ++i) {
            grown[i] = stages[i];
        }
        delete[] stages;
        stages = grown;
        stageCapacity = newCapacity;
    }
    auto* created = new (std::nothrow) ShaderStage();
    if (created == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, this, kShaderSetSourceFile);
    }
    // The set owns the stage from here on; the caller's pointer is good until Destroy.
    stages[stageCount++] = created;
    created->Initialize(device, name);
    if (stage != nullptr) {
        *stage = created;
    }
    return koResult::kSuccess;
}

int32_t ShaderSet::GetObjectDataSize() const {
    int32_t total = 0;
    for (int32_t i = 0; i < stageCount; ++i) {
        total += stages[i]->GetPerObjectDataSize();
    }
    return total;
}

int ShaderSet::ReadObjectData(uint8_t* destination, int64_t length) const {
    // Checked before the first copy, so a buffer that is too short is left untouched.
    if (length < GetObjectDataSize()) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kInvalidState, __LINE__, const_cast<ShaderSet*>(this),
                                                       kShaderSetSourceFile, kShortBuffer);
    }
    for (int32_t i = 0; i < stageCount; ++i) {
        stages[i]->CopyObjectDataOut(destination);
        destination += stages[i]->GetPerObjectDataSize();
    }
    return koResult::kSuccess;
}

int ShaderSet::WriteObjectData(const uint8_t* source, int32_t stageIndex, int64_t length) {
    if (stageIndex < 0 || stageIndex >= stageCount) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kOutOfRange, __LINE__, this, kShaderSetSourceFile);
    }
    // With slices of 80 and 64 bytes, stage 1 starts at 80 and needs a length of at least 144.
    int64_t offset = 0;
    for (int32_t i = 0; i < stageIndex; ++i) {
        offset += stages[i]->GetPerObjectDataSize();
    }
    // The stage's slice must lie inside the snapshot, not merely be as long as it.
    if (length < offset + stages[stageIndex]->GetPerObjectDataSize()) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kInvalidState, __LINE__, this, kShaderSetSourceFile,
                                                       kShortBuffer);
    }
    stages[stageIndex]->CopyObjectDataIn(source + offset);
    return koResult::kSuccess;
}

int ShaderSet::Destroy() {
    int first = koResult::kSuccess;
    for (int32_t i = 0; i < stageCount; ++i) {
        // Deleting a stage does not release its GPU buffers, so this comes first. A failure does
        // not stop the loop; the first failing code is returned.
        const int code = stages[i]->ReleaseBuffers();
        first = (first != koResult::kSuccess) ? first : code;
        delete stages[i];
    }
    delete[] stages;
    stages = nullptr;
    stageCapacity = 0;
    stageCount = 0;
    return first;
}

} // namespace obasic
