// The Direct3D 10 back end where it differs from Direct3D 11: the device, swap chains, binding one target, and
// the texture operations it lacks. Main thread only.
#include "kos_d3d10_device.h"

#include "kos_error_system.h"
#include "kos_window.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------------------------------------------
// Device and contexts
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::InitializeDevice() {
    // A second call keeps the existing device and its texture slots.
    if (device != nullptr) {
        return koResult::kSuccess;
    }
    if (FAILED(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device))) {
        device = nullptr;
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    if (FAILED(CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
        factory = nullptr;
        // Without this release the next call would find a device, return success at the top and
        // leave the factory missing.
        SafeRelease(device);
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    immediateContext = device; // the device binds and draws itself; not a second reference
    // Set once, since the device keeps its topology until another is set.
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    return InitializeTextureSlots(kTextureSlotCount);
}

int koD3D10Device::DestroyDevice() {
    SafeRelease(rasterizerState);
    for (ID3D10BlendState*& state : blendStates) {
        SafeRelease(state);
    }
    // Only cleared: a release here would give up the same reference that the next line releases.
    immediateContext = nullptr;
    SafeRelease(device);
    SafeRelease(factory);
    return koResult::kSuccess;
}

// The rasterizer state and the alpha blend, made again by the first context after each DestroyRenderingContext.
void koD3D10Device::CreateSharedStates() {
    // The rasterizer state stands for the whole set. DestroyRenderingContext releases it alone, so
    // the blend states may still exist when the set is made again.
    if (rasterizerState != nullptr) {
        return;
    }
    CreateRasterizerState();
    // Source and destination factors of colour, then of alpha, for each blend mode.
    constexpr D3D10_BLEND kFactors[][4] = {
        {D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_ONE, D3D10_BLEND_INV_SRC_ALPHA},
        {D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_ONE, D3D10_BLEND_INV_SRC_ALPHA},
        {D3D10_BLEND_ONE, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_ONE, D3D10_BLEND_INV_SRC_ALPHA},
        {D3D10_BLEND_INV_DEST_ALPHA, D3D10_BLEND_ONE, D3D10_BLEND_INV_DEST_ALPHA, D3D10_BLEND_ONE},
    };
    // Rows are indexed by blend mode. The first two are equal and weigh the colour by source
    // alpha; the third takes colour already multiplied by alpha; the fourth puts the source behind
    // what is there, so over a destination alpha of 0.25 it counts 0.75. In the first three, alpha
    // 0.5 over alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    static_assert(std::size(kFactors) == sizeof(blendStates) / sizeof(blendStates[0]), "one state per blend mode");
    for (size_t mode = 0; mode < std::size(kFactors); ++mode) {
        // Frees a state left from an earlier round; creating the new one overwrites the pointer,
        // and the old object would leak.
        SafeRelease(blendStates[mode]);
        D3D10_BLEND_DESC blend = {};
        // Direct3D 10 has one set of factors for all targets but an enable flag and write mask for
        // each. Only target 0 gets them; the zeroed masks of the others let no colour through.
        blend.BlendEnable[0] = TRUE;
        blend.SrcBlend = kFactors[mode][0];
        blend.DestBlend = kFactors[mode][1];
        blend.BlendOp = D3D10_BLEND_OP_ADD;
        blend.SrcBlendAlpha = kFactors[mode][2];
        blend.DestBlendAlpha = kFactors[mode][3];
        blend.BlendOpAlpha = D3D10_BLEND_OP_ADD;
        blend.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
        device->CreateBlendState(&blend, &blendStates[mode]);
    }
    const float factor[4] = {0, 0, 0, 0};
    // Binds the current mode, which may have been chosen before any state existed. The factor
    // array has no effect, as no row uses a blend-factor entry, and the mask lets every sample
    // through.
    device->OMSetBlendState(blendStates[blendMode], factor, 0xFFFFFFFFu);
}

int koD3D10Device::SetBlendMode(int32_t mode) {
    if (mode == blendMode) {
        return koResult::kSuccess;
    }
    // The base call decides whether the mode is accepted. Before there is a device only the base's
    // part happens, and CreateSharedStates binds the matching state later.
    const int code = koDevice::SetBlendMode(mode);
    if (code == koResult::kSuccess && device != nullptr) {
        const float factor[4] = {0, 0, 0, 0};
        device->OMSetBlendState(blendStates[blendMode], factor, 0xFFFFFFFFu);
    }
    return code;
}

int koD3D10Device::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    const int checked = CheckNewContext(context, window);
    if (checked != koResult::kSuccess) {
        return checked;
    }
    // QueryInterface adds a reference, so each way out after this succeeds has to release
    // dxgiDevice, including the one for a failed allocation.
    IDXGIDevice* dxgiDevice = nullptr;
    if (FAILED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice))) ||
        dxgiDevice == nullptr) {
        return Raise(koResult::kDxgiInterfaceFailed, kSourceFile);
    }
    auto* created = renderingContexts.New<Context>();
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
    // The flip model chosen below allows no multisampling and needs at least two buffers, hence
    // one sample here and a BufferCount of 2.
    description.SampleDesc = {1, 0};
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.OutputWindow = static_cast<HWND>(window->GetNativeHandle());
    description.Windowed = (window->GetStyle() == koWindowStyle::Fullscreen) ? FALSE : TRUE;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    // Lets a switch to fullscreen change the display mode to suit the buffer size.
    description.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    const HRESULT result = factory->CreateSwapChain(dxgiDevice, &description, &created->swapChain);
    dxgiDevice->Release();
    if (FAILED(result)) {
        created->swapChain = nullptr;
        // Takes the new context out of the list again, so a refused swap chain leaves no entry and
        // the caller gets no context.
        renderingContexts.Remove(created->index, true);
        return Raise(koResult::kSwapChainCreationFailed, kSourceFile);
    }
    const int code = CreateDrawingTarget(created, window->GetScaledWidth(), window->GetScaledHeight());
    if (code != koResult::kSuccess) {
        return code;
    }
    CreateSharedStates();
    *context = created;
    return koResult::kSuccess;
}

