// The Direct3D 11 back end where it differs from Direct3D 10, first half: the device with its start-up diagnosis,
// swap chains and their multisampled targets, binding and reading back. Main thread only.
//
// Sections: result names | device | contexts | binding, reading back
#include "kos_d3d11_device.h"

#include "kos_d3d_support.h"
#include "kos_error_system.h"
#include "kos_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Brings up the Direct3D 11 device and the objects of each window. InitializeDevice must succeed
// before CreateRenderingContext, which makes a swap chain and a drawing target for the window and
// then the pipeline states that the windows share. SetRenderTarget, SetBlendMode and
// SetDepthTestEnabled turn the base device's records into pipeline state, so the order of reading
// a record and calling the base matters in them. ReadRenderTarget copies drawn pixels back through
// two temporary textures. Failures come back as koResult codes, and a failed device creation also
// logs the adapters present.
void AppendLog(const std::wstring& text) {
    koErrorSystem::GetInstance().AppendLog(text);
}

// Lower-case digits without a prefix or leading zeros; a 32-bit value needs at most 8 of them, so
// 16 characters leave room for the terminator. Callers add the "0x" themselves.
std::wstring Hex(uint32_t value) {
    wchar_t digits[16];
    std::swprintf(digits, std::size(digits), L"%x", value);
    return digits;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Result names
// ---------------------------------------------------------------------------------------------------------------

#define KO_HRESULT_NAME(result)                                                                                        \
    { static_cast<uint32_t>(result), L## #result }

// Looks the code up by its bit pattern and falls back to hexadecimal: a result missing from the
// table, such as 0x80070005, comes back as the text "0x80070005". Both sides are cast to uint32_t
// because failure codes are negative as signed numbers.
std::wstring koD3D11Device::HresultToName(int32_t result) {
    static const struct {
        uint32_t value;
        const wchar_t* name;
    } kNames[] = {
        KO_HRESULT_NAME(S_OK),
        KO_HRESULT_NAME(S_FALSE),
        KO_HRESULT_NAME(E_NOTIMPL),
        KO_HRESULT_NAME(E_FAIL),
        KO_HRESULT_NAME(E_OUTOFMEMORY),
        KO_HRESULT_NAME(E_INVALIDARG),
        KO_HRESULT_NAME(DXGI_ERROR_INVALID_CALL),
        KO_HRESULT_NAME(DXGI_ERROR_NOT_FOUND),
        KO_HRESULT_NAME(DXGI_ERROR_MORE_DATA),
        KO_HRESULT_NAME(DXGI_ERROR_UNSUPPORTED),
        KO_HRESULT_NAME(DXGI_ERROR_DEVICE_REMOVED),
        KO_HRESULT_NAME(DXGI_ERROR_DEVICE_HUNG),
        KO_HRESULT_NAME(DXGI_ERROR_DEVICE_RESET),
        KO_HRESULT_NAME(DXGI_ERROR_WAS_STILL_DRAWING),
        KO_HRESULT_NAME(DXGI_ERROR_FRAME_STATISTICS_DISJOINT),
        KO_HRESULT_NAME(DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE),
        KO_HRESULT_NAME(DXGI_ERROR_DRIVER_INTERNAL_ERROR),
        KO_HRESULT_NAME(DXGI_ERROR_NONEXCLUSIVE),
        KO_HRESULT_NAME(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE),
        KO_HRESULT_NAME(DXGI_ERROR_REMOTE_CLIENT_DISCONNECTED),
        KO_HRESULT_NAME(DXGI_ERROR_REMOTE_OUTOFMEMORY),
        KO_HRESULT_NAME(DXGI_ERROR_ACCESS_LOST),
        KO_HRESULT_NAME(DXGI_ERROR_WAIT_TIMEOUT),
        KO_HRESULT_NAME(DXGI_ERROR_SESSION_DISCONNECTED),
        KO_HRESULT_NAME(DXGI_ERROR_RESTRICT_TO_OUTPUT_STALE),
        KO_HRESULT_NAME(DXGI_ERROR_CANNOT_PROTECT_CONTENT),
        KO_HRESULT_NAME(DXGI_ERROR_ACCESS_DENIED),
        KO_HRESULT_NAME(DXGI_ERROR_NAME_ALREADY_EXISTS),
        KO_HRESULT_NAME(DXGI_ERROR_SDK_COMPONENT_MISSING),
        KO_HRESULT_NAME(DXGI_ERROR_ALREADY_EXISTS),
        KO_HRESULT_NAME(D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS),
        KO_HRESULT_NAME(D3D11_ERROR_FILE_NOT_FOUND),
        KO_HRESULT_NAME(D3D11_ERROR_TOO_MANY_UNIQUE_VIEW_OBJECTS),
        KO_HRESULT_NAME(D3D11_ERROR_DEFERRED_CONTEXT_MAP_WITHOUT_INITIAL_DISCARD),
    };
    const auto value = static_cast<uint32_t>(result);
    for (const auto& entry : kNames) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return L"0x" + Hex(value);
}

#undef KO_HRESULT_NAME

// ---------------------------------------------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------------------------------------------

// The start-up failure text: the result, then every adapter the system offers, so that the user can see which
// one the device was asked of.
void koD3D11Device::LogDeviceFailure(HRESULT result) {
    AppendLog(L"Could not connect to graphics device.\n\n");
    AppendLog(L"D3D11CreateDevice failed with error: " + HresultToName(result) + L" {0x" +
              Hex(static_cast<uint32_t>(result)) + L"}\n\n");
    // A factory of its own is needed here, because the device's factory member is filled only
    // after the device has been created, and this runs when that failed.
    IDXGIFactory1* adapters = nullptr;
    const HRESULT created = CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&adapters));
    if (FAILED(created) || adapters == nullptr) {
        AppendLog(L"CreateDXGIFactory1() failed with error code: " + HresultToName(created) + L"\n\n");
        return;
    }
    std::wstring list;
    UINT count = 0;
    IDXGIAdapter1* adapter = nullptr;
    // Only DXGI_ERROR_NOT_FOUND ends the list; another error still produces a line, with the
    // placeholder text when there is no adapter to describe. Raising count before printing makes
    // adapter 0 appear as (1) and leaves the total in count after the loop.
    while (adapters->EnumAdapters1(count, &adapter) != DXGI_ERROR_NOT_FOUND) {
        ++count;
        DXGI_ADAPTER_DESC1 description = {};
        const bool described = adapter != nullptr && SUCCEEDED(adapter->GetDesc1(&description));
        list += L" (" + std::to_wstring(count) + L") - ";
        list +=
            described ? std::wstring(description.Description) + L"\n" : L"<COULD NOT RETRIEVE DEVICE INFORMATION>\n";
        SafeRelease(adapter);
    }
    AppendLog(std::to_wstring(count) + L" graphics devices were found on this system:\n" + list);
    AppendLog(L"\nD3D11 by default will use the FIRST device in this list. If this device is not the device you "
              L"intend to use, you may need to review your system settings and make sure the correct graphics "
              L"device is listed first. This issue has been reported occasionally with emulators like Proton.");
    adapters->Release();
}

