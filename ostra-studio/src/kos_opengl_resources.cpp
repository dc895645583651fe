// The OpenGL back end, second half: GPU buffers, GLSL shaders and programs, input layouts, textures and draws.
// Creating or editing a resource never disturbs what is bound for drawing: buffers are filled through the
// copy-write target, textures on the current unit, which is then given back its slot's texture. Main thread only.
//
// Sections: helpers | buffers | shaders and programs | input layouts | textures | draws
#include "kos_opengl_device.h"

#include "kos_error_system.h"
#include "kos_opengl_api.h"
#include "kos_text_encoding.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr GLsizei kMaxLogLength = 2048; // characters of a compile or link log kept

// The whole file as text; false when it cannot be opened or read.
bool ReadTextFile(const wchar_t* path, std::string* text) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path, L"rb"); // the narrow form would take the system code page, not UTF-8
#else
    std::FILE* file = std::fopen(koWideToUtf8(path).c_str(), "rb");
#endif
    if (file == nullptr) {
        return false;
    }
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        // The data is appended, so the caller passes an empty string. After a read error the text
        // may hold the part read so far and must not be used.
        text->append(chunk, read);
    }
    // fread returns 0 both at the end of the file and on an error, so the loop alone cannot tell
    // them apart. The error flag has to be taken before fclose ends the stream.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Only the integer channel types are listed, so a type missing here is read as floats. The result
// also picks the path in BindVertexFormats: GL_FLOAT goes through the float format call, anything
// else through the integer one.
GLenum AttributeType(int32_t channelType) {
    switch (channelType) {
    case koRenderGeometryChannel::kTypeInt4:
        return GL_INT;
    case koRenderGeometryChannel::kTypeUInt:
    case koRenderGeometryChannel::kTypeUInt4:
    case koRenderGeometryChannel::kTypeUInt3:
        return GL_UNSIGNED_INT;
    default:
        return GL_FLOAT;
    }
}

// A null buffer gives 0, GL's name for no buffer, so callers can bind the result without a check
// of their own. The cast relies on the buffer having been made by this back end.
GLuint NameOf(const koGPUBuffer* buffer) {
    return (buffer != nullptr) ? static_cast<const koOpenGLGPUBuffer*>(buffer)->buffer : 0;
}

// The texture wins when a slot holds both. A render target counts only when it is off-screen, and
// the type is tested before the cast because only that kind is read as a koOpenGLRenderTarget
// here. An empty slot gives 0, which unbinds.
GLuint NameOf(const koTextureSlot& slot) {
    if (slot.texture != nullptr) {
        return static_cast<const koOpenGLTexture*>(slot.texture)->texture;
    }
    if (slot.renderTarget != nullptr && slot.renderTarget->type == koRenderTarget::kOffScreen) {
        return static_cast<const koOpenGLRenderTarget*>(slot.renderTarget)->texture;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------------------------

int koOpenGLDevice::CreateBuffer(koGPUBuffer** buffer, int32_t kind, int32_t size, const void* data, bool keepRamCopy,
                                 unsigned int usage) {
    // The out pointer is cleared right after this check, so a caller sees null after any later
    // failure and never a stale handle.
    if (buffer == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *buffer = nullptr;
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    if (size <= 0) {
        return Raise(koResult::kBufferCreationFailed, kSourceFile, "a buffer needs at least one byte");
    }
    // GL keeps errors until they are read. Old ones are drained here so that the check after
    // glBufferData reports only what this creation caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    // GL copies the bytes during the call, so the caller keeps ownership of data. A null data
    // pointer still allocates the storage, with undefined contents.
    glBufferData(GL_COPY_WRITE_BUFFER, size, data, usage);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        return Raise(koResult::kBufferCreationFailed, kSourceFile);
    }
    // The record is made only once GL has accepted the storage. From here on the GL name has no
    // owner until it is stored in the record, which is why the failure branch deletes it by hand.
    koOpenGLGPUBuffer* created = NewBufferRecord<koOpenGLGPUBuffer>(kind, size, data, keepRamCopy);
    if (created == nullptr) {
        glDeleteBuffers(1, &name);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->buffer = name;
    *buffer = created;
    return koResult::kSuccess;
}

int koOpenGLDevice::CreateVertexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kVertex, size, data, keepRamCopy, GL_STATIC_DRAW);
}

int koOpenGLDevice::CreateIndexBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kIndex, size, data, keepRamCopy, GL_STATIC_DRAW);
}

