// The graphics device's API-independent half: the factory, the owning lists, the base checks and the records
// of what is bound. Main thread only.
#include "kos_device.h"

#include "kos_error_system.h"
#include "kos_vulkan_device.h"
#ifdef _WIN32
#include "kos_d3d10_device.h"
#include "kos_d3d11_device.h"
#endif
#include "kos_opengl_device.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------------------------
// Factory, construction, records
// ---------------------------------------------------------------------------------------------------------------

int koDevice::CreateDevice(koDevice** device, int32_t api) {
    // Errors are raised with a null object here because no device exists yet, which is also why
    // Raise, a member, is not used.
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (device == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kSourceFile);
    }
    *device = nullptr;
    // The caller's pointer is already null at this point, so a rejected API value cannot leave an
    // old address in it.
    switch (api) {
#ifdef _WIN32
    case kApiD3D10:
        *device = new (std::nothrow) koD3D10Device();
        break;
    case kApiD3D11:
        *device = new (std::nothrow) koD3D11Device();
        break;
#endif
    case kApiOpenGL:
        *device = new (std::nothrow) koOpenGLDevice();
        break;
    case kApiVulkan:
        *device = new (std::nothrow) koVulkanDevice();
        break;
    // Outside Windows the two Direct3D cases are not compiled, so their values end up here as
    // well.
    default:
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kSourceFile, "unknown graphics API");
    }
    // Success passes through RaiseError too; the non-throwing new turns a failed allocation into
    // the null tested here.
    return errors.RaiseError((*device == nullptr) ? koResult::kOutOfMemory : koResult::kSuccess, __LINE__, nullptr,
                             kSourceFile);
}

koDevice::koDevice(int32_t api) : koContextObject("API_DEVICE", api) {}

koDevice::koDevice() : koDevice(kApiNone) {}

// The derived back end is already destroyed when this runs, so a virtual call made from here would
// reach the base version and not the back end's. The lists are cleared without the Forget steps;
// the records of bound objects are not read again.
koDevice::~koDevice() {
    textures.Clear();
    inputLayouts.Clear();
    shaderPrograms.Clear();
    shaders.Clear();
    gpuBuffers.Clear();
    renderTargets.Clear();
    renderingContexts.Clear();
    delete[] textureSlots;
}

// Reports an error with this device as its object and hands back the error system's result, so
// callers can return it directly. The source location supplies the line that CreateDevice passes
// as __LINE__.
int koDevice::Raise(int code, const char* file, const char* message, std::source_location where) {
    return koErrorSystem::GetInstance().RaiseError(code, static_cast<int>(where.line()), this, file, message);
}

// Instance buffers share the kind kVertex, so asking for that kind yields the vertex record and
// never the instance one.
koGPUBuffer* koDevice::GetActiveBuffer(int32_t kind) const {
    switch (kind) {
    case koGPUBuffer::kVertex:
        return activeVertexBuffer;
    case koGPUBuffer::kIndex:
        return activeIndexBuffer;
    case koGPUBuffer::kConstant:
        return activeConstantBuffer;
    default:
        return nullptr;
    }
}

// A slot out of range and an empty slot both give null; the check has to come before the array is
// indexed.
koRenderTarget* koDevice::GetBoundRenderTarget(int32_t slot) const {
    return IsSlotOfTarget(slot) ? boundTargets[slot] : nullptr;
}

// Gives the target that really receives the drawing: a bound sub-target is replaced by its parent,
// one level up. If the parent was destroyed while the sub-target stayed bound, its parent is
// itself and it is returned unchanged.
koRenderTarget* koDevice::GetActiveRenderTarget(int32_t slot) const {
    koRenderTarget* target = GetBoundRenderTarget(slot);
    if (target != nullptr && target->type == koRenderTarget::kSubTarget) {
        return target->parent;
    }
    return target;
}