int koD3D11Device::InitializeDevice() {
    // A second call leaves the existing device alone and reports success.
    if (device != nullptr) {
        return koResult::kSuccess;
    }
    static const D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL reached = D3D_FEATURE_LEVEL_10_0;
    // The null adapter selects the system's default one, which is why the failure text speaks of
    // the first device in the list. The levels are tried in array order, so the highest supported
    // one wins.
    HRESULT result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, kLevels, std::size(kLevels),
                                       D3D11_SDK_VERSION, &device, &reached, &immediateContext);
    if (result == E_INVALIDARG) {
        // A runtime that does not know level 11_1 refuses the whole list.
        result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, kLevels + 1, std::size(kLevels) - 1,
                                   D3D11_SDK_VERSION, &device, &reached, &immediateContext);
    }
    if (FAILED(result)) {
        device = nullptr;
        immediateContext = nullptr;
        LogDeviceFailure(result);
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    // The factory is fetched by way of the device's own adapter, since DXGI wants swap chains to
    // come from the factory that the device's adapter belongs to.
    IDXGIDevice* dxgiDevice = nullptr;
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)))) {
        IDXGIAdapter* adapter = nullptr;
        if (SUCCEEDED(dxgiDevice->GetAdapter(&adapter))) {
            adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory));
            adapter->Release();
        }
        dxgiDevice->Release();
    }
    // IDXGIFactory2 is required, as CreateRenderingContext makes its swap chains with
    // CreateSwapChainForHwnd. Without it the finished device is given up too, so no
    // half-initialised device remains.
    if (factory == nullptr ||
        FAILED(factory->QueryInterface(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory2)))) {
        factory2 = nullptr;
        SafeRelease(factory);
        SafeRelease(immediateContext);
        SafeRelease(device);
        return Raise(koResult::kDeviceCreationFailed, kSourceFile);
    }
    immediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    return InitializeTextureSlots(kTextureSlotCount);
}

