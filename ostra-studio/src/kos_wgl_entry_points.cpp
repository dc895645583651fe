// The OpenGL entry points past OpenGL 1.1 on Windows, fetched with wglGetProcAddress for the current context.
// Main thread only.
#include "kos_opengl_api.h"

#include <cstdint>
#include <cstring>

// Defines a global function pointer for each entry in the KO_OPENGL_ENTRY_POINTS list and fills
// them from the driver. The list is expanded once to define the pointers and once to load them, so
// a new entry in it gets both. Loading needs a current context and must come before the pointers
// are used.
#define KO_OPENGL_DEFINE_ENTRY_POINT(type, name) type name = nullptr;
KO_OPENGL_ENTRY_POINTS(KO_OPENGL_DEFINE_ENTRY_POINT)
#undef KO_OPENGL_DEFINE_ENTRY_POINT

namespace {

// Holds the outcome of the latest load, so a later load that lacks a name sets it back to false.
bool allLoaded = false;

// Some drivers answer a name they lack with a small number (1, 2, 3) or -1 rather than null.
PROC FetchEntryPoint(const char* name) {
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(address);
    return (value >= -1 && value <= 3) ? nullptr : address;
}

} // namespace

bool koLoadOpenGLEntryPoints(std::string* missing) {
    missing->clear();
// Loading goes on past a missing name, so the caller gets the full list, separated by spaces.
#define KO_OPENGL_LOAD_ENTRY_POINT(type, name)                                                                         \
    name = reinterpret_cast<type>(reinterpret_cast<void*>(FetchEntryPoint(#name)));                                    \
    if (name == nullptr) {                                                                                             \
        missing->append(missing->empty() ? "" : " ").append(#name);                                                    \
    }
    KO_OPENGL_ENTRY_POINTS(KO_OPENGL_LOAD_ENTRY_POINT)
#undef KO_OPENGL_LOAD_ENTRY_POINT
    allLoaded = missing->empty();
    return allLoaded;
}

bool koOpenGLEntryPointsLoaded() {
    return allLoaded;
}

// Packs the version as major times ten plus minor: 3.3 gives 33 and 4.6 gives 46. Without a
// current context the result is 0.
int koOpenGLVersion() {
    if (wglGetCurrentContext() == nullptr) {
        return 0;
    }
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major); // a pre-3.0 context leaves them 0
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major * 10 + minor;
}

// Names must match in full. The answer is false until glGetStringi has been loaded, and a failed
// count query leaves 0 and skips the loop.
bool koHasOpenGLExtension(const char* name) {
    if (glGetStringi == nullptr || name == nullptr) {
        return false;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}
