// The Direct3D back end as both interface families share it. Redundant binds are skipped by comparing with the
// device's records, except for constant buffers, which are bound on every call. Main thread only.
//
// Sections: contexts | render targets | clearing, presenting | buffers | shaders and layouts | textures, draws
#include "kos_d3d_device.h"

#include "kos_d3d_support.h"
#include "kos_error_system.h"
#include "kos_text_encoding.h"
#include "kos_window.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace {

// Implements the device operations that Direct3D 10 and 11 share, as templates over an Api type
// that supplies the interface types, the constants and the kRules switches where the two part. A
// typical Use method saves the old record, lets koDevice check and record the change, then sends
// the difference to the pipeline. A window's drawing goes into its multisampledTarget, which
// Present resolves into the back buffer held by the on-screen target. Buffers, shaders and
// textures are made in Direct3D first and then handed to a record, whose deletion releases them.
constexpr int32_t kMaxInputElements = 64;

// Null gives null, so that callers can pass the result on to unbind. The cast does not check the
// type: the buffer must belong to a device of the same Api, which callers leave to the mismatch
// checks.
template <typename Api> typename Api::Buffer* BufferOf(const koGPUBuffer* buffer) {
    return (buffer != nullptr) ? static_cast<const koD3DGPUBuffer<Api>*>(buffer)->buffer : nullptr;
}

// A texture takes precedence over a render target, and an empty slot gives null.
// BindShaderResource relies on this to compare slots by view and to unbind an emptied one.
template <typename Api> typename Api::ShaderResourceView* ViewOf(const koTextureSlot& slot) {
    if (slot.texture != nullptr) {
        return static_cast<const koD3DTexture<Api>*>(slot.texture)->view;
    }
    if (slot.renderTarget != nullptr) {
        return static_cast<const koD3DRenderTarget<Api>*>(slot.renderTarget)->shaderResourceView;
    }
    return nullptr;
}

// A vertex or pixel shader from compiled code.
template <typename Api, typename Shader>
HRESULT MakeShader(typename Api::Device* device, const void* code, size_t size, Shader** shader) {
    // The branches must be if constexpr: Direct3D 10's create calls lack the class linkage
    // parameter, so the branch for the other family would not compile. The type of the shader
    // pointer picks the stage.
    constexpr bool vertex = std::is_same_v<Shader, typename Api::VertexShader>;
    if constexpr (vertex && Api::kRules.classLinkage) {
        return device->CreateVertexShader(code, size, nullptr, shader);
    } else if constexpr (vertex) {
        return device->CreateVertexShader(code, size, shader);
    } else if constexpr (Api::kRules.classLinkage) {
        return device->CreatePixelShader(code, size, nullptr, shader);
    } else {
        return device->CreatePixelShader(code, size, shader);
    }
}

// Sets the shader (or none) on its stage.
template <typename Api, typename Shader> void SetStage(typename Api::Pipeline* pipeline, Shader* shader) {
    // As in MakeShader, the pointer's type picks the stage. A caller that wants to clear a stage
    // must therefore pass a null pointer cast to the shader type, as DestroyShader does.
    constexpr bool vertex = std::is_same_v<Shader, typename Api::VertexShader>;
    if constexpr (vertex && Api::kRules.classLinkage) {
        pipeline->VSSetShader(shader, nullptr, 0);
    } else if constexpr (vertex) {
        pipeline->VSSetShader(shader);
    } else if constexpr (Api::kRules.classLinkage) {
        pipeline->PSSetShader(shader, nullptr, 0);
    } else {
        pipeline->PSSetShader(shader);
    }
}

// A 2-D texture of the size (at least 1 x 1), one mip level and one layer, in default usage.
template <typename Api>
typename Api::Texture2DDesc TextureDescription(int32_t width, int32_t height, DXGI_FORMAT format, uint32_t samples,
                                               UINT bindFlags) {
    // Starts zeroed, so there is no CPU access unless the caller adds it, as
    // CreateTextureFromPixels does. The sample quality is fixed at 0, so colour and depth textures
    // made with the same sample count match.
    typename Api::Texture2DDesc description = {};
    description.Width = static_cast<UINT>(std::max(width, 1));
    description.Height = static_cast<UINT>(std::max(height, 1));
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = format;
    description.SampleDesc = {samples, 0};
    description.Usage = Api::kUsageDefault;
    description.BindFlags = bindFlags;
    return description;
}

} // namespace

// Wine's ntdll exports wine_get_version and the one of Windows does not. A null module counts as
// not Wine.
bool ExportsWineVersion(HMODULE module) {
    return module != nullptr && GetProcAddress(module, "wine_get_version") != nullptr;
}

// ntdll is loaded in every Windows process, so asking for its handle is enough and nothing needs
// to be freed. The constructor stores the answer in underWine, which CreateDrawingTarget reads.
bool RunsUnderWine() {
    return ExportsWineVersion(GetModuleHandleW(L"ntdll.dll"));
}

// ---------------------------------------------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------------------------------------------

template <typename Api> koD3DDevice<Api>::koD3DDevice(int32_t apiId) : koDevice(apiId), underWine(RunsUnderWine()) {}

// The checks shared by both families before a window gets its context. The caller's pointer is
// cleared only after they all pass, so a refused call leaves it as it was.
template <typename Api> int koD3DDevice<Api>::CheckNewContext(koRenderingContext** context, koWindow* window) {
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
    return koResult::kSuccess;
}