// Replaces the whole slot table. Earlier bindings are dropped, not carried over, and a failure
// leaves the old table and count in force.
int koDevice::InitializeTextureSlots(int32_t count) {
    if (count < 0) {
        return Raise(koResult::kOutOfRange);
    }
    // The trailing parentheses zero the entries, so each slot starts with no texture and no
    // target. A count of 0 still allocates one entry, but the stored count stays 0 and no slot
    // number passes the range checks.
    koTextureSlot* table = new (std::nothrow) koTextureSlot[count > 0 ? count : 1]();
    if (table == nullptr) {
        return Raise(koResult::kOutOfMemory);
    }
    // The old table is freed only once the new one exists, so running out of memory does not lose
    // it.
    delete[] textureSlots;
    textureSlots = table;
    textureSlotCount = count;
    return koResult::kSuccess;
}

// Returns a copy, so changing the result does not alter the binding; a slot out of range reads as
// an empty one.
koTextureSlot koDevice::GetTextureSlot(int32_t slot) const {
    return (slot >= 0 && slot < textureSlotCount) ? textureSlots[slot] : koTextureSlot{};
}

void koDevice::SetDebugFlag(int32_t bit, bool on) {
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so such bits
    // are ignored without an error.
    if (bit < 0 || bit > 31) {
        return;
    }
    // With flags 5 and bit 3 the mask is 8: switching on gives 13, switching off again gives 5.
    // The unsigned 1u keeps bit 31 well defined.
    const uint32_t mask = 1u << bit;
    debugFlags = on ? (debugFlags | mask) : (debugFlags & ~mask);
}

// ---------------------------------------------------------------------------------------------------------------
// Forgetting objects about to be deleted, so no record is left pointing at freed memory
// ---------------------------------------------------------------------------------------------------------------

void koDevice::ForgetRenderTarget(koRenderTarget* target) {
    // The loop variable is a reference to the array's pointer, so the assignment clears the slot
    // itself. The search goes on after a hit because one target may be bound to several slots.
    for (koRenderTarget*& bound : boundTargets) {
        if (bound == target) {
            bound = nullptr;
        }
    }
    // A target can also be read as a texture through UseRenderTargetAsTexture, so the texture
    // slots need the same clearing.
    for (int32_t i = 0; i < textureSlotCount; ++i) {
        if (textureSlots[i].renderTarget == target) {
            textureSlots[i].renderTarget = nullptr;
        }
    }
    for (int32_t i = 0; i < renderingContexts.GetCount(); ++i) {
        if (renderingContexts[i]->onScreenTarget == target) {
            renderingContexts[i]->onScreenTarget = nullptr;
        }
    }
    // Targets drawing into this one are orphaned: they become their own parent and can no longer be bound.
    for (int32_t i = 0; i < renderTargets.GetCount(); ++i) {
        if (renderTargets[i]->parent == target) {
            renderTargets[i]->parent = renderTargets[i];
        }
    }
}

// Walks the addresses of the four records and clears every match. It does not stop at the first,
// since one buffer of kind kVertex may be both the vertex and the instance buffer.
void koDevice::ForgetBuffer(const koGPUBuffer* buffer) {
    for (koGPUBuffer** active :
         {&activeVertexBuffer, &activeInstanceBuffer, &activeIndexBuffer, &activeConstantBuffer}) {
        if (*active == buffer) {
            *active = nullptr;
        }
    }
}

// A shader may be attached to several programs, so the whole program list is searched. The
// programs themselves stay listed, with an empty entry where the shader was.
void koDevice::ForgetShader(const koShader* shader) {
    for (int32_t i = 0; i < shaderPrograms.GetCount(); ++i) {
        for (koShader*& entry : shaderPrograms[i]->shaders) {
            if (entry == shader) {
                entry = nullptr;
            }
        }
    }
}

// Clearing the texture member is enough: UseTexture and UseRenderTargetAsTexture fill one member
// of a slot and null the other.
void koDevice::ForgetTexture(const koTexture* texture) {
    for (int32_t i = 0; i < textureSlotCount; ++i) {
        if (textureSlots[i].texture == texture) {
            textureSlots[i].texture = nullptr;
        }
    }
}

