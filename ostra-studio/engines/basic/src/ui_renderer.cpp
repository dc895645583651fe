// The UI renderer's batch of screen-space quads and its one draw call per frame. Main thread only.
#include "ui_renderer.h"

#include "font.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "ostra_engine.h"

#include <new>

namespace {
// Quads gather in CPU arrays and reach the GPU together. Each frame goes Reset, then
// AllocateQuads, whose callers fill in the returned vertices, then Render, which uploads the used
// part and draws it. Indices are written by AllocateQuads itself, so callers deal with vertices
// alone. The engine pointer must be set before Initialize.
constexpr const char* kUiRendererSourceFile = "ui_renderer";
constexpr int32_t kMaxCapacity = 65536; // vertices a 16-bit index reaches
} // namespace

namespace obasic {

UiRenderer::~UiRenderer() {
    delete[] vertices;
    delete[] indices;
}

int UiRenderer::Initialize(int32_t capacity) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (engine == nullptr || engine->device == nullptr || capacity < 4 || capacity > kMaxCapacity) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kUiRendererSourceFile);
    }
    delete[] vertices;
    delete[] indices;
    vertices = new (std::nothrow) UiVertex[static_cast<size_t>(capacity)];
    // A quad takes 4 vertices and 6 indices, or 1.5 indices per vertex, so 2 per vertex is always
    // enough.
    indices = new (std::nothrow) uint16_t[2 * static_cast<size_t>(capacity)]();
    if (vertices == nullptr || indices == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, this, kUiRendererSourceFile);
    }
    vertexCapacity = capacity;
    vertexCount = 0;
    indexCount = 0;
    koDevice* device = engine->device;
    const int code =
        device->CreateVertexBuffer(&vertexBuffer, capacity * static_cast<int32_t>(sizeof(UiVertex)), vertices, false);
    if (code != koResult::kSuccess) {
        return code;
    }
    // In bytes: 2 indices per vertex at 2 bytes each, matching the CPU array.
    return device->CreateIndexBuffer(&indexBuffer, capacity * 4, nullptr, false);
}

int UiRenderer::Reset() {
    vertexCount = 0;
    indexCount = 0;
    return koResult::kSuccess;
}

// Returns room for 4n vertices, or null with nothing reserved when they do not all fit. With
// capacity 10 and 4 vertices used, (10 - 4) / 4 leaves room for one quad. The contents are
// whatever was there before, so the caller must write each vertex before Render.
UiVertex* UiRenderer::AllocateQuads(int32_t n) {
    // Compared by division so that a huge n cannot overflow 4n.
    if (n <= 0 || vertices == nullptr || n > (vertexCapacity - vertexCount) / 4) {
        return nullptr;
    }
    for (int32_t k = 0; k < n; ++k) {
        // Fits 16 bits because capacity is at most 65536, making 65535 the highest index. With 4
        // vertices already used, the first quad gets 6, 5, 4 and 7, 6, 4: two triangles sharing
        // the edge from corner 0 to corner 2.
        const auto b = static_cast<uint16_t>(vertexCount + 4 * k);
        uint16_t* out = indices + indexCount + 6 * k;
        out[0] = static_cast<uint16_t>(b + 2);
        out[1] = static_cast<uint16_t>(b + 1);
        out[2] = b;
        out[3] = static_cast<uint16_t>(b + 3);
        out[4] = static_cast<uint16_t>(b + 2);
        out[5] = b;
    }
    UiVertex* first = vertices + vertexCount;
    vertexCount += 4 * n;
    indexCount += 6 * n;
    return first;
}

int UiRenderer::Render() {
    // An empty batch returns before engine is touched, which also covers a call after Destroy.
    if (vertexCount == 0) {
        return koResult::kSuccess;
    }
    koDevice* device = engine->device;
    consoleShaders.SetScreenSize(static_cast<float>(engine->GetScreenWidth()),
                                 static_cast<float>(engine->GetScreenHeight()));
    consoleShaders.Update();
    // Only the filled part is sent. Two quads make 8 vertices and 12 indices, so 24 index bytes
    // and 12 / 3 = 4 triangles.
    device->EditBufferDataRange(vertexBuffer, vertices, vertexCount * static_cast<int32_t>(sizeof(UiVertex)), 0);
    device->EditBufferDataRange(indexBuffer, indices, indexCount * 2, 0);
    consoleShaders.SetTexture((font != nullptr) ? font->texture : nullptr);
    return engine->DrawGeneric(consoleShaders.GetFlags(), indexBuffer, vertexBuffer, consoleShaders.program,
                               consoleShaders.inputLayout, sizeof(UiVertex), 0, 0,
                               static_cast<uint32_t>(indexCount / 3), false, 0);
}

int UiRenderer::Destroy() {
    koDevice* device = (engine != nullptr) ? engine->device : nullptr;
    if (device != nullptr) {
        if (vertexBuffer != nullptr) {
            device->DestroyGPUBuffer(&vertexBuffer);
        }
        if (indexBuffer != nullptr) {
            device->DestroyGPUBuffer(&indexBuffer);
        }
    }
    // Cleared even without a device. Null arrays and zero counts make AllocateQuads answer null
    // until Initialize runs again.
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    delete[] vertices;
    delete[] indices;
    vertices = nullptr;
    indices = nullptr;
    vertexCapacity = 0;
    vertexCount = 0;
    indexCount = 0;
    return koResult::kSuccess;
}

} // namespace obasic
