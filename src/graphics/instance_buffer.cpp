// The shared per-frame instance store. Main thread only.
#include "graphics/instance_buffer.h"

#include "kos_device.h"
#include "kos_error_system.h"

#include <algorithm>
#include <new>

// Hands out consecutive slots of one fixed array by advancing a counter, which the upload rewinds
// to 0, so a frame's slots must be reserved and filled before Flush.
int InstanceBuffer::Initialize(koGPUBuffer* newGpuBuffer, int64_t count) {
    gpuBuffer = newGpuBuffer;
    used = 0;
    capacity = 0;
    const int64_t wanted = std::clamp<int64_t>(count, 0, kMaxCapacity);
    instances.reset(new (std::nothrow) Instance[static_cast<size_t>(wanted)]());
    if (instances == nullptr) {
        return koResult::kOutOfMemory;
    }
    capacity = wanted;
    return koResult::kSuccess;
}

InstanceBuffer::Instance* InstanceBuffer::Reserve(int64_t count, int64_t* granted, int64_t* first) {
    // With capacity 100 and 90 used, a request for 25 takes 10; used thus never passes capacity.
    const int64_t taken = std::clamp<int64_t>(count, 0, capacity - used);
    *first = used;
    *granted = taken;
    if (taken == 0) {
        return nullptr;
    }
    used += taken;
    return instances.get() + *first;
}

int InstanceBuffer::Flush(koDevice* device) {
    const int64_t count = used;
    // Reset before the early returns, so a failed upload still frees the slots.
    used = 0;
    if (count == 0) {
        return koResult::kSuccess;
    }
    if (device == nullptr || gpuBuffer == nullptr) {
        return koResult::kInvalidArgument;
    }
    // The cast cannot overflow because count stays within kMaxCapacity.
    return device->EditBufferDataRange(gpuBuffer, instances.get(), static_cast<int32_t>(count * sizeof(Instance)), 0);
}