// The targets' views and textures are released before the swap chain's buffers are resized (none may hold an old
// back buffer) and made again after; the drawing target first, as rebinding the on-screen target binds its views.
template <typename Api> int koD3DDevice<Api>::UpdateRenderingContext(koRenderingContext* context) {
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
    // Success without a resize; the targets keep their old size until a later call finds the
    // window visible.
    if (window == nullptr || !window->IsVisible()) {
        return koResult::kSuccess; // hidden or minimised: keep what there is
    }
    const int32_t width = window->GetScaledWidth();
    const int32_t height = window->GetScaledHeight();
    // DXGI would read a zero width or height as a request for the window's own size, which need
    // not match the size given to the targets below.
    if (Api::kRules.skipsEmptyWindows && (width <= 0 || height <= 0)) {
        return koResult::kSuccess;
    }
    auto* d3dContext = static_cast<Context*>(context);
    RenderTarget* const targets[] = {static_cast<RenderTarget*>(d3dContext->multisampledTarget),
                                     static_cast<RenderTarget*>(context->onScreenTarget)};
    for (RenderTarget* target : targets) {
        // The views are dropped only when there is an on-screen target, since without one the
        // method returns before remaking them. The drawing target would otherwise be left without
        // textures.
        if (target != nullptr && context->onScreenTarget != nullptr) {
            target->ReleaseViews();
        }
    }
    // ResizeBuffers fails while a reference to an old back buffer is alive, so it must come after
    // the loop above. After a failure the released targets are not remade by this call.
    if (d3dContext->swapChain == nullptr || FAILED(d3dContext->swapChain->ResizeBuffers(
                                                2, static_cast<UINT>(width), static_cast<UINT>(height),
                                                DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH))) {
        return Raise(koResult::kPlatformCallFailed, kSourceFile, "resizing the swap chain's buffers failed");
    }
    if (context->onScreenTarget == nullptr) {
        return koResult::kSuccess;
    }
    for (RenderTarget* target : targets) {
        if (target != nullptr) {
            // Both targets get the same size, which the copy or resolve in ResolveForPresent
            // depends on. The first failure ends the loop, leaving a later target without views.
            const int code = ResizeRenderTarget(target, width, height, window->GetWidth(), window->GetHeight());
            if (code != koResult::kSuccess) {
                return code;
            }
        }
    }
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::SetContextMode(koRenderingContext* context, int32_t mode) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    IDXGISwapChain* swapChain = static_cast<Context*>(context)->swapChain;
    // Other modes touch neither the window nor the swap chain and go straight to the base method.
    if (mode == koRenderingContext::kModeFullscreen || mode == koRenderingContext::kModeWindowed) {
        const bool fullscreen = mode == koRenderingContext::kModeFullscreen;
        if (context->window != nullptr) {
            // The window style is changed before the swap chain switches. If the switch fails, the
            // method returns before the base is told of the new mode.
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

template <typename Api> bool koD3DDevice<Api>::CreateRasterizerState() {
    // Failure is reported by the return value and not raised. On success the state is bound at
    // once.
    if (FAILED(device->CreateRasterizerState(&Api::kRasterizer, &rasterizerState))) {
        rasterizerState = nullptr;
        return false;
    }
    immediateContext->RSSetState(rasterizerState);
    return true;
}

// A depth buffer of the size: the family's depth format beside colour, or a typeless one that can also be sampled
// without colour.
template <typename Api>
int koD3DDevice<Api>::MakeDepthBuffer(int32_t width, int32_t height, uint32_t samples, bool withColor,
                                      typename Api::DepthStencilView** view) {
    // Without colour the texture is typeless because one texture cannot serve both as a depth
    // buffer and as a shader resource under a plain depth format.
    const typename Api::Texture2DDesc description =
        TextureDescription<Api>(width, height, withColor ? Api::kDepthFormat : DXGI_FORMAT_R32_TYPELESS, samples,
                                Api::kBindDepthStencil | (withColor ? 0u : Api::kBindShaderResource));
    typename Api::Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &texture))) {
        return Raise(koResult::kDepthBufferFailed, kSourceFile);
    }
    // The view of a typeless texture must name a format, so D32_FLOAT is given here. Beside colour
    // a null description is passed instead and the view takes the texture's own format. The bool
    // index picks the plain or the multisampled dimension.
    typename Api::DepthStencilViewDesc viewDescription = {};
    viewDescription.Format = DXGI_FORMAT_D32_FLOAT;
    viewDescription.ViewDimension = Api::kDepthStencilView[samples > 1];
    const HRESULT result = device->CreateDepthStencilView(texture, withColor ? nullptr : &viewDescription, view);
    texture->Release(); // the view holds it
    if (FAILED(result)) {
        *view = nullptr;
        return Raise(koResult::kDepthBufferFailed, kSourceFile);
    }
    return koResult::kSuccess;
}

