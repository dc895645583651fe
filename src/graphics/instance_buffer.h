// The per-frame store of 16-byte instances shared by everything drawn instanced (the text renderers and the
// particle systems): filled during the frame's late rendering, uploaded to one GPU buffer once per frame. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>

class koDevice;
class koGPUBuffer;

class InstanceBuffer {
public:
    // One instance as the instanced vertex shader reads it.
    struct Instance {
        float x = 0.0f; // position in the object's space
        float y = 0.0f;
        float size = 0.0f;  // scale of the model
        uint32_t color = 0; // 0xRRGGBBAA, sRGB-encoded (koColor::LinearToSrgbPacked)
    };

    // The most instances whose bytes one upload can name (the device takes byte counts as int32).
    static constexpr int64_t kMaxCapacity = INT32_MAX / static_cast<int64_t>(sizeof(Instance));

    // Keeps the GPU buffer (not owned; it must hold count instances) and allocates count zeroed instances
    // (count clamped to 0..kMaxCapacity); any previous contents are dropped. 0, or 4 when memory runs out (the
    // store then has no capacity and grants nothing).
    int Initialize(koGPUBuffer* gpuBuffer, int64_t count);

    // Takes up to count slots after those already used this frame. granted: how many were taken (0 when the
    // store is full or count <= 0); first: the index of the first. Returns the address of the first slot, valid
    // until the next Initialize, or null when nothing was granted. Never goes past the capacity.
    Instance* Reserve(int64_t count, int64_t* granted, int64_t* first);

    // Uploads the instances used this frame to the start of the GPU buffer and starts the next frame with none
    // used. The device's code; 1 when instances are waiting but there is no device or GPU buffer (they are
    // dropped).
    int Flush(koDevice* device);

    int64_t GetCapacity() const { return capacity; }
    int64_t GetUsed() const { return used; }
    const Instance* GetInstances() const { return instances.get(); }
    koGPUBuffer* GetGpuBuffer() const { return gpuBuffer; }

private:
    int64_t capacity = 0;
    std::unique_ptr<Instance[]> instances;
    koGPUBuffer* gpuBuffer = nullptr;
    int64_t used = 0;
};

static_assert(sizeof(InstanceBuffer::Instance) == 16, "instance layout of the instanced vertex shader");
