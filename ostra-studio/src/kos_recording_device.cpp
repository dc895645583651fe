// The recording device: resources kept in memory, every draw, clear, present and edit logged with what was bound.
// Main thread only.
#include "kos_recording_device.h"

#include "kos_error_system.h"

#include <cstring>
#include <cwchar>

// Stands in for a graphics device by keeping resources in memory and appending an entry to a call
// log for clears, presents, edits and draws. Create methods fill records from the pools, and
// binding methods update the current targets, context and constant buffers. RecordDraw then copies
// those bindings, with the constant buffer bytes, into the log entry, so later changes do not
// alter it. InitializeDevice must run before contexts are created or updated and before
// ClearBuffers, which otherwise report an uninitialized device.
int koRecordingDevice::InitializeDevice() {
    initialized = true;
    return InitializeTextureSlots(kTextureSlotCount);
}

// Only the flag changes here: the pools, bindings and call log stay as they are.
int koRecordingDevice::DestroyDevice() {
    initialized = false;
    return koResult::kSuccess;
}

// A slot out of range gives null, the same answer as an empty slot.
koGPUBuffer* koRecordingDevice::GetConstantBuffer(int32_t slot) const {
    return (slot >= 0 && slot < kConstantBufferSlots) ? constantBuffers[slot] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Contexts and targets
// ---------------------------------------------------------------------------------------------------------------

int koRecordingDevice::CreateRenderingContext(koRenderingContext** context, koWindow* window) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *context = nullptr;
    // The output is already null at this point, so a caller who ignores the error does not go on
    // with an old pointer.
    if (!initialized) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    koRenderingContext* created = renderingContexts.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->window = window;
    *context = created;
    return koResult::kSuccess;
}

int koRecordingDevice::UpdateRenderingContext(koRenderingContext* context) {
    if (context == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (!initialized) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // A context without an on-screen target has nothing to resize, which counts as success.
    if (context->onScreenTarget == nullptr) {
        return koResult::kSuccess;
    }
    // Logical and physical size are both taken from the device's surface size, so that must be up
    // to date before this call.
    return ResizeRenderTarget(context->onScreenTarget, surfaceWidth, surfaceHeight, surfaceWidth, surfaceHeight);
}

// The mode is checked against 0..2 but neither stored nor logged, so recorded draws do not show
// it.
int koRecordingDevice::SetFaceCullingMode(int32_t mode) {
    return (mode >= 0 && mode <= 2) ? koResult::kSuccess : Raise(koResult::kInvalidArgument, kSourceFile);
}

int koRecordingDevice::CreateOnScreenRenderTarget(koRenderTarget** target, koRenderingContext* context,
                                                  bool depthBuffer) {
    return NewOnScreenRenderTarget<koRenderTarget>(target, context, depthBuffer, surfaceWidth, surfaceHeight, api);
}

int koRecordingDevice::CreateOffScreenRenderTarget(koRenderTarget** target, int32_t width, int32_t height,
                                                   int32_t format, bool colorData, bool depthBuffer) {
    if (target == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // The range test relies on the format constants being consecutive; a new format must lie
    // between these two to be accepted. On this and the other failures *target keeps its old
    // value.
    if (format < koRenderTarget::kFormatRgba8 || format > koRenderTarget::kFormatR32F) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // Only negative sizes are refused; a width or height of zero passes.
    if (width < 0 || height < 0) {
        return Raise(koResult::kOutOfRange, kSourceFile);
    }
    koRenderTarget* created = renderTargets.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->type = koRenderTarget::kOffScreen;
    // Logical and physical size start out equal: a 640 x 360 request sets both pairs to 640 and
    // 360.
    created->width = created->physicalWidth = width;
    created->height = created->physicalHeight = height;
    created->format = format;
    created->hasColorData = colorData;
    created->hasDepthBuffer = depthBuffer;
    // Depth testing starts enabled exactly when there is a depth buffer. RecordDraw checks both
    // fields again, as the flag may change later.
    created->depthTestEnabled = depthBuffer;
    *target = created;
    return koResult::kSuccess;
}

int koRecordingDevice::CreateSubRenderTarget(koRenderTarget** target, koRenderTarget* parent, int32_t x, int32_t y,
                                             int32_t width, int32_t height) {
    return NewSubRenderTarget<koRenderTarget>(target, parent, x, y, width, height, api);
}

// The base class does the binding. A target that has a context also makes it the active one, which
// Present needs; unbinding, or binding a target without a context, leaves the active context
// alone.
int koRecordingDevice::SetRenderTarget(koRenderTarget* target, int32_t slot) {
    const int code = koDevice::SetRenderTarget(target, slot);
    if (code == koResult::kSuccess && target != nullptr && target->context != nullptr) {
        activeContext = target->context;
    }
    return code;
}

int koRecordingDevice::ClearBuffers(const float color[4]) {
    if (!initialized) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // One bound target in either slot is enough. All checks come before the log entry is added, so
    // a refused clear leaves no trace in the log.
    if (boundTargets[0] == nullptr && boundTargets[1] == nullptr) {
        return Raise(koResult::kNoRenderTarget, kSourceFile);
    }
    if (color == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koRecordedCall& call = calls.emplace_back();
    call.op = koRecordedOp::Clear;
    // The entry names a single object: with both slots bound it is the target in slot 0.
    call.object = (boundTargets[0] != nullptr) ? boundTargets[0] : boundTargets[1];
    // The four values are copied, so the caller's array need not outlive the call.
    std::memcpy(call.color, color, sizeof(call.color));
    return koResult::kSuccess;
}

int koRecordingDevice::Present() {
    // The active context is set by SetRenderTarget, so a target with a context must have been
    // bound before the first present.
    if (activeContext == nullptr) {
        return Raise(koResult::kMissingCurrentObject, kSourceFile);
    }
    // A sub-target in slot 0 is refused; another target has to be bound there before presenting.
    if (boundTargets[0] != nullptr && boundTargets[0]->type == koRenderTarget::kSubTarget) {
        return Raise(koResult::kInvalidState, kSourceFile);
    }
    koRecordedCall& call = calls.emplace_back();
    call.op = koRecordedOp::Present;
    call.object = activeContext;
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------------------------

int koRecordingDevice::CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data,
                                    bool keepRamCopy) {
    if (buffer == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *buffer = nullptr;
    // Zero and negative sizes stop here, which also makes the casts to size_t below valid.
    if (size <= 0) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile);
    }
    koRecordingGPUBuffer* created = gpuBuffers.New<koRecordingGPUBuffer>(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->kind = kind;
    created->size = size;
    created->keepRamCopy = keepRamCopy;
    // The zero fill gives a buffer without initial data defined contents: size 16 with null data
    // holds 16 zero bytes.
    created->contents.assign(static_cast<size_t>(size), 0);
    if (data != nullptr) {
        std::memcpy(created->contents.data(), data, static_cast<size_t>(size));
    }
    if (keepRamCopy) {
        // The RAM copy is a separate allocation filled from the contents, so it starts with the
        // same bytes even when no data was passed.
        created->ramCopy.reset(new uint8_t[static_cast<size_t>(size)]);
        std::memcpy(created->ramCopy.get(), created->contents.data(), static_cast<size_t>(size));
    }
    *buffer = created;
    return koResult::kSuccess;
}

int koRecordingDevice::CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kVertex, size, data, keepRamCopy);
}

int koRecordingDevice::CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kIndex, size, data, keepRamCopy);
}

