// The Direct3D 10 back end: device, swap chains, render targets, buffers, compiled shaders, input layouts,
// textures from image files and indexed triangle draws. Main thread only.
//
// Sections: resource records | device and contexts | render targets | binding, clearing, presenting |
//           buffers | shaders and layouts | textures and draws
#include "kos_d3d10_device.h"

#include "kos_d3d_support.h"
#include "kos_error_system.h"
#include "kos_text_encoding.h"
#include "kos_window.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr int32_t kMaxInputElements = 64;

koD3D10RenderTarget* AsD3D(koRenderTarget* target) {
    return static_cast<koD3D10RenderTarget*>(target);
}

ID3D10Buffer* BufferOf(const koGPUBuffer* buffer) {
    return (buffer != nullptr) ? static_cast<const koD3D10GPUBuffer*>(buffer)->buffer : nullptr;
}

ID3D10ShaderResourceView* ViewOf(const koTextureSlot& slot) {
    if (slot.texture != nullptr) {
        return static_cast<const koD3D10Texture*>(slot.texture)->view;
    }
    if (slot.renderTarget != nullptr) {
        return static_cast<const koD3D10RenderTarget*>(slot.renderTarget)->shaderResourceView;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Resource records
// ---------------------------------------------------------------------------------------------------------------

koD3D10Context::~koD3D10Context() {
    SafeRelease(swapChain);
}

koD3D10GPUBuffer::~koD3D10GPUBuffer() {
    SafeRelease(buffer);
}

koD3D10InputLayout::~koD3D10InputLayout() {
    SafeRelease(layout);
}

koD3D10RenderTarget::~koD3D10RenderTarget() {
    SafeRelease(shaderResourceView);
    SafeRelease(renderTargetView);
    SafeRelease(depthStencilView);
}

koD3D10Shader::~koD3D10Shader() {
    SafeRelease(vertexShader);
    SafeRelease(pixelShader);
}

koD3D10Texture::~koD3D10Texture() {
    SafeRelease(view);
}

// ---------------------------------------------------------------------------------------------------------------
// Device and contexts
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::InitializeDevice() {
    if (device != nullptr) {
        return koResult::kSuccess;
    }
    if (FAILED(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device))) {
        device = nullptr;
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    if (FAILED(CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
        factory = nullptr;
        SafeRelease(device);
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    return InitializeTextureSlots(kTextureSlotCount);
}

int koD3D10Device::DestroyDevice() {
    SafeRelease(rasterizerState);
    SafeRelease(device);
    SafeRelease(factory);
    return koResult::kSuccess;
}

// The rasterizer state (clockwise front faces culled, which leaves the counter-clockwise ones) and the alpha
// blend, made again by the first context after each DestroyRenderingContext.
void koD3D10Device::CreateSharedStates() {
    if (rasterizerState != nullptr) {
        return;
    }
    D3D10_RASTERIZER_DESC raster = {};
    raster.FillMode = D3D10_FILL_SOLID;
    raster.CullMode = D3D10_CULL_FRONT;
    raster.FrontCounterClockwise = FALSE;
    raster.MultisampleEnable = TRUE;
    raster.AntialiasedLineEnable = TRUE;
    if (SUCCEEDED(device->CreateRasterizerState(&raster, &rasterizerState))) {
        device->RSSetState(rasterizerState);
    }
    D3D10_BLEND_DESC blend = {};
    blend.BlendEnable[0] = TRUE;
    blend.SrcBlend = D3D10_BLEND_SRC_ALPHA;
    blend.DestBlend = D3D10_BLEND_INV_SRC_ALPHA;
    blend.BlendOp = D3D10_BLEND_OP_ADD;
    blend.SrcBlendAlpha = D3D10_BLEND_SRC_ALPHA;
    blend.DestBlendAlpha = D3D10_BLEND_DEST_ALPHA;
    blend.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    blend.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
    ID3D10BlendState* blendState = nullptr;
    if (SUCCEEDED(device->CreateBlendState(&blend, &blendState))) {
        const float factor[4] = {0, 0, 0, 0};
        device->OMSetBlendState(blendState, factor, 0xFFFFFFFFu);
        blendState->Release(); // the device keeps it while it is set
    }
}

int koD3D10Device::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    if (window != nullptr && window->GetPlatform() != kPlatformWindows) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (context == nullptr || window == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    *context = nullptr;
    IDXGIDevice* dxgiDevice = nullptr;
    if (FAILED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice))) ||
        dxgiDevice == nullptr) {
        return Raise(koResult::kDxgiInterfaceFailed, kSourceFile);
    }
    koD3D10Context* created = renderingContexts.New<koD3D10Context>();
    if (created == nullptr) {
        dxgiDevice->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->window = window;
    DXGI_SWAP_CHAIN_DESC description = {};
    description.BufferDesc.Width = static_cast<UINT>(window->GetScaledWidth());
    description.BufferDesc.Height = static_cast<UINT>(window->GetScaledHeight());
    description.BufferDesc.RefreshRate = {60, 1};
    description.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc = {1, 0};
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.OutputWindow = static_cast<HWND>(window->GetNativeHandle());
    description.Windowed = (window->GetStyle() == koWindowStyle::Fullscreen) ? FALSE : TRUE;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    description.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    const HRESULT result = factory->CreateSwapChain(dxgiDevice, &description, &created->swapChain);
    dxgiDevice->Release();
    if (FAILED(result)) {
        created->swapChain = nullptr;
        renderingContexts.Remove(created->index, true);
        return Raise(koResult::kSwapChainCreationFailed, kSourceFile);
    }
    CreateSharedStates();
    *context = created;
    return koResult::kSuccess;
}

int koD3D10Device::UpdateRenderingContext(koRenderingContext* context) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koWindow* window = context->window;
    if (window == nullptr || !window->IsVisible()) {
        return koResult::kSuccess;
    }
    auto* onScreen = AsD3D(context->onScreenTarget);
    if (onScreen != nullptr) {
        ReleaseTargetViews(onScreen);
    }
    IDXGISwapChain* swapChain = static_cast<koD3D10Context*>(context)->swapChain;
    if (swapChain == nullptr ||
        FAILED(swapChain->ResizeBuffers(2, static_cast<UINT>(window->GetScaledWidth()),
                                        static_cast<UINT>(window->GetScaledHeight()), DXGI_FORMAT_R8G8B8A8_UNORM,
                                        DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH))) {
        return Raise(koResult::kPlatformCallFailed, kSourceFile, "resizing the swap chain's buffers failed");
    }
    if (onScreen == nullptr) {
        return koResult::kSuccess;
    }
    return ResizeRenderTarget(onScreen, window->GetScaledWidth(), window->GetScaledHeight(), window->GetWidth(),
                              window->GetHeight());
}

int koD3D10Device::DestroyRenderingContext(koRenderingContext** context) {
    if (context == nullptr || *context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    SafeRelease(rasterizerState);
    if (!Mismatch(*context)) {
        const int code = SetContextMode(*context, koRenderingContext::kModeWindowed);
        if (code != koResult::kSuccess) {
            return code;
        }
        SafeRelease(static_cast<koD3D10Context*>(*context)->swapChain);
    }
    return koDevice::DestroyRenderingContext(context);
}

int koD3D10Device::SetContextMode(koRenderingContext* context, int32_t mode) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    IDXGISwapChain* swapChain = static_cast<koD3D10Context*>(context)->swapChain;
    if (mode == koRenderingContext::kModeFullscreen || mode == koRenderingContext::kModeWindowed) {
        const bool fullscreen = mode == koRenderingContext::kModeFullscreen;
        if (context->window != nullptr) {
            context->window->SetWindowStyle(fullscreen ? koWindowStyle::Fullscreen : koWindowStyle::Windowed);
        }
        if (swapChain == nullptr || FAILED(swapChain->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr))) {
            return Raise(fullscreen ? koResult::kFullscreenFailed : koResult::kWindowedFailed, kSourceFile);
        }
    }
    return koDevice::SetContextMode(context, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------------------------

void koD3D10Device::ReleaseTargetViews(koD3D10RenderTarget* target) {
    SafeRelease(target->renderTargetView);
    SafeRelease(target->depthStencilView);
    SafeRelease(target->shaderResourceView);
}

int koD3D10Device::MakeDepthBuffer(int32_t width, int32_t height, ID3D10DepthStencilView** view) {
    D3D10_TEXTURE2D_DESC description = {};
    description.Width = static_cast<UINT>(std::max(width, 1));
    description.Height = static_cast<UINT>(std::max(height, 1));
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    description.SampleDesc = {1, 0};
    description.Usage = D3D10_USAGE_DEFAULT;
    description.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &texture))) {
        return Raise(koResult::kDepthBufferFailed, kSourceFile);
    }
    const HRESULT result = device->CreateDepthStencilView(texture, nullptr, view);
    texture->Release(); // the view holds it
    if (FAILED(result)) {
        *view = nullptr;
        return Raise(koResult::kDepthBufferFailed, kSourceFile);
    }
    return koResult::kSuccess;
}