int koD3D11Device::DestroyDevice() {
    // ClearState drops the references the pipeline holds on bound objects, and Flush lets Direct3D
    // carry out destructions it has put off. Both need the context, so they come before the
    // releases.
    if (immediateContext != nullptr) {
        immediateContext->ClearState();
        immediateContext->Flush();
    }
    SafeRelease(noDepthTestState);
    SafeRelease(depthTestState);
    for (ID3D11BlendState*& state : blendStates) {
        SafeRelease(state);
    }
    SafeRelease(samplerState);
    SafeRelease(rasterizerState);
    SafeRelease(factory2);
    SafeRelease(factory);
    SafeRelease(immediateContext);
    SafeRelease(device);
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------------------------------------------

// The rasterizer and blend states of every window, and the two depth-stencil states SetRenderTarget switches.
void koD3D11Device::CreateSharedStates() {
    // The rasterizer state stands for the whole first group: while it exists, a further window
    // skips making and binding the blend states. The depth-stencil states below have checks of
    // their own.
    if (rasterizerState == nullptr) {
        if (CreateRasterizerState()) {
            SetD3DDebugName(rasterizerState, "RASTERIZER_STATE");
        }
        // Source and destination factors of colour, then of alpha, for each blend mode.
        constexpr D3D11_BLEND kFactors[][4] = {
            {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
            {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
            {D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
            {D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE},
        };
        // A blend mode is used directly as the index into both arrays, so a new mode needs a row
        // here and an element in blendStates.
        static_assert(std::size(kFactors) == sizeof(blendStates) / sizeof(blendStates[0]), "one state per blend mode");
        for (size_t mode = 0; mode < std::size(kFactors); ++mode) {
            D3D11_BLEND_DESC blend = {};
            D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
            target.BlendEnable = TRUE;
            target.SrcBlend = kFactors[mode][0];
            target.DestBlend = kFactors[mode][1];
            target.SrcBlendAlpha = kFactors[mode][2];
            target.DestBlendAlpha = kFactors[mode][3];
            target.BlendOp = target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
            target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
            if (SUCCEEDED(device->CreateBlendState(&blend, &blendStates[mode]))) {
                SetD3DDebugName(blendStates[mode], "BLEND_STATE");
            }
        }
        // Binds the mode already on record, because SetBlendMode returns early for an unchanged
        // mode and would not bind it later. The blend factor is unused by the factors in the
        // table, and the full mask lets all samples be written.
        const float factor[4] = {0, 0, 0, 0};
        immediateContext->OMSetBlendState(blendStates[blendMode], factor, 0xFFFFFFFFu);
    }
    D3D11_DEPTH_STENCIL_DESC depth = {};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depth.DepthFunc = D3D11_COMPARISON_LESS;
    depth.StencilEnable = TRUE;
    depth.StencilReadMask = 0xFF;
    depth.StencilWriteMask = 0xFF;
    // The operations are, in order, for stencil failure, depth failure and pass. The stencil
    // comparison passes in all cases, so only a failed depth test changes the count: front faces
    // add one, back faces subtract one.
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_DECR, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    if (depthTestState == nullptr) {
        device->CreateDepthStencilState(&depth, &depthTestState);
    }
    if (noDepthTestState == nullptr) {
        // Reuses the description with just the depth test off. Without that test nothing fails on
        // depth, so the stencil counts stay as they are.
        depth.DepthEnable = FALSE;
        device->CreateDepthStencilState(&depth, &noDepthTestState);
    }
}

int koD3D11Device::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    const int checked = CheckNewContext(context, window);
    if (checked != koResult::kSuccess) {
        return checked;
    }
    auto* created = renderingContexts.New<Context>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->window = window;
    // At least one pixel each way, as DXGI reads a zero size as a request to take the window's own
    // size, which could then differ from the drawing target made below.
    const UINT width = static_cast<UINT>(std::max(window->GetScaledWidth(), 1));
    const UINT height = static_cast<UINT>(std::max(window->GetScaledHeight(), 1));

    // The most samples the colour format offers, from 8 down.
    UINT levels = 0;
    sampleCount = 0;
    // Tries 8, 4, 2 and 1 and stops at the first count with a quality level. If 8 offers none and
    // 4 does, sampleCount becomes 4 and the loop ends. The result is kept in the device, where
    // CreateDrawingTarget reads it.
    for (UINT samples = 8; samples >= 1 && sampleCount == 0; samples /= 2) {
        levels = 0;
        if (SUCCEEDED(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, samples, &levels)) &&
            levels > 0) {
            sampleCount = samples;
        }
    }
    if (sampleCount == 0) {
        sampleCount = 1;
    }
    sampleQuality = static_cast<int32_t>(levels) - 1;

    DXGI_SWAP_CHAIN_DESC1 description = {};
    description.Width = width;
    description.Height = height;
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    // The swap chain itself has one sample, because flip-model swap chains cannot be multisampled.
    // Multisampling happens in the drawing target, which Present resolves into the back buffer.
    description.SampleDesc = {1, 0};
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.Scaling = DXGI_SCALING_STRETCH;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    const HWND handle = static_cast<HWND>(window->GetNativeHandle());
    const HRESULT result =
        factory2->CreateSwapChainForHwnd(device, handle, &description, nullptr, nullptr, &created->swapChain1);
    if (FAILED(result)) {
        created->swapChain1 = nullptr;
        AppendLog(L"IDXGIFactory2::CreateSwapChainForHwnd() failed with error code: " + HresultToName(result) +
                  L"\n\n");
        // The record was added to the list before the swap chain was tried, so it has to be taken
        // out again.
        renderingContexts.Remove(created->index, true);
        return Raise(koResult::kSwapChainCreationFailed, kSourceFile);
    }
    created->swapChain1->QueryInterface(__uuidof(IDXGISwapChain), reinterpret_cast<void**>(&created->swapChain));
    // Keeps DXGI from switching to full screen on Alt+Enter by itself; the switch goes through
    // SetContextMode, which also changes the window style and the recorded mode.
    factory2->MakeWindowAssociation(handle, DXGI_MWA_NO_ALT_ENTER);

    const int code = CreateDrawingTarget(created, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (code != koResult::kSuccess) {
        return code;
    }
    *context = created;
    CreateSharedStates();
    return koResult::kSuccess;
}

int koD3D11Device::DestroyRenderingContext(koRenderingContext** context) {
    // A null or foreign context skips the swap chain work and goes straight to the base method,
    // whose code is returned.
    if (context != nullptr && *context != nullptr && !Mismatch(*context)) {
        auto* doomed = static_cast<Context*>(*context);
        BOOL fullscreen = FALSE;
        // A swap chain must be windowed when it is released.
        if (doomed->swapChain != nullptr && SUCCEEDED(doomed->swapChain->GetFullscreenState(&fullscreen, nullptr)) &&
            fullscreen) {
            doomed->swapChain->SetFullscreenState(FALSE, nullptr);
        }
        // swapChain and swapChain1 are two interfaces of one object, each with its own reference,
        // so the swap chain goes away only when both are released.
        SafeRelease(doomed->swapChain);
        SafeRelease(doomed->swapChain1);
    }
    return koDevice::DestroyRenderingContext(context);
}

// ---------------------------------------------------------------------------------------------------------------
// Binding, reading back
// ---------------------------------------------------------------------------------------------------------------

int koD3D11Device::SetBlendMode(int32_t mode) {
    if (mode == blendMode) {
        return koResult::kSuccess;
    }
    // The base call stores the new mode in blendMode, which then picks the state. Before a device
    // exists the mode is just recorded, and CreateSharedStates binds it later.
    const int code = koDevice::SetBlendMode(mode);
    if (code == koResult::kSuccess && immediateContext != nullptr) {
        const float factor[4] = {0, 0, 0, 0};
        immediateContext->OMSetBlendState(blendStates[blendMode], factor, 0xFFFFFFFFu);
    }
    return code;
}

int koD3D11Device::SetDepthTestEnabled(koRenderTarget* target, bool enable) {
    // Compared before the base call, which sets the flag; afterwards the old value would be lost.
    // A change on the target in slot 0 is bound again so that SetRenderTarget picks the other
    // depth-stencil state.
    const bool changed = target != nullptr && target->depthTestEnabled != enable;
    const int code = koDevice::SetDepthTestEnabled(target, enable);
    if (code == koResult::kSuccess && changed && boundTargets[0] == target) {
        return SetRenderTarget(target, 0);
    }
    return code;
}

int koD3D11Device::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    int code = koResult::kSuccess;
    if (!CanBind(target, slot, &code)) {
        return code;
    }
    RenderTarget* root = (target != nullptr) ? static_cast<RenderTarget*>(target->GetRoot()) : nullptr;
    if (target != nullptr) {
        // Both the flag and a real depth buffer are needed for depth testing. The stencil
        // reference 1 has no effect with these states, whose comparison passes whatever it is.
        const bool depthTest = target->depthTestEnabled && target->hasDepthBuffer;
        immediateContext->OMSetDepthStencilState(depthTest ? depthTestState : noDepthTestState, 1);
        // Off-screen targets carry no context, so binding one leaves the active window as it was
        // and Present still reaches it.
        if (target->context != nullptr) {
            activeContext = target->context;
        }
        // The viewport is the target's own rectangle, while the views come from its root; this is
        // how a sub-target draws into a part of its parent.
        D3D11_VIEWPORT viewport = {static_cast<float>(target->x),
                                   static_cast<float>(target->y),
                                   static_cast<float>(target->width),
                                   static_cast<float>(target->height),
                                   0.0f,
                                   1.0f};
        immediateContext->RSSetViewports(1, &viewport);
    }
    // OMSetRenderTargets replaces all slots at once, so the other slots' views must be passed
    // again. With A in slot 0, binding B to slot 1 sends A and B. boundTargets still holds the old
    // state here, as the base call that records the new target comes last.
    ID3D11RenderTargetView* views[kRenderTargetSlots] = {};
    for (int32_t other = 0; other < kRenderTargetSlots; ++other) {
        koRenderTarget* bound = (other == slot) ? target : boundTargets[other];
        views[other] = (bound != nullptr) ? static_cast<RenderTarget*>(bound->GetRoot())->renderTargetView : nullptr;
    }
    immediateContext->OMSetRenderTargets(kRenderTargetSlots, views,
                                         (root != nullptr) ? root->depthStencilView : nullptr);
    return koDevice::SetRenderTarget(target, slot);
}

// Reads what was drawn: the root's colour, resolved when multisampled, cut to the target's rectangle.
int koD3D11Device::ReadRenderTarget(koRenderTarget* target, uint8_t* destination) {
    int code = koDevice::ReadRenderTarget(target, destination);
    if (code != koResult::kSuccess) {
        return code;
    }
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    RenderTarget* root = static_cast<RenderTarget*>(target->GetRoot());
    if (device == nullptr || root->texture == nullptr || root->format != koRenderTarget::kFormatRgba8) {
        return Raise(koResult::kNotSupported, kSourceFile, "only RGBA colour targets can be read back");
    }
    D3D11_TEXTURE2D_DESC description = {};
    root->texture->GetDesc(&description);
    // The copies take the root texture's size and format but have one sample and no bind flags,
    // since they are only copied from and to.
    description.SampleDesc = {1, 0};
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = 0;
    description.CPUAccessFlags = 0;
    description.MiscFlags = 0;
    ID3D11Texture2D* resolved = nullptr;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &resolved))) {
        return Raise(koResult::kPlatformCallFailed, kSourceFile);
    }
    // Two textures are needed because a resolve cannot write to a staging texture, and the CPU
    // cannot map one in default usage.
    description.Usage = D3D11_USAGE_STAGING;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &staging))) {
        resolved->Release();
        return Raise(koResult::kPlatformCallFailed, kSourceFile);
    }
    if (root->sampleCount > 1) {
        immediateContext->ResolveSubresource(resolved, 0, root->texture, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    } else {
        immediateContext->CopyResource(resolved, root->texture);
    }
    immediateContext->CopyResource(staging, resolved);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    code = koResult::kSuccess;
    // The read map waits until the GPU has finished the copies above.
    if (SUCCEEDED(immediateContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        // Cuts the rectangle to the texture. A target at x 780 and 50 wide in an 800 wide root
        // gives left 780 and width 20, so 80 bytes are copied per row.
        const int32_t left = std::clamp(target->x, 0, static_cast<int32_t>(description.Width));
        const int32_t top = std::clamp(target->y, 0, static_cast<int32_t>(description.Height));
        const int32_t width = std::min(target->width, static_cast<int32_t>(description.Width) - left);
        const int32_t height = std::min(target->height, static_cast<int32_t>(description.Height) - top);
        for (int32_t row = 0; row < height; ++row) {
            // Source rows are RowPitch apart, which may exceed width times 4, while destination
            // rows are packed at the target's full width. For a 50 wide target, row 2 lands at
            // byte 400, and pixels cut off at the right are left unwritten.
            const auto* source = static_cast<const uint8_t*>(mapped.pData) +
                                 static_cast<size_t>(row + top) * mapped.RowPitch + static_cast<size_t>(left) * 4;
            std::memcpy(destination + static_cast<size_t>(row) * target->width * 4, source,
                        static_cast<size_t>(std::max(width, 0)) * 4);
        }
        immediateContext->Unmap(staging, 0);
    } else {
        code = Raise(koResult::kPlatformCallFailed, kSourceFile);
    }
    staging->Release();
    resolved->Release();
    return code;
}
