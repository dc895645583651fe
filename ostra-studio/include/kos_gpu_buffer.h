// A vertex, index or constant buffer made by a graphics device. Main thread.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <memory>

class koGPUBuffer : public koContextObject {
public:
    static constexpr int32_t kVertex = 0;
    static constexpr int32_t kIndex = 1; // 16-bit indices
    static constexpr int32_t kConstant = 2;
    static constexpr int32_t kNone = 3;

    explicit koGPUBuffer(int32_t api) : koContextObject("GPU_BUFFER", api) {}

    int32_t kind = kNone;
    std::unique_ptr<uint8_t[]> ramCopy; // the contents kept in main memory when keepRamCopy is set
    int32_t size = 0;                   // bytes
    int32_t stride = 0;                 // bytes, as last bound by UseVertexBuffer or UseInstanceBuffer
    bool keepRamCopy = false;
};
