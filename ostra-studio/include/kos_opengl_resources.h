// The OpenGL back end's resource records and rendering contexts: API names beside the API-independent records.
// No GL header: names are plain unsigned ints (GLuint). Main thread only.
#pragma once

#include "kos_device.h"
#include "kos_gl_surface.h"

#include <cstdint>

class koOpenGLGPUBuffer : public koGPUBuffer {
public:
    koOpenGLGPUBuffer() : koGPUBuffer(koDevice::kApiOpenGL) {}
    unsigned int buffer = 0;
};

class koOpenGLRenderTarget : public koRenderTarget {
public:
    koOpenGLRenderTarget() : koRenderTarget(koDevice::kApiOpenGL) {}
    unsigned int framebuffer = 0; // 0 for on-screen targets and sub-targets
    unsigned int depthRenderbuffer = 0;
    unsigned int colorRenderbuffer = 0; // multisampled colour (no texture then)
    unsigned int texture = 0;           // single-sampled colour, or depth without colour data
    bool srgb = false; // 8-bit colour held sRGB-encoded (the windows' targets): writes encode, blends stay linear
};

class koOpenGLShader : public koShader {
public:
    koOpenGLShader() : koShader(koDevice::kApiOpenGL) {}
    unsigned int shader = 0;
};

class koOpenGLShaderProgram : public koShaderProgram {
public:
    koOpenGLShaderProgram() : koShaderProgram(koDevice::kApiOpenGL) {}
    unsigned int program = 0;
};

class koOpenGLTexture : public koTexture {
public:
    koOpenGLTexture() : koTexture(koDevice::kApiOpenGL) {}
    unsigned int texture = 0;
    int32_t bytesPerTexel = 4; // 4 RGBA, 1 alpha
};

// One vertex attribute; its index in the layout's list is its location.
class koOpenGLVertexAttribute : public koObject {
public:
    koOpenGLVertexAttribute() : koObject("OPENGL_VERTEX_ATTRIBUTE") {}
    int32_t components = 0;
    int32_t size = 0;         // bytes
    int32_t offset = 0;       // bytes into the vertex or instance record
    unsigned int type = 0;    // GL component type
    bool perInstance = false; // fed from the instance buffer, one value per instance
};

class koOpenGLInputLayout : public koInputLayout {
public:
    koOpenGLInputLayout() : koInputLayout(koDevice::kApiOpenGL) {}
    int32_t stride = 0;         // bytes: the sum of the per-vertex attribute sizes
    int32_t instanceStride = 0; // bytes: the sum of the per-instance attribute sizes
    koDynamicArray<koOpenGLVertexAttribute> attributes;
};

// The base of OpenGL rendering contexts. Each operation here only answers 0.
class koOpenGLVirtualContext : public koRenderingContext {
public:
    koOpenGLVirtualContext() : koRenderingContext(koDevice::kApiOpenGL) {}

    virtual int DestroyContext() { return 0; }
    virtual int TransferContext(koOpenGLVirtualContext* target) { return 0; }
    virtual int SetContextMode(int32_t mode) { return 0; }
    virtual int SetContext(koOpenGLVirtualContext* context) { return 0; }
    virtual int Present() { return 0; }

    bool ownsContext = false; // this object holds the device's live OpenGL context
};

// A context drawing into a window's OpenGL surface (the window made the GL context; this object only uses it).
class koOpenGLSurfaceContext : public koOpenGLVirtualContext {
public:
    explicit koOpenGLSurfaceContext(const koGLSurface& surface) : surface(surface) {}

    int DestroyContext() override;
    int TransferContext(koOpenGLVirtualContext* target) override;
    int SetContextMode(int32_t mode) override;                // the window's style; never a display mode
    int SetContext(koOpenGLVirtualContext* context) override; // makes the GL context current on this window
    int Present() override;                                   // swaps the window's buffers

    void GetDrawableSize(int32_t* width, int32_t* height) const;

    koGLSurface surface;
    koOpenGLRenderTarget* multisampledTarget = nullptr; // receives all drawing into the window; in the target list
    unsigned int resolveFramebuffer = 0;                // single-sampled copy of the multisampled target
    unsigned int resolveRenderbuffer = 0;
    int32_t resolveWidth = 0;
    int32_t resolveHeight = 0;
    bool pictureResolved = false; // the copy holds the picture, and drawing into the window lands there
    int32_t swapInterval = -1;    // as last applied; -1 before the first
};