int koD3D10Device::SetUpOnScreen(koD3D10RenderTarget* target, koD3D10Context* context, bool depthBuffer) {
    koWindow* window = context->window;
    ID3D10Texture2D* backBuffer = nullptr;
    if (context->swapChain == nullptr ||
        FAILED(context->swapChain->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&backBuffer)))) {
        return Raise(koResult::kColorBufferFailed, kSourceFile);
    }
    ID3D10RenderTargetView* view = nullptr;
    const HRESULT result = device->CreateRenderTargetView(backBuffer, nullptr, &view);
    backBuffer->Release();
    if (FAILED(result)) {
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile);
    }
    ID3D10DepthStencilView* depthView = nullptr;
    if (depthBuffer &&
        MakeDepthBuffer(window->GetScaledWidth(), window->GetScaledHeight(), &depthView) != koResult::kSuccess) {
        view->Release();
        return koResult::kDepthBufferFailed;
    }
    context->onScreenTarget = target;
    target->type = koRenderTarget::kOnScreen;
    target->x = target->y = 0;
    target->width = window->GetScaledWidth();
    target->height = window->GetScaledHeight();
    target->physicalWidth = window->GetWidth();
    target->physicalHeight = window->GetHeight();
    target->format = koRenderTarget::kFormatRgba8;
    target->renderTargetView = view;
    target->depthStencilView = depthView;
    target->hasDepthBuffer = depthBuffer;
    target->context = context;
    return koResult::kSuccess;
}