// Render targets outlive their context; they stay in the device's list with a null context, so
// code that follows that pointer has to test it.
void koDevice::ForgetRenderingContext(const koRenderingContext* context) {
    if (activeContext == context) {
        activeContext = nullptr;
    }
    for (int32_t i = 0; i < renderTargets.GetCount(); ++i) {
        if (renderTargets[i]->context == context) {
            renderTargets[i]->context = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Contexts and render targets
// ---------------------------------------------------------------------------------------------------------------

// The common end of the Destroy operations: null 1, mismatch 6, every record of the object cleared, the object
// removed from its list and deleted, the caller's pointer cleared.
template <typename T, typename Forget> int koDevice::DestroyListed(koDynamicArray<T>& list, T** object, Forget forget) {
    if (object == nullptr || *object == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    // The ownership check precedes the forget step, so an object refused here keeps its bindings
    // and the caller's pointer.
    if (Mismatch(*object)) {
        return Raise(koResult::kIncompatibleObject);
    }
    T* doomed = *object; // the caller's pointer may be one of the records the forget step clears
    // Records have to be cleared while the object still exists, because the forget step compares
    // addresses and may call back into the device, as DestroyInputLayout does.
    forget(doomed);
    // Removal goes by the index stored in the object, which therefore has to match its place in
    // the list.
    list.Remove(doomed->index, true);
    *object = nullptr;
    return koResult::kSuccess;
}

int koDevice::DestroyRenderingContext(koRenderingContext** context) {
    return DestroyListed(renderingContexts, context,
                         [this](koRenderingContext* doomed) { ForgetRenderingContext(doomed); });
}

int koDevice::SetContextMode(koRenderingContext* context, int32_t mode) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    context->mode = mode;
    return koResult::kSuccess;
}

int koDevice::SetBlendMode(int32_t mode) {
    // The test is a range with both ends included, so it depends on the blend constants being
    // consecutive. A mode added outside kBlendAlpha to kBlendUnder would be refused until these
    // bounds change.
    if (mode < kBlendAlpha || mode > kBlendUnder) {
        return Raise(koResult::kInvalidArgument);
    }
    blendMode = mode;
    return koResult::kSuccess;
}

// Takes size, format and the colour and depth flags from the reference and leaves the creation to
// the longer overload. The reference's contents and its physical size are not passed on.
int koDevice::CreateOffScreenRenderTarget(koRenderTarget** target, koRenderTarget* reference) {
    if (target == nullptr || reference == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    return CreateOffScreenRenderTarget(target, reference->width, reference->height, reference->format,
                                       reference->hasColorData, reference->hasDepthBuffer);
}

// The base answer for a back end without this ability. The code is returned directly and not
// through Raise, so the error system is not told.
int koDevice::CreateSampleCopy(koRenderTarget**, koRenderTarget*) {
    return koResult::kNotSupported;
}

int koDevice::ResizeRenderTarget(koRenderTarget* target, int32_t width, int32_t height, int32_t physicalWidth,
                                 int32_t physicalHeight) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    // Zero is accepted, negative values are not. The four values are checked before the first
    // write, so a refused call leaves the target's old size whole.
    if (width < 0 || height < 0 || physicalWidth < 0 || physicalHeight < 0) {
        return Raise(koResult::kOutOfRange);
    }
    target->width = width;
    target->height = height;
    target->physicalWidth = physicalWidth;
    target->physicalHeight = physicalHeight;
    return koResult::kSuccess;
}

int koDevice::RepositionRenderTarget(koRenderTarget* target, int32_t x, int32_t y) {
    // Only a sub-target has a position that may be changed. The coordinates are stored as given,
    // so negative ones are possible.
    if (target == nullptr || target->type != koRenderTarget::kSubTarget) {
        return Raise(koResult::kInvalidArgument);
    }
    target->x = x;
    target->y = y;
    return koResult::kSuccess;
}

int koDevice::SetDepthTestEnabled(koRenderTarget* target, bool enable) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    target->depthTestEnabled = enable;
    // Drawing into a sub-target goes to its parent, as GetActiveRenderTarget shows, so the flag is
    // set there too. That changes the parent for its other sub-targets as well, while their own
    // flags keep their values. A target that is its own parent needs no second write.
    if (target->parent != target && target->parent != nullptr) {
        target->parent->depthTestEnabled = enable;
    }
    return koResult::kSuccess;
}

int koDevice::DestroyRenderTarget(koRenderTarget** target) {
    return DestroyListed(renderTargets, target, [this](koRenderTarget* doomed) { ForgetRenderTarget(doomed); });
}

// Records the target for a slot; null passes the checks and empties the slot.
int koDevice::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    if (!IsSlotOfTarget(slot)) {
        return Raise(koResult::kOutOfRange);
    }
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // A sub-target that is its own parent is the mark ForgetRenderTarget leaves when the real
    // parent is destroyed. The type has to be tested too, since for other types the same pointer
    // pattern is no reason to refuse.
    if (target != nullptr && target->type == koRenderTarget::kSubTarget && target->parent == target) {
        return Raise(koResult::kInvalidArgument, kSourceFile, "the sub-target's parent was destroyed");
    }
    boundTargets[slot] = target;
    return koResult::kSuccess;
}

// The base part checks the two pointers and no more; success here does not mean that pixels were
// written to the destination.
int koDevice::ReadRenderTarget(koRenderTarget* target, uint8_t* destination) {
    if (target == nullptr || destination == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    return koResult::kSuccess;
}

// The base device answers no for every target, in step with ResolvePicture, which reports
// kNotSupported.
bool koDevice::CanResolvePicture(const koRenderTarget*) const {
    return false;
}

int koDevice::ResolvePicture(koRenderTarget*) {
    return koResult::kNotSupported;
}

int koDevice::CopySamples(koRenderTarget*, koRenderTarget*) {
    return koResult::kNotSupported;
}

// ---------------------------------------------------------------------------------------------------------------
// GPU buffers
// ---------------------------------------------------------------------------------------------------------------

int koDevice::UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    // Null passes both checks and unbinds the vertex buffer; the kind is tested only after the
    // pointer is known not to be null.
    if (Mismatch(buffer) || (buffer != nullptr && buffer->kind != koGPUBuffer::kVertex)) {
        return Raise(koResult::kIncompatibleObject);
    }
    activeVertexBuffer = buffer;
    if (buffer != nullptr) {
        // The stride is kept in the buffer and not in the binding, so the latest call wins: a
        // buffer used with stride 32 here and then with 16 by UseInstanceBuffer holds 16
        // afterwards.
        buffer->stride = stride;
    }
    return koResult::kSuccess;
}

int koDevice::UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    // Instance data has no buffer kind of its own; it has to come in a buffer of kind kVertex.
    if (Mismatch(buffer) || (buffer != nullptr && buffer->kind != koGPUBuffer::kVertex)) {
        return Raise(koResult::kIncompatibleObject);
    }
    activeInstanceBuffer = buffer;
    if (buffer != nullptr) {
        buffer->stride = stride;
    }
    return koResult::kSuccess;
}