int koRecordingDevice::CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kConstant, size, data, keepRamCopy);
}

// The slot is used as an index only once the base class has accepted it, so this relies on the
// base refusing slots outside the table. RecordDraw reads its constant buffers from this table.
int koRecordingDevice::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    const int code = koDevice::UseConstantBuffer(buffer, slot);
    if (code == koResult::kSuccess) {
        constantBuffers[slot] = buffer;
    }
    return code;
}

int koRecordingDevice::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    // The base class checks the arguments first; the copy below relies on offset and size lying
    // within the buffer.
    const int code = koDevice::EditBufferDataRange(buffer, data, size, offset);
    if (code != koResult::kSuccess) {
        return code;
    }
    // The cast holds because CreateBuffer makes only koRecordingGPUBuffer objects.
    auto* recorded = static_cast<koRecordingGPUBuffer*>(buffer);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::memcpy(recorded->contents.data() + offset, bytes, static_cast<size_t>(size));
    koRecordedCall& call = calls.emplace_back();
    call.op = koRecordedOp::EditBuffer;
    call.object = buffer;
    call.args[0] = offset;
    call.args[1] = size;
    // The log keeps its own copy of the bytes. An edit of 4 bytes at offset 16 changes bytes 16 to
    // 19 and records args 16 and 4 with those 4 bytes.
    call.data.assign(bytes, bytes + size);
    return koResult::kSuccess;
}

// A full edit is passed on as a range edit from offset 0, so it is logged as EditBuffer with args
// 0 and the buffer size. The data must hold at least buffer->size bytes.
int koRecordingDevice::EditBufferData(koGPUBuffer* buffer, const void* data) {
    const int code = koDevice::EditBufferData(buffer, data);
    return (code == koResult::kSuccess) ? EditBufferDataRange(buffer, data, buffer->size, 0) : code;
}

