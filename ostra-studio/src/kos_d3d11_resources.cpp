// The Direct3D 11 back end, second half: GPU buffers, compiled shaders and programs, input layouts, textures,
// the texture slots and draws. Redundant binds are skipped by comparing with the device's records, except for
// constant buffers, which are bound on every call. Main thread only.
//
// Sections: resource records | buffers | shaders and programs | input layouts | textures | draws
#include "kos_d3d11_device.h"

#include "kos_d3d_support.h"
#include "kos_error_system.h"
#include "kos_text_encoding.h"

#include <stb/stb_image.h>

#include <cfloat>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr int32_t kMaxInputElements = 64;

ID3D11Buffer* BufferOf(const koGPUBuffer* buffer) {
    return (buffer != nullptr) ? static_cast<const koD3D11GPUBuffer*>(buffer)->buffer : nullptr;
}

ID3D11ShaderResourceView* ViewOf(const koTextureSlot& slot) {
    if (slot.texture != nullptr) {
        return static_cast<const koD3D11Texture*>(slot.texture)->view;
    }
    if (slot.renderTarget != nullptr) {
        return static_cast<const koD3D11RenderTarget*>(slot.renderTarget)->shaderResourceView;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Resource records
// ---------------------------------------------------------------------------------------------------------------

koD3D11Context::~koD3D11Context() {
    SafeRelease(swapChain);
    SafeRelease(swapChain1);
}

koD3D11GPUBuffer::~koD3D11GPUBuffer() {
    SafeRelease(buffer);
}

koD3D11InputLayout::~koD3D11InputLayout() {
    SafeRelease(layout);
}

koD3D11RenderTarget::~koD3D11RenderTarget() {
    SafeRelease(renderTargetView);
    SafeRelease(depthStencilView);
    SafeRelease(shaderResourceView);
    SafeRelease(texture);
}

koD3D11Shader::~koD3D11Shader() {
    SafeRelease(vertexShader);
    SafeRelease(pixelShader);
}

koD3D11Texture::~koD3D11Texture() {
    SafeRelease(view);
    SafeRelease(texture);
}

// ---------------------------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------------------------

int koD3D11Device::CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy) {
    static const UINT kBindFlags[] = {D3D11_BIND_VERTEX_BUFFER, D3D11_BIND_INDEX_BUFFER, D3D11_BIND_CONSTANT_BUFFER};
    static const char* const kNames[] = {"VERTEX_BUFFER", "INDEX_BUFFER", "CONSTANT_BUFFER"};
    if (buffer == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *buffer = nullptr;
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    if (size <= 0) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile, "a buffer needs at least one byte");
    }
    D3D11_BUFFER_DESC description = {};
    description.ByteWidth = static_cast<UINT>(size);
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = kBindFlags[kind];
    D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* created = nullptr;
    if (FAILED(device->CreateBuffer(&description, data != nullptr ? &initial : nullptr, &created))) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile);
    }
    SetD3DDebugName(created, kNames[kind]);
    koD3D11GPUBuffer* record = NewBufferRecord<koD3D11GPUBuffer>(kind, size, data, keepRamCopy);
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->buffer = created;
    *buffer = record;
    return koResult::kSuccess;
}

int koD3D11Device::CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kVertex, size, data, keepRamCopy);
}

int koD3D11Device::CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kIndex, size, data, keepRamCopy);
}

int koD3D11Device::CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kConstant, size, data, keepRamCopy);
}

// A buffer is bound again when it or its stride changed; an offset alone never rebinds.
int koD3D11Device::UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeVertexBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseVertexBuffer(buffer, stride, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        immediateContext->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    } else if (buffer != previous || stride != previousStride) {
        ID3D11Buffer* bound = BufferOf(buffer);
        const UINT strides[1] = {static_cast<UINT>(stride)};
        const UINT offsets[1] = {static_cast<UINT>(offset)};
        immediateContext->IASetVertexBuffers(0, 1, &bound, strides, offsets);
    }
    return koResult::kSuccess;
}

