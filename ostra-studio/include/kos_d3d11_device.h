// The Direct3D 11 back end of koDevice (API 2), the renderer of the Windows build. Every window draws into a
// multisampled off-screen target, held sRGB-encoded, that Present resolves into the swap chain's back buffer; one
// rasterizer state (back faces culled, counter-clockwise front), one blend state per blend mode, two depth-stencil
// states switched per target, one linear wrapping sampler. Main thread only.
#pragma once

#include "kos_d3d_device.h"

#include <cstdint>
#include <string>

class koD3D11Device : public koD3DDevice<koD3D11Api> {
public:
    koD3D11Device() : koD3DDevice(kApiD3D11) {}

    // The symbolic name of a result the device and DXGI report; "0x" and lower-case hex digits for others.
    static std::wstring HresultToName(int32_t result);

    ID3D11DeviceContext* GetImmediateContext() const { return immediateContext; } // null before InitializeDevice
    uint32_t GetSampleCount() const { return sampleCount; }
    int32_t GetSampleQuality() const { return sampleQuality; }

    int InitializeDevice() override;
    int DestroyDevice() override;
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetFaceCulling(bool enable) override { return koResult::kSuccess; } // fixed by the rasterizer state
    int SetFaceCullingMode(int32_t mode) override { return koResult::kSuccess; }
    int SetDepthTestEnabled(koRenderTarget* target, bool enable) override;
    int SetBlendMode(int32_t mode) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ReadRenderTarget(koRenderTarget* target, uint8_t* destination) override;

    int UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;

    using koD3DDevice::CreateTexture;
    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;

    void DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                       int32_t firstInstance) override;
    void DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) override;

private:
    // kos_d3d11_device.cpp: device, contexts, binding, reading back.
    void LogDeviceFailure(HRESULT result);
    void CreateSharedStates();

    // kos_d3d11_resources.cpp: the sampler, instance buffers, textures from pixels, instanced and line draws.
    int PixelShaderCreated(ID3D11PixelShader* shader) override;

    ID3D11SamplerState* samplerState = nullptr;
    ID3D11DepthStencilState* depthTestState = nullptr;
    ID3D11DepthStencilState* noDepthTestState = nullptr;
    ID3D11BlendState* blendStates[4] = {}; // by koDevice blend mode
    IDXGIFactory1* factory = nullptr;
    IDXGIFactory2* factory2 = nullptr;
};
