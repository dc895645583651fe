// A graphics device that draws nothing and records what it is asked to do: the headless twin of the real back
// ends, for tests of the device's checks and of everything that drives a device. It keeps every buffer's contents
// in memory and captures the bound state and the constant-buffer contents with every draw. Main thread only.
#pragma once

#include "kos_device.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

enum class koRecordedOp { Clear, Present, Draw, DrawInstanced, DrawLines, EditBuffer, UpdateTexture };

// What was bound when a draw was issued.
struct koRecordedDrawState {
    static constexpr int kTextureSlots = 8; // the first slots are captured

    koRenderTarget* target = nullptr; // slot 0 as recorded
    koShaderProgram* program = nullptr;
    koInputLayout* layout = nullptr;
    koGPUBuffer* vertexBuffer = nullptr;
    koGPUBuffer* instanceBuffer = nullptr;
    koGPUBuffer* indexBuffer = nullptr;
    std::array<koGPUBuffer*, koDevice::kConstantBufferSlots> constantBuffers = {};
    std::array<std::vector<uint8_t>, koDevice::kConstantBufferSlots> constantData; // contents at the draw
    std::array<koTextureSlot, kTextureSlots> textures = {};
    bool depthTest = false; // the target's depth buffer and depth-test flags
    int32_t blendMode = 0;  // koDevice::kBlend...
};

struct koRecordedCall {
    koRecordedOp op = koRecordedOp::Draw;
    // Draw: faces, first index, base vertex; DrawInstanced: + instances, first instance; DrawLines: indices,
    // first index, base vertex; EditBuffer: offset, size.
    int32_t args[5] = {};
    float color[4] = {};                     // Clear
    const koContextObject* object = nullptr; // EditBuffer: the buffer; UpdateTexture: the texture
    koRecordedDrawState state;               // draws
    std::vector<uint8_t> data;               // EditBuffer: the bytes written
};

// Buffers of the recording device hold their contents whatever the keep-RAM-copy flag says.
class koRecordingGPUBuffer : public koGPUBuffer {
public:
    using koGPUBuffer::koGPUBuffer;
    std::vector<uint8_t> contents;
};

class koRecordingDevice : public koDevice {
public:
    static constexpr int32_t kApiRecording = 5; // no real API has this id
    static constexpr int32_t kTextureSlotCount = 64;

    explicit koRecordingDevice(int32_t api = kApiRecording) : koDevice(api) {}

    using koDevice::CreateOffScreenRenderTarget;
    using koDevice::CreateTexture;

    // The size (px) that on-screen targets of new contexts get; the window is not asked.
    void SetSurfaceSize(int32_t width, int32_t height) {
        surfaceWidth = width;
        surfaceHeight = height;
    }
    const std::vector<koRecordedCall>& GetCalls() const { return calls; }
    void ClearCalls() { calls.clear(); }
    bool IsInitialized() const { return initialized; }
    koGPUBuffer* GetConstantBuffer(int32_t slot) const; // as bound per slot; null outside 0..13

    int InitializeDevice() override;
    int DestroyDevice() override;
    bool CheckSupport() override { return true; }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int UpdateRenderingContext(koRenderingContext* context) override;
    int SetFaceCulling(bool enable) override { return 0; }
    int SetFaceCullingMode(int32_t mode) override;
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer) override;
    int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ClearBuffers(const float color[4]) override;
    int Present() override;
    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) override;
    int EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) override;
    int EditBufferData(koGPUBuffer* buffer, const void* data) override;
    int DestroyGPUBuffer(koGPUBuffer** buffer) override;
    int CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                           const char* entryName, bool compileFromSource) override;
    int CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                          const char* entryName, bool compileFromSource) override;
    int CreateShaderProgram(koShaderProgram** program) override;
    int CreateInputLayout(koInputLayout** layout, koShader* vertexShader, const koRenderGeometryFormat* format,
                          const koRenderGeometryFormat* instanceFormat) override;
    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateTexture(koTexture** texture, const wchar_t* path) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;
    void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) override;
    void DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                       int32_t firstInstance) override;
    void DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) override;

private:
    static constexpr const char* kSourceFile = "kos_recording_device";

    int CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy);
    int CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const char* entryName);
    int CreateTextureRecord(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels);
    void RecordDraw(koRecordedOp op, std::initializer_list<int32_t> args);

    std::vector<koRecordedCall> calls;
    std::array<koGPUBuffer*, kConstantBufferSlots> constantBuffers = {};
    int32_t surfaceWidth = 1280;
    int32_t surfaceHeight = 720;
    bool initialized = false;
};
