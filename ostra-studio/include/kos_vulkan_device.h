// The place of a Vulkan back end: it declares itself unsupported so that a caller can test CheckSupport and fall
// back. It does no graphics work; almost every operation answers 0 without touching its arguments, so a 0 from
// it never means a created object. Main thread only.
#pragma once

#include "kos_device.h"

#include <cstdint>

// Supplies inert Vulkan counterparts of the engine's device, rendering context, render target and
// texture, usable through the same base classes as a working back end. Most device operations are
// inline overrides that return a constant, so they share no state and their call order does not
// matter. Device start-up and shutdown, context creation and destruction, on-screen targets and
// alpha textures have their bodies outside the class. The only data added are plain 64-bit
// handles, two in the context and two in the device, and SetHandle writes just the first of the
// context's pair.
class koVulkanContext : public koRenderingContext {
public:
    // secondary belongs to the base class, so it is assigned in the body; a member initializer
    // list cannot name it.
    koVulkanContext() : koRenderingContext(koDevice::kApiVulkan) { secondary = 1; }

    // Stores the device handle; 0.
    virtual int SetHandle(uint64_t handle) {
        // No check is made: zero is stored like any other value, and a second call replaces the
        // first handle.
        firstHandle = handle;
        return 0;
    }

    uint64_t firstHandle = 0;
    uint64_t secondHandle = 0;
};

class koVulkanDevice;

class koVulkanWindowsContext : public koVulkanContext {
public:
    // Neither this nor DestroyContext is virtual here, so a caller needs a koVulkanWindowsContext
    // pointer to reach them.
    int CreateContext(koVulkanDevice* device, koWindow* window); // 58 for a desktop window, 6 for another
    int DestroyContext();                                        // 58
};

// The implicit constructor runs koRenderTarget(), which passes API id 0 and leaves the target as
// its own parent, so GetRoot returns the target itself.
class koVulkanRenderTarget : public koRenderTarget {};
class koVulkanTexture : public koTexture {};

class koVulkanDevice : public koDevice {
public:
    koVulkanDevice() = default; // API id 0

    using koDevice::CreateOffScreenRenderTarget;

    int InitializeDevice() override;
    int DestroyDevice() override;
    // The answer is constant, so it can be asked before InitializeDevice.
    bool CheckSupport() override { return false; }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int UpdateRenderingContext(koRenderingContext*) override { return 0; }
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetContextMode(koRenderingContext*, int32_t) override { return 0; }
    int SetFaceCulling(bool) override { return 0; }
    int SetFaceCullingMode(int32_t) override { return 0; }
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    // This override alone would hide any other base overloads of the name; the using-declaration
    // above keeps them callable on this class.
    int CreateOffScreenRenderTarget(koRenderTarget**, int32_t, int32_t, int32_t, bool, bool) override { return 0; }
    int CreateSubRenderTarget(koRenderTarget**, koRenderTarget*, int32_t, int32_t, int32_t, int32_t) override {
        return 0;
    }
    int ResizeRenderTarget(koRenderTarget*, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int SetDepthTestEnabled(koRenderTarget*, bool) override { return 0; }
    // The caller's pointer is neither freed nor set to null.
    int DestroyRenderTarget(koRenderTarget**) override { return 0; }
    // The pixel buffer is left unwritten, so it still holds its earlier contents after the 0.
    int ReadRenderTarget(koRenderTarget*, uint8_t*) override { return 0; }
    int ClearBuffers(const float*) override { return 0; }
    int Present() override { return 0; }
    // The out pointer keeps its old value: set it to null first and test it afterwards.
    int CreateVertexBuffer(koGPUBuffer**, int32_t, const void*, bool) override { return 0; }
    int CreateIndexBuffer(koGPUBuffer**, int32_t, const void*, bool) override { return 0; }
    int CreateConstantBuffer(koGPUBuffer**, int32_t, const void*, bool) override { return 0; }
    int UseVertexBuffer(koGPUBuffer*, int32_t, int32_t) override { return 0; }
    int UseIndexBuffer(koGPUBuffer*, int32_t) override { return 0; }
    int UseConstantBuffer(koGPUBuffer*, int32_t) override { return 0; }
    int EditBufferDataRange(koGPUBuffer*, const void*, int32_t, int32_t) override { return 0; }
    int EditBufferData(koGPUBuffer*, const void*) override { return 0; }
    int DestroyGPUBuffer(koGPUBuffer**) override { return 0; }
    int CreateVertexShader(koShader**, const wchar_t*, const wchar_t*, const char*, bool) override { return 0; }
    int CreatePixelShader(koShader**, const wchar_t*, const wchar_t*, const char*, bool) override { return 0; }
    int DestroyShader(koShader**) override { return 0; }
    int CreateShaderProgram(koShaderProgram**) override { return 0; }
    int DestroyShaderProgram(koShaderProgram**, bool) override { return 0; }
    int AttachShader(koShaderProgram*, koShader*) override { return 0; }
    int LinkProgram(koShaderProgram*) override { return 0; }
    int UseShaderProgram(koShaderProgram*) override { return 0; }
    int CreateInputLayout(koInputLayout**, koShader*, const koRenderGeometryFormat*,
                          const koRenderGeometryFormat*) override {
        return 0;
    }
    int UseInputLayout(koInputLayout*) override { return 0; }
    int DestroyInputLayout(koInputLayout**) override { return 0; }
    // Both overloads are overridden together, because overriding one alone would hide the other.
    int CreateTexture(koTexture**, int32_t, int32_t, const uint8_t*) override { return 0; }
    int CreateTexture(koTexture**, const wchar_t*) override { return 0; }
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture*, const uint8_t*) override { return 0; }
    int DestroyTexture(koTexture**) override { return 0; }
    int UseTexture(koTexture*, int32_t) override { return 0; }
    int UseRenderTargetAsTexture(koRenderTarget*, int32_t) override { return 0; }

    uint64_t instanceHandle = 0; // never set: there is no Vulkan instance
    uint64_t deviceHandle = 0;

private:
    static constexpr const char* kSourceFile = "kos_vulkan_device";
};