// The dynamic hint tells GL to expect repeated updates, unlike the static hint given for vertices
// and indices. It affects where the driver places the storage, not what may be done with it.
int koOpenGLDevice::CreateConstantBuffer(koGPUBuffer** buffer, int32_t size, const void* data, bool keepRamCopy) {
    return CreateBuffer(buffer, koGPUBuffer::kConstant, size, data, keepRamCopy, GL_DYNAMIC_DRAW);
}

// A buffer is bound again when it or its stride changed; an offset alone never rebinds. Binding 0 carries the
// vertices, binding 1 the instances.
void koOpenGLDevice::BindVertexStream(GLuint binding, const koGPUBuffer* buffer, const koGPUBuffer* previous,
                                      int32_t previousStride, int32_t stride, int32_t offset) {
    // With no buffer given, GL is called only if one was bound before, so clearing an already
    // empty stream costs nothing.
    if (buffer == nullptr) {
        if (previous != nullptr) {
            glBindVertexBuffer(binding, 0, 0, 0);
        }
    } else if (buffer != previous || stride != previousStride) {
        glBindVertexBuffer(binding, NameOf(buffer), offset, stride);
    }
}

int koOpenGLDevice::UseVertexBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeVertexBuffer;
    // Read before the base call, so that a stride recorded by that call cannot hide a change. The
    // value matters only when the same buffer is used again, since a different buffer is rebound
    // whatever its stride.
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseVertexBuffer(buffer, stride, offset);
    // Without a live context the base class's result is returned and GL is left alone. The same
    // guard stands in the other Use methods.
    if (code == koResult::kSuccess && liveContextReady) {
        BindVertexStream(0, buffer, previous, previousStride, stride, offset);
    }
    return code;
}

int koOpenGLDevice::UseInstanceBuffer(koGPUBuffer* buffer, int32_t stride, int32_t offset) {
    const koGPUBuffer* previous = activeInstanceBuffer;
    const int32_t previousStride = (buffer != nullptr) ? buffer->stride : 0;
    const int code = koDevice::UseInstanceBuffer(buffer, stride, offset);
    if (code == koResult::kSuccess && liveContextReady) {
        BindVertexStream(1, buffer, previous, previousStride, stride, offset);
    }
    return code;
}

int koOpenGLDevice::UseIndexBuffer(koGPUBuffer* buffer, int32_t offset) {
    const koGPUBuffer* previous = activeIndexBuffer;
    const int code = koDevice::UseIndexBuffer(buffer, offset);
    if (code != koResult::kSuccess || !liveContextReady) {
        return code;
    }
    if (buffer != previous) {
        // The element binding belongs to the vertex array object bound at this moment, so that
        // object must be the one used for drawing.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, NameOf(buffer));
        // The GL element binding takes no offset, so it is kept here and added to each draw by
        // IndexOffset. Unbinding resets it to 0.
        indexOffset = (buffer != nullptr) ? offset : 0;
    }
    return koResult::kSuccess;
}

int koOpenGLDevice::UseConstantBuffer(koGPUBuffer* buffer, int32_t slot) {
    const int code = koDevice::UseConstantBuffer(buffer, slot);
    if (code != koResult::kSuccess || !liveContextReady) {
        return code;
    }
    if (buffer != nullptr) {
        // The range covers the whole buffer from byte 0. The slot is the uniform block binding
        // point, so a block in GLSL sees this buffer when its binding equals the slot.
        glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot), NameOf(buffer), 0, buffer->size);
    } else {
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot), 0);
    }
    return koResult::kSuccess;
}

