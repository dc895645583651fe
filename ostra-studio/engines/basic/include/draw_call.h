// Records of the layered draw queue: one queued draw with the place of its shader-data snapshot, and a layer's
// growable list of them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class koGPUBuffer;
class koInputLayout;
class koRenderTarget;
class koShaderProgram;

struct DrawCall {
    uint64_t stageMask = 0;       // bit n: draw in the stage whose flag bit is n
    int64_t objectDataOffset = 0; // bytes into the engine's object-data buffer
    int32_t objectDataSize = 0;   // bytes
    koShaderProgram* program = nullptr;
    koInputLayout* inputLayout = nullptr;
    koGPUBuffer* indexBuffer = nullptr; // null: the built-in quad
    koGPUBuffer* vertexBuffer = nullptr;
    koGPUBuffer* instanceBuffer = nullptr;  // non-null: instanced draw
    koRenderTarget* sourceTarget = nullptr; // non-null: an off-screen target read as texture slot 0
    uint32_t vertexStride = 0;              // bytes
    uint32_t instanceStride = 0;            // bytes
    uint32_t baseIndex = 0;
    uint32_t baseVertex = 0;
    uint32_t firstInstance = 0;
    uint32_t primitiveCount = 0; // triangles, or lines for a line call
    uint32_t instanceCount = 0;
    // Non-zero: names the contents the call draws beyond its object data (vertices, indices, instances, texture
    // pixels), so that a later call with the same fields, object data and key draws the same picture. 0: unknown.
    uint64_t contentKey = 0;
    int32_t blendMode = 0; // koDevice::kBlend...
    bool depthTest = true;
    bool lines = false;
    // Paints every pixel of its stages' targets opaquely (a backdrop): what was queued before it in a stage is
    // hidden, and where the device can, it is laid beneath the stage's finished picture once per pixel.
    bool cover = false;
};

// Hands add(bytes, size) what a call is drawn from: its fields one by one (the record has padding), then its object
// data; not where that data lies in the queue's buffer.
template <typename Add>
void DescribeDrawCall(const DrawCall& call, const uint8_t* objectData, Add add) {
    const void* resources[] = {call.program,      call.inputLayout,    call.indexBuffer,
                               call.vertexBuffer, call.instanceBuffer, call.sourceTarget};
    const uint32_t counts[] = {call.vertexStride,
                               call.instanceStride,
                               call.baseIndex,
                               call.baseVertex,
                               call.firstInstance,
                               call.primitiveCount,
                               call.instanceCount,
                               static_cast<uint32_t>(call.blendMode),
                               (call.depthTest ? 1u : 0u) | (call.lines ? 2u : 0u) | (call.cover ? 4u : 0u)};
    add(&call.stageMask, sizeof(call.stageMask));
    add(resources, sizeof(resources));
    add(counts, sizeof(counts));
    add(&call.contentKey, sizeof(call.contentKey));
    add(objectData + call.objectDataOffset, static_cast<size_t>(call.objectDataSize));
}

struct DrawLayer {
    static constexpr int32_t kInitialCapacity = 256;

    int32_t capacity = 0;
    int32_t count = 0;
    DrawCall* calls = nullptr; // capacity records
};