// The back buffer's view; the target keeps the back buffer for Present. Its parent is the window's drawing
// target where there is one, else itself.
template <typename Api> int koD3DDevice<Api>::SetUpOnScreen(RenderTarget* target, Context* context, bool depthBuffer) {
    // The target's fields are written only after all the Direct3D calls have succeeded, so a
    // failure releases the new objects and leaves the target's description unchanged.
    koWindow* window = context->window;
    typename Api::Texture2D* backBuffer = nullptr;
    if (context->swapChain == nullptr || FAILED(context->swapChain->GetBuffer(0, __uuidof(typename Api::Texture2D),
                                                                              reinterpret_cast<void**>(&backBuffer)))) {
        return Raise(koResult::kColorBufferFailed, kSourceFile);
    }
    typename Api::RenderTargetView* view = nullptr;
    if (FAILED(device->CreateRenderTargetView(backBuffer, nullptr, &view))) {
        backBuffer->Release();
        return Raise(koResult::kRenderTargetViewFailed, kSourceFile);
    }
    typename Api::DepthStencilView* depthView = nullptr;
    // MakeDepthBuffer has already raised its error, so the code is just returned here and not
    // raised a second time.
    if (depthBuffer && MakeDepthBuffer(window->GetScaledWidth(), window->GetScaledHeight(), sampleCount, true,
                                       &depthView) != koResult::kSuccess) {
        view->Release();
        backBuffer->Release();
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
    // The references to the back buffer and the views pass to the target here. They have to be let
    // go through ReleaseViews before the swap chain can be resized.
    target->Hold(backBuffer, view, depthView, nullptr);
    target->hasDepthBuffer = depthBuffer;
    target->hasColorData = true;
    target->context = context;
    target->parent = (context->multisampledTarget != nullptr) ? context->multisampledTarget : target;
    // Comes after parent is set: with a drawing target the count is taken from it, otherwise the
    // target is its own parent and keeps its value.
    target->sampleCount = target->parent->sampleCount;
    return koResult::kSuccess;
}

template <typename Api>
int koD3DDevice<Api>::SetUpOffScreen(RenderTarget* target, int32_t width, int32_t height, int32_t format,
                                     uint32_t samples, bool colorData, bool depthBuffer) {
    typename Api::Texture2D* texture = nullptr;
    typename Api::RenderTargetView* view = nullptr;
    typename Api::ShaderResourceView* resourceView = nullptr;
    const bool multisampled = samples > 1;
    if (colorData) {
        const DXGI_FORMAT dxgiFormat = Api::TargetFormat(format);
        // An sRGB target gets a typeless texture with sRGB views. Shaders then write linear colour
        // that is stored encoded, 0.5 becoming about 188, while ResolveForPresent can still treat
        // the texture as plain UNORM bytes. Other formats use the same format for texture and
        // views.
        const bool encoded = target->srgb && dxgiFormat == DXGI_FORMAT_R8G8B8A8_UNORM;
        const DXGI_FORMAT viewFormat = encoded ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : dxgiFormat;
        const typename Api::Texture2DDesc description =
            TextureDescription<Api>(width, height, encoded ? DXGI_FORMAT_R8G8B8A8_TYPELESS : dxgiFormat, samples,
                                    Api::kBindShaderResource | Api::kBindRenderTarget);
        typename Api::RenderTargetViewDesc viewDescription = {};
        viewDescription.Format = viewFormat;
        viewDescription.ViewDimension = Api::kRenderTargetView[multisampled];
        typename Api::ShaderResourceViewDesc resourceDescription = {};
        resourceDescription.Format = viewFormat;
        resourceDescription.ViewDimension = Api::kShaderResourceView[multisampled];
        resourceDescription.Texture2D = {0, 1};
        // The calls run in order and stop at the first failure. The shader resource view is last,
        // so it cannot exist when this branch is entered and only the other two need releasing. An
        // unknown format fails before Direct3D is called.
        if (dxgiFormat == DXGI_FORMAT_UNKNOWN || FAILED(device->CreateTexture2D(&description, nullptr, &texture)) ||
            FAILED(device->CreateRenderTargetView(texture, &viewDescription, &view)) ||
            FAILED(device->CreateShaderResourceView(texture, &resourceDescription, &resourceView))) {
            SafeRelease(view);
            SafeRelease(texture);
            return Raise(koResult::kRenderTargetViewFailed, kSourceFile);
        }
    }
    typename Api::DepthStencilView* depthView = nullptr;
    // Passing colorData on selects the kind of depth buffer. The colour objects made above are
    // released when it fails, as the target does not hold them yet.
    if (depthBuffer && MakeDepthBuffer(width, height, samples, colorData, &depthView) != koResult::kSuccess) {
        SafeRelease(resourceView);
        SafeRelease(view);
        SafeRelease(texture);
        return koResult::kDepthBufferFailed;
    }
    target->type = koRenderTarget::kOffScreen;
    target->x = target->y = 0;
    target->width = target->physicalWidth = width;
    target->height = target->physicalHeight = height;
    target->format = format;
    target->sampleCount = static_cast<int32_t>(samples);
    target->hasColorData = colorData;
    target->hasDepthBuffer = depthBuffer;
    // Depth testing is switched on whenever there is a depth buffer; ResizeRenderTarget saves and
    // restores the flag around this call for that reason.
    target->depthTestEnabled = depthBuffer;
    target->Hold(texture, view, depthView, resourceView);
    // No context is tied to an off-screen target, the window's drawing target included.
    target->context = nullptr;
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::CreateDrawingTarget(Context* context, int32_t width, int32_t height) {
    auto* drawing = renderTargets.template New<RenderTarget>();
    if (drawing == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    // Must be set before SetUpOffScreen, which reads it to choose the texture and view formats.
    drawing->srgb = true;
    context->multisampledTarget = drawing;
    // Only under Wine is the plain view made; elsewhere it stays unset and ResolveForPresent skips
    // the extra clear.
    if (underWine) {
        const typename Api::Texture2DDesc description =
            TextureDescription<Api>(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, 1, Api::kBindRenderTarget);
        typename Api::Texture2D* plain = nullptr;
        if (FAILED(device->CreateTexture2D(&description, nullptr, &plain)) ||
            FAILED(device->CreateRenderTargetView(plain, nullptr, &context->plainView))) {
            context->plainView = nullptr;
            SafeRelease(plain);
            return Raise(koResult::kRenderTargetViewFailed, kSourceFile);
        }
        plain->Release(); // the view holds it
    }
    // Uses the device's sampleCount, so that must have been chosen before. The drawing target
    // exists even when the count is 1, and Present then copies instead of resolving.
    return SetUpOffScreen(drawing, width, height, koRenderTarget::kFormatRgba8, sampleCount, true, true);
}

template <typename Api>
int koD3DDevice<Api>::CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context,
                                                 bool depthBuffer) {
    if (target == nullptr || context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(context)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    // One on-screen target per context; it has to be destroyed before another can be made.
    if (context->onScreenTarget != nullptr) {
        return Raise(koResult::kOnScreenTargetExists, kSourceFile);
    }
    return NewRenderTarget<RenderTarget>(target, [&](RenderTarget* created) {
        return SetUpOnScreen(created, static_cast<Context*>(context), depthBuffer);
    });
}

// Where the family has no depth-only targets, every off-screen target has colour whatever colorData says.
template <typename Api>
int koD3DDevice<Api>::CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height,
                                                  int32_t format, bool colorData, bool depthBuffer) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // The sample count is 1: targets made through this method are not multisampled, unlike the
    // window's drawing target.
    return NewRenderTarget<RenderTarget>(target, [&](RenderTarget* created) {
        return SetUpOffScreen(created, width, height, format, 1, colorData || !Api::kRules.colorlessTargets,
                              depthBuffer);
    });
}

template <typename Api>
int koD3DDevice<Api>::CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y,
                                            int32_t width, int32_t height) {
    const int code = NewSubRenderTarget<RenderTarget>(target, parent, x, y, width, height);
    // Where the rule is off, a sub-target reports a physical size of 0 by 0, and callers cannot
    // rely on it.
    if (code == koResult::kSuccess && !Api::kRules.subTargetsHavePhysicalSize) {
        (*target)->physicalWidth = 0;
        (*target)->physicalHeight = 0;
    }
    return code;
}

