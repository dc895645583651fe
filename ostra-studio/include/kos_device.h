// The graphics device, independent of the graphics API: it owns every graphics resource, performs the checks
// that do not depend on the API and records what is bound. Derived once per API. Main thread only.
//
// A back end checks its arguments, does the API work and calls the base operation of the same name, so the
// records below follow every successful bind. Every operation returns a result code (0 success) raised
// through koErrorSystem; creators take the output pointer first and set it only on success; Destroy
// operations take the address of the caller's pointer and clear it.
#pragma once

#include "kos_dynamic_array.h"
#include "kos_error_system.h"
#include "kos_gpu_buffer.h"
#include "kos_input_layout.h"
#include "kos_render_geometry_format.h"
#include "kos_render_target.h"
#include "kos_rendering_context.h"
#include "kos_shader_program.h"
#include "kos_texture.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <source_location>
#include <utility>

class koWindow;

// One entry of the texture slot table: a render target used as a texture or a texture, never both.
struct koTextureSlot {
    koRenderTarget* renderTarget = nullptr;
    koTexture* texture = nullptr;
};

class koDevice : public koContextObject {
public:
    static constexpr int32_t kApiNone = 0;
    static constexpr int32_t kApiD3D10 = 1;
    static constexpr int32_t kApiD3D11 = 2;
    static constexpr int32_t kApiOpenGL = 3;
    static constexpr int32_t kApiVulkan = 4;

    // How a draw's colour (c, a) meets the target's (C, A); every back end starts in kBlendAlpha.
    // In every mode the target's alpha A is the coverage of what has been drawn over a transparent start, so a
    // picture drawn over transparency can have an opaque backdrop laid beneath it later (kBlendUnder).
    static constexpr int32_t kBlendAlpha = 0;         // C = c a + C (1 - a), A = a + A (1 - a)
    static constexpr int32_t kBlendAccumulate = 1;    // C = c a + C (1 - a), A = a + A (1 - a): a premultiplied layer
    static constexpr int32_t kBlendPremultiplied = 2; // C = c + C (1 - a), A = a + A (1 - a): lays such a layer over
    static constexpr int32_t kBlendUnder = 3;         // C = c (1 - A) + C, A = (1 - A) + A: lays a draw beneath

    static constexpr int32_t kRenderTargetSlots = 2;
    static constexpr int32_t kConstantBufferSlots = 14; // slots 0..13, as many as every back end offers

    // Allocates the back end of the API (not yet initialised); the caller calls InitializeDevice next and
    // deletes the device when done. Only APIs this build carries are known: Direct3D 10 (1) and 11 (2) in the
    // Windows build, OpenGL (3) elsewhere, and the Vulkan stub (4).
    // Any other id gives 1 and leaves the output null.
    static int CreateDevice(koDevice** device, int32_t api);

    explicit koDevice(int32_t api);
    koDevice();           // API id 0
    ~koDevice() override; // deletes whatever is left in the lists

    koGPUBuffer* GetActiveBuffer(int32_t kind) const;          // 0 vertex, 1 index, 2 constant; null otherwise
    koRenderTarget* GetActiveRenderTarget(int32_t slot) const; // a bound sub-target gives its parent
    int InitializeTextureSlots(int32_t count);
    void SetDebugFlag(int32_t bit, bool on);

    // Read-only views of the lists and records, for the engine and the tests.
    const koDynamicArray<koRenderingContext>& GetRenderingContexts() const { return renderingContexts; }
    const koDynamicArray<koRenderTarget>& GetRenderTargets() const { return renderTargets; }
    const koDynamicArray<koGPUBuffer>& GetGPUBuffers() const { return gpuBuffers; }
    const koDynamicArray<koShader>& GetShaders() const { return shaders; }
    const koDynamicArray<koShaderProgram>& GetShaderPrograms() const { return shaderPrograms; }
    const koDynamicArray<koInputLayout>& GetInputLayouts() const { return inputLayouts; }
    const koDynamicArray<koTexture>& GetTextures() const { return textures; }
    koRenderTarget* GetBoundRenderTarget(int32_t slot) const; // as recorded, sub-targets included
    koRenderingContext* GetActiveRenderingContext() const { return activeContext; }
    koGPUBuffer* GetActiveInstanceBuffer() const { return activeInstanceBuffer; }
    koShaderProgram* GetActiveShaderProgram() const { return activeProgram; }
    koInputLayout* GetActiveInputLayout() const { return activeLayout; }
    int32_t GetTextureSlotCount() const { return textureSlotCount; }
    koTextureSlot GetTextureSlot(int32_t slot) const; // an empty entry outside the table
    bool GetVerticalSync() const { return verticalSync; }
    void SetVerticalSync(bool on) { verticalSync = on; } // Present waits for the display while set
    uint32_t GetDebugFlags() const { return debugFlags; }
    int32_t GetBlendMode() const { return blendMode; }