int koD3D10Device::SetUpOffScreen(koD3D10RenderTarget* target, int32_t width, int32_t height, int32_t format,
                                  bool depthBuffer) {
    const DXGI_FORMAT dxgiFormat = D3D10TargetFormat(format);
    D3D10_TEXTURE2D_DESC description = {};
    description.Width = static_cast<UINT>(std::max(width, 1));
    description.Height = static_cast<UINT>(std::max(height, 1));
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = dxgiFormat;
    description.SampleDesc = {1, 0};
    description.Usage = D3D10_USAGE_DEFAULT;
    description.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
    D3D10_RENDER_TARGET_VIEW_DESC viewDescription = {};
    viewDescription.Format = dxgiFormat;
    viewDescription.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
    D3D10_SHADER_RESOURCE_VIEW_DESC resourceDescription = {};
    resourceDescription.Format = dxgiFormat;
    resourceDescription.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
    resourceDescription.Texture2D = {0, 1};
    ID3D10Texture2D* texture = nullptr;
    ID3D10RenderTargetView* view = nullptr;
    ID3D10ShaderResourceView* resourceView = nullptr;
    if (dxgiFormat == DXGI_FORMAT_UNKNOWN || FAILED(device->CreateTexture2D(&description, nullptr, &texture)) ||
        FAILED(device->CreateRenderTargetView(texture, &viewDescription, &view)) ||
        FAILED(device->CreateShaderResourceView(texture, &resourceDescription, &resourceView))) {
        SafeRelease(view);
        SafeRelease(texture);
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile);
    }
    texture->Release(); // the views hold it
    ID3D10DepthStencilView* depthView = nullptr;
    if (depthBuffer) {
        const int code = MakeDepthBuffer(width, height, &depthView);
        if (code != koResult::kSuccess) {
            resourceView->Release();
            view->Release();
            return code;
        }
    }
    target->type = koRenderTarget::kOffScreen;
    target->format = format;
    target->x = target->y = 0;
    target->width = target->physicalWidth = width;
    target->height = target->physicalHeight = height;
    target->renderTargetView = view;
    target->depthStencilView = depthView;
    target->shaderResourceView = resourceView;
    target->hasDepthBuffer = depthBuffer;
    target->context = nullptr;
    return koResult::kSuccess;
}

