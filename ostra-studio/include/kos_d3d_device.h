// The Direct3D back end of koDevice written once over the two interface families (Api: koD3D10Api or
// koD3D11Api): render targets, clearing, presenting, buffers, compiled shaders, input layouts, textures and draws.
// koD3D10Device and koD3D11Device add what only their family does (device creation, swap chains, binding targets).
// Main thread only.
#pragma once

#include "kos_d3d_api.h"

#include <cstdint>

// Whether the module carries Wine's version export, as Wine's own "ntdll.dll" does and Windows' never does.
// False for a null module.
bool ExportsWineVersion(HMODULE module);
// True when the program runs under Wine rather than on Windows.
bool RunsUnderWine();

template <typename Api> class koD3DDevice : public koDevice {
public:
    static constexpr int32_t kTextureSlotCount = 128;

    using Context = koD3DContext<Api>;
    using RenderTarget = koD3DRenderTarget<Api>;

    explicit koD3DDevice(int32_t apiId); // looks once whether the program runs under Wine

    using koDevice::CreateOffScreenRenderTarget;

    typename Api::Device* GetD3DDevice() const { return device; } // null until InitializeDevice succeeds

    bool CheckSupport() override { return true; }
    int UpdateRenderingContext(koRenderingContext* context) override;
    int SetContextMode(koRenderingContext* context, int32_t mode) override;
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer) override;
    int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                           int32_t physicalHeight) override;
    int DestroyRenderTarget(koRenderTarget** target) override;
    int ClearBuffers(const float color[4]) override;
    int Present() override;

    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;
    int UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) override;
    int UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) override;
    int EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) override;
    int EditBufferData(koGPUBuffer* buffer, const void* data) override;
    int DestroyGPUBuffer(koGPUBuffer** buffer) override;

    int CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                           const char* entryName, bool compileFromSource) override;
    int CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                          const char* entryName, bool compileFromSource) override;
    int DestroyShader(koShader** shader) override;
    int CreateShaderProgram(koShaderProgram** program) override;
    int UseShaderProgram(koShaderProgram* program) override;

    int CreateInputLayout(koInputLayout** layout, koShader* vertexShader, const koRenderGeometryFormat* format,
                          const koRenderGeometryFormat* instanceFormat) override;
    int UseInputLayout(koInputLayout* layout) override;

    int CreateTexture(koTexture** texture, const wchar_t* path) override;
    using koDevice::CreateTexture;
    int DestroyTexture(koTexture** texture) override;
    int UseTexture(koTexture* texture, int32_t slot) override;
    int UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) override;

    void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) override;

protected:
    static constexpr const char* kSourceFile = Api::kSourceFile;

    // The checks CreateRenderingContext starts with (6, 1, 16); clears the output when they pass.
    int CheckNewContext(koRenderingContext** context, koWindow* window);
    // The checks SetRenderTarget starts with; false with the code (raised) when the target cannot be bound.
    bool CanBind(koRenderTarget* target, int32_t slot, int* code);

    // Adds the window's drawing target to the list, sRGB-encoded with colour and depth, and records it in the
    // context, with its plain view under Wine; what the set-up returns.
    int CreateDrawingTarget(Context* context, int32_t width, int32_t height);
    // After a pixel shader is made and handed out: what the family does besides (binding, the sampler).
    virtual int PixelShaderCreated(typename Api::PixelShader* shader) { return koResult::kSuccess; }

    // Creates the family's rasterizer state and sets it; false when it cannot be made.
    bool CreateRasterizerState();
    int SetUpOnScreen(RenderTarget* target, Context* context, bool depthBuffer);
    int SetUpOffScreen(RenderTarget* target, int32_t width, int32_t height, int32_t format, uint32_t samples,
                       bool colorData, bool depthBuffer);
    int MakeDepthBuffer(int32_t width, int32_t height, uint32_t samples, bool withColor,
                        typename Api::DepthStencilView** view);
    // Binds a vertex stream (input slot 0 vertices, 1 instances) when the buffer or its stride changed.
    void BindStream(UINT inputSlot, koGPUBuffer* buffer, const koGPUBuffer* previous, int32_t stride,
                    int32_t previousStride, int32_t offset);
    // A dynamic texture the CPU can rewrite, with its view; failureCode when the texture cannot be made.
    int CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
                                DXGI_FORMAT format, int32_t rowPitch, int failureCode);

    typename Api::Device* device = nullptr;
    typename Api::Pipeline* immediateContext = nullptr; // binds and draws; the device itself on Direct3D 10
    typename Api::RasterizerState* rasterizerState = nullptr;
    uint32_t sampleCount = 1; // of the windows' drawing targets
    int32_t sampleQuality = 0;

private:
    const bool underWine; // Present then ends each frame with a write through a plain view (ResolveForPresent)
    // Hands the window's drawing to its back buffer before Present: resolved (or, with one sample, copied) byte
    // for byte, already encoded; then, under Wine, the context's plain view is cleared.
    void ResolveForPresent(Context* context);
    int CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy);
    int CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const wchar_t* compiledPath,
                     const char* entryName);
    int BindShaderResource(const koTextureSlot& previous, int32_t slot, int code);
};

extern template class koD3DDevice<koD3D10Api>;
extern template class koD3DDevice<koD3D11Api>;