int koRecordingDevice::DestroyGPUBuffer(koGPUBuffer** buffer) {
    // The address is saved first because the base call takes the caller's pointer by address and
    // may change it. Afterwards it is only compared, not followed.
    const koGPUBuffer* doomed = (buffer != nullptr) ? *buffer : nullptr;
    const int code = koDevice::DestroyGPUBuffer(buffer);
    if (code == koResult::kSuccess && doomed != nullptr) {
        // One buffer may be bound in several slots, so the loop does not stop at the first match.
        // A slot left behind would make RecordDraw read the contents of a destroyed buffer.
        for (koGPUBuffer*& bound : constantBuffers) {
            if (bound == doomed) {
                bound = nullptr;
            }
        }
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Shaders, programs, layouts
// ---------------------------------------------------------------------------------------------------------------

int koRecordingDevice::CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const char* entryName) {
    if (shader == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *shader = nullptr;
    if (sourcePath == nullptr || entryName == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koShader* created = shaders.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->Describe(sourcePath, entryName, type);
    *shader = created;
    return koResult::kSuccess;
}

// The unnamed second string and the flag are ignored here and in CreatePixelShader.
int koRecordingDevice::CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t*,
                                          const char* entryName, bool) {
    return CreateShader(shader, koShader::kVertex, sourcePath, entryName);
}

int koRecordingDevice::CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t*,
                                         const char* entryName, bool) {
    return CreateShader(shader, koShader::kPixel, sourcePath, entryName);
}

// The output is written only on success; if the pool gives no object, the caller's pointer keeps
// its old value.
int koRecordingDevice::CreateShaderProgram(koShaderProgram** program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koShaderProgram* created = shaderPrograms.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    *program = created;
    return koResult::kSuccess;
}

// CheckNewInputLayout does all the checking. The second format is ignored, and the new layout is
// not given the channels of either one.
int koRecordingDevice::CreateInputLayout(koInputLayout** layout, koShader* vertexShader,
                                         const koRenderGeometryFormat* format, const koRenderGeometryFormat*) {
    const int checked = CheckNewInputLayout(layout, vertexShader, format, kSourceFile);
    if (checked != koResult::kSuccess) {
        return checked;
    }
    koInputLayout* created = inputLayouts.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    *layout = created;
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------------------

int koRecordingDevice::CreateTextureRecord(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    if (texture == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    // Pixels must be given although they are not kept; the record holds only the size.
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    koTexture* created = textures.New(api);
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->width = width;
    created->height = height;
    *texture = created;
    return koResult::kSuccess;
}

int koRecordingDevice::CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureRecord(texture, width, height, pixels);
}

// Makes the same record as CreateTexture, so nothing in it tells an alpha texture from a colour
// one.
int koRecordingDevice::CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureRecord(texture, width, height, pixels);
}

// No image is decoded: the texture is 1 x 1 and records the path.
int koRecordingDevice::CreateTexture(koTexture** texture, const wchar_t* path) {
    if (path == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // A single white pixel satisfies the non-null check in CreateTextureRecord.
    static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    const int code = CreateTextureRecord(texture, 1, 1, kWhite);
    if (code == koResult::kSuccess) {
        // At most kFileNameLength - 1 characters are copied, so a longer path is cut and the last
        // element is not written.
        std::wcsncpy((*texture)->fileName, path, koTexture::kFileNameLength - 1);
    }
    return code;
}

// The entry shows that the texture was updated, but not with which pixels.
int koRecordingDevice::UpdateTexture(koTexture* texture, const uint8_t* pixels) {
    if (texture == nullptr || pixels == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(texture)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    koRecordedCall& call = calls.emplace_back();
    call.op = koRecordedOp::UpdateTexture;
    call.object = texture;
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------------------------

void koRecordingDevice::RecordDraw(koRecordedOp op, std::initializer_list<int32_t> args) {
    koRecordedCall& call = calls.emplace_back();
    call.op = op;
    int32_t i = 0;
    for (int32_t arg : args) {
        call.args[i++] = arg;
    }
    koRecordedDrawState& state = call.state;
    // Only the target in slot 0 is recorded, and the depth state below is taken from it too.
    state.target = boundTargets[0];
    state.program = activeProgram;
    state.layout = activeLayout;
    state.vertexBuffer = activeVertexBuffer;
    state.instanceBuffer = activeInstanceBuffer;
    state.indexBuffer = activeIndexBuffer;
    state.constantBuffers = constantBuffers;
    for (int32_t slot = 0; slot < kConstantBufferSlots; ++slot) {
        if (constantBuffers[slot] != nullptr) {
            // The pointer alone would show later edits, so the bytes are copied as well. Draw,
            // edit, draw with one buffer gives two entries with the same pointer but different
            // data.
            state.constantData[slot] = static_cast<koRecordingGPUBuffer*>(constantBuffers[slot])->contents;
        }
    }
    for (int32_t slot = 0; slot < koRecordedDrawState::kTextureSlots; ++slot) {
        state.textures[slot] = GetTextureSlot(slot);
    }
    // True only if a target is bound, has a depth buffer and has testing enabled, so a draw
    // without a target records false.
    state.depthTest = state.target != nullptr && state.target->hasDepthBuffer && state.target->depthTestEnabled;
    state.blendMode = blendMode;
}

void koRecordingDevice::Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) {
    RecordDraw(koRecordedOp::Draw, {faceCount, firstIndex, baseVertex});
}

// The first three arguments keep the positions they have in Draw; the instance count and first
// instance follow as args 3 and 4.
void koRecordingDevice::DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                                      int32_t firstInstance) {
    RecordDraw(koRecordedOp::DrawInstanced, {faceCount, firstIndex, baseVertex, instanceCount, firstInstance});
}

// The first argument counts indices here but faces in the other two draws, so args[0] must be read
// together with the op.
void koRecordingDevice::DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) {
    RecordDraw(koRecordedOp::DrawLines, {indexCount, firstIndex, baseVertex});
}
