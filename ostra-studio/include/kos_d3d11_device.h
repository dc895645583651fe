// The Direct3D 11 back end of koDevice (API 2), the renderer of the Windows build, with its resource records.
// Every window draws into a multisampled off-screen target that Present resolves into the swap chain's back
// buffer; one rasterizer state (back faces culled, counter-clockwise front), one alpha-blend state, two
// depth-stencil states switched per target, one linear wrapping sampler. Main thread only.
#pragma once

#include "kos_device.h"

#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <memory>
#include <string>

class koD3D11Context : public koRenderingContext {
public:
    koD3D11Context() : koRenderingContext(koDevice::kApiD3D11) {}
    ~koD3D11Context() override; // releases what it holds
    IDXGISwapChain1* swapChain1 = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    koRenderTarget* multisampledTarget = nullptr; // receives all drawing into the window; in the target list
};

class koD3D11GPUBuffer : public koGPUBuffer {
public:
    koD3D11GPUBuffer() : koGPUBuffer(koDevice::kApiD3D11) {}
    ~koD3D11GPUBuffer() override; // releases what it holds
    ID3D11Buffer* buffer = nullptr;
};

class koD3D11InputLayout : public koInputLayout {
public:
    koD3D11InputLayout() : koInputLayout(koDevice::kApiD3D11) {}
    ~koD3D11InputLayout() override; // releases what it holds
    ID3D11InputLayout* layout = nullptr;
};

class koD3D11RenderTarget : public koRenderTarget {
public:
    koD3D11RenderTarget() : koRenderTarget(koDevice::kApiD3D11) {}
    ~koD3D11RenderTarget() override;    // releases what it holds
    ID3D11Texture2D* texture = nullptr; // colour; the back buffer of an on-screen target
    ID3D11RenderTargetView* renderTargetView = nullptr;
    ID3D11DepthStencilView* depthStencilView = nullptr;
    ID3D11ShaderResourceView* shaderResourceView = nullptr;
};

class koD3D11Shader : public koShader {
public:
    koD3D11Shader() : koShader(koDevice::kApiD3D11) {}
    ~koD3D11Shader() override;       // releases what it holds
    std::unique_ptr<uint8_t[]> code; // the whole compiled file; input layouts are checked against it
    size_t codeSize = 0;             // bytes
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
};

class koD3D11ShaderProgram : public koShaderProgram {
public:
    koD3D11ShaderProgram() : koShaderProgram(koDevice::kApiD3D11) {}
};

class koD3D11Texture : public koTexture {
public:
    koD3D11Texture() : koTexture(koDevice::kApiD3D11) {}
    ~koD3D11Texture() override; // releases what it holds
    ID3D11ShaderResourceView* view = nullptr;
    ID3D11Texture2D* texture = nullptr; // kept for textures made from pixels, so UpdateTexture can map it
    int32_t bytesPerTexel = 4;          // 4 RGBA, 1 alpha
};

class koD3D11Device : public koDevice {
public:
    static constexpr int32_t kTextureSlotCount = 128;

    koD3D11Device() : koDevice(kApiD3D11) {}

    using koDevice::CreateOffScreenRenderTarget;

    // The symbolic name of a result the device and DXGI report; "0x" and lower-case hex digits for others.
    static std::wstring HresultToName(int32_t result);

    ID3D11Device* GetD3DDevice() const { return device; }
    ID3D11DeviceContext* GetImmediateContext() const { return immediateContext; }
    uint32_t GetSampleCount() const { return sampleCount; }
    int32_t GetSampleQuality() const { return sampleQuality; }

    int InitializeDevice() override;
    int DestroyDevice() override;
    bool CheckSupport() override { return true; }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int UpdateRenderingContext(koRenderingContext* context) override;
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetContextMode(koRenderingContext* context, int32_t mode) override;
    int SetFaceCulling(bool enable) override { return koResult::kSuccess; } // fixed by the rasterizer state
    int SetFaceCullingMode(int32_t mode) override { return koResult::kSuccess; }
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer) override;
    int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                           int32_t physicalHeight) override;
    int SetDepthTestEnabled(koRenderTarget* target, bool enable) override;
    int DestroyRenderTarget(koRenderTarget** target) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ReadRenderTarget(koRenderTarget* target, uint8_t* destination) override;
    int ClearBuffers(const float color[4]) override;
    int Present() override;

    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;
    int UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;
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

    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateTexture(koTexture** texture, const wchar_t* path) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;
    int DestroyTexture(koTexture** texture) override;
    int UseTexture(koTexture* texture, int32_t slot) override;
    int UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) override;

    void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) override;
    void DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                       int32_t firstInstance) override;
    void DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) override;

private:
    static constexpr const char* kSourceFile = "kos_d3d11_device";

    // kos_d3d11_device.cpp: device, contexts, targets, present.
    void LogDeviceFailure(HRESULT result);
    void CreateSharedStates();
    int SetUpOnScreen(koD3D11RenderTarget* target, koD3D11Context* context, bool depthBuffer);
    int SetUpOffScreen(koD3D11RenderTarget* target, int32_t width, int32_t height, int32_t format, uint32_t samples,
                       bool colorData, bool depthBuffer);
    int MakeDepthBuffer(int32_t width, int32_t height, uint32_t samples, bool withColor, ID3D11DepthStencilView** view);
    static void ReleaseTargetViews(koD3D11RenderTarget* target);

    // kos_d3d11_resources.cpp: buffers, shaders, layouts, textures, draws.
    int CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy);
    int CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const wchar_t* compiledPath,
                     const char* entryName);
    int CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
                                DXGI_FORMAT format, int32_t rowPitch, int failureCode);
    void BindShaderResource(const koTextureSlot& previous, int32_t slot);

    ID3D11RasterizerState* rasterizerState = nullptr;
    ID3D11SamplerState* samplerState = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* immediateContext = nullptr;
    ID3D11DepthStencilState* depthTestState = nullptr;
    ID3D11DepthStencilState* noDepthTestState = nullptr;
    ID3D11BlendState* blendState = nullptr;
    IDXGIFactory1* factory = nullptr;
    IDXGIFactory2* factory2 = nullptr;
    uint32_t sampleCount = 0;
    int32_t sampleQuality = 0;
};