int koD3D10Device::CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) {
    if (target == nullptr || context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (context->onScreenTarget != nullptr) {
        return Raise(koResult::kOnScreenTargetExists, kSourceFile);
    }
    return NewRenderTarget<koD3D10RenderTarget>(target, [&](koD3D10RenderTarget* created) {
        return SetUpOnScreen(created, static_cast<koD3D10Context*>(context), depthBuffer);
    });
}

// Every off-screen target has colour here: the colour-data argument is not used.
int koD3D10Device::CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                               bool, bool depthBuffer) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    return NewRenderTarget<koD3D10RenderTarget>(target, [&](koD3D10RenderTarget* created) {
        return SetUpOffScreen(created, width, height, format, depthBuffer);
    });
}

int koD3D10Device::CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y,
                                         int32_t width, int32_t height) {
    const int code = NewSubRenderTarget<koD3D10RenderTarget>(target, parent, x, y, width, height);
    if (code == koResult::kSuccess) {
        (*target)->physicalWidth = 0;
        (*target)->physicalHeight = 0;
    }
    return code;
}

// An off-screen target is rebuilt and usable, and the answer is 0: nothing is lost by resizing it.
int koD3D10Device::ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                                      int32_t physicalHeight) {
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    const int code = koDevice::ResizeRenderTarget(target, width, height, physicalWidth, physicalHeight);
    if (code != koResult::kSuccess || target->type == koRenderTarget::kSubTarget) {
        return code;
    }
    koD3D10RenderTarget* d3dTarget = AsD3D(target);
    ReleaseTargetViews(d3dTarget);
    if (target->type == koRenderTarget::kOnScreen) {
        return SetUpOnScreen(d3dTarget, static_cast<koD3D10Context*>(target->context), target->hasDepthBuffer);
    }
    return SetUpOffScreen(d3dTarget, width, height, target->format, target->hasDepthBuffer);
}

int koD3D10Device::DestroyRenderTarget(koRenderTarget** target) {
    if (target == nullptr || *target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(*target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        if (boundTargets[slot] == *target) {
            SetRenderTarget(nullptr, slot);
        }
    }
    ReleaseTargetViews(AsD3D(*target));
    return koDevice::DestroyRenderTarget(target);
}

// ---------------------------------------------------------------------------------------------------------------
// Binding, clearing, presenting
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    if (!IsSlotOfTarget(slot) || Mismatch(target) || device == nullptr ||
        (target != nullptr && target->type == koRenderTarget::kSubTarget && target->parent == target)) {
        return (device == nullptr && IsSlotOfTarget(slot) && !Mismatch(target))
                   ? Raise(koResult::kDeviceNotInitialized, kSourceFile)
                   : koDevice::SetRenderTarget(target, slot); // raises the base's code
    }
    if (target == nullptr) {
        device->OMSetRenderTargets(0, nullptr, nullptr);
        activeContext = nullptr;
    } else {
        koD3D10RenderTarget* views = AsD3D(target->type == koRenderTarget::kSubTarget ? target->parent : target);
        if (boundTargets[slot] != target) {
            device->OMSetRenderTargets(1, &views->renderTargetView, views->depthStencilView);
        }
        if (target->context != nullptr) {
            activeContext = target->context;
        }
        D3D10_VIEWPORT viewport = {target->x,
                                   target->y,
                                   static_cast<UINT>(std::max(target->width, 0)),
                                   static_cast<UINT>(std::max(target->height, 0)),
                                   0.0f,
                                   1.0f};
        device->RSSetViewports(1, &viewport);
    }
    return koDevice::SetRenderTarget(target, slot);
}

