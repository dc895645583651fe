// Batches textured, coloured screen-space quads (pixels from the screen centre, y up) and queues them as one
// draw call per frame in the console stage. Main thread only.
#pragma once

#include "console_shaders.h"
#include "kos_object.h"

#include <cstdint>

class koGPUBuffer;
class OstraEngine;

namespace obasic {

class Font;

// The console vertex format: 32 bytes.
struct UiVertex {
    float x = 0.0f, y = 0.0f; // px from the screen centre, y up
    float u = 0.0f, v = 0.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f; // linear
};
static_assert(sizeof(UiVertex) == 32, "console vertex format");

class UiRenderer : public koObject {
public:
    UiRenderer() : koObject("UI_RENDERER") {}
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Allocates the arrays and creates the GPU vertex and index buffers. capacity: 4 .. 65536 vertices.
    int Initialize(int32_t capacity);
    int Reset();
    // Reserves n quads (4n vertices, top-left, top-right, bottom-right, bottom-left each) and returns the first
    // vertex for the caller to fill; null, reserving nothing, when the batch would pass its capacity.
    UiVertex* AllocateQuads(int32_t n);
    int Render();  // queues the batch; nothing when it is empty
    int Destroy(); // 0

    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetIndexCount() const { return indexCount; }
    int32_t GetCapacity() const { return vertexCapacity; }
    const uint16_t* GetIndices() const { return indices; }
    koGPUBuffer* GetVertexBuffer() const { return vertexBuffer; }
    koGPUBuffer* GetIndexBuffer() const { return indexBuffer; }

    OstraEngine* engine = nullptr;
    ConsoleShaders consoleShaders;
    Font* font = nullptr; // the font whose atlas the batch samples; not owned

private:
    koGPUBuffer* vertexBuffer = nullptr;
    koGPUBuffer* indexBuffer = nullptr;
    int32_t vertexCapacity = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    UiVertex* vertices = nullptr;
    uint16_t* indices = nullptr; // 2 x capacity
};

} // namespace obasic