// The target's old views must have been released before (UpdateRenderingContext does so). Direct3D 11 unbinds the
// target first and binds it again after; an off-screen target keeps its depth-test flag.
template <typename Api>
int koD3DDevice<Api>::ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                                         int32_t physicalHeight) {
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    int code = koDevice::ResizeRenderTarget(target, width, height, physicalWidth, physicalHeight);
    // A sub-target owns no textures or views, so the size recorded by the base is all it needs.
    if (code != koResult::kSuccess || target->type == koRenderTarget::kSubTarget) {
        return code;
    }
    // Unbinding clears boundTargets, so the slots are noted first. A target held in slot 0 gives
    // heldIn[0] true, is unbound, and is bound again at the end with its new views. Where the rule
    // is off, all entries stay false and the last loop does nothing.
    bool heldIn[kRenderTargetSlots] = {};
    for (int32_t slot = 0; slot < kRenderTargetSlots && Api::kRules.rebindsResizedTargets; ++slot) {
        heldIn[slot] = boundTargets[slot] == target;
        if (heldIn[slot]) {
            SetRenderTarget(nullptr, slot);
        }
    }
    auto* d3dTarget = static_cast<RenderTarget*>(target);
    // When the call comes from UpdateRenderingContext this is the second release of the same
    // target, so ReleaseViews has to bear being called twice in a row.
    d3dTarget->ReleaseViews();
    if (target->type == koRenderTarget::kOnScreen) {
        code = SetUpOnScreen(d3dTarget, static_cast<Context*>(target->context), target->hasDepthBuffer);
    } else {
        // SetUpOffScreen turns the flag on for a target with a depth buffer. Without saving it, a
        // target whose depth test had been switched off would come back from a resize with the
        // test on.
        const bool depthTest = target->depthTestEnabled;
        code = SetUpOffScreen(d3dTarget, width, height, target->format, static_cast<uint32_t>(target->sampleCount),
                              target->hasColorData, target->hasDepthBuffer);
        target->depthTestEnabled = depthTest;
    }
    if (code != koResult::kSuccess) {
        return code;
    }
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        if (heldIn[slot]) {
            SetRenderTarget(target, slot);
        }
    }
    return koResult::kSuccess;
}

// Destroying an on-screen target also releases the views of the window's drawing target, which stays listed.
template <typename Api> int koD3DDevice<Api>::DestroyRenderTarget(koRenderTarget** target) {
    if (target == nullptr || *target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(*target)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    auto* doomed = static_cast<RenderTarget*>(*target);
    // Unbinding through SetRenderTarget clears the pipeline and the device's record together, so
    // neither keeps pointing at the deleted target. A target may be in more than one slot, so the
    // loop does not stop at the first.
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        if (boundTargets[slot] == doomed) {
            SetRenderTarget(nullptr, slot);
        }
    }
    // An on-screen target without a drawing target is its own parent, and its views are released
    // further down.
    if (doomed->type == koRenderTarget::kOnScreen && doomed->parent != doomed && doomed->parent != nullptr) {
        static_cast<RenderTarget*>(doomed->parent)->ReleaseViews();
    }
    // A context must not keep a pointer to the deleted drawing target. With null there,
    // ResolveForPresent returns early and SetUpOnScreen makes the on-screen target its own parent.
    for (int32_t i = 0; i < renderingContexts.GetCount(); ++i) {
        auto* context = static_cast<Context*>(renderingContexts[i]);
        if (context->multisampledTarget == doomed) {
            context->multisampledTarget = nullptr;
        }
    }
    doomed->ReleaseViews();
    return koDevice::DestroyRenderTarget(target);
}

