// A game's rendering pipeline: the ordered shader stages the draw queue executes, and the snapshot and restore
// of their per-object data. Main thread only.
#pragma once

#include "kos_object.h"
#include "shader_stage.h"

#include <cstdint>
#include <string>

class koDevice;
namespace koMath {
struct Matrix;
}

namespace obasic {

// Base of a game's shader collection.
class ShaderBase : public koObject {
public:
    ShaderBase() : koObject("SHADER_BASE") {}
    virtual ~ShaderBase() = default;
    virtual int Configure() = 0; // unused hook; 0
    virtual void SetObjectTransform(const koMath::Matrix& transform) = 0;
    virtual void OnFrame() = 0; // unused hook
};

class ShaderSet : public koObject {
public:
    ShaderSet() : koObject("SHADER_SET") {}
    virtual ~ShaderSet(); // frees the stage array; the stages are deleted by Destroy
    ShaderSet(const ShaderSet&) = delete;
    ShaderSet& operator=(const ShaderSet&) = delete;

    virtual int Initialize(koDevice* setDevice); // 0

    // Appends a new stage initialised with the set's device and name. 0, or 4 when memory runs out.
    int NewStage(const std::string& name, ShaderStage** stage);
    int32_t GetObjectDataSize() const; // bytes: the sum of the stages' per-object sizes
    // Snapshot of every stage's per-object data into destination; 8 when length is too small (nothing copied).
    int ReadObjectData(uint8_t* destination, int64_t length) const;
    // Restores one stage from a snapshot made by ReadObjectData; 8 when length is too small.
    int WriteObjectData(const uint8_t* source, int32_t stageIndex, int64_t length);
    // Releases every stage's buffers and deletes the stages, going on past a failure; the first failure's code.
    int Destroy();

    int32_t GetStageCount() const { return stageCount; }
    ShaderStage* GetStage(int32_t i) const { return stages[i]; } // 0 <= i < count
    koDevice* GetDevice() const { return device; }

private:
    int32_t stageCapacity = 0;
    int32_t stageCount = 0;
    ShaderStage** stages = nullptr;
    koDevice* device = nullptr;
};

} // namespace obasic