int koD3D10Device::DestroyRenderingContext(koRenderingContext** context) {
    if (context == nullptr || *context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    SafeRelease(rasterizerState);
    // A context that fails this test is not cast or touched here; it goes straight to the base
    // call.
    if (!Mismatch(*context)) {
        // DXGI does not allow a swap chain to be released while fullscreen, so the context goes
        // windowed first. If that fails, the call ends with the swap chain still in place.
        const int code = SetContextMode(*context, koRenderingContext::kModeWindowed);
        if (code != koResult::kSuccess) {
            return code;
        }
        SafeRelease(static_cast<Context*>(*context)->swapChain);
    }
    return koDevice::DestroyRenderingContext(context);
}

// ---------------------------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------------------------

// Binds the target's (or its parent's) one view with its depth view when the slot held another target; the other
// slot is not considered. The viewport is set every time.
int koD3D10Device::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    int code = koResult::kSuccess;
    // When CanBind says no, the call ends with the code it filled in and nothing is bound.
    if (!CanBind(target, slot, &code)) {
        return code;
    }
    if (target == nullptr) {
        device->OMSetRenderTargets(0, nullptr, nullptr);
        activeContext = nullptr;
    } else {
        // Views belong to the root, so a child draws into its parent's surface and is set apart by
        // its viewport alone: a child at x 100 with width 200 covers columns 100 to 299.
        auto* views = static_cast<RenderTarget*>(target->GetRoot());
        // Targets are compared, not roots, so going from one child to its sibling binds the same
        // views again.
        if (boundTargets[slot] != target) {
            device->OMSetRenderTargets(1, &views->renderTargetView, views->depthStencilView);
        }
        // A target without a context leaves the active context as it was.
        if (target->context != nullptr) {
            activeContext = target->context;
        }
        // Negative sizes become 0 before the cast; as UINT, a width of -1 would turn into
        // 4294967295.
        D3D10_VIEWPORT viewport = {target->x,
                                   target->y,
                                   static_cast<UINT>(std::max(target->width, 0)),
                                   static_cast<UINT>(std::max(target->height, 0)),
                                   0.0f,
                                   1.0f};
        device->RSSetViewports(1, &viewport);
    }
    // Comes last, so the comparison with boundTargets above is made before the base call handles
    // the new target.
    return koDevice::SetRenderTarget(target, slot);
}

// ---------------------------------------------------------------------------------------------------------------
// Textures made from pixels: not offered
// ---------------------------------------------------------------------------------------------------------------

int koD3D10Device::CreateTexture(koTexture** texture, int32_t, int32_t, const uint8_t*) {
    // The pointer is cleared although the call always fails, so the caller cannot go on with a
    // stale texture.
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
    // The arguments are not looked at, so even a null texture gives kNotSupported.
    return Raise(koResult::kNotSupported, kSourceFile);
}