// The gate in front of a SetRenderTarget: true means go on, false means return the code left in
// *code. A missing device is raised here when the slot and target are otherwise fine; for the
// other refusals the base method is called to raise its own code. On true, *code is not written.
template <typename Api> bool koD3DDevice<Api>::CanBind(koRenderTarget* target, int32_t slot, int* code) {
    if (!IsSlotOfTarget(slot) || Mismatch(target) || device == nullptr ||
        (target != nullptr && target->type == koRenderTarget::kSubTarget && target->parent == target)) {
        *code = (device == nullptr && IsSlotOfTarget(slot) && !Mismatch(target))
                    ? Raise(koResult::kDeviceNotInitialized, kSourceFile)
                    : koDevice::SetRenderTarget(target, slot); // raises the base's code
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Clearing, presenting
// ---------------------------------------------------------------------------------------------------------------

// Clears the root of the target in slot 0, or else slot 1; only that one target.
template <typename Api> int koD3DDevice<Api>::ClearBuffers(const float color[4]) {
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koRenderTarget* target = (boundTargets[0] != nullptr) ? boundTargets[0] : boundTargets[1];
    if (target == nullptr) {
        return Raise(koResult::kNoRenderTarget, kSourceFile);
    }
    if (color == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // A sub-target leads to its root, and the whole root is cleared, not just the sub-target's
    // rectangle, because Direct3D clears ignore the viewport.
    auto* root = static_cast<RenderTarget*>(target->GetRoot());
    // The views are tested as well as the flags, since ReleaseViews can leave a target described
    // as having colour or depth but without views.
    if (root->hasColorData && root->renderTargetView != nullptr) {
        immediateContext->ClearRenderTargetView(root->renderTargetView, color);
    }
    if (root->hasDepthBuffer && root->depthStencilView != nullptr) {
        // Depth 1 is the far end of the viewport's range; with the LESS comparison anything nearer
        // then passes.
        immediateContext->ClearDepthStencilView(root->depthStencilView, Api::kClearDepth, 1.0f, 0);
    }
    return koResult::kSuccess;
}

// Direct3D 10 always waits for one vertical blank, whatever the device's vertical-sync flag.
template <typename Api> int koD3DDevice<Api>::Present() {
    // activeContext is set by binding a target that belongs to a window, so one must have been
    // bound before the first Present.
    if (activeContext == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    if (boundTargets[0] != nullptr && boundTargets[0]->type == koRenderTarget::kSubTarget) {
        return Raise(koResult::kInvalidState, kSourceFile, "a sub-target cannot be presented");
    }
    if (Api::kRules.checksWindowOpen && activeContext->window != nullptr && !activeContext->window->IsOpen()) {
        return Raise(koResult::kInvalidState, kSourceFile, "the window is closed");
    }
    auto* context = static_cast<Context*>(activeContext);
    if (context->swapChain == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    // Has to come before the swap chain's Present: until then the frame exists only in the drawing
    // target.
    ResolveForPresent(context);
    // The sync interval is 0 only when the family follows the flag and the flag is off; in the
    // other cases it is 1, one vertical blank.
    context->swapChain->Present((verticalSync || !Api::kRules.followsVerticalSync) ? 1 : 0, 0);
    return koResult::kSuccess;
}

// The drawing reaches the back buffer as the bytes it holds. Under Wine the 1 x 1 plain view is cleared last
// because the output stage's last write of a frame decides how Wine presents it: after a write through an sRGB
// view, Wine's Present encodes the already encoded frame a second time (a backdrop of 137 shows as 194).
// Clearing the back buffer itself instead is not enough there: Wine then at times presents the cleared buffer
// without the drawing. Windows presents the bytes as they are, so there the frame ends with the resolve.
template <typename Api> void koD3DDevice<Api>::ResolveForPresent(Context* context) {
    auto* drawing = static_cast<RenderTarget*>(context->multisampledTarget);
    auto* onScreen = static_cast<RenderTarget*>(context->onScreenTarget);
    // Nothing is copied when either side is missing, and Present goes on with whatever the back
    // buffer holds.
    if (drawing == nullptr || onScreen == nullptr || drawing->texture == nullptr || onScreen->texture == nullptr) {
        return;
    }
    // A resolve needs a multisampled source and a plain copy needs equal sample counts, hence the
    // two ways. Naming UNORM makes the resolve average the encoded bytes as they are, without
    // converting them.
    if (drawing->sampleCount > 1) {
        immediateContext->ResolveSubresource(onScreen->texture, 0, drawing->texture, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    } else {
        immediateContext->CopyResource(onScreen->texture, drawing->texture);
    }
    // Must stay the last write of the frame; a view cleared or drawn to after this would undo its
    // effect.
    if (context->plainView != nullptr) {
        static constexpr float kBlack[4] = {0, 0, 0, 1};
        immediateContext->ClearRenderTargetView(context->plainView, kBlack);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------------------------

template <typename Api>
int koD3DDevice<Api>::CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data,
                                   bool keepRamCopy) {
    // Indexed by the buffer kind, as is kBindFlags, so vertex, index and constant must keep this
    // order in all of them.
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
    typename Api::BufferDesc description = {};
    description.ByteWidth = static_cast<UINT>(size);
    description.Usage = Api::kUsageDefault;
    description.BindFlags = Api::kBindFlags[kind];
    typename Api::SubresourceData initial = {data, 0, 0};
    typename Api::Buffer* created = nullptr;
    // Without data a null pointer is passed, and the buffer's contents are undefined until an edit
    // fills them. The two pitches in initial matter for textures only and stay 0.
    if (FAILED(device->CreateBuffer(&description, data != nullptr ? &initial : nullptr, &created))) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile);
    }
    if (Api::kRules.namesObjects) {
        SetD3DDebugName(created, kNames[kind]);
    }
    auto* record = NewBufferRecord<koD3DGPUBuffer<Api>>(kind, size, data, keepRamCopy);
    // No record owns the Direct3D buffer yet, so it must be released here.
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->buffer = created;
    *buffer = record;
    return koResult::kSuccess;
}

template <typename Api>
int koD3DDevice<Api>::CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kVertex, size, data, keepRamCopy);
}

template <typename Api>
int koD3DDevice<Api>::CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kIndex, size, data, keepRamCopy);
}

// The size is passed on unrounded. Direct3D wants constant buffers in multiples of 16 bytes, so 32
// is accepted while 20 ends in kBufferCreationFailed.
template <typename Api>
int koD3DDevice<Api>::CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kConstant, size, data, keepRamCopy);
}

