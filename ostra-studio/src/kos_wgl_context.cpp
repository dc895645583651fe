// OpenGL contexts on Windows: the bootstrap through a hidden window with a legacy context, the window's pixel
// format, the core-profile context and the swap interval. Main thread only.
#include "kos_wgl_context.h"

#include "kos_error_system.h"
#include "kos_opengl_api.h"

#include <GL/wglext.h>

namespace {

// Creates a core-profile context in two stages. A temporary hidden window with a legacy context
// gives access to the extension functions, which choose the pixel format and create the real
// context on the caller's device context. The real context is made current once the temporary one
// is gone, and the OpenGL entry points and the swap-interval function are then fetched from it.
// Further windows must take the same pixel format before they can use the context. The
// swap-interval pointer is shared by the whole file, so setting an interval returns false until a
// context has been created successfully.
constexpr const wchar_t* kBootstrapWindowClass = L"DUMMY_WINDOW";

PFNWGLSWAPINTERVALEXTPROC swapInterval = nullptr; // of the last context made; null when the driver has none

// Asks for the same properties as the attribute list in ChooseFormat. Change both together, or the
// fallback will choose a different kind of format from the extension.
PIXELFORMATDESCRIPTOR Descriptor() {
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 24;
    descriptor.cStencilBits = 8;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

// The hidden window and its legacy context, current while the object lives.
class Bootstrap {
public:
    // Failure is not reported here: without a window the device context stays null, and
    // MakeCurrent turns that into an error. The window has no visible style and no size, so
    // nothing appears on screen. CS_OWNDC gives it a device context of its own, which keeps its
    // pixel format while the legacy context uses it.
    explicit Bootstrap(HINSTANCE instance) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = kBootstrapWindowClass;
        RegisterClassExW(&windowClass); // a repeated registration fails harmlessly
        window = CreateWindowExW(0, kBootstrapWindowClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
        deviceContext = (window != nullptr) ? GetDC(window) : nullptr;
    }

    // Tears down in reverse order: the context is released and deleted before the device context
    // and window it was made on. Members still null after a partial start are skipped. The current
    // context is cleared only if it is this one.
    ~Bootstrap() {
        if (context != nullptr) {
            if (wglGetCurrentContext() == context) {
                wglMakeCurrent(nullptr, nullptr);
            }
            wglDeleteContext(context);
        }
        if (window != nullptr) {
            ReleaseDC(window, deviceContext);
            DestroyWindow(window);
        }
    }

    // The destructor frees the handles, so a copy would free them a second time.
    Bootstrap(const Bootstrap&) = delete;
    Bootstrap& operator=(const Bootstrap&) = delete;

    int MakeCurrent(std::string* reason) {
        const PIXELFORMATDESCRIPTOR descriptor = Descriptor();
        const int format = (deviceContext != nullptr) ? ChoosePixelFormat(deviceContext, &descriptor) : 0;
        // The order matters: wglCreateContext needs a device context whose pixel format is already
        // set. The new context goes straight into the member, so the destructor deletes it even if
        // making it current fails afterwards.
        if (format == 0 || !SetPixelFormat(deviceContext, format, &descriptor) ||
            (context = wglCreateContext(deviceContext)) == nullptr) {
            *reason = "no legacy OpenGL context for the hidden window";
            return koResult::kBootstrapContextCreationFailed;
        }
        if (!wglMakeCurrent(deviceContext, context)) {
            *reason = "the legacy OpenGL context cannot be made current";
            return koResult::kBootstrapContextCurrentFailed;
        }
        return koResult::kSuccess;
    }

private:
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
};

// wglGetProcAddress finds extension functions only while a context is current, so call this inside
// the bootstrap block or after the real context is made current. A missing function comes back as
// null.
template <typename Function> Function Fetch(const char* name) {
    // Through an object pointer: the generic procedure type says nothing of the real signature.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The extension's choice when it offers one, else the system's choice for the same descriptor.
int ChooseFormat(HDC deviceContext, PFNWGLCHOOSEPIXELFORMATARBPROC choose) {
    if (choose != nullptr) {
        // Name and value pairs, ended by a single 0.
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                  GL_TRUE,
                                  WGL_SUPPORT_OPENGL_ARB,
                                  GL_TRUE,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  GL_TRUE,
                                  WGL_PIXEL_TYPE_ARB,
                                  WGL_TYPE_RGBA_ARB,
                                  WGL_COLOR_BITS_ARB,
                                  32,
                                  WGL_DEPTH_BITS_ARB,
                                  24,
                                  WGL_STENCIL_BITS_ARB,
                                  8,
                                  0};
        int format = 0;
        UINT count = 0;
        // The call can succeed and still match nothing, so the count is tested as well. Either
        // failure falls through to the system's choice.
        if (choose(deviceContext, attributes, nullptr, 1, &format, &count) && count > 0) {
            return format;
        }
    }
    const PIXELFORMATDESCRIPTOR descriptor = Descriptor();
    return ChoosePixelFormat(deviceContext, &descriptor);
}

} // namespace

bool koSetWglPixelFormat(HDC deviceContext, const koWglContext& context) {
    const int current = GetPixelFormat(deviceContext);
    // Zero means that no format has been set yet. A window already holding format 9 is accepted
    // for a context of format 9 without another call, and refused for one of format 12.
    if (current != 0) {
        return current == context.pixelFormat; // a window's format is set once for its life
    }
    PIXELFORMATDESCRIPTOR descriptor = {};
    // The index selects the format. The descriptor is filled from that same index so that the two
    // passed to SetPixelFormat agree.
    DescribePixelFormat(deviceContext, context.pixelFormat, sizeof(descriptor), &descriptor);
    return SetPixelFormat(deviceContext, context.pixelFormat, &descriptor) != FALSE;
}

int koCreateWglContext(HDC deviceContext, HINSTANCE instance, int major, int minor, koWglContext* created,
                       std::string* reason) {
    *created = {};
    // Built up locally and copied to *created only at the very end, so every failure returns
    // leaving *created empty.
    koWglContext context;
    {
        // The extension functions are called while the bootstrap context is current; it goes at the block's end.
        Bootstrap bootstrap(instance);
        const int code = bootstrap.MakeCurrent(reason);
        if (code != koResult::kSuccess) {
            return code;
        }
        const auto createContext = Fetch<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
        if (createContext == nullptr) {
            *reason = "the OpenGL driver cannot create core-profile contexts";
            return koResult::kContextCreationFailed;
        }
        context.pixelFormat =
            ChooseFormat(deviceContext, Fetch<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB"));
        // If the window already has a format, the one just chosen must equal it. A repeated
        // attempt on the same window therefore passes only when the same format is chosen again.
        if (context.pixelFormat == 0 || !koSetWglPixelFormat(deviceContext, context)) {
            *reason = "no pixel format for an OpenGL window";
            return koResult::kContextCreationFailed;
        }
        const int attributes[] = {
            WGL_CONTEXT_MAJOR_VERSION_ARB,    major, WGL_CONTEXT_MINOR_VERSION_ARB, minor, WGL_CONTEXT_PROFILE_MASK_ARB,
            WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
        // The null argument means that no objects are shared with another context.
        context.context = createContext(deviceContext, nullptr, attributes);
        if (context.context == nullptr) {
            *reason = "the OpenGL driver offers no " + std::to_string(major) + "." + std::to_string(minor) +
                      " core-profile context";
            return koResult::kContextCreationFailed;
        }
    }
    // No context is current at this point: the bootstrap's destructor released its own, and
    // creating a context does not make it current.
    if (!wglMakeCurrent(deviceContext, context.context)) {
        wglDeleteContext(context.context);
        *reason = "the OpenGL context cannot be made current";
        return koResult::kContextCurrentFailed;
    }
    std::string missing;
    // Needs the new context to be current. By now it is, so the failure path goes through
    // koDeleteWglContext, which releases it before deleting.
    if (!koLoadOpenGLEntryPoints(&missing)) {
        koDeleteWglContext(&context);
        *reason = "the OpenGL driver lacks " + missing;
        return koResult::kContextCreationFailed;
    }
    swapInterval = Fetch<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
    *created = context;
    return koResult::kSuccess;
}

// The handle is cleared even when the system refuses the deletion, so a second call finds null and
// returns true without touching the context again. The pixel format number is left as it was.
bool koDeleteWglContext(koWglContext* context) {
    if (context->context == nullptr) {
        return true;
    }
    if (wglGetCurrentContext() == context->context) {
        wglMakeCurrent(nullptr, nullptr);
    }
    const bool deleted = wglDeleteContext(context->context) != FALSE;
    context->context = nullptr;
    return deleted;
}

// False covers both a driver without the function and a driver that refuses the interval.
bool koSetWglSwapInterval(int interval) {
    return swapInterval != nullptr && swapInterval(interval) != FALSE;
}