int koD3D11Device::UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeInstanceBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseInstanceBuffer(buffer, stride, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        if (previous != nullptr) {
            ID3D11Buffer* none = nullptr;
            const UINT zero = 0;
            immediateContext->IASetVertexBuffers(1, 1, &none, &zero, &zero);
        }
    } else if (buffer != previous || stride != previousStride) {
        ID3D11Buffer* bound = BufferOf(buffer);
        const UINT strides[1] = {static_cast<UINT>(stride)};
        const UINT offsets[1] = {static_cast<UINT>(offset)};
        immediateContext->IASetVertexBuffers(1, 1, &bound, strides, offsets);
    }
    return koResult::kSuccess;
}

int koD3D11Device::UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) {
    const koGPUBuffer* previous = activeIndexBuffer;
    const int code = koDevice::UseIndexBuffer(buffer, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        immediateContext->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
    } else if (buffer != previous) {
        immediateContext->IASetIndexBuffer(BufferOf(buffer), DXGI_FORMAT_R16_UINT, static_cast<UINT>(offset));
    }
    return koResult::kSuccess;
}

int koD3D11Device::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    const int code = koDevice::UseConstantBuffer(buffer, slot);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    ID3D11Buffer* bound = BufferOf(buffer);
    immediateContext->VSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    immediateContext->PSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    return koResult::kSuccess;
}

int koD3D11Device::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    const int code = koDevice::EditBufferDataRange(buffer, data, size, offset);
    if (code != koResult::kSuccess || size == 0 || immediateContext == nullptr) {
        return code;
    }
    const D3D11_BOX box = {static_cast<UINT>(offset), 0, 0, static_cast<UINT>(offset + size), 1, 1};
    immediateContext->UpdateSubresource(BufferOf(buffer), 0, &box, data, 0, 0);
    return koResult::kSuccess;
}

int koD3D11Device::EditBufferData(koGPUBuffer* buffer, const void* data) {
    const int code = koDevice::EditBufferData(buffer, data);
    if (code == koResult::kSuccess && immediateContext != nullptr) {
        immediateContext->UpdateSubresource(BufferOf(buffer), 0, nullptr, data, 0, 0);
    }
    return code;
}

int koD3D11Device::DestroyGPUBuffer(koGPUBuffer** buffer) {
    if (buffer == nullptr || *buffer == nullptr) {
        return koResult::kSuccess;
    }
    if (Mismatch(*buffer)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    koGPUBuffer* doomed = *buffer;
    if (doomed == activeVertexBuffer) {
        UseVertexBuffer(nullptr, 0, 0);
    }
    if (doomed == activeInstanceBuffer) {
        UseInstanceBuffer(nullptr, 0, 0);
    }
    if (doomed == activeIndexBuffer) {
        UseIndexBuffer(nullptr, 0);
    }
    if (doomed == activeConstantBuffer) {
        UseConstantBuffer(nullptr, 0);
    }
    return koDevice::DestroyGPUBuffer(buffer); // deleting the record releases the buffer
}

// ---------------------------------------------------------------------------------------------------------------
// Shaders and programs
// ---------------------------------------------------------------------------------------------------------------

// The compiled file holds one entry point; the entry name and the source path are only recorded.
int koD3D11Device::CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                const char* entryName) {
    if (shader == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *shader = nullptr;
    if (sourcePath == nullptr || entryName == nullptr || compiledPath == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    std::unique_ptr<uint8_t[]> code;
    size_t size = 0;
    if (!ReadCompiledShaderFile(compiledPath, &code, &size)) {
        const std::string reason = "cannot open the compiled shader " + koWideToUtf8(compiledPath);
        return Raise(koResult::kShaderFileFailed, kSourceFile, reason.c_str());
    }
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    const HRESULT result = (type == koShader::kVertex)
                               ? device->CreateVertexShader(code.get(), size, nullptr, &vertexShader)
                               : device->CreatePixelShader(code.get(), size, nullptr, &pixelShader);
    if (FAILED(result)) {
        return Raise(koResult::kShaderCreationFailed, kSourceFile);
    }
    koD3D11Shader* created = shaders.New<koD3D11Shader>();
    if (created == nullptr) {
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->code = std::move(code);
    created->codeSize = size;
    created->vertexShader = vertexShader;
    created->pixelShader = pixelShader;
    created->Describe(sourcePath, entryName, type);
    *shader = created;
    if (type == koShader::kPixel) {
        SetD3DDebugName(pixelShader, "FRAGMENT_SHADER");
        immediateContext->PSSetShader(pixelShader, nullptr, 0);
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
                return Raise(koResult::kSamplerCreationFailed, kSourceFile); // the shader itself is made and handed out
            }
        }
        immediateContext->PSSetSamplers(0, 1, &samplerState);
    }
    return koResult::kSuccess;
}

int koD3D11Device::CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                      const char* entryName, bool) {
    return CreateShader(shader, koShader::kVertex, sourcePath, compiledPath, entryName);
}