int koOpenGLDevice::EditBufferDataRange(koGPUBuffer* buffer, const void* data, int32_t size, int32_t offset) {
    const int code = koDevice::EditBufferDataRange(buffer, data, size, offset);
    // An empty edit ends with the base call's code and never reaches GL.
    if (code != koResult::kSuccess || size == 0 || !liveContextReady) {
        return code;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, NameOf(buffer));
    // This writes into the existing storage and never resizes it, so offset plus size must stay
    // within the size given at creation. For a 256-byte buffer, an offset of 192 leaves room for
    // at most 64 bytes.
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data);
    return koResult::kSuccess;
}

int koOpenGLDevice::EditBufferData(koGPUBuffer* buffer, const void* data) {
    const int code = koDevice::EditBufferData(buffer, data);
    if (code != koResult::kSuccess || !liveContextReady) {
        return code;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, NameOf(buffer));
    // No size is passed in, so data must point to at least buffer->size bytes.
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, buffer->size, data);
    return koResult::kSuccess;
}

int koOpenGLDevice::DestroyGPUBuffer(koGPUBuffer** buffer) {
    // The GL name and both flags are taken before the base call, because neither the record nor
    // the active pointers can be relied on once it has returned.
    const GLuint name = (buffer != nullptr) ? NameOf(*buffer) : 0;
    // The test of *buffer for null keeps an empty handle from matching an empty active buffer, as
    // two null pointers compare equal.
    const bool wasInstanceBuffer = buffer != nullptr && *buffer != nullptr && *buffer == activeInstanceBuffer;
    const bool wasVertexBuffer = buffer != nullptr && *buffer != nullptr && *buffer == activeVertexBuffer;
    const int code = koDevice::DestroyGPUBuffer(buffer);
    if (code != koResult::kSuccess || name == 0 || !liveContextReady) {
        return code;
    }
    // Deleting unbinds it from the element binding; the vertex bindings are cleared explicitly.
    if (wasVertexBuffer) {
        glBindVertexBuffer(0, 0, 0, 0);
    }
    if (wasInstanceBuffer) {
        glBindVertexBuffer(1, 0, 0, 0);
    }
    glDeleteBuffers(1, &name);
    return koResult::kSuccess;
}

// ---------------------------------------------------------------------------------------------------------------
// Shaders and programs
// ---------------------------------------------------------------------------------------------------------------