int koD3D10Device::ClearBuffers(const float color[4]) {
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koRenderTarget* target = GetActiveRenderTarget(0);
    if (target == nullptr) {
        target = GetActiveRenderTarget(1);
    }
    if (target == nullptr) {
        return Raise(koResult::kNoRenderTarget, kSourceFile);
    }
    if (color == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koD3D10RenderTarget* d3dTarget = AsD3D(target);
    if (d3dTarget->renderTargetView != nullptr) {
        device->ClearRenderTargetView(d3dTarget->renderTargetView, color);
    }
    if (target->hasDepthBuffer && d3dTarget->depthStencilView != nullptr) {
        device->ClearDepthStencilView(d3dTarget->depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
    }
    return koResult::kSuccess;
}

// Always waits for one vertical blank, whatever the device's vertical-sync flag.
int koD3D10Device::Present() {
    if (activeContext == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    if (boundTargets[0] != nullptr && boundTargets[0]->type == koRenderTarget::kSubTarget) {
        return Raise(koResult::kInvalidState, kSourceFile, "a sub-target cannot be presented");
    }
    IDXGISwapChain* swapChain = static_cast<koD3D10Context*>(activeContext)->swapChain;
    if (swapChain == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    swapChain->Present(1, 0);
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy) {
    static const UINT kBindFlags[] = {D3D10_BIND_VERTEX_BUFFER, D3D10_BIND_INDEX_BUFFER, D3D10_BIND_CONSTANT_BUFFER};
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
    D3D10_BUFFER_DESC description = {};
    description.ByteWidth = static_cast<UINT>(size);
    description.Usage = D3D10_USAGE_DEFAULT;
    description.BindFlags = kBindFlags[kind];
    D3D10_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D10Buffer* created = nullptr;
    if (FAILED(device->CreateBuffer(&description, data != nullptr ? &initial : nullptr, &created))) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile);
    }
    koD3D10GPUBuffer* record = NewBufferRecord<koD3D10GPUBuffer>(kind, size, data, keepRamCopy);
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->buffer = created;
    *buffer = record;
    return koResult::kSuccess;
}

int koD3D10Device::CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kVertex, size, data, keepRamCopy);
}

int koD3D10Device::CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kIndex, size, data, keepRamCopy);
}

int koD3D10Device::CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kConstant, size, data, keepRamCopy);
}

int koD3D10Device::UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeVertexBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseVertexBuffer(buffer, stride, offset);
    if (code != koResult::kSuccess || device == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        device->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    } else if (buffer != previous || stride != previousStride) {
        ID3D10Buffer* bound = BufferOf(buffer);
        const UINT strides[1] = {static_cast<UINT>(stride)};
        const UINT offsets[1] = {static_cast<UINT>(offset)};
        device->IASetVertexBuffers(0, 1, &bound, strides, offsets);
    }
    return koResult::kSuccess;
}

int koD3D10Device::UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) {
    const koGPUBuffer* previous = activeIndexBuffer;
    const int code = koDevice::UseIndexBuffer(buffer, offset);
    if (code != koResult::kSuccess || device == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        device->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
    } else if (buffer != previous) {
        device->IASetIndexBuffer(BufferOf(buffer), DXGI_FORMAT_R16_UINT, static_cast<UINT>(offset));
    }
    return koResult::kSuccess;
}

int koD3D10Device::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    const int code = koDevice::UseConstantBuffer(buffer, slot);
    if (code != koResult::kSuccess || device == nullptr) {
        return code;
    }
    ID3D10Buffer* bound = BufferOf(buffer);
    device->VSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    device->PSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    return koResult::kSuccess;
}

// A range of size 0 makes an empty update before the base operation.
int koD3D10Device::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    const int code = koDevice::EditBufferDataRange(buffer, data, size, offset);
    if (code != koResult::kSuccess || device == nullptr) {
        return code;
    }
    const D3D10_BOX box = {static_cast<UINT>(offset), 0, 0, static_cast<UINT>(offset + size), 1, 1};
    device->UpdateSubresource(BufferOf(buffer), 0, &box, data, 0, 0);
    return koResult::kSuccess;
}

int koD3D10Device::EditBufferData(koGPUBuffer* buffer, const void* data) {
    const int code = koDevice::EditBufferData(buffer, data);
    if (code == koResult::kSuccess && device != nullptr) {
        device->UpdateSubresource(BufferOf(buffer), 0, nullptr, data, 0, 0);
    }
    return code;
}

