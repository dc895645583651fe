// The OpenGL 4.3 core-profile back end of koDevice (API 3), the renderer on Linux (on Windows it is there beside
// Direct3D, over the WGL context of the window system). It draws through the GL context of a window's koGLSurface
// and behaves as the Direct3D 11 back end does: every window draws into an off-screen multisampled target (with a depth
// buffer only when the window's target has one) resolved at Present (or earlier, by ResolvePicture, to draw beneath it
// once per pixel) and held sRGB-encoded (the shaders' linear colours are encoded as they are written; blending and the
// resolve stay linear), alpha blending, back faces culled (counter-clockwise front), depth test per target, one linear
// wrapping sampler for every texture slot, instanced and line draws.
//
// Conventions settled here for the GLSL shaders: clip space as in Direct3D (depth 0..1, y up) with the window
// origin at the top left, so texture row 0 is the top of an image whether it was uploaded or rendered, and a
// target's position counts from its parent's top-left corner. Attribute location = channel index (instance
// channels follow the vertex channels), uniform block binding = constant-buffer slot (std140), sampler unit =
// texture slot. Main thread only, with the GL context current.
#pragma once

#include "kos_opengl_resources.h"

#include <string>

class koOpenGLDevice : public koDevice {
public:
    static constexpr int32_t kTextureSlotCount = 64;
    static constexpr int32_t kMaxVertexAttributes = 16;
    static constexpr int32_t kPreferredSampleCount = 8;

    koOpenGLDevice() : koDevice(kApiOpenGL) {}

    using koDevice::CreateOffScreenRenderTarget;

    // The surface form of CreateRenderingContext: the window form asks the window for its surface and comes here.
    int CreateRenderingContext(koRenderingContext** context, const koGLSurface& surface);
    // The first context that owns the live GL context, recorded as the device's live context; null when none.
    koOpenGLVirtualContext* FindLiveContext();
    const std::string& GetLastLog() const { return lastLog; } // the last failed compile or link
    int32_t GetSampleCount() const { return sampleCount; }    // of the windows' multisampled targets

    int InitializeDevice() override;
    int DestroyDevice() override;
    bool CheckSupport() override { return true; }
    int CreateRenderingContext(koRenderingContext** context, koWindow* window) override;
    int UpdateRenderingContext(koRenderingContext* context) override;
    int DestroyRenderingContext(koRenderingContext** context) override;
    int SetContextMode(koRenderingContext* context, int32_t mode) override;
    int SetFaceCulling(bool enable) override;
    int SetFaceCullingMode(int32_t mode) override;
    int SetBlendMode(int32_t mode) override;
    int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) override;
    int CreateSampleCopy(koRenderTarget** copy, koRenderTarget* picture) override;
    int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                    bool colorData, bool depthBuffer) override;
    int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                           int32_t physicalHeight) override;
    int SetDepthTestEnabled(koRenderTarget* target, bool enable) override;
    int DestroyRenderTarget(koRenderTarget** target) override;
    int SetRenderTarget(koRenderTarget* target, int32_t slot = 0) override;
    int ReadRenderTarget(koRenderTarget* target, uint8_t* destination) override;
    int ClearBuffers(const float color[4]) override;
    int Present() override;
    bool CanResolvePicture(const koRenderTarget* target) const override;
    int ResolvePicture(koRenderTarget* target) override;
    int CopySamples(koRenderTarget* destination, koRenderTarget* source) override;

    int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) override;
    int UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;
    int UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) override;
    int UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) override;
    int UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) override;
    int EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) override;
    int EditBufferData(koGPUBuffer* buffer, const void* data) override;
    int DestroyGPUBuffer(koGPUBuffer** buffer) override;

    int CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                           const char* entryName, bool compileFromSource) override;
    int CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                          const char* entryName, bool compileFromSource) override;
    int DestroyShader(koShader** shader) override;
    int CreateShaderProgram(koShaderProgram** program) override;
    int DestroyShaderProgram(koShaderProgram** program, bool destroyShaders) override;
    int AttachShader(koShaderProgram* program, koShader* shader) override;
    int LinkProgram(koShaderProgram* program) override;
    int UseShaderProgram(koShaderProgram* program) override;

    int CreateInputLayout(koInputLayout** layout, koShader* vertexShader, const koRenderGeometryFormat* format,
                          const koRenderGeometryFormat* instanceFormat) override;
    int UseInputLayout(koInputLayout* layout) override;

    int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int CreateTexture(koTexture** texture, const wchar_t* path) override;
    int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) override;
    int UpdateTexture(koTexture* texture, const uint8_t* pixels) override;
    int DestroyTexture(koTexture** texture) override;
    int UseTexture(koTexture* texture, int32_t slot) override;
    int UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) override;

    void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) override;
    void DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                       int32_t firstInstance) override;
    void DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) override;

private:
    static constexpr const char* kSourceFile = "kos_opengl_device";

    // kos_opengl_device.cpp: contexts, targets, present.
    int SetUpLiveContext();
    void ReleaseLiveContextObjects();
    int SetUpOffScreen(koOpenGLRenderTarget* target, int32_t width, int32_t height, int32_t format, bool colorData,
                       bool depthBuffer, int32_t samples);
    int CreateOwnTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format, bool colorData,
                        bool depthBuffer, bool srgb, int32_t samples);
    void ReleaseTargetObjects(koOpenGLRenderTarget* target);
    void ReleaseContextObjects(koOpenGLSurfaceContext* context);
    int EnsureResolveFramebuffer(koOpenGLSurfaceContext* context, int32_t width, int32_t height);
    int ResolveContextPicture(koOpenGLSurfaceContext* context);
    koOpenGLSurfaceContext* ContextDrawingInto(const koRenderTarget* target) const; // null: no window's target
    void BindFramebufferOfSlot0();
    void ApplyDepthTest();
    void ApplyBlendMode(); // the recorded mode into the live context
    int ResizeContextTargets(koOpenGLSurfaceContext* context);

    // kos_opengl_resources.cpp: buffers, shaders, layouts, textures, draws.
    int CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy,
                     unsigned int usage);
    int CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const char* entryName);
    int CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
                                int32_t bytesPerTexel, const wchar_t* fileName);
    void RestoreEditedTextureUnit();
    void BindVertexFormats(const koOpenGLInputLayout* layout);
    void BindVertexStream(unsigned int binding, const koGPUBuffer* buffer, const koGPUBuffer* previous,
                          int32_t previousStride, int32_t stride, int32_t offset);
    bool CanDraw() const;
    void* IndexOffset(int32_t firstIndex) const;

    koOpenGLVirtualContext* liveContext = nullptr;
    std::string lastLog;
    unsigned int vertexArray = 0; // the one vertex-array object; formats from the layout, buffers bound
    unsigned int sampler = 0;     // linear, wrapping; bound to every texture unit
    int32_t sampleCount = 1;
    int32_t indexOffset = 0;       // bytes, as the index buffer was bound
    int32_t enabledAttributes = 0; // locations 0..n-1 are enabled
    int32_t activeTextureUnit = 0; // as last selected with glActiveTexture
    bool initialized = false;
    bool liveContextReady = false; // the live context's one-time state is set
};
