// The two Direct3D interface families the one Direct3D back end is written over (koD3D10Api, koD3D11Api: types,
// constants and the few calls whose signatures differ), and the resource records it keeps for either.
// Main thread only.
#pragma once

#include "kos_device.h"

#include <d3d10.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <memory>

// Releases the interface when there is one and clears the pointer.
template <typename Interface> void SafeRelease(Interface*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Direct3D 10: the device binds and draws itself; no multisampled windows, instancing or debug names.
struct koD3D10Api {
    static constexpr int32_t kId = koDevice::kApiD3D10;
    static constexpr const char* kSourceFile = "kos_d3d10_device";

    using Device = ID3D10Device;
    using Pipeline = ID3D10Device; // what binds and draws
    using RasterizerState = ID3D10RasterizerState;
    using Buffer = ID3D10Buffer;
    using InputLayout = ID3D10InputLayout;
    using Texture2D = ID3D10Texture2D;
    using RenderTargetView = ID3D10RenderTargetView;
    using DepthStencilView = ID3D10DepthStencilView;
    using ShaderResourceView = ID3D10ShaderResourceView;
    using VertexShader = ID3D10VertexShader;
    using PixelShader = ID3D10PixelShader;
    using BufferDesc = D3D10_BUFFER_DESC;
    using SubresourceData = D3D10_SUBRESOURCE_DATA;
    using Box = D3D10_BOX;
    using InputElementDesc = D3D10_INPUT_ELEMENT_DESC;
    using Texture2DDesc = D3D10_TEXTURE2D_DESC;
    using RenderTargetViewDesc = D3D10_RENDER_TARGET_VIEW_DESC;
    using ShaderResourceViewDesc = D3D10_SHADER_RESOURCE_VIEW_DESC;
    using DepthStencilViewDesc = D3D10_DEPTH_STENCIL_VIEW_DESC;

    static constexpr D3D10_USAGE kUsageDefault = D3D10_USAGE_DEFAULT;
    static constexpr D3D10_USAGE kUsageDynamic = D3D10_USAGE_DYNAMIC;
    static constexpr UINT kBindFlags[3] = {D3D10_BIND_VERTEX_BUFFER, D3D10_BIND_INDEX_BUFFER,
                                           D3D10_BIND_CONSTANT_BUFFER}; // by buffer kind
    static constexpr UINT kBindShaderResource = D3D10_BIND_SHADER_RESOURCE;
    static constexpr UINT kBindRenderTarget = D3D10_BIND_RENDER_TARGET;
    static constexpr UINT kBindDepthStencil = D3D10_BIND_DEPTH_STENCIL;
    static constexpr UINT kCpuWrite = D3D10_CPU_ACCESS_WRITE;
    static constexpr UINT kClearDepth = D3D10_CLEAR_DEPTH;
    static constexpr D3D10_RTV_DIMENSION kRenderTargetView[2] = {D3D10_RTV_DIMENSION_TEXTURE2D,
                                                                 D3D10_RTV_DIMENSION_TEXTURE2DMS}; // [multisampled]
    static constexpr D3D10_SRV_DIMENSION kShaderResourceView[2] = {D3D10_SRV_DIMENSION_TEXTURE2D,
                                                                   D3D10_SRV_DIMENSION_TEXTURE2DMS};
    static constexpr D3D10_DSV_DIMENSION kDepthStencilView[2] = {D3D10_DSV_DIMENSION_TEXTURE2D,
                                                                 D3D10_DSV_DIMENSION_TEXTURE2DMS};
    static constexpr D3D10_INPUT_CLASSIFICATION kInputRate[2] = {D3D10_INPUT_PER_VERTEX_DATA,
                                                                 D3D10_INPUT_PER_INSTANCE_DATA}; // [per instance]
    static constexpr D3D10_PRIMITIVE_TOPOLOGY kTriangleList = D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    static constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D24_UNORM_S8_UINT; // depth buffers beside colour

    static constexpr bool kNamesObjects = false;       // debug names for graphics debuggers
    static constexpr bool kInstancing = false;         // input layouts take the instance format
    static constexpr bool kColorlessTargets = false;   // off-screen targets may be depth only
    static constexpr bool kUpdatesEmptyRanges = true;  // a range of size 0 still makes an (empty) update
    static constexpr bool kNullBufferIsError = true;   // DestroyGPUBuffer(null) gives 1 rather than 0
    static constexpr bool kRebindsResizedTargets = false;
    static constexpr bool kSubTargetsHavePhysicalSize = false;
    static constexpr bool kSkipsEmptyWindows = false;  // a window of size 0 keeps its buffers
    static constexpr bool kChecksWindowOpen = false;   // Present refuses a closed window
    static constexpr bool kFollowsVerticalSync = false; // Present waits for a blank only when asked

    static DXGI_FORMAT TargetFormat(int32_t format);
    static DXGI_FORMAT ChannelFormat(int32_t type);
    static HRESULT CreateShader(Device* device, const void* code, size_t size, VertexShader** shader) {
        return device->CreateVertexShader(code, size, shader);
    }
    static HRESULT CreateShader(Device* device, const void* code, size_t size, PixelShader** shader) {
        return device->CreatePixelShader(code, size, shader);
    }
    static void SetShader(Pipeline* pipeline, VertexShader* shader) { pipeline->VSSetShader(shader); }
    static void SetShader(Pipeline* pipeline, PixelShader* shader) { pipeline->PSSetShader(shader); }
};

// Direct3D 11: an immediate context binds and draws; windows draw into a multisampled target.
struct koD3D11Api {
    static constexpr int32_t kId = koDevice::kApiD3D11;
    static constexpr const char* kSourceFile = "kos_d3d11_device";

    using Device = ID3D11Device;
    using Pipeline = ID3D11DeviceContext;
    using RasterizerState = ID3D11RasterizerState;
    using Buffer = ID3D11Buffer;
    using InputLayout = ID3D11InputLayout;
    using Texture2D = ID3D11Texture2D;
    using RenderTargetView = ID3D11RenderTargetView;
    using DepthStencilView = ID3D11DepthStencilView;
    using ShaderResourceView = ID3D11ShaderResourceView;
    using VertexShader = ID3D11VertexShader;
    using PixelShader = ID3D11PixelShader;
    using BufferDesc = D3D11_BUFFER_DESC;
    using SubresourceData = D3D11_SUBRESOURCE_DATA;
    using Box = D3D11_BOX;
    using InputElementDesc = D3D11_INPUT_ELEMENT_DESC;
    using Texture2DDesc = D3D11_TEXTURE2D_DESC;
    using RenderTargetViewDesc = D3D11_RENDER_TARGET_VIEW_DESC;
    using ShaderResourceViewDesc = D3D11_SHADER_RESOURCE_VIEW_DESC;
    using DepthStencilViewDesc = D3D11_DEPTH_STENCIL_VIEW_DESC;

    static constexpr D3D11_USAGE kUsageDefault = D3D11_USAGE_DEFAULT;
    static constexpr D3D11_USAGE kUsageDynamic = D3D11_USAGE_DYNAMIC;
    static constexpr UINT kBindFlags[3] = {D3D11_BIND_VERTEX_BUFFER, D3D11_BIND_INDEX_BUFFER,
                                           D3D11_BIND_CONSTANT_BUFFER};
    static constexpr UINT kBindShaderResource = D3D11_BIND_SHADER_RESOURCE;
    static constexpr UINT kBindRenderTarget = D3D11_BIND_RENDER_TARGET;
    static constexpr UINT kBindDepthStencil = D3D11_BIND_DEPTH_STENCIL;
    static constexpr UINT kCpuWrite = D3D11_CPU_ACCESS_WRITE;
    static constexpr UINT kClearDepth = D3D11_CLEAR_DEPTH;
    static constexpr D3D11_RTV_DIMENSION kRenderTargetView[2] = {D3D11_RTV_DIMENSION_TEXTURE2D,
                                                                 D3D11_RTV_DIMENSION_TEXTURE2DMS};
    static constexpr D3D11_SRV_DIMENSION kShaderResourceView[2] = {D3D11_SRV_DIMENSION_TEXTURE2D,
                                                                   D3D11_SRV_DIMENSION_TEXTURE2DMS};
    static constexpr D3D11_DSV_DIMENSION kDepthStencilView[2] = {D3D11_DSV_DIMENSION_TEXTURE2D,
                                                                 D3D11_DSV_DIMENSION_TEXTURE2DMS};
    static constexpr D3D11_INPUT_CLASSIFICATION kInputRate[2] = {D3D11_INPUT_PER_VERTEX_DATA,
                                                                 D3D11_INPUT_PER_INSTANCE_DATA};
    static constexpr D3D11_PRIMITIVE_TOPOLOGY kTriangleList = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    static constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D32_FLOAT;

    static constexpr bool kNamesObjects = true;
    static constexpr bool kInstancing = true;
    static constexpr bool kColorlessTargets = true;
    static constexpr bool kUpdatesEmptyRanges = false;
    static constexpr bool kNullBufferIsError = false;
    static constexpr bool kRebindsResizedTargets = true;
    static constexpr bool kSubTargetsHavePhysicalSize = true;
    static constexpr bool kSkipsEmptyWindows = true;
    static constexpr bool kChecksWindowOpen = true;
    static constexpr bool kFollowsVerticalSync = true;

    static DXGI_FORMAT TargetFormat(int32_t format);
    static DXGI_FORMAT ChannelFormat(int32_t type);
    static HRESULT CreateShader(Device* device, const void* code, size_t size, VertexShader** shader) {
        return device->CreateVertexShader(code, size, nullptr, shader);
    }
    static HRESULT CreateShader(Device* device, const void* code, size_t size, PixelShader** shader) {
        return device->CreatePixelShader(code, size, nullptr, shader);
    }
    static void SetShader(Pipeline* pipeline, VertexShader* shader) { pipeline->VSSetShader(shader, nullptr, 0); }
    static void SetShader(Pipeline* pipeline, PixelShader* shader) { pipeline->PSSetShader(shader, nullptr, 0); }
};

// ---------------------------------------------------------------------------------------------------------------
// Resource records: each releases what it holds when deleted.
// ---------------------------------------------------------------------------------------------------------------

template <typename Api> class koD3DContext : public koRenderingContext {
public:
    koD3DContext() : koRenderingContext(Api::kId) {}
    ~koD3DContext() override {
        SafeRelease(swapChain);
        SafeRelease(swapChain1);
    }
    IDXGISwapChain* swapChain = nullptr;
    IDXGISwapChain1* swapChain1 = nullptr;        // Direct3D 11: the interface the swap chain was made with
    koRenderTarget* multisampledTarget = nullptr; // Direct3D 11: receives all drawing into the window; listed
};

template <typename Api> class koD3DGPUBuffer : public koGPUBuffer {
public:
    koD3DGPUBuffer() : koGPUBuffer(Api::kId) {}
    ~koD3DGPUBuffer() override { SafeRelease(buffer); }
    typename Api::Buffer* buffer = nullptr;
};

template <typename Api> class koD3DInputLayout : public koInputLayout {
public:
    koD3DInputLayout() : koInputLayout(Api::kId) {}
    ~koD3DInputLayout() override { SafeRelease(layout); }
    typename Api::InputLayout* layout = nullptr;
};

template <typename Api> class koD3DRenderTarget : public koRenderTarget {
public:
    koD3DRenderTarget() : koRenderTarget(Api::kId) {}
    ~koD3DRenderTarget() override { ReleaseViews(); }
    void ReleaseViews() {
        SafeRelease(renderTargetView);
        SafeRelease(depthStencilView);
        SafeRelease(shaderResourceView);
        SafeRelease(texture);
    }
    typename Api::Texture2D* texture = nullptr; // colour; the back buffer of an on-screen target
    typename Api::RenderTargetView* renderTargetView = nullptr;
    typename Api::DepthStencilView* depthStencilView = nullptr;
    typename Api::ShaderResourceView* shaderResourceView = nullptr;
};

template <typename Api> class koD3DShader : public koShader {
public:
    koD3DShader() : koShader(Api::kId) {}
    ~koD3DShader() override {
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
    }
    std::unique_ptr<uint8_t[]> code; // the whole compiled file; input layouts are checked against it
    size_t codeSize = 0;             // bytes
    typename Api::VertexShader* vertexShader = nullptr;
    typename Api::PixelShader* pixelShader = nullptr;
};

template <typename Api> class koD3DShaderProgram : public koShaderProgram {
public:
    koD3DShaderProgram() : koShaderProgram(Api::kId) {}
};

template <typename Api> class koD3DTexture : public koTexture {
public:
    koD3DTexture() : koTexture(Api::kId) {}
    ~koD3DTexture() override {
        SafeRelease(view);
        SafeRelease(texture);
    }
    typename Api::ShaderResourceView* view = nullptr;
    typename Api::Texture2D* texture = nullptr; // kept for textures made from pixels, so UpdateTexture can map it
    int32_t bytesPerTexel = 4;                  // 4 RGBA, 1 alpha
};