    virtual int InitializeDevice() = 0;
    virtual int DestroyDevice() = 0;
    virtual bool CheckSupport() = 0;

    virtual int CreateRenderingContext(koRenderingContext** context, koWindow* window) = 0;
    virtual int UpdateRenderingContext(koRenderingContext* context) = 0;
    virtual int DestroyRenderingContext(koRenderingContext** context);
    virtual int SetContextMode(koRenderingContext* context, int32_t mode);
    virtual int SetFaceCulling(bool enable) = 0;
    virtual int SetFaceCullingMode(int32_t mode) = 0; // 0 cull front faces, 1 cull back faces
    // One of the kBlend modes for the draws that follow; 1 for any other value (the mode stays).
    virtual int SetBlendMode(int32_t mode);

    virtual int CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer) = 0;
    // A target of the reference's size, format, colour-data and depth-buffer flags.
    virtual int CreateOffScreenRenderTarget(koRenderTarget** target, koRenderTarget* reference);
    virtual int CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height, int32_t format,
                                            bool colorData, bool depthBuffer) = 0;
    // A target that can hold every sample of the picture the given target draws into (its size, format, encoding
    // and sample count; colour only), to keep that picture and lay it back with CopySamples. Base:
    // koResult::kNotSupported, not raised.
    virtual int CreateSampleCopy(koRenderTarget** copy, koRenderTarget* picture);
    virtual int CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y,
                                      int32_t width, int32_t height) = 0;
    virtual int ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                                   int32_t physicalHeight);
    virtual int RepositionRenderTarget(koRenderTarget* target, int32_t x, int32_t y);
    virtual int SetDepthTestEnabled(koRenderTarget* target, bool enable);
    virtual int DestroyRenderTarget(koRenderTarget** target);
    virtual int SetRenderTarget(koRenderTarget* target, int32_t slot = 0); // slot 0 or 1; null unbinds
    // Copies the target's pixels, 4 bytes RGBA per pixel, rows from the top, into destination (width x height x 4).
    virtual int ReadRenderTarget(koRenderTarget* target, uint8_t* destination);
    virtual int ClearBuffers(const float color[4]) = 0; // RGBA
    virtual int Present() = 0;
    // Whether ResolvePicture works for the target: true when it draws into its window's multisampled picture and
    // the back end can draw beneath that picture once it is resolved. Base: false.
    virtual bool CanResolvePicture(const koRenderTarget* target) const;
    // Resolves the multisampled picture the target draws into into the single-sampled one Present shows, and sends
    // the draws that follow there (once per pixel) until the target is bound or cleared again; a draw in
    // kBlendUnder then lays itself beneath the picture where its alpha leaves room. ReadRenderTarget reads that
    // picture. Base: koResult::kNotSupported, not raised.
    virtual int ResolvePicture(koRenderTarget* target);
    // Copies every colour sample of the picture the source draws into over the destination's: two pictures made
    // alike, one by CreateSampleCopy of the other. A window's picture copied into is drawn into multisampled again
    // (as after a clear). Base: koResult::kNotSupported, not raised.
    virtual int CopySamples(koRenderTarget* destination, koRenderTarget* source);

    // Sizes and offsets in bytes; data may be null; keepRamCopy keeps the contents in main memory as well.
    virtual int CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) = 0;
    virtual int CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) = 0;
    virtual int CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) = 0;
    virtual int UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset);
    virtual int UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset);
    virtual int UseIndexBuffer(koGPUBuffer* buffer, int32_t offset);
    virtual int UseConstantBuffer(koGPUBuffer* buffer, int32_t slot);
    virtual int EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset);
    virtual int EditBufferData(koGPUBuffer* buffer, const void* data);
    virtual int DestroyGPUBuffer(koGPUBuffer** buffer);

    virtual int CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                   const char* entryName, bool compileFromSource) = 0;
    virtual int CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t* compiledPath,
                                  const char* entryName, bool compileFromSource) = 0;
    virtual int DestroyShader(koShader** shader);
    virtual int CreateShaderProgram(koShaderProgram** program) = 0;
    virtual int DestroyShaderProgram(koShaderProgram** program, bool destroyShaders);
    virtual int AttachShader(koShaderProgram* program, koShader* shader);
    virtual int LinkProgram(koShaderProgram* program);
    virtual int UseShaderProgram(koShaderProgram* program);

    virtual int CreateInputLayout(koInputLayout** layout, koShader* vertexShader, const koRenderGeometryFormat* format,
                                  const koRenderGeometryFormat* instanceFormat) = 0;
    virtual int UseInputLayout(koInputLayout* layout);
    virtual int DestroyInputLayout(koInputLayout** layout);

    // pixels: 4 bytes RGBA per texel (1 byte for alpha textures), rows from the top.
    virtual int CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) = 0;
    virtual int CreateTexture(koTexture** texture, const wchar_t* path) = 0; // decoded to RGBA
    virtual int CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) = 0;
    virtual int UpdateTexture(koTexture* texture, const uint8_t* pixels) = 0; // the whole image, as created
    virtual int DestroyTexture(koTexture** texture);
    virtual int UseTexture(koTexture* texture, int32_t slot);
    virtual int UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot);

    // Indexed draws from the bound buffers (16-bit indices); they report nothing.
    virtual void Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex);
    virtual void DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                               int32_t firstInstance);
    virtual void DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex);