// An offset alone never rebinds.
template <typename Api>
void koD3DDevice<Api>::BindStream(UINT inputSlot, koGPUBuffer* buffer, const koGPUBuffer* previous, int32_t stride,
                                  int32_t previousStride, int32_t offset) {
    // Rebinds for another buffer or another stride: the same buffer going from stride 32 to 48 is
    // sent again, from 32 to 32 it is not. A null buffer does nothing here, so unbinding is left
    // to the caller.
    if (buffer != nullptr && (buffer != previous || stride != previousStride)) {
        typename Api::Buffer* bound = BufferOf<Api>(buffer);
        const UINT strides[1] = {static_cast<UINT>(stride)};
        const UINT offsets[1] = {static_cast<UINT>(offset)};
        immediateContext->IASetVertexBuffers(inputSlot, 1, &bound, strides, offsets);
    }
}

template <typename Api> int koD3DDevice<Api>::UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    // The old buffer and stride are read before the base call, which records the new ones. Read
    // afterwards, they would equal the new values and BindStream would see no change.
    const koGPUBuffer* previous = activeVertexBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseVertexBuffer(buffer, stride, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        immediateContext->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    }
    BindStream(0, buffer, previous, stride, previousStride, offset);
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) {
    const koGPUBuffer* previous = activeIndexBuffer;
    const int code = koDevice::UseIndexBuffer(buffer, offset);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    if (buffer == nullptr) {
        // Indices are 16 bits wide throughout, so one index reaches at most 65535; Draw's
        // baseVertex shifts the range for vertices beyond that.
        immediateContext->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
    } else if (buffer != previous) {
        immediateContext->IASetIndexBuffer(BufferOf<Api>(buffer), DXGI_FORMAT_R16_UINT, static_cast<UINT>(offset));
    }
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    const int code = koDevice::UseConstantBuffer(buffer, slot);
    if (code != koResult::kSuccess || immediateContext == nullptr) {
        return code;
    }
    // One slot number serves both stages, so the vertex and pixel shaders see the same buffer in
    // the same register. For a null buffer, bound is null and the slot is emptied in both.
    typename Api::Buffer* bound = BufferOf<Api>(buffer);
    immediateContext->VSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    immediateContext->PSSetConstantBuffers(static_cast<UINT>(slot), 1, &bound);
    return koResult::kSuccess;
}

template <typename Api>
int koD3DDevice<Api>::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    const int code = koDevice::EditBufferDataRange(buffer, data, size, offset);
    // The base call comes first, so a refused range never reaches Direct3D. An empty range ends
    // here too, unless the family's rule sends it on.
    if (code != koResult::kSuccess || (size == 0 && !Api::kRules.updatesEmptyRanges) || immediateContext == nullptr) {
        return code;
    }
    // For a buffer the box counts bytes from left to right, with the right end excluded, and the
    // other axes span 0 to 1. Offset 64 and size 16 give 64 to 80, so bytes 64 to 79 are replaced.
    const typename Api::Box box = {static_cast<UINT>(offset), 0, 0, static_cast<UINT>(offset + size), 1, 1};
    immediateContext->UpdateSubresource(BufferOf<Api>(buffer), 0, &box, data, 0, 0);
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::EditBufferData(koGPUBuffer* buffer, const void* data) {
    const int code = koDevice::EditBufferData(buffer, data);
    if (code == koResult::kSuccess && immediateContext != nullptr) {
        // A null box replaces the whole buffer, so data must hold as many bytes as the buffer was
        // created with.
        immediateContext->UpdateSubresource(BufferOf<Api>(buffer), 0, nullptr, data, 0, 0);
    }
    return code;
}

// A buffer bound as the active one of its kind is unbound first.
template <typename Api> int koD3DDevice<Api>::DestroyGPUBuffer(koGPUBuffer** buffer) {
    // The mismatch is tested first, but only for a real buffer; whether a null one is an error or
    // quietly accepted depends on the family.
    if (buffer != nullptr && *buffer != nullptr && Mismatch(*buffer)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (buffer == nullptr || *buffer == nullptr) {
        return Api::kRules.nullBufferIsError ? Raise(koResult::kInvalidArgument, kSourceFile) : koResult::kSuccess;
    }
    // Unbinding through the Use methods clears the device's record along with the pipeline.
    // Without it the record would point at a deleted buffer, and a new buffer at the same address
    // would look already bound.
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
// Shaders and layouts
// ---------------------------------------------------------------------------------------------------------------

// The compiled file holds one entry point; the entry name and the source path are only recorded.
template <typename Api>
int koD3DDevice<Api>::CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath,
                                   const wchar_t* compiledPath, const char* entryName) {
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
    // Just one of the two is filled, according to the type, and the other stays null. A type other
    // than kVertex is made as a pixel shader.
    typename Api::VertexShader* vertexShader = nullptr;
    typename Api::PixelShader* pixelShader = nullptr;
    const HRESULT result = (type == koShader::kVertex) ? MakeShader<Api>(device, code.get(), size, &vertexShader)
                                                       : MakeShader<Api>(device, code.get(), size, &pixelShader);
    if (FAILED(result)) {
        return Raise(koResult::kShaderCreationFailed, kSourceFile);
    }
    auto* created = shaders.template New<koD3DShader<Api>>();
    if (created == nullptr) {
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    // The compiled code is kept for the shader's lifetime, because CreateInputLayout needs the
    // vertex shader's code to check the channels against its inputs.
    created->code = std::move(code);
    created->codeSize = size;
    created->vertexShader = vertexShader;
    created->pixelShader = pixelShader;
    created->Describe(sourcePath, entryName, type);
    *shader = created;
    // Runs after *shader is set, so a failure in this last step returns an error code together
    // with a usable shader.
    return (type == koShader::kPixel) ? PixelShaderCreated(pixelShader) : koResult::kSuccess;
}

template <typename Api>
int koD3DDevice<Api>::CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                         const char* entryName, bool) {
    return CreateShader(shader, koShader::kVertex, sourcePath, compiledPath, entryName);
}

template <typename Api>
int koD3DDevice<Api>::CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                        const char* entryName, bool) {
    return CreateShader(shader, koShader::kPixel, sourcePath, compiledPath, entryName);
}

