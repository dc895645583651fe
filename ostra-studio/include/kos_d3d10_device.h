// The Direct3D 10 back end of koDevice (API 1): the Direct3D 11 drawing model with fewer features. No
// multisampling (a window draws into a one-sample target that Present copies into its back buffer), no instanced
// or line draws, no textures made from pixels and no reading back; culling is fixed by the rasterizer state and the
// device's default depth-stencil state applies. Main thread only.
#pragma once

#include "kos_d3d_device.h"

class koD3D10Device : public koD3DDevice<koD3D10Api> {
public:
    koD3D10Device() : koD3DDevice(kApiD3D10) {}

    int InitializeDevice() override;
    int DestroyDevice() override;
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetFaceCulling(bool enable) override { return koResult::kNotSupported; } // not raised: a plain answer
    int SetFaceCullingMode(int32_t mode) override { return koResult::kNotSupported; }
    int SetBlendMode(int32_t mode) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ReadRenderTarget(koRenderTarget* target, uint8_t* destination) override { return koResult::kSuccess; }

    using koD3DDevice::CreateTexture;
    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;

    void DrawInstanced(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void DrawLines(int32_t, int32_t, int32_t) override {}

private:
    void CreateSharedStates();

    IDXGIFactory* factory = nullptr;
    ID3D10BlendState* blendStates[4] = {}; // by koDevice blend mode
};
