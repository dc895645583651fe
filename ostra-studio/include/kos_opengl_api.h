// The OpenGL interface the OpenGL back end compiles against. On Linux it is libepoxy's. On Windows the system's
// OpenGL library exports only OpenGL 1.1, so every later function the back end calls is a function pointer of the
// same name, fetched with wglGetProcAddress once a context of the version we ask for is current
// (koLoadOpenGLEntryPoints). Main thread only, with the context current.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

// Every function past OpenGL 1.1 that the back end (and its tests) call: pointer type, name.
#define KO_OPENGL_ENTRY_POINTS(X)                                                                                      \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                               \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                                                       \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                                   \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                                             \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                                     \
    X(PFNGLBINDVERTEXBUFFERPROC, glBindVertexBuffer)                                                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                                 \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                               \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                       \
    X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)                                                                         \
    X(PFNGLCLIPCONTROLPROC, glClipControl)                                                                             \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                               \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                                         \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                             \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                                       \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                               \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                                                           \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                                   \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                                                       \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXBASEINSTANCEPROC, glDrawElementsInstancedBaseVertexBaseInstance)             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                           \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                                     \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                                   \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                                             \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                             \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                                                               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                             \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)                                       \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                               \
    X(PFNGLVERTEXATTRIBBINDINGPROC, glVertexAttribBinding)                                                             \
    X(PFNGLVERTEXATTRIBFORMATPROC, glVertexAttribFormat)                                                               \
    X(PFNGLVERTEXATTRIBIFORMATPROC, glVertexAttribIFormat)                                                             \
    X(PFNGLVERTEXBINDINGDIVISORPROC, glVertexBindingDivisor)

// Turns one (type, name) pair of the list into a declaration: X(PFNGLUSEPROGRAMPROC, glUseProgram)
// becomes "extern PFNGLUSEPROGRAMPROC glUseProgram;", so a call reads glUseProgram(program) just
// as it does with libepoxy. The semicolon belongs to the macro because the list puts nothing
// between its entries. As extern only declares, each pointer needs exactly one definition in a
// single source file. GL_GLEXT_PROTOTYPES must stay undefined here: with it glext.h declares
// functions of the same names, and these variables would clash with them.
#define KO_OPENGL_DECLARE_ENTRY_POINT(type, name) extern type name;
// The pointers are global and can be called only after koLoadOpenGLEntryPoints has filled them; a
// call through one left null crashes. A later OpenGL function newly used by the back end has to be
// added to the list, or the Windows build fails while the Linux build, where libepoxy declares it,
// still compiles. Only the helper macro is undefined afterwards; the list stays defined, so the
// same names can be expanded again with a different X.
KO_OPENGL_ENTRY_POINTS(KO_OPENGL_DECLARE_ENTRY_POINT)
#undef KO_OPENGL_DECLARE_ENTRY_POINT

// Fetches every entry point for the current context; a name the driver lacks is left null and listed in missing
// (space-separated). True when all were found.
bool koLoadOpenGLEntryPoints(std::string* missing);
// True when the entry points have been loaded and none is missing.
bool koOpenGLEntryPointsLoaded();

// The current context's version as major * 10 + minor (43 for 4.3); 0 without a context.
int koOpenGLVersion();
// Needed where a function may come from an extension rather than from the context's version:
// glClipControl in the list is core only from OpenGL 4.5, so a 4.3 context has it only through
// GL_ARB_clip_control. The signature matches the libepoxy branch, which lets callers ask without a
// platform check.
bool koHasOpenGLExtension(const char* name);
#else
#include <epoxy/gl.h>

// libepoxy resolves every function on its first call.
inline bool koOpenGLEntryPointsLoaded() {
    // There is no pointer table to fill in this branch, so the answer holds even before a context
    // exists. It says nothing about what the driver offers: libepoxy aborts the program when a
    // function that nothing provides is called, so optional functions need a version or extension
    // check first. koLoadOpenGLEntryPoints is declared only for Windows, and calls to it must stay
    // in Windows code.
    return true;
}
// Inline, as are its neighbours, because the body sits in a header: without it, two source files
// including this one would each define the function and the link would fail.
inline int koOpenGLVersion() {
    // libepoxy already encodes the version as major * 10 + minor, so 4.3 gives 43 and 3.3 gives
    // 33, and a plain comparison such as >= 43 orders them correctly.
    return epoxy_gl_version();
}
// Asks about the current context, so the answer can differ after another context is made current.
inline bool koHasOpenGLExtension(const char* name) {
    // The whole name is compared, prefix included: "GL_ARB_clip_control" can match,
    // "ARB_clip_control" cannot. libepoxy searches the context's extension list on the call, so a
    // result needed for every draw is better kept than asked for again.
    return epoxy_has_gl_extension(name);
}
#endif