template <typename Api> int koD3DDevice<Api>::DestroyShader(koShader** shader) {
    // Only a shader of the active program is taken off its stage here. The conditions are ordered
    // so that the pointer and its type are known to be good before the type is used as an index.
    if (shader != nullptr && *shader != nullptr && !Mismatch(*shader) && activeProgram != nullptr &&
        immediateContext != nullptr && activeProgram->shaders[(*shader)->type] == *shader) {
        if ((*shader)->type == koShader::kVertex) {
            SetStage<Api>(immediateContext, static_cast<typename Api::VertexShader*>(nullptr));
        } else {
            SetStage<Api>(immediateContext, static_cast<typename Api::PixelShader*>(nullptr));
        }
    }
    return koDevice::DestroyShader(shader); // deleting the record releases the shader
}

template <typename Api> int koD3DDevice<Api>::CreateShaderProgram(koShaderProgram** program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // A new program is just an empty record with no Direct3D object behind it; its shaders reach
    // the pipeline in UseShaderProgram.
    auto* created = shaderPrograms.template New<koD3DShaderProgram<Api>>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    *program = created;
    return koResult::kSuccess;
}

// Each stage is set only when its shader differs from the active program's.
template <typename Api> int koD3DDevice<Api>::UseShaderProgram(koShaderProgram* program) {
    // Read before the base call, which replaces activeProgram; the stage comparisons below need
    // the old program.
    const koShaderProgram* previous = activeProgram;
    const int code = koDevice::UseShaderProgram(program);
    if (code != koResult::kSuccess || program == previous || immediateContext == nullptr) {
        return code;
    }
    // A null program and a program without that shader both give null, so changing to either
    // clears the stage. Between two programs that share a vertex shader, only the pixel stage is
    // set.
    auto shaderOf = [](const koShaderProgram* owner, int32_t type) {
        return (owner != nullptr) ? static_cast<const koD3DShader<Api>*>(owner->shaders[type]) : nullptr;
    };
    const koD3DShader<Api>* vertex = shaderOf(program, koShader::kVertex);
    if (vertex != shaderOf(previous, koShader::kVertex)) {
        SetStage<Api>(immediateContext, vertex != nullptr ? vertex->vertexShader : nullptr);
    }
    const koD3DShader<Api>* pixel = shaderOf(program, koShader::kPixel);
    if (pixel != shaderOf(previous, koShader::kPixel)) {
        SetStage<Api>(immediateContext, pixel != nullptr ? pixel->pixelShader : nullptr);
    }
    return koResult::kSuccess;
}

