// The Direct3D 11 back end where it differs from Direct3D 10, second half: the pixel stage's sampler, instance
// buffers, textures made from pixels and rewritten by the CPU, instanced and line draws. Main thread only.
#include "kos_d3d11_device.h"

#include "kos_d3d_support.h"
#include "kos_error_system.h"

#include <cfloat>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Buffers and shaders
// ---------------------------------------------------------------------------------------------------------------

// Instance channels read input slot 1; a null buffer unbinds the slot only when an instance buffer is active.
int koD3D11Device::UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeInstanceBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseInstanceBuffer(buffer, stride, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr && previous != nullptr) {
        ID3D11Buffer* none = nullptr;
        const UINT zero = 0;
        immediateContext->IASetVertexBuffers(1, 1, &none, &zero, &zero);
    }
    BindStream(1, buffer, previous, stride, previousStride, offset);
    return koResult::kSuccess;
}

// A new pixel shader is named and bound at once; the first one makes the sampler of slot 0. When the sampler
// cannot be made the shader itself is made and handed out.
int koD3D11Device::PixelShaderCreated(ID3D11PixelShader* shader) {
    SetD3DDebugName(shader, "FRAGMENT_SHADER");
    immediateContext->PSSetShader(shader, nullptr, 0);
    if (samplerState == nullptr) {
        D3D11_SAMPLER_DESC sampler = {};
        sampler.Filter = D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT;
        sampler.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
        sampler.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
        sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sampler.MaxAnisotropy = 16;
        sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
        sampler.MaxLOD = FLT_MAX;
        if (FAILED(device->CreateSamplerState(&sampler, &samplerState))) {
            samplerState = nullptr;
            return Raise(koResult::kSamplerCreationFailed, kSourceFile);
        }
    }
    immediateContext->PSSetSamplers(0, 1, &samplerState);
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------------------

int koD3D11Device::CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8G8B8A8_UNORM, width * 4,
                                   koResult::kInvalidState);
}

int koD3D11Device::CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8_UNORM, width,
                                   koResult::kInvalidState);
}

// Rewrites the whole image with a discarding map, row by row (the mapped rows may be padded).
int koD3D11Device::UpdateTexture(koTexture* texture, const uint8_t* pixels) {
    if (texture == nullptr || pixels == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(texture)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    auto* d3dTexture = static_cast<koD3D11Texture*>(texture);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (immediateContext == nullptr || d3dTexture->texture == nullptr ||
        FAILED(immediateContext->Map(d3dTexture->texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        return Raise(koResult::kPlatformCallFailed, kSourceFile);
    }
    const size_t rowBytes = static_cast<size_t>(texture->width) * d3dTexture->bytesPerTexel;
    for (int32_t row = 0; row < texture->height; ++row) {
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                    pixels + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
    immediateContext->Unmap(d3dTexture->texture, 0);
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------------------------

void koD3D11Device::DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                                  int32_t firstInstance) {
    if (immediateContext != nullptr) {
        immediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        immediateContext->DrawIndexedInstanced(static_cast<UINT>(faceCount * 3), static_cast<UINT>(instanceCount),
                                               static_cast<UINT>(firstIndex), baseVertex,
                                               static_cast<UINT>(firstInstance));
    }
}

void koD3D11Device::DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) {
    if (immediateContext != nullptr) {
        immediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
        immediateContext->DrawIndexed(static_cast<UINT>(indexCount), static_cast<UINT>(firstIndex), baseVertex);
    }
}
