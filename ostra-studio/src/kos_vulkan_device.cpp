// The Vulkan stand-in: unsupported, refuses initialisation and contexts with 58. Main thread only.
#include "kos_vulkan_device.h"

#include "kos_error_system.h"
#include "kos_window.h"

namespace {
// Answers the device interface without making a single Vulkan call. Device and context operations
// end in a raised error, while on-screen targets and alpha textures are created as plain records
// of size and format. The objects come from the device's own collections, renderingContexts,
// renderTargets and textures, and callers receive pointers to them. Each creation call checks its
// arguments before it allocates.
constexpr const char* kContextSourceFile = "kos_vulkan_windows_context";
}

// Has no success path: the window only decides which error is raised. A desktop SDL window gets
// kVulkanUnavailable, a null window or another platform kIncompatibleObject. The handle is set
// beforehand and holds the device's address as an integer.
int koVulkanWindowsContext::CreateContext(koVulkanDevice* device, koWindow* window) {
    SetHandle(reinterpret_cast<uintptr_t>(device));
    const bool desktop = window != nullptr && window->GetPlatform() == kPlatformSdlDesktop;
    return koErrorSystem::GetInstance().RaiseError(
        desktop ? koResult::kVulkanUnavailable : koResult::kIncompatibleObject, __LINE__, this, kContextSourceFile,
        "the Vulkan back end is not available");
}

int koVulkanWindowsContext::DestroyContext() {
    return koErrorSystem::GetInstance().RaiseError(koResult::kVulkanUnavailable, __LINE__, this, kContextSourceFile);
}

int koVulkanDevice::InitializeDevice() {
    return Raise(koResult::kVulkanUnavailable, kSourceFile);
}

int koVulkanDevice::DestroyDevice() {
    return Raise(koResult::kVulkanUnavailable, kSourceFile);
}

// The output is cleared before the window check, so a refused window or a failed allocation leaves
// the caller with null. Once the object exists it is stored in the output before its CreateContext
// runs, and the result of that call is returned as it is.
int koVulkanDevice::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *context = nullptr;
    if (window == nullptr || window->GetPlatform() != kPlatformSdlDesktop) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    koVulkanWindowsContext* created = renderingContexts.New<koVulkanWindowsContext>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->window = window;
    *context = created;
    return created->CreateContext(this, window);
}

int koVulkanDevice::DestroyRenderingContext(koRenderingContext** context) {
    if (context == nullptr || *context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // The cast gives null for a context of another back end, which is then answered by the device
    // itself instead of being treated as a Vulkan context.
    auto* vulkanContext = dynamic_cast<koVulkanWindowsContext*>(*context);
    return (vulkanContext != nullptr) ? vulkanContext->DestroyContext()
                                      : Raise(koResult::kVulkanUnavailable, kSourceFile);
}

int koVulkanDevice::CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) {
    if (target == nullptr || context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (context->onScreenTarget != nullptr) {
        return Raise(koResult::kOnScreenTargetExists, kSourceFile);
    }
    koVulkanRenderTarget* created = renderTargets.New<koVulkanRenderTarget>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->type = koRenderTarget::kOnScreen;
    // The size is copied from the window at this moment, and logical and physical size start out
    // equal. A context without a window leaves the size fields at their initial values.
    if (context->window != nullptr) {
        created->width = created->physicalWidth = context->window->GetWidth();
        created->height = created->physicalHeight = context->window->GetHeight();
    }
    created->format = koRenderTarget::kFormatRgba8;
    created->hasDepthBuffer = depthBuffer;
    created->context = context;
    *target = created;
    return koResult::kSuccess;
}

// The pixel pointer is unnamed because the data is not read: only width and height are kept, so
// the contents passed in have no effect on the result.
int koVulkanDevice::CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t*) {
    if (texture == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koVulkanTexture* created = textures.New<koVulkanTexture>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->width = width;
    created->height = height;
    *texture = created;
    return koResult::kSuccess;
}