int koD3D10Device::DestroyGPUBuffer(koGPUBuffer** buffer) {
    if (buffer != nullptr && *buffer != nullptr && Mismatch(*buffer)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (buffer == nullptr || *buffer == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koGPUBuffer* doomed = *buffer;
    if (doomed == activeVertexBuffer) {
        UseVertexBuffer(nullptr, 0, 0);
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
// Shaders and layouts
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const wchar_t* compiledPath,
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
    ID3D10VertexShader* vertexShader = nullptr;
    ID3D10PixelShader* pixelShader = nullptr;
    const HRESULT result = (type == koShader::kVertex) ? device->CreateVertexShader(code.get(), size, &vertexShader)
                                                       : device->CreatePixelShader(code.get(), size, &pixelShader);
    if (FAILED(result)) {
        return Raise(koResult::kShaderCreationFailed, kSourceFile);
    }
    koD3D10Shader* created = shaders.New<koD3D10Shader>();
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
    return koResult::kSuccess;
}

int koD3D10Device::CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                      const char* entryName, bool) {
    return CreateShader(shader, koShader::kVertex, sourcePath, compiledPath, entryName);
}

int koD3D10Device::CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                     const char* entryName, bool) {
    return CreateShader(shader, koShader::kPixel, sourcePath, compiledPath, entryName);
}

int koD3D10Device::DestroyShader(koShader** shader) {
    if (shader != nullptr && *shader != nullptr && !Mismatch(*shader) && activeProgram != nullptr &&
        device != nullptr && activeProgram->shaders[(*shader)->type] == *shader) {
        if ((*shader)->type == koShader::kVertex) {
            device->VSSetShader(nullptr);
        } else {
            device->PSSetShader(nullptr);
        }
    }
    return koDevice::DestroyShader(shader);
}

int koD3D10Device::CreateShaderProgram(koShaderProgram** program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koD3D10ShaderProgram* created = shaderPrograms.New<koD3D10ShaderProgram>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    *program = created;
    return koResult::kSuccess;
}

int koD3D10Device::UseShaderProgram(koShaderProgram* program) {
    const koShaderProgram* previous = activeProgram;
    const int code = koDevice::UseShaderProgram(program);
    if (code != koResult::kSuccess || program == previous || device == nullptr) {
        return code;
    }
    auto shaderOf = [](const koShaderProgram* owner, int32_t type) {
        return (owner != nullptr) ? static_cast<const koD3D10Shader*>(owner->shaders[type]) : nullptr;
    };
    const koD3D10Shader* vertex = shaderOf(program, koShader::kVertex);
    if (vertex != shaderOf(previous, koShader::kVertex)) {
        device->VSSetShader(vertex != nullptr ? vertex->vertexShader : nullptr);
    }
    const koD3D10Shader* pixel = shaderOf(program, koShader::kPixel);
    if (pixel != shaderOf(previous, koShader::kPixel)) {
        device->PSSetShader(pixel != nullptr ? pixel->pixelShader : nullptr);
    }
    return koResult::kSuccess;
}

// One element per vertex channel on input slot 0; the instance format is not used (no instanced draws).
int koD3D10Device::CreateInputLayout(koInputLayout** layout, koShader* vertexShader,
                                     const koRenderGeometryFormat* format, const koRenderGeometryFormat*) {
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
    if (format->GetChannelCount() > kMaxInputElements) {
        return Raise(koResult::kInputLayoutFailed, kSourceFile, "more than 64 channels");
    }
    D3D10_INPUT_ELEMENT_DESC elements[kMaxInputElements] = {};
    const UINT count = static_cast<UINT>(format->GetChannelCount());
    for (UINT i = 0; i < count; ++i) {
        const koRenderGeometryChannel* channel = format->GetChannel(static_cast<int32_t>(i));
        elements[i] = {channel->name,
                       0,
                       D3D10ChannelFormat(channel->type),
                       0,
                       static_cast<UINT>(channel->offset),
                       D3D10_INPUT_PER_VERTEX_DATA,
                       0};
    }
    const auto* shader = static_cast<const koD3D10Shader*>(vertexShader);
    ID3D10InputLayout* created = nullptr;
    if (FAILED(device->CreateInputLayout(elements, count, shader->code.get(), shader->codeSize, &created))) {
        return Raise(koResult::kInputLayoutFailed, kSourceFile);
    }
    koD3D10InputLayout* record = inputLayouts.New<koD3D10InputLayout>();
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->layout = created;
    *layout = record;
    return koResult::kSuccess;
}

int koD3D10Device::UseInputLayout(koInputLayout* layout) {
    const koInputLayout* previous = activeLayout;
    const int code = koDevice::UseInputLayout(layout);
    if (code == koResult::kSuccess && device != nullptr && (layout == nullptr || layout != previous)) {
        device->IASetInputLayout(layout != nullptr ? static_cast<koD3D10InputLayout*>(layout)->layout : nullptr);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures and draws
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::CreateTexture(koTexture** texture, int32_t, int32_t, const uint8_t*) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    return Raise(koResult::kNotSupported, kSourceFile);
}

int koD3D10Device::CreateAlphaTexture(koTexture** texture, int32_t, int32_t, const uint8_t*) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    return Raise(koResult::kNotSupported, kSourceFile);
}

int koD3D10Device::UpdateTexture(koTexture*, const uint8_t*) {
    return Raise(koResult::kNotSupported, kSourceFile);
}

// A dynamic texture filled from the decoded image, and its view over all its mip levels.
int koD3D10Device::CreateTexture(koTexture** texture, const wchar_t* path) {
    if (texture == nullptr || path == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(koWideToUtf8(path).c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return Raise(koResult::kTextureFileFailed, kSourceFile, stbi_failure_reason());
    }
    D3D10_TEXTURE2D_DESC description = {};
    description.Width = static_cast<UINT>(width);
    description.Height = static_cast<UINT>(height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc = {1, 0};
    description.Usage = D3D10_USAGE_DYNAMIC;
    description.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    description.CPUAccessFlags = D3D10_CPU_ACCESS_WRITE;
    const D3D10_SUBRESOURCE_DATA initial = {pixels, static_cast<UINT>(width) * 4, 0};
    ID3D10Texture2D* created = nullptr;
    const HRESULT result = device->CreateTexture2D(&description, &initial, &created);
    stbi_image_free(pixels);
    if (FAILED(result)) {
        return Raise(koResult::kTextureFileFailed, kSourceFile);
    }
    D3D10_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
    viewDescription.Format = description.Format;
    viewDescription.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
    viewDescription.Texture2D = {0, description.MipLevels};
    ID3D10ShaderResourceView* view = nullptr;
    const HRESULT viewResult = device->CreateShaderResourceView(created, &viewDescription, &view);
    created->Release(); // the view keeps it
    if (FAILED(viewResult)) {
        return Raise(koResult::kTextureCreationFailed, kSourceFile);
    }
    koD3D10Texture* record = textures.New<koD3D10Texture>();
    if (record == nullptr) {
        view->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->view = view;
    record->width = width;
    record->height = height;
    std::wcsncpy(record->fileName, path, koTexture::kFileNameLength - 1);
    *texture = record;
    return koResult::kSuccess;
}

int koD3D10Device::DestroyTexture(koTexture** texture) {
    if (texture != nullptr && *texture != nullptr && !Mismatch(*texture)) {
        for (int32_t slot = 0; slot < textureSlotCount; ++slot) {
            if (textureSlots[slot].texture == *texture) {
                UseTexture(nullptr, slot);
            }
        }
    }
    return koDevice::DestroyTexture(texture);
}

void koD3D10Device::BindShaderResource(const koTextureSlot& previous, int32_t slot) {
    ID3D10ShaderResourceView* view = ViewOf(textureSlots[slot]);
    if (device != nullptr && view != ViewOf(previous)) {
        device->PSSetShaderResources(static_cast<UINT>(slot), 1, &view);
    }
}

int koD3D10Device::UseTexture(koTexture* texture, int32_t slot) {
    const koTextureSlot previous = GetTextureSlot(slot);
    const int code = koDevice::UseTexture(texture, slot);
    if (code == koResult::kSuccess) {
        BindShaderResource(previous, slot);
    }
    return code;
}

int koD3D10Device::UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) {
    const koTextureSlot previous = GetTextureSlot(slot);
    const int code = koDevice::UseRenderTargetAsTexture(target, slot);
    if (code == koResult::kSuccess) {
        BindShaderResource(previous, slot);
    }
    return code;
}

void koD3D10Device::Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) {
    if (device != nullptr) {
        device->DrawIndexed(static_cast<UINT>(faceCount * 3), static_cast<UINT>(firstIndex), baseVertex);
    }
}
