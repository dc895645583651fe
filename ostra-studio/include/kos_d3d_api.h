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

// Where the behaviour of the two families differs.
struct koD3DRules {
    bool namesObjects;               // debug names for graphics debuggers
    bool instancing;                 // input layouts take the instance format
    bool colorlessTargets;           // off-screen targets may be depth only
    bool updatesEmptyRanges;         // a buffer range of size 0 still makes an (empty) update
    bool nullBufferIsError;          // DestroyGPUBuffer(null) gives 1 rather than 0
    bool rebindsResizedTargets;      // a resized target is unbound before and bound again after
    bool subTargetsHavePhysicalSize; // else a sub-target's physical size is 0
    bool skipsEmptyWindows;          // UpdateRenderingContext keeps the buffers of a window of size 0
    bool checksWindowOpen;           // Present refuses a closed window
    bool followsVerticalSync;        // Present waits for a blank only when asked, else always
    bool classLinkage;               // shader creation and binding take class arguments (none are used)
};

// The types and constants both families name alike but for the version number in the name (v: 10 or 11).
#define KOS_D3D_FAMILY(v)                                                                                              \
    using Buffer = ID3D##v##Buffer;                                                                                    \
    using InputLayout = ID3D##v##InputLayout;                                                                          \
    using RasterizerState = ID3D##v##RasterizerState;                                                                  \
    using Texture2D = ID3D##v##Texture2D;                                                                              \
    using RenderTargetView = ID3D##v##RenderTargetView;                                                                \
    using DepthStencilView = ID3D##v##DepthStencilView;                                                                \
    using ShaderResourceView = ID3D##v##ShaderResourceView;                                                            \
    using VertexShader = ID3D##v##VertexShader;                                                                        \
    using PixelShader = ID3D##v##PixelShader;                                                                          \
    using BufferDesc = D3D##v##_BUFFER_DESC;                                                                           \
    using SubresourceData = D3D##v##_SUBRESOURCE_DATA;                                                                 \
    using Box = D3D##v##_BOX;                                                                                          \
    using InputElementDesc = D3D##v##_INPUT_ELEMENT_DESC;                                                              \
    using Texture2DDesc = D3D##v##_TEXTURE2D_DESC;                                                                     \
    using RenderTargetViewDesc = D3D##v##_RENDER_TARGET_VIEW_DESC;                                                     \
    using ShaderResourceViewDesc = D3D##v##_SHADER_RESOURCE_VIEW_DESC;                                                 \
    using DepthStencilViewDesc = D3D##v##_DEPTH_STENCIL_VIEW_DESC;                                                     \
    static constexpr D3D##v##_USAGE kUsageDefault = D3D##v##_USAGE_DEFAULT;                                            \
    static constexpr D3D##v##_USAGE kUsageDynamic = D3D##v##_USAGE_DYNAMIC;                                            \
    static constexpr UINT kBindFlags[3] = {D3D##v##_BIND_VERTEX_BUFFER, D3D##v##_BIND_INDEX_BUFFER,                    \
                                           D3D##v##_BIND_CONSTANT_BUFFER}; /* by buffer kind */                        \
    static constexpr UINT kBindShaderResource = D3D##v##_BIND_SHADER_RESOURCE;                                         \
    static constexpr UINT kBindRenderTarget = D3D##v##_BIND_RENDER_TARGET;                                             \
    static constexpr UINT kBindDepthStencil = D3D##v##_BIND_DEPTH_STENCIL;                                             \
    static constexpr UINT kCpuWrite = D3D##v##_CPU_ACCESS_WRITE;                                                       \
    static constexpr UINT kClearDepth = D3D##v##_CLEAR_DEPTH;                                                          \
    /* view dimensions and input rates indexed by [multisampled] and [per instance] */                                 \
    static constexpr D3D##v##_RTV_DIMENSION kRenderTargetView[2] = {D3D##v##_RTV_DIMENSION_TEXTURE2D,                  \
                                                                    D3D##v##_RTV_DIMENSION_TEXTURE2DMS};               \
    static constexpr D3D##v##_SRV_DIMENSION kShaderResourceView[2] = {D3D##v##_SRV_DIMENSION_TEXTURE2D,                \
                                                                      D3D##v##_SRV_DIMENSION_TEXTURE2DMS};             \
    static constexpr D3D##v##_DSV_DIMENSION kDepthStencilView[2] = {D3D##v##_DSV_DIMENSION_TEXTURE2D,                  \
                                                                    D3D##v##_DSV_DIMENSION_TEXTURE2DMS};               \
    static constexpr D3D##v##_INPUT_CLASSIFICATION kInputRate[2] = {D3D##v##_INPUT_PER_VERTEX_DATA,                    \
                                                                    D3D##v##_INPUT_PER_INSTANCE_DATA};                 \
    static constexpr D3D##v##_PRIMITIVE_TOPOLOGY kTriangleList = D3D##v##_PRIMITIVE_TOPOLOGY_TRIANGLELIST;             \
    static DXGI_FORMAT TargetFormat(int32_t format);                                                                   \
    static DXGI_FORMAT ChannelFormat(int32_t type)

// Direct3D 10: the device binds and draws itself; no multisampled windows, instancing or debug names.
struct koD3D10Api {
    static constexpr int32_t kId = koDevice::kApiD3D10;
    static constexpr const char* kSourceFile = "kos_d3d10_device";

    using Device = ID3D10Device;
    using Pipeline = ID3D10Device; // what binds and draws
    KOS_D3D_FAMILY(10);
    static constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D24_UNORM_S8_UINT; // depth buffers beside colour
    // Solid; clockwise front faces culled, which leaves the counter-clockwise ones; no depth clipping;
    // multisampling and antialiased lines on.
    static constexpr D3D10_RASTERIZER_DESC kRasterizer = {
        D3D10_FILL_SOLID, D3D10_CULL_FRONT, FALSE, 0, 0.0f, 0.0f, FALSE, FALSE, TRUE, TRUE};

    static constexpr koD3DRules kRules = {.namesObjects = false,
                                          .instancing = false,
                                          .colorlessTargets = false,
                                          .updatesEmptyRanges = true,
                                          .nullBufferIsError = true,
                                          .rebindsResizedTargets = false,
                                          .subTargetsHavePhysicalSize = false,
                                          .skipsEmptyWindows = false,
                                          .checksWindowOpen = false,
                                          .followsVerticalSync = false,
                                          .classLinkage = false};
};

// Direct3D 11: an immediate context binds and draws; windows draw into a multisampled target.
struct koD3D11Api {
    static constexpr int32_t kId = koDevice::kApiD3D11;
    static constexpr const char* kSourceFile = "kos_d3d11_device";

    using Device = ID3D11Device;
    using Pipeline = ID3D11DeviceContext;
    KOS_D3D_FAMILY(11);
    static constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D32_FLOAT;
    // Solid; back faces culled, counter-clockwise front; depth clipping on.
    static constexpr D3D11_RASTERIZER_DESC kRasterizer = {
        D3D11_FILL_SOLID, D3D11_CULL_BACK, TRUE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};

    static constexpr koD3DRules kRules = {.namesObjects = true,
                                          .instancing = true,
                                          .colorlessTargets = true,
                                          .updatesEmptyRanges = false,
                                          .nullBufferIsError = false,
                                          .rebindsResizedTargets = true,
                                          .subTargetsHavePhysicalSize = true,
                                          .skipsEmptyWindows = true,
                                          .checksWindowOpen = true,
                                          .followsVerticalSync = true,
                                          .classLinkage = true};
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
        SafeRelease(plainView);
    }
    IDXGISwapChain* swapChain = nullptr;
    IDXGISwapChain1* swapChain1 = nullptr;        // Direct3D 11: the interface the swap chain was made with
    koRenderTarget* multisampledTarget = nullptr; // receives all drawing into the window (multisampled on
                                                  // Direct3D 11), held sRGB-encoded; listed
    // Under Wine only: a 1 x 1 plain (not sRGB) view cleared as the frame's last write before Present (see
    // ResolveForPresent); null on Windows.
    typename Api::RenderTargetView* plainView = nullptr;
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
    // Takes over the references to a new colour texture and its views (any may be null).
    void Hold(typename Api::Texture2D* colour, typename Api::RenderTargetView* view,
              typename Api::DepthStencilView* depthView, typename Api::ShaderResourceView* resourceView) {
        texture = colour;
        renderTargetView = view;
        depthStencilView = depthView;
        shaderResourceView = resourceView;
    }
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
    // A window's drawing target: its 8-bit colour is held sRGB-encoded in a typeless texture written through
    // sRGB views (writes encode, blending stays linear), so Present hands the encoded bytes on as they are.
    bool srgb = false;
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

#undef KOS_D3D_FAMILY

using koD3D10Context = koD3DContext<koD3D10Api>;
using koD3D11Context = koD3DContext<koD3D11Api>;
using koD3D10GPUBuffer = koD3DGPUBuffer<koD3D10Api>;
using koD3D11GPUBuffer = koD3DGPUBuffer<koD3D11Api>;
using koD3D10InputLayout = koD3DInputLayout<koD3D10Api>;
using koD3D11InputLayout = koD3DInputLayout<koD3D11Api>;
using koD3D10RenderTarget = koD3DRenderTarget<koD3D10Api>;
using koD3D11RenderTarget = koD3DRenderTarget<koD3D11Api>;
using koD3D10Shader = koD3DShader<koD3D10Api>;
using koD3D11Shader = koD3DShader<koD3D11Api>;
using koD3D10ShaderProgram = koD3DShaderProgram<koD3D10Api>;
using koD3D11ShaderProgram = koD3DShaderProgram<koD3D11Api>;
using koD3D10Texture = koD3DTexture<koD3D10Api>;
using koD3D11Texture = koD3DTexture<koD3D11Api>;