// Vertex channels read input slot 0; where the family draws instances, the instance channels follow them, read
// slot 1 and step once per instance.
template <typename Api>
int koD3DDevice<Api>::CreateInputLayout(koInputLayout** layout, koShader* vertexShader,
                                        const koRenderGeometryFormat* format,
                                        const koRenderGeometryFormat* instanceFormat) {
    const int checked = CheckNewInputLayout(layout, vertexShader, format, kSourceFile);
    if (checked != koResult::kSuccess) {
        return checked;
    }
    if (device == nullptr) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // Where the family does not draw instances, the instance format is ignored without an error.
    const koRenderGeometryFormat* instances = Api::kRules.instancing ? instanceFormat : nullptr;
    typename Api::InputElementDesc elements[kMaxInputElements] = {};
    UINT count = 0;
    for (const koRenderGeometryFormat* part : {format, instances}) {
        const bool perInstance = part == instances;
        for (int32_t i = 0; part != nullptr && i < part->GetChannelCount(); ++i) {
            // Tested before writing, so 64 channels from both formats together still fit and the
            // 65th is refused.
            if (count == kMaxInputElements) {
                return Raise(koResult::kInputLayoutFailed, kSourceFile, "more than 64 channels");
            }
            const koRenderGeometryChannel* channel = part->GetChannel(i);
            // The step rate must be 0 for channels read per vertex; 1 moves the instance channels
            // on after each instance. Offsets count bytes from the start of a vertex or an
            // instance in its own slot.
            elements[count++] = {channel->name,
                                 0,
                                 Api::ChannelFormat(channel->type),
                                 perInstance ? 1u : 0u,
                                 static_cast<UINT>(channel->offset),
                                 Api::kInputRate[perInstance],
                                 perInstance ? 1u : 0u};
        }
    }
    const auto* shader = static_cast<const koD3DShader<Api>*>(vertexShader);
    typename Api::InputLayout* created = nullptr;
    // Direct3D matches the elements with the input signature inside the shader's code, so creation
    // fails if the shader reads an input that no channel provides.
    if (FAILED(device->CreateInputLayout(elements, count, shader->code.get(), shader->codeSize, &created))) {
        return Raise(koResult::kInputLayoutFailed, kSourceFile);
    }
    auto* record = inputLayouts.template New<koD3DInputLayout<Api>>();
    if (record == nullptr) {
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->layout = created;
    *layout = record;
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::UseInputLayout(koInputLayout* layout) {
    const koInputLayout* previous = activeLayout;
    const int code = koDevice::UseInputLayout(layout);
    // A null layout is sent on even when none was active; other layouts are sent only when they
    // differ from the previous one.
    if (code == koResult::kSuccess && immediateContext != nullptr && (layout == nullptr || layout != previous)) {
        immediateContext->IASetInputLayout(layout != nullptr ? static_cast<koD3DInputLayout<Api>*>(layout)->layout
                                                             : nullptr);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures, draws
// ---------------------------------------------------------------------------------------------------------------

template <typename Api>
int koD3DDevice<Api>::CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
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
    typename Api::Texture2DDesc description =
        TextureDescription<Api>(width, height, format, 1, Api::kBindShaderResource);
    // Dynamic usage with CPU write access is what lets UpdateTexture map the texture and rewrite
    // it later.
    description.Usage = Api::kUsageDynamic;
    description.CPUAccessFlags = Api::kCpuWrite;
    // The pitch is in bytes, so it depends on the format: 256 pixels make 1024 for RGBA and 256
    // for alpha only.
    const typename Api::SubresourceData initial = {pixels, static_cast<UINT>(rowPitch), 0};
    typename Api::Texture2D* created = nullptr;
    // The caller chooses the code for this step, so loading from a file can report a file error. A
    // failing view has a fixed code.
    if (FAILED(device->CreateTexture2D(&description, &initial, &created))) {
        return Raise(failureCode, kSourceFile);
    }
    typename Api::ShaderResourceViewDesc viewDescription = {};
    viewDescription.Format = format;
    viewDescription.ViewDimension = Api::kShaderResourceView[0];
    viewDescription.Texture2D = {0, 1};
    typename Api::ShaderResourceView* view = nullptr;
    if (FAILED(device->CreateShaderResourceView(created, &viewDescription, &view))) {
        created->Release();
        return Raise(koResult::kTextureCreationFailed, kSourceFile);
    }
    auto* record = textures.template New<koD3DTexture<Api>>();
    if (record == nullptr) {
        view->Release();
        created->Release();
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    record->view = view;
    record->texture = created;
    record->width = width;
    record->height = height;
    // UpdateTexture multiplies this by the width to get a row's length: 100 pixels are 100 bytes
    // in R8 and 400 in RGBA. Formats other than R8 are taken as 4 bytes, so a format of another
    // size would need a case here.
    record->bytesPerTexel = (format == DXGI_FORMAT_R8_UNORM) ? 1 : 4;
    *texture = record;
    return koResult::kSuccess;
}

template <typename Api> int koD3DDevice<Api>::CreateTexture(koTexture** texture, const wchar_t* path) {
    if (texture == nullptr || path == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument makes stb_image deliver four channels whatever the file holds, so width *
    // 4 is the right pitch below. The file's own channel count lands in channels and is not used.
    stbi_uc* pixels = stbi_load(koWideToUtf8(path).c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return Raise(koResult::kTextureFileFailed, kSourceFile, stbi_failure_reason());
    }
    const int code = CreateTextureFromPixels(texture, width, height, pixels, DXGI_FORMAT_R8G8B8A8_UNORM, width * 4,
                                             koResult::kTextureFileFailed);
    // Direct3D copies the initial data during creation, so the pixels can be freed at once,
    // whether or not the texture was made.
    stbi_image_free(pixels);
    if (code == koResult::kSuccess) {
        std::wcsncpy((*texture)->fileName, path, koTexture::kFileNameLength - 1);
    }
    return code;
}

template <typename Api> int koD3DDevice<Api>::DestroyTexture(koTexture** texture) {
    if (texture != nullptr && *texture != nullptr && !Mismatch(*texture)) {
        // The same texture may sit in several slots, so all of them are searched. Emptying them
        // through UseTexture updates the records and the pixel stage before the texture is
        // deleted.
        for (int32_t slot = 0; slot < textureSlotCount; ++slot) {
            if (textureSlots[slot].texture == *texture) {
                UseTexture(nullptr, slot);
            }
        }
    }
    return koDevice::DestroyTexture(texture); // deleting the record releases the view and texture
}

// Sets the slot's new view on the pixel stage when the base operation (its code) succeeded and the view differs
// from the one the slot held.
template <typename Api>
int koD3DDevice<Api>::BindShaderResource(const koTextureSlot& previous, int32_t slot, int code) {
    // Looks at the slot after the base call has changed it; previous is the caller's copy from
    // before. An emptied slot gives a null view, which unbinds when something was there.
    typename Api::ShaderResourceView* view = (code == koResult::kSuccess) ? ViewOf<Api>(textureSlots[slot]) : nullptr;
    if (code == koResult::kSuccess && immediateContext != nullptr && view != ViewOf<Api>(previous)) {
        immediateContext->PSSetShaderResources(static_cast<UINT>(slot), 1, &view);
    }
    return code;
}

template <typename Api> int koD3DDevice<Api>::UseTexture(koTexture* texture, int32_t slot) {
    // A copy taken before the base call overwrites the slot. A reference would show the new
    // contents, and BindShaderResource would find no difference to send.
    const koTextureSlot previous = GetTextureSlot(slot);
    return BindShaderResource(previous, slot, koDevice::UseTexture(texture, slot));
}

template <typename Api> int koD3DDevice<Api>::UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) {
    const koTextureSlot previous = GetTextureSlot(slot);
    // Direct3D does not let a texture be read while it is bound for output, so the target should
    // be unbound from its slot before this call.
    return BindShaderResource(previous, slot, koDevice::UseRenderTargetAsTexture(target, slot));
}

template <typename Api> void koD3DDevice<Api>::Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) {
    if (immediateContext != nullptr) {
        // Set for each draw because the topology stays in the pipeline, and DrawLines in the
        // Direct3D 11 back end changes it to lines.
        immediateContext->IASetPrimitiveTopology(Api::kTriangleList);
        // A face is a triangle of three indices, so 12 faces draw 36. firstIndex counts indices,
        // not faces, and baseVertex is added to each index read.
        immediateContext->DrawIndexed(static_cast<UINT>(faceCount * 3), static_cast<UINT>(firstIndex), baseVertex);
    }
}

// The member templates are defined in this .cpp, so other sources can link to them only through
// these explicit instantiations. A further Api type would need its own line.
template class koD3DDevice<koD3D10Api>;
template class koD3DDevice<koD3D11Api>;
