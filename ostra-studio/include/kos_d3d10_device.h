// The Direct3D 10 back end of koDevice (API 1) with its resource records: the Direct3D 11 drawing model with
// fewer features. No multisampling (a window draws straight into its back buffer), no instanced or line draws,
// no textures made from pixels and no reading back; culling is fixed by the rasterizer state and the device's
// default depth-stencil state applies. Main thread only.
#pragma once

#include "kos_device.h"

#include <d3d10.h>
#include <dxgi.h>

#include <cstdint>
#include <memory>

class koD3D10Context : public koRenderingContext {
public:
    koD3D10Context() : koRenderingContext(koDevice::kApiD3D10) {}
    ~koD3D10Context() override; // releases what it holds
    IDXGISwapChain* swapChain = nullptr;
};

class koD3D10GPUBuffer : public koGPUBuffer {
public:
    koD3D10GPUBuffer() : koGPUBuffer(koDevice::kApiD3D10) {}
    ~koD3D10GPUBuffer() override; // releases what it holds
    ID3D10Buffer* buffer = nullptr;
};

class koD3D10InputLayout : public koInputLayout {
public:
    koD3D10InputLayout() : koInputLayout(koDevice::kApiD3D10) {}
    ~koD3D10InputLayout() override; // releases what it holds
    ID3D10InputLayout* layout = nullptr;
};

class koD3D10RenderTarget : public koRenderTarget {
public:
    koD3D10RenderTarget() : koRenderTarget(koDevice::kApiD3D10) {}
    ~koD3D10RenderTarget() override; // releases what it holds
    ID3D10ShaderResourceView* shaderResourceView = nullptr;
    ID3D10RenderTargetView* renderTargetView = nullptr;
    ID3D10DepthStencilView* depthStencilView = nullptr;
};

class koD3D10Shader : public koShader {
public:
    koD3D10Shader() : koShader(koDevice::kApiD3D10) {}
    ~koD3D10Shader() override;       // releases what it holds
    std::unique_ptr<uint8_t[]> code; // the whole compiled file; input layouts are checked against it
    size_t codeSize = 0;             // bytes
    ID3D10VertexShader* vertexShader = nullptr;
    ID3D10PixelShader* pixelShader = nullptr;
};

class koD3D10ShaderProgram : public koShaderProgram {
public:
    koD3D10ShaderProgram() : koShaderProgram(koDevice::kApiD3D10) {}
};

class koD3D10Texture : public koTexture {
public:
    koD3D10Texture() : koTexture(koDevice::kApiD3D10) {}
    ~koD3D10Texture() override; // releases what it holds
    ID3D10ShaderResourceView* view = nullptr;
};

class koD3D10Device : public koDevice {
public:
    static constexpr int32_t kTextureSlotCount = 128;

    koD3D10Device() : koDevice(kApiD3D10) {}

    using koDevice::CreateOffScreenRenderTarget;

    ID3D10Device* GetD3DDevice() const { return device; }

    int InitializeDevice() override;
    int DestroyDevice() override;
    bool CheckSupport() override { return true; }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int UpdateRenderingContext(koRenderingContext* context) override;
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetContextMode(koRenderingContext* context, int32_t mode) override;
    int SetFaceCulling(bool enable) override { return koResult::kNotSupported; } // not raised: a plain answer
    int SetFaceCullingMode(int32_t mode) override { return koResult::kNotSupported; }
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer) override;
    int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                           int32_t physicalHeight) override;
    int DestroyRenderTarget(koRenderTarget** target) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ReadRenderTarget(koRenderTarget* target, uint8_t* destination) override { return koResult::kSuccess; }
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

    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateTexture(koTexture** texture, const wchar_t* path) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;
    int DestroyTexture(koTexture** texture) override;
    int UseTexture(koTexture* texture, int32_t slot) override;
    int UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) override;

    void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) override;
    void DrawInstanced(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void DrawLines(int32_t, int32_t, int32_t) override {}

private:
    static constexpr const char* kSourceFile = "kos_d3d10_device";

    void CreateSharedStates();
    int SetUpOnScreen(koD3D10RenderTarget* target, koD3D10Context* context, bool depthBuffer);
    int SetUpOffScreen(koD3D10RenderTarget* target, int32_t width, int32_t height, int32_t format, bool depthBuffer);
    int MakeDepthBuffer(int32_t width, int32_t height, ID3D10DepthStencilView** view);
    static void ReleaseTargetViews(koD3D10RenderTarget* target);
    int CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy);
    int CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const wchar_t* compiledPath,
                     const char* entryName);
    void BindShaderResource(const koTextureSlot& previous, int32_t slot);

    ID3D10RasterizerState* rasterizerState = nullptr;
    ID3D10Device* device = nullptr;
    IDXGIFactory* factory = nullptr;
};