protected:
    // Raises code through koErrorSystem with this device and the given source file; returns code.
    int Raise(int code, const char* file, const char* message = nullptr,
              std::source_location where = std::source_location::current());
    int Raise(int code, std::source_location where = std::source_location::current()) {
        return Raise(code, kSourceFile, nullptr, where);
    }
    bool Mismatch(const koContextObject* object) const { return object != nullptr && object->GetApi() != api; }
    bool IsSlotOfTarget(int32_t slot) const { return slot >= 0 && slot < kRenderTargetSlots; }
    // The checks every back end's CreateInputLayout starts with: no output (1; else it is cleared), no vertex
    // shader or format (1), a shader of another API (6), each raised with the back end's source file; 0 when
    // they pass.
    int CheckNewInputLayout(koInputLayout** layout, const koShader* vertexShader, const koRenderGeometryFormat* format,
                            const char* file);

    // CreateOnScreenRenderTarget for every back end: a new target of class Target (constructed from args) that
    // shows the context's window at the given size (px), recorded as the context's on-screen target.
    template <typename Target, typename... Args>
    int NewOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context, bool depthBuffer, int32_t width,
                                int32_t height, Args&&... args) {
        if (target == nullptr || context == nullptr) {
            return Raise(koResult::kInvalidArgument);
        }
        if (Mismatch(context)) {
            return Raise(koResult::kIncompatibleObject);
        }
        if (context->onScreenTarget != nullptr) {
            return Raise(koResult::kOnScreenTargetExists);
        }
        Target* created = renderTargets.template New<Target>(std::forward<Args>(args)...);
        if (created == nullptr) {
            return Raise(koResult::kOutOfMemory);
        }
        created->type = koRenderTarget::kOnScreen;
        created->width = created->physicalWidth = width;
        created->height = created->physicalHeight = height;
        created->format = koRenderTarget::kFormatRgba8;
        created->hasDepthBuffer = depthBuffer;
        created->context = context;
        context->onScreenTarget = created;
        *target = created;
        return koResult::kSuccess;
    }

    // CreateSubRenderTarget for every back end: a new target of class Target (constructed from args) cut from
    // the parent, sharing its depth-buffer flag and context.
    template <typename Target, typename... Args>
    int NewSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y, int32_t width,
                           int32_t height, Args&&... args) {
        if (target == nullptr || parent == nullptr || parent->type == koRenderTarget::kSubTarget) {
            return Raise(koResult::kInvalidArgument);
        }
        if (Mismatch(parent)) {
            return Raise(koResult::kIncompatibleObject);
        }
        Target* created = renderTargets.template New<Target>(std::forward<Args>(args)...);
        if (created == nullptr) {
            return Raise(koResult::kOutOfMemory);
        }
        created->type = koRenderTarget::kSubTarget;
        created->x = x;
        created->y = y;
        created->width = created->physicalWidth = width;
        created->height = created->physicalHeight = height;
        created->format = koRenderTarget::kFormatRgba8;
        created->hasDepthBuffer = parent->hasDepthBuffer;
        created->context = parent->context;
        created->parent = parent;
        *target = created;
        return koResult::kSuccess;
    }

    // A new target of class Target in the target list, handed to setUp (a callable taking Target* and returning a
    // code); stored in the output when that succeeds, removed and deleted when it fails.
    template <typename Target, typename SetUp> int NewRenderTarget(koRenderTarget** target, SetUp setUp) {
        Target* created = renderTargets.template New<Target>();
        if (created == nullptr) {
            return Raise(koResult::kOutOfMemory);
        }
        const int code = setUp(created);
        if (code != koResult::kSuccess) {
            renderTargets.Remove(created->index, true);
            return code;
        }
        *target = created;
        return koResult::kSuccess;
    }

    // The record of a new GPU buffer for every back end: a Record (a koGPUBuffer) added to the buffer list with its
    // kind, size and, when keepRamCopy is set, a memory copy of the data (zeros without data). Null when out of
    // memory; the caller fills in the API buffer.
    template <typename Record> Record* NewBufferRecord(int32_t kind, int32_t size, const void* data, bool keepRamCopy) {
        Record* record = gpuBuffers.template New<Record>();
        if (record == nullptr) {
            return nullptr;
        }
        record->kind = kind;
        record->size = size;
        record->keepRamCopy = keepRamCopy;
        if (keepRamCopy) {
            record->ramCopy.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
            if (record->ramCopy == nullptr) {
                gpuBuffers.Remove(record->index, true);
                return nullptr;
            }
            if (data != nullptr) {
                std::memcpy(record->ramCopy.get(), data, static_cast<size_t>(size));
            }
        }
        return record;
    }

    koDynamicArray<koRenderingContext> renderingContexts;
    koDynamicArray<koRenderTarget> renderTargets;
    koDynamicArray<koGPUBuffer> gpuBuffers;
    koDynamicArray<koShader> shaders;
    koDynamicArray<koShaderProgram> shaderPrograms;
    koDynamicArray<koInputLayout> inputLayouts;
    koDynamicArray<koTexture> textures;

    koRenderTarget* boundTargets[kRenderTargetSlots] = {};
    koRenderingContext* activeContext = nullptr;
    koGPUBuffer* activeVertexBuffer = nullptr;
    koGPUBuffer* activeInstanceBuffer = nullptr;
    koGPUBuffer* activeIndexBuffer = nullptr;
    koGPUBuffer* activeConstantBuffer = nullptr;
    koShaderProgram* activeProgram = nullptr;
    koInputLayout* activeLayout = nullptr;
    koTextureSlot* textureSlots = nullptr; // textureSlotCount entries
    bool verticalSync = true;
    uint32_t debugFlags = 0;
    int32_t textureSlotCount = 0;
    int32_t blendMode = kBlendAlpha; // as last set; a back end that makes a new context resets its blend to this

private:
    static constexpr const char* kSourceFile = "kos_device";

    // Clears every record that points at the object about to be deleted.
    void ForgetRenderTarget(koRenderTarget* target);
    void ForgetBuffer(const koGPUBuffer* buffer);
    void ForgetShader(const koShader* shader);
    void ForgetTexture(const koTexture* texture);
    void ForgetRenderingContext(const koRenderingContext* context);
    template <typename T, typename Forget> int DestroyListed(koDynamicArray<T>& list, T** object, Forget forget);
};