int koDevice::UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) {
    if (Mismatch(buffer)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // A wrong kind has its own error code here and in UseConstantBuffer, whereas the vertex and
    // instance versions report kIncompatibleObject for it.
    if (buffer != nullptr && buffer->kind != koGPUBuffer::kIndex) {
        return Raise(koResult::kWrongBufferKind);
    }
    activeIndexBuffer = buffer;
    return koResult::kSuccess;
}

int koDevice::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    if (Mismatch(buffer)) {
        return Raise(koResult::kIncompatibleObject);
    }
    if (buffer != nullptr && buffer->kind != koGPUBuffer::kConstant) {
        return Raise(koResult::kWrongBufferKind);
    }
    if (slot < 0 || slot >= kConstantBufferSlots) {
        return Raise(koResult::kOutOfRange);
    }
    // The slot is checked but not recorded. One record serves all the slots, so binding one buffer
    // to slot 0 and another to slot 1 leaves the second as the active one.
    activeConstantBuffer = buffer;
    return koResult::kSuccess;
}

// Checks the range and updates the memory copy if the buffer keeps one. The caller's data has to
// hold at least size bytes.
int koDevice::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    if (buffer == nullptr || data == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    if (Mismatch(buffer)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // The sum is formed in 64 bits: offset 2000000000 plus size 2000000000 is 4000000000, which
    // does not fit an int32_t. An edit ending exactly at the buffer's size is accepted, and so is
    // an empty one.
    if (size < 0 || offset < 0 || static_cast<int64_t>(offset) + size > buffer->size) {
        return Raise(koResult::kOutOfRange);
    }
    // Without a memory copy there is nothing to update here and the call succeeds; a buffer that
    // should have one but lacks the storage is an error.
    if (buffer->keepRamCopy) {
        if (buffer->ramCopy == nullptr) {
            return Raise(koResult::kNoMemoryCopy);
        }
        std::memcpy(buffer->ramCopy.get() + offset, data, static_cast<size_t>(size));
    }
    return koResult::kSuccess;
}

// Replaces the whole contents, so the data has to hold as many bytes as the buffer's recorded
// size.
int koDevice::EditBufferData(koGPUBuffer* buffer, const void* data) {
    if (buffer == nullptr || data == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    if (Mismatch(buffer)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // A negative size has to stop here, because the later cast to size_t would turn it into a huge
    // byte count.
    if (buffer->size < 0) {
        return Raise(koResult::kOutOfRange);
    }
    if (buffer->keepRamCopy) {
        if (buffer->ramCopy == nullptr) {
            return Raise(koResult::kNoMemoryCopy);
        }
        std::memcpy(buffer->ramCopy.get(), data, static_cast<size_t>(buffer->size));
    }
    return koResult::kSuccess;
}

int koDevice::DestroyGPUBuffer(koGPUBuffer** buffer) {
    // Destroying nothing counts as success here, unlike in the operations built on DestroyListed,
    // which raise kInvalidArgument for null.
    if (buffer == nullptr || *buffer == nullptr) {
        return koResult::kSuccess;
    }
    if (Mismatch(*buffer)) {
        return Raise(koResult::kIncompatibleObject);
    }
    koGPUBuffer* doomed = *buffer; // the caller's pointer may be one of the records cleared below
    ForgetBuffer(doomed);
    const int code = gpuBuffers.Remove(doomed->index, true);
    // This path examines the result of the removal. On failure the caller keeps its pointer, but
    // the buffer is no longer recorded as bound, since ForgetBuffer has already run.
    if (code != koResult::kSuccess) {
        return Raise(code);
    }
    *buffer = nullptr;
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Shaders and programs
// ---------------------------------------------------------------------------------------------------------------

int koDevice::DestroyShader(koShader** shader) {
    // Programs that hold the shader lose their entry for it but are not destroyed.
    return DestroyListed(shaders, shader, [this](koShader* doomed) { ForgetShader(doomed); });
}

// Destroys a program and, on request, its shaders. Null is success, and an early return on failure
// leaves the program listed and the caller's pointer unchanged.
int koDevice::DestroyShaderProgram(koShaderProgram** program, bool destroyShaders) {
    if (program == nullptr || *program == nullptr) {
        return koResult::kSuccess;
    }
    koShaderProgram* doomed = *program;
    if (Mismatch(doomed)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // The active program is unbound through UseShaderProgram and not by clearing the record, so
    // that an override in the back end takes part. This has to happen while the program still
    // exists.
    if (doomed == activeProgram) {
        const int code = UseShaderProgram(nullptr);
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    if (destroyShaders) {
        for (int32_t type : {koShader::kPixel, koShader::kVertex}) {
            // The address of the program's own entry is passed, and ForgetShader clears that same
            // entry. This is the case for which DestroyListed copies the pointer first. Other
            // programs sharing the shader lose it too.
            const int code = DestroyShader(&doomed->shaders[type]);
            if (code != koResult::kSuccess) {
                return code;
            }
        }
    }
    shaderPrograms.Remove(doomed->index, true);
    *program = nullptr;
    return koResult::kSuccess;
}

// Attaching comes before LinkProgram, and linking before UseShaderProgram. A second shader of the
// same type replaces the first in the program, and the replaced one stays in the device's list.
int koDevice::AttachShader(koShaderProgram* program, koShader* shader) {
    if (program == nullptr || shader == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    if (Mismatch(program) || Mismatch(shader)) {
        return Raise(koResult::kIncompatibleObject);
    }
    if (program->linked) {
        return Raise(koResult::kProgramAlreadyLinked);
    }
    // The type serves as the array index below, so any other value has to be refused before the
    // write.
    if (shader->type != koShader::kPixel && shader->type != koShader::kVertex) {
        return Raise(koResult::kInvalidArgument);
    }
    program->shaders[shader->type] = shader;
    return koResult::kSuccess;
}

int koDevice::LinkProgram(koShaderProgram* program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument);
    }
    if (Mismatch(program)) {
        return Raise(koResult::kIncompatibleObject);
    }
    if (program->linked) {
        return Raise(koResult::kProgramAlreadyLinked);
    }
    // The flag closes the program to AttachShader and opens it to UseShaderProgram; no method here
    // sets it back.
    program->linked = true;
    return koResult::kSuccess;
}

int koDevice::UseShaderProgram(koShaderProgram* program) {
    if (Mismatch(program)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // Null unbinds the current program and needs no link, which is what DestroyShaderProgram
    // relies on.
    if (program != nullptr && !program->linked) {
        return Raise(koResult::kProgramNotLinked);
    }
    activeProgram = program;
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Input layouts and textures
// ---------------------------------------------------------------------------------------------------------------

int koDevice::CheckNewInputLayout(koInputLayout** layout, const koShader* vertexShader,
                                  const koRenderGeometryFormat* format, const char* file) {
    // The checks a back end makes before it builds a layout; nothing is created here. The file
    // argument lets the error name the calling back end's source file.
    if (layout == nullptr) {
        return Raise(koResult::kInvalidArgument, file);
    }
    *layout = nullptr;
    // The caller's layout pointer has been cleared by now, so this and the later failures leave it
    // null.
    if (vertexShader == nullptr || format == nullptr) {
        return Raise(koResult::kInvalidArgument, file);
    }
    if (Mismatch(vertexShader)) {
        return Raise(koResult::kIncompatibleObject, file);
    }
    return koResult::kSuccess;
}

int koDevice::UseInputLayout(koInputLayout* layout) {
    if (Mismatch(layout)) {
        return Raise(koResult::kIncompatibleObject);
    }
    activeLayout = layout;
    return koResult::kSuccess;
}

int koDevice::DestroyInputLayout(koInputLayout** layout) {
    // The forget step runs before the removal, so the layout still exists while it is being
    // unbound.
    return DestroyListed(inputLayouts, layout, [this](koInputLayout* doomed) {
        if (activeLayout == doomed) {
            UseInputLayout(nullptr); // cannot fail for null; lets the back end unbind it
        }
    });
}

int koDevice::DestroyTexture(koTexture** texture) {
    return DestroyListed(textures, texture, [this](koTexture* doomed) { ForgetTexture(doomed); });
}

int koDevice::UseTexture(koTexture* texture, int32_t slot) {
    if (Mismatch(texture)) {
        return Raise(koResult::kIncompatibleObject);
    }
    // The table has to be set up by InitializeTextureSlots with a count above this slot; valid
    // slots run from 0 to the count minus 1.
    if (slot < 0 || slot >= textureSlotCount) {
        return Raise(koResult::kOutOfRange);
    }
    // The whole slot is overwritten, so a render target bound there before is dropped. A null
    // texture therefore empties the slot.
    textureSlots[slot] = koTextureSlot{nullptr, texture};
    return koResult::kSuccess;
}

int koDevice::UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) {
    if (Mismatch(target)) {
        return Raise(koResult::kIncompatibleObject);
    }
    if (slot < 0 || slot >= textureSlotCount) {
        return Raise(koResult::kOutOfRange);
    }
    // The mirror image of UseTexture: the target takes the slot and any texture in it is dropped,
    // so a slot never holds both.
    textureSlots[slot] = koTextureSlot{target, nullptr};
    return koResult::kSuccess;
}

// The base draw calls do nothing and report nothing; the drawing itself is left to the back end.
void koDevice::Draw(int32_t, int32_t, int32_t) {}

void koDevice::DrawInstanced(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void koDevice::DrawLines(int32_t, int32_t, int32_t) {}