int koOpenGLDevice::CreateShader(koShader** shader, int32_t type, const wchar_t* sourcePath, const char* entryName) {
    if (shader == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *shader = nullptr;
    if (sourcePath == nullptr || entryName == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    // Checked before the file is read, so a call without a context does no disk work and reports
    // the device rather than the path.
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    std::string source;
    if (!ReadTextFile(sourcePath, &source)) {
        const std::string reason = "cannot open the shader file " + koWideToUtf8(sourcePath);
        return Raise(koResult::kOpenFileFailed, kSourceFile, reason.c_str());
    }
    // Every type other than kVertex is compiled as a fragment shader, so the caller must pass one
    // of the two kinds.
    const GLuint name = glCreateShader(type == koShader::kVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (name == 0) {
        return Raise(koResult::kShaderCreationFailed, kSourceFile);
    }
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    // The explicit length means GL does not search for a terminating zero. GL copies the source
    // here, so the local string may go out of scope afterwards.
    glShaderSource(name, 1, &text, &length);
    glCompileShader(name);
    GLint compiled = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The string is first grown to the full limit to give GL room to write, then cut to the
        // length GL reports, which excludes the terminating zero. A log of 120 characters thus
        // leaves a string of 120, and an empty log leaves an empty one.
        lastLog.assign(kMaxLogLength, '\0');
        GLsizei logLength = 0;
        glGetShaderInfoLog(name, kMaxLogLength, &logLength, lastLog.data());
        lastLog.resize(static_cast<size_t>(logLength));
        // The log belongs to the shader object, so the object can be deleted only after the log
        // has been copied. The text lives on in lastLog, which the error message points into.
        glDeleteShader(name);
        return Raise(type == koShader::kVertex ? koResult::kVertexShaderCompileFailed
                                               : koResult::kFragmentShaderCompileFailed,
                     kSourceFile, lastLog.c_str());
    }
    koOpenGLShader* created = shaders.New<koOpenGLShader>();
    if (created == nullptr) {
        glDeleteShader(name);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    // The entry name is only recorded. It is not passed to the GLSL compile, so it does not select
    // which function runs.
    created->Describe(sourcePath, entryName, type);
    created->shader = name;
    *shader = created;
    return koResult::kSuccess;
}

// The compiled path and the compile flag are not used: the GLSL source is always compiled.
int koOpenGLDevice::CreateVertexShader(koShader** shader, const wchar_t* sourcePath, const wchar_t*,
                                       const char* entryName, bool) {
    return CreateShader(shader, koShader::kVertex, sourcePath, entryName);
}

int koOpenGLDevice::CreatePixelShader(koShader** shader, const wchar_t* sourcePath, const wchar_t*,
                                      const char* entryName, bool) {
    return CreateShader(shader, koShader::kPixel, sourcePath, entryName);
}

int koOpenGLDevice::DestroyShader(koShader** shader) {
    if (shader == nullptr || *shader == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(*shader)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    const GLuint name = static_cast<koOpenGLShader*>(*shader)->shader;
    if (liveContextReady) {
        // Every program is searched, as one shader may be attached to several. GL only flags a
        // shader for deletion while it is attached somewhere, so without the detach its object
        // would outlive this call.
        for (int32_t i = 0; i < shaderPrograms.GetCount(); ++i) {
            auto* program = static_cast<koOpenGLShaderProgram*>(shaderPrograms[i]);
            if (program->shaders[koShader::kPixel] == *shader || program->shaders[koShader::kVertex] == *shader) {
                // Detaching does not change a program that is already linked: its executable keeps
                // working until the next link.
                glDetachShader(program->program, name);
            }
        }
        glDeleteShader(name);
    }
    // The base call comes last because the loop above still compares the programs' pointers with
    // this shader.
    return koDevice::DestroyShader(shader);
}

int koOpenGLDevice::CreateShaderProgram(koShaderProgram** program) {
    if (program == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *program = nullptr;
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    const GLuint name = glCreateProgram();
    if (name == 0) {
        return Raise(koResult::kShaderCreationFailed, kSourceFile);
    }
    // The GL program exists before its record does, so running out of records must delete it, as
    // in CreateBuffer and CreateShader.
    koOpenGLShaderProgram* created = shaderPrograms.New<koOpenGLShaderProgram>();
    if (created == nullptr) {
        glDeleteProgram(name);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->program = name;
    *program = created;
    return koResult::kSuccess;
}

int koOpenGLDevice::DestroyShaderProgram(koShaderProgram** program, bool destroyShaders) {
    // Read before the base call, while the record is still there. The name stays 0 for a null
    // handle or one that does not belong to this device, and the delete below is then skipped.
    const GLuint name = (program != nullptr && *program != nullptr && !Mismatch(*program))
                            ? static_cast<koOpenGLShaderProgram*>(*program)->program
                            : 0;
    const int code = koDevice::DestroyShaderProgram(program, destroyShaders);
    if (code == koResult::kSuccess && name != 0 && liveContextReady) {
        // If GL is still using this program, it is only flagged here and goes away once another
        // one is made current.
        glDeleteProgram(name);
    }
    return code;
}

// A shader replacing an earlier one of its type is attached in its place.
int koOpenGLDevice::AttachShader(koShaderProgram* program, koShader* shader) {
    // The shader being replaced must be read before the base call stores the new one. The type is
    // checked first because it serves as the index into program->shaders, where any other value
    // could read out of bounds.
    const koShader* previous = (program != nullptr && shader != nullptr && !Mismatch(shader) &&
                                (shader->type == koShader::kPixel || shader->type == koShader::kVertex))
                                   ? program->shaders[shader->type]
                                   : nullptr;
    const int code = koDevice::AttachShader(program, shader);
    // Attaching a shader that is already attached is an error in GL, so giving the same one again
    // ends here.
    if (code != koResult::kSuccess || previous == shader || !liveContextReady) {
        return code;
    }
    const GLuint programName = static_cast<koOpenGLShaderProgram*>(program)->program;
    if (previous != nullptr) {
        // If the old shader stayed attached, both would define main for the same stage and the
        // next link would fail.
        glDetachShader(programName, static_cast<const koOpenGLShader*>(previous)->shader);
    }
    glAttachShader(programName, static_cast<koOpenGLShader*>(shader)->shader);
    return koResult::kSuccess;
}

// A program that fails to link stays unlinked, so its shaders may be replaced and the link tried again.
int koOpenGLDevice::LinkProgram(koShaderProgram* program) {
    // The base call succeeds before GL has linked anything, so both failure paths below clear the
    // linked flag themselves. A new failure path has to do the same, or the program could pass for
    // linked.
    int code = koDevice::LinkProgram(program);
    if (code != koResult::kSuccess) {
        return code;
    }
    if (!liveContextReady) {
        program->linked = false;
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    const GLuint name = static_cast<koOpenGLShaderProgram*>(program)->program;
    glLinkProgram(name);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        program->linked = false;
        lastLog.assign(kMaxLogLength, '\0');
        GLsizei logLength = 0;
        glGetProgramInfoLog(name, kMaxLogLength, &logLength, lastLog.data());
        lastLog.resize(static_cast<size_t>(logLength));
        return Raise(koResult::kProgramLinkFailed, kSourceFile, lastLog.c_str());
    }
    return koResult::kSuccess;
}

int koOpenGLDevice::UseShaderProgram(koShaderProgram* program) {
    const koShaderProgram* previous = activeProgram;
    const int code = koDevice::UseShaderProgram(program);
    if (code == koResult::kSuccess && program != previous && liveContextReady) {
        // A null program binds name 0, which leaves no program current.
        glUseProgram(program != nullptr ? static_cast<koOpenGLShaderProgram*>(program)->program : 0);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Input layouts
// ---------------------------------------------------------------------------------------------------------------

int koOpenGLDevice::CreateInputLayout(koInputLayout** layout, koShader* vertexShader,
                                      const koRenderGeometryFormat* format,
                                      const koRenderGeometryFormat* instanceFormat) {
    const int checked = CheckNewInputLayout(layout, vertexShader, format, kSourceFile);
    if (checked != koResult::kSuccess) {
        return checked;
    }
    // The vertex format comes first, so its channels take the lowest shader locations and the
    // instance channels follow on. With 3 vertex and 2 instance channels, the vertices use
    // locations 0 to 2 and the instances 3 and 4. The instance format may be null, and its loops
    // then do nothing.
    const koRenderGeometryFormat* formats[2] = {format, instanceFormat};
    int32_t channelCount = 0;
    // This first pass only checks and counts. Bad formats are therefore refused before a layout
    // exists, and there is nothing to undo.
    for (const koRenderGeometryFormat* part : formats) {
        for (int32_t i = 0; part != nullptr && i < part->GetChannelCount(); ++i, ++channelCount) {
            if (koRenderGeometryChannel::GetTypeSize(part->GetChannel(i)->type) == 0) {
                return Raise(koResult::kInputLayoutFailed, kSourceFile, "a channel has no type");
            }
        }
    }
    if (channelCount > kMaxVertexAttributes) {
        return Raise(koResult::kInputLayoutFailed, kSourceFile, "more channels than vertex attributes");
    }
    koOpenGLInputLayout* created = inputLayouts.New<koOpenGLInputLayout>();
    if (created == nullptr) {
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    for (const koRenderGeometryFormat* part : formats) {
        for (int32_t i = 0; part != nullptr && i < part->GetChannelCount(); ++i) {
            const koRenderGeometryChannel* channel = part->GetChannel(i);
            koOpenGLVertexAttribute* attribute = created->attributes.New();
            if (attribute == nullptr) {
                // A layout with only some of its attributes must not stay in the list, so it is
                // removed before the error is returned.
                inputLayouts.Remove(created->index, true);
                return Raise(koResult::kOutOfMemory, kSourceFile);
            }
            attribute->components = koRenderGeometryChannel::GetComponentCount(channel->type);
            attribute->size = koRenderGeometryChannel::GetTypeSize(channel->type);
            attribute->offset = channel->offset;
            attribute->type = AttributeType(channel->type);
            // The flag also chooses which stride grows below. Strides are sums of channel sizes,
            // while offsets come from the format as given: vertex channels of 12 and 8 bytes make
            // a stride of 20, and instance channels add nothing to it.
            attribute->perInstance = part == instanceFormat;
            (attribute->perInstance ? created->instanceStride : created->stride) += attribute->size;
        }
    }
    *layout = created;
    return koResult::kSuccess;
}

// Location i takes attribute i of the layout; per-vertex attributes read binding 0, per-instance ones binding 1.
void koOpenGLDevice::BindVertexFormats(const koOpenGLInputLayout* layout) {
    // A null layout counts as zero attributes, so the first loop is skipped and the second one
    // disables whatever was enabled.
    const int32_t count = (layout != nullptr) ? layout->attributes.GetCount() : 0;
    for (int32_t location = 0; location < count; ++location) {
        const koOpenGLVertexAttribute* attribute = layout->attributes[location];
        const auto offset = static_cast<GLuint>(attribute->offset);
        if (attribute->type == GL_FLOAT) {
            glVertexAttribFormat(location, attribute->components, GL_FLOAT, GL_FALSE, offset);
        } else {
            // The integer form hands whole numbers to int and uint shader inputs unchanged. The
            // float form would convert them, and such inputs would read undefined values.
            glVertexAttribIFormat(location, attribute->components, attribute->type, offset);
        }
        // Format and buffer are separate in GL: this ties the location to a binding point, not to
        // a buffer. BindVertexStream can therefore swap buffers without the formats being set
        // again.
        glVertexAttribBinding(location, attribute->perInstance ? 1 : 0);
        glEnableVertexAttribArray(location);
    }
    // Locations left over from a larger layout are switched off, or draws would go on fetching
    // through formats the new layout does not describe. Going from 5 attributes to 3 disables
    // locations 3 and 4, and enabledAttributes becomes 3.
    for (int32_t location = count; location < enabledAttributes; ++location) {
        glDisableVertexAttribArray(location);
    }
    enabledAttributes = count;
}

int koOpenGLDevice::UseInputLayout(koInputLayout* layout) {
    const koInputLayout* previous = activeLayout;
    const int code = koDevice::UseInputLayout(layout);
    if (code == koResult::kSuccess && layout != previous && liveContextReady) {
        BindVertexFormats(static_cast<const koOpenGLInputLayout*>(layout));
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------------------

// Texture edits bind on the current unit; this gives the unit back the texture its slot holds.
void koOpenGLDevice::RestoreEditedTextureUnit() {
    // An empty slot yields name 0, so the edited texture does not stay bound by accident.
    glBindTexture(GL_TEXTURE_2D, NameOf(GetTextureSlot(activeTextureUnit)));
}

// Both pixel formats are made here. A bytesPerTexel of 4 means RGBA and any other value a single
// red channel, so callers pass 4 or 1. The pixels are tightly packed rows, copied by GL during the
// call and still owned by the caller.
int koOpenGLDevice::CreateTextureFromPixels(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels,
                                            int32_t bytesPerTexel, const wchar_t* fileName) {
    if (texture == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    // Drained for the same reason as in CreateBuffer: the later check must see only errors raised
    // by this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    const bool rgba = bytesPerTexel == 4;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL assumes by default that rows start at multiples of 4 bytes. A one-byte texture 5 texels
    // wide has rows of 5 bytes, and GL would step 8 from row to row, shearing the image and
    // reading past its end. RGBA rows are multiples of 4 at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rgba ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, width, height, 0, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                 pixels);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a filter without them is set, and the level range ends at 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Done before the error check, so the unit gets its slot's texture back on the failure path
    // too.
    RestoreEditedTextureUnit();
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return Raise(koResult::kInvalidState, kSourceFile, "the texture cannot be made");
    }
    koOpenGLTexture* created = textures.New<koOpenGLTexture>();
    if (created == nullptr) {
        glDeleteTextures(1, &name);
        return Raise(koResult::kOutOfMemory, kSourceFile);
    }
    created->texture = name;
    created->bytesPerTexel = bytesPerTexel;
    created->width = width;
    created->height = height;
    if (fileName != nullptr) {
        std::wcsncpy(created->fileName, fileName, koTexture::kFileNameLength - 1);
    }
    *texture = created;
    return koResult::kSuccess;
}

int koOpenGLDevice::CreateTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, 4, nullptr);
}

// The single byte arrives in the red channel. A shader has to read its value from there, since
// sampling alpha from such a texture gives 1.
int koOpenGLDevice::CreateAlphaTexture(koTexture** texture, int32_t width, int32_t height, const uint8_t* pixels) {
    return CreateTextureFromPixels(texture, width, height, pixels, 1, nullptr);
}

int koOpenGLDevice::CreateTexture(koTexture** texture, const wchar_t* path) {
    if (texture == nullptr || path == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    *texture = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for 4 channels whatever the file holds, so the result matches the
    // RGBA path below. The channel count of the file itself is received but not used.
    stbi_uc* pixels = stbi_load(koWideToUtf8(path).c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return Raise(koResult::kTextureFileFailed, kSourceFile, stbi_failure_reason());
    }
    const int code = CreateTextureFromPixels(texture, width, height, pixels, 4, path);
    // Freed whether or not the texture was made. GL has its own copy by now, and the code was
    // saved first so that it can still be returned.
    stbi_image_free(pixels);
    return code;
}

// Replaces the whole image at its existing size and format. No length is passed, so pixels must
// hold width * height * bytesPerTexel bytes: 131072 for a 256 by 128 RGBA texture.
int koOpenGLDevice::UpdateTexture(koTexture* texture, const uint8_t* pixels) {
    if (texture == nullptr || pixels == nullptr) {
        return Raise(koResult::kInvalidArgument, kSourceFile);
    }
    if (Mismatch(texture)) {
        return Raise(koResult::kIncompatibleObject, kSourceFile);
    }
    if (!liveContextReady) {
        return Raise(koResult::kDeviceNotInitialized, kSourceFile);
    }
    const auto* glTexture = static_cast<const koOpenGLTexture*>(texture);
    const bool rgba = glTexture->bytesPerTexel == 4;
    glBindTexture(GL_TEXTURE_2D, glTexture->texture);
    // The alignment is global GL state and may be left over from a texture of the other format, so
    // it is set before each upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rgba ? 4 : 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                    pixels);
    RestoreEditedTextureUnit();
    return koResult::kSuccess;
}

int koOpenGLDevice::DestroyTexture(koTexture** texture) {
    const GLuint name = (texture != nullptr && *texture != nullptr && !Mismatch(*texture))
                            ? static_cast<koOpenGLTexture*>(*texture)->texture
                            : 0;
    const int code = koDevice::DestroyTexture(texture);
    if (code == koResult::kSuccess && liveContextReady) {
        // The name may still be 0 here, and GL silently ignores a delete of 0.
        glDeleteTextures(1, &name);
    }
    return code;
}

int koOpenGLDevice::UseTexture(koTexture* texture, int32_t slot) {
    const int code = koDevice::UseTexture(texture, slot);
    if (code == koResult::kSuccess && liveContextReady) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        // This must follow every glActiveTexture call. RestoreEditedTextureUnit uses it to find
        // the slot of the current unit, and a stale value would put another slot's texture on this
        // unit.
        activeTextureUnit = slot;
        // The name comes from the slot, after the base call has updated it, so GL is given what
        // the slot now holds. An empty slot unbinds the unit.
        glBindTexture(GL_TEXTURE_2D, NameOf(textureSlots[slot]));
    }
    return code;
}

int koOpenGLDevice::UseRenderTargetAsTexture(koRenderTarget* target, int32_t slot) {
    const int code = koDevice::UseRenderTargetAsTexture(target, slot);
    if (code == koResult::kSuccess && liveContextReady) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        activeTextureUnit = slot;
        // NameOf yields a texture only for an off-screen target, so a slot holding any other kind
        // of target gets name 0.
        glBindTexture(GL_TEXTURE_2D, NameOf(textureSlots[slot]));
    }
    return code;
}

// ---------------------------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------------------------

bool koOpenGLDevice::CanDraw() const {
    // The draw methods do nothing, and report no error, when this is false. The shader program and
    // the input layout are not checked, so setting them first is up to the caller.
    return liveContextReady && activeVertexBuffer != nullptr && activeIndexBuffer != nullptr;
}

// The index buffer's bind offset plus the first index, as the byte offset GL takes in place of a pointer.
void* koOpenGLDevice::IndexOffset(int32_t firstIndex) const {
    // The factor 2 is the size of one 16-bit index and must change together with GL_UNSIGNED_SHORT
    // in the draws. With a bind offset of 64 and a first index of 30, the result is 64 + 60 = 124
    // bytes. Both values are widened before the arithmetic, so on a 64-bit build a large first
    // index does not overflow.
    const intptr_t bytes = static_cast<intptr_t>(indexOffset) + static_cast<intptr_t>(firstIndex) * 2;
    return reinterpret_cast<void*>(bytes);
}

void koOpenGLDevice::Draw(int32_t faceCount, int32_t firstIndex, int32_t baseVertex) {
    if (CanDraw()) {
        // GL counts indices, not faces, so 12 faces become 36. The base vertex is added after an
        // index is fetched, which lets 16-bit indices reach past vertex 65535: index 5 with a base
        // of 70000 reads vertex 70005.
        glDrawElementsBaseVertex(GL_TRIANGLES, faceCount * 3, GL_UNSIGNED_SHORT, IndexOffset(firstIndex), baseVertex);
    }
}

void koOpenGLDevice::DrawInstanced(int32_t faceCount, int32_t firstIndex, int32_t baseVertex, int32_t instanceCount,
                                   int32_t firstInstance) {
    if (CanDraw()) {
        // GL takes the instance count before the base vertex, the reverse of this method's own
        // parameters, and swapped integers would compile without complaint. The first instance
        // shifts where per-instance attributes are read, but gl_InstanceID still starts at 0.
        glDrawElementsInstancedBaseVertexBaseInstance(GL_TRIANGLES, faceCount * 3, GL_UNSIGNED_SHORT,
                                                      IndexOffset(firstIndex), instanceCount, baseVertex,
                                                      static_cast<GLuint>(firstInstance));
    }
}

// Unlike the triangle draws, this takes a plain index count. Each pair of indices makes one
// separate line, so 8 indices draw 4 lines and an odd last index is ignored.
void koOpenGLDevice::DrawLines(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) {
    if (CanDraw()) {
        glDrawElementsBaseVertex(GL_LINES, indexCount, GL_UNSIGNED_SHORT, IndexOffset(firstIndex), baseVertex);
    }
}