int koD3D11Device::CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                     const char* entryName, bool) {
    return CreateShader(shader, koShader::kPixel, sourcePath, compiledPath, entryName);
}

int koD3D11Device::DestroyShader(koShader** shader) {
    if (shader != nullptr && *shader != nullptr && !Mismatch(*shader) && activeProgram != nullptr &&
        immediateContext != nullptr && activeProgram->shaders[(*shader)->type] == *shader) {
        if ((*shader)->type == koShader::kVertex) {
            immediateContext->VSSetShader(nullptr, nullptr, 0);
        } else {
            immediateContext->PSSetShader(nullptr, nullptr, 0);
        }
    }
    return koDevice::DestroyShader(shader); // deleting the record releases the shader
}

int koD3D11Device::CreateShaderProgram(koShaderProgram** program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koD3D11ShaderProgram* created = shaderPrograms.New<koD3D11ShaderProgram>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    *program = created;
    return koResult::kSuccess;
}

int koD3D11Device::UseShaderProgram(koShaderProgram* program) {
    const koShaderProgram* previous = activeProgram;
    const int code = koDevice::UseShaderProgram(program);
    if (code != koResult::kSuccess || program == previous || immediateContext == nullptr) {
        return code;
    }
    auto shaderOf = [](const koShaderProgram* owner, int32_t type) {
        return (owner != nullptr) ? static_cast<const koD3D11Shader*>(owner->shaders[type]) : nullptr;
    };
    const koD3D11Shader* vertex = shaderOf(program, koShader::kVertex);
    if (vertex != shaderOf(previous, koShader::kVertex)) {
        immediateContext->VSSetShader(vertex != nullptr ? vertex->vertexShader : nullptr, nullptr, 0);
    }
    const koD3D11Shader* pixel = shaderOf(program, koShader::kPixel);
    if (pixel != shaderOf(previous, koShader::kPixel)) {
        immediateContext->PSSetShader(pixel != nullptr ? pixel->pixelShader : nullptr, nullptr, 0);
    }
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Input layouts
// ---------------------------------------------------------------------------------------------------------------

// Vertex channels read input slot 0; instance channels follow them, read slot 1 and step once per instance.
int koD3D11Device::CreateInputLayout(koInputLayout** layout, koShader* vertexShader,
                                     const koRenderGeometryFormat* format,
                                     const koRenderGeometryFormat* instanceFormat) {
    if (layout == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *layout = nullptr;
    if (vertexShader == nullptr || format == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(vertexShader)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    D3D11_INPUT_ELEMENT_DESC elements[kMaxInputElements] = {};
    UINT count = 0;
    for (const koRenderGeometryFormat* part : {format, instanceFormat}) {
        const bool perInstance = part == instanceFormat;
        for (int32_t i = 0; part != nullptr && i < part->GetChannelCount(); ++i) {
            if (count == kMaxInputElements) {
                return Raise(koResult::kInputLayoutFailed, kSourceFile, "more than 64 channels");
            }
            const koRenderGeometryChannel* channel = part->GetChannel(i);
            elements[count++] = {channel->name,
                                 0,
                                 D3D11ChannelFormat(channel->type),
                                 perInstance ? 1u : 0u,
                                 static_cast<UINT>(channel->offset),
                                 perInstance ? D3D11_INPUT_PER_INSTANCE_DATA : D3D11_INPUT_PER_VERTEX_DATA,
                                 perInstance ? 1u : 0u};
        }
    }
    const auto* shader = static_cast<const koD3D11Shader*>(vertexShader);
    ID3D11InputLayout* created = nullptr;
    if (FAILED(device->CreateInputLayout(elements, count, shader->code.get(), shader->codeSize, &created))) {
        return Raise(koResult::kInputLayoutFailed, kSourceFile);
    }
    koD3D11InputLayout* record = inputLayouts.New<koD3D11InputLayout>();
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->layout = created;
    *layout = record;
    return koResult::kSuccess;
}

int koD3D11Device::UseInputLayout(koInputLayout* layout) {
    const koInputLayout* previous = activeLayout;
    const int code = koDevice::UseInputLayout(layout);
    if (code == koResult::kSuccess && immediateContext != nullptr && (layout == nullptr || layout != previous)) {
        immediateContext->IASetInputLayout(layout != nullptr ? static_cast<koD3D11InputLayout*>(layout)->layout
                                                             : nullptr);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------------------

// A dynamic texture the CPU can rewrite, with its view; failureCode when the texture cannot be made.
int koD3D11Device::CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
                                           DXGI_FORMAT format, int32_t rowPitch, int failureCode) {
    if (texture == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = static_cast<UINT>(width);
    description.Height = static_cast<UINT>(height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = format;
    description.SampleDesc = {1, 0};
    description.Usage = D3D11_USAGE_DYNAMIC;
    description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    const D3D11_SUBRESOURCE_DATA initial = {pixels, static_cast<UINT>(rowPitch), 0};
    ID3D11Texture2D* created = nullptr;
    if (FAILED(device->CreateTexture2D(&description, &initial, &created))) {
        return Raise(failureCode, kSourceFile);
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
    viewDescription.Format = format;
    viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDescription.Texture2D = {0, 1};
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(device->CreateShaderResourceView(created, &viewDescription, &view))) {
        created->Release();
        return Raise(koResult::kTextureCreationFailed, kSourceFile);
    }
    koD3D11Texture* record = textures.New<koD3D11Texture>();
    if (record == nullptr) {
        view->Release();
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->view = view;
    record->texture = created;
    record->width = width;
    record->height = height;
    record->bytesPerTexel = (format == DXGI_FORMAT_R8_UNORM) ? 1 : 4;
    *texture = record;
    return koResult::kSuccess;
}

int koD3D11Device::CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8G8B8A8_UNORM, width * 4,
                                   koResult::kInvalidState);
}

int koD3D11Device::CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8_UNORM, width,
                                   koResult::kInvalidState);
}

int koD3D11Device::CreateTexture(koTexture** texture, const wchar_t* path) {
    if (texture == nullptr || path == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(koWideToUtf8(path).c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return Raise(koResult::kTextureFileFailed, kSourceFile, stbi_failure_reason());
    }
    const int code = CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8G8B8A8_UNORM, width * 4,
                                             koResult::kTextureFileFailed);
    stbi_image_free(pixels);
    if (code == koResult::kSuccess) {
        std::wcsncpy((*texture)->fileName, path, koTexture::kFileNameLength - 1);
    }
    return code;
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

int koD3D11Device::DestroyTexture(koTexture** texture) {
    if (texture != nullptr && *texture != nullptr && !Mismatch(*texture)) {
        for (int32_t slot = 0; slot < textureSlotCount; ++slot) {
            if (textureSlots[slot].texture == *texture) {
                UseTexture(nullptr, slot);
            }
        }
    }
    return koDevice::DestroyTexture(texture); // deleting the record releases the view and texture
}

// Sets the slot's new view on the pixel stage when it differs from the one it held.
void koD3D11Device::BindShaderResource(const koTextureSlot& previous, int32_t slot) {
    ID3D11ShaderResourceView* view = ViewOf(textureSlots[slot]);
    if (immediateContext != nullptr && view != ViewOf(previous)) {
        immediateContext->PSSetShaderResources(static_cast<UINT>(slot), 1, &view);
    }
}

int koD3D11Device::UseTexture(koTexture* texture, int32_t slot) {
    const koTextureSlot previous = GetTextureSlot(slot);
    const int code = koDevice::UseTexture(texture, slot);
    if (code == koResult::kSuccess) {
        BindShaderResource(previous, slot);
    }
    return code;
}

int koD3D11Device::UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) {
    const koTextureSlot previous = GetTextureSlot(slot);
    const int code = koDevice::UseRenderTargetAsTexture(target, slot);
    if (code == koResult::kSuccess) {
        BindShaderResource(previous, slot);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------------------------

void koD3D11Device::Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) {
    if (immediateContext != nullptr) {
        immediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        immediateContext->DrawIndexed(static_cast<UINT>(faceCount * 3), static_cast<UINT>(firstIndex), baseVertex);
    }
}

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
