// The engine's result codes and the process-wide error system that passes every non-zero code to the
// registered handlers. Any thread may raise; handler calls are serialised by one mutex.
#pragma once

#include "kos_object.h"

#include <mutex>
#include <string>
#include <vector>

// The one list of result codes: name, number, text. Expanded below into the enum and its texts.
// Numbers 7, 32, 42, 49, 50, 51 and 55 are never raised and have no entry.
#define KO_RESULT_CODES(X)                                                                                             \
    X(Success, 0, "success")                                                                                           \
    X(InvalidArgument, 1, "invalid argument, or an unknown API or platform identifier")                                \
    X(SecondInstance, 2, "a second instance of a one-per-process object")                                              \
    X(WindowSystemExists, 3, "a window system already exists")                                                         \
    X(OutOfMemory, 4, "allocating memory failed")                                                                      \
    X(WrongBufferKind, 5, "a GPU buffer of the wrong kind was bound")                                                  \
    X(IncompatibleObject, 6, "object incompatible with the receiver")                                                  \
    X(InvalidState, 8, "the operation cannot be carried out in the present state or with these contents")              \
    X(NotSupported, 9, "not supported by this graphics back end")                                                      \
    X(NoMemoryCopy, 10, "the GPU buffer keeps no memory copy to edit")                                                 \
    X(OutOfRange, 11, "index, range or value out of bounds")                                                           \
    X(ProgramAlreadyLinked, 12, "shader program already linked")                                                       \
    X(ProgramNotLinked, 13, "shader program not linked")                                                               \
    X(ProgramLinkFailed, 14, "OpenGL program link failed")                                                             \
    X(OnScreenTargetExists, 15, "the context already has an on-screen render target")                                  \
    X(DeviceNotInitialized, 16, "the graphics device is not initialised")                                              \
    X(NoRenderTarget, 17, "no render target is bound")                                                                 \
    X(MissingCurrentObject, 18, "a required current object or handle is missing")                                      \
    X(DeviceCreationFailed, 19, "creating the graphics device failed")                                                 \
    X(DxgiInterfaceFailed, 20, "obtaining the DXGI interface of the device failed")                                    \
    X(PlatformCallFailed, 21, "a platform call failed")                                                                \
    X(SwapChainCreationFailed, 22, "creating the swap chain failed")                                                   \
    X(FullscreenFailed, 23, "switching to fullscreen failed")                                                          \
    X(WindowedFailed, 24, "switching back to windowed failed")                                                         \
    X(BufferCreationFailed, 25, "creating a GPU buffer failed")                                                        \
    X(BootstrapContextCurrentFailed, 26, "making the OpenGL bootstrap context current failed")                         \
    X(ContextCurrentFailed, 27, "making the OpenGL context current failed")                                            \
    X(BootstrapContextCreationFailed, 28, "creating the OpenGL bootstrap context failed")                              \
    X(ContextCreationFailed, 29, "creating the OpenGL context with attributes failed")                                 \
    X(ContextDeletionFailed, 30, "deleting the OpenGL context failed")                                                 \
    X(SwapBuffersFailed, 31, "swapping the buffers failed")                                                            \
    X(ColorBufferFailed, 33, "obtaining or creating the render target's colour buffer failed")                         \
    X(RenderTargetViewFailed, 34, "creating the render-target view failed")                                            \
    X(DepthBufferFailed, 35, "creating the depth buffer failed")                                                       \
    X(VertexShaderCompileFailed, 36, "the OpenGL vertex shader did not compile")                                       \
    X(FragmentShaderCompileFailed, 37, "the OpenGL fragment shader did not compile")                                   \
    X(ShaderCreationFailed, 38, "compiling or creating a shader failed")                                               \
    X(InputLayoutFailed, 39, "creating the input layout failed")                                                       \
    X(TextureFileFailed, 40, "loading a texture image file failed")                                                    \
    X(TextureCreationFailed, 41, "creating a texture or its shader view failed")                                       \
    X(RawInputListFailed, 43, "reading the raw-input device list failed")                                              \
    X(RawInputRegistrationRefused, 44, "raw-input registration was refused")                                           \
    X(NoWindowSystem, 45, "the input system has no window system")                                                     \
    X(SourceAlreadyLocked, 46, "the audio source is already locked")                                                   \
    X(SourceNotLocked, 47, "the audio source is not locked")                                                           \
    X(ExportFileNotOpen, 48, "the geometry export file is not open")                                                   \
    X(OpenFileFailed, 52, "opening a file failed")                                                                     \
    X(BadMagicNumber, 53, "the interchange file's magic number is wrong")                                              \
    X(UnsupportedVersion, 54, "the interchange file's version is not supported")                                       \
    X(UnsupportedSceneObject, 56, "a compiled scene holds an object of an unsupported kind")                           \
    X(SamplerCreationFailed, 57, "creating a texture sampler failed")                                                  \
    X(VulkanUnavailable, 58, "the Vulkan back end is not available")                                                   \
    X(MonitorEnumerationFailed, 59, "enumerating the monitors failed")                                                 \
    X(AudioDeviceEnumerationFailed, 60, "enumerating the audio devices failed")                                        \
    X(ConsoleAudioConnectionFailed, 61, "creating the sound object for a console-window connection failed")            \
    X(CooperativeLevelFailed, 62, "setting the sound cooperative level failed")                                        \
    X(SourceBufferCreationFailed, 63, "creating the sound buffer of a new source failed")                              \
    X(NoAudioDevice, 64, "no audio device")                                                                            \
    X(AudioInvalidParameter, 65, "sound system creation failed: invalid parameter")                                    \
    X(AudioNoDriver, 66, "sound system creation failed: no driver")                                                    \
    X(AudioCreationFailed, 67, "sound system creation failed for another reason")                                      \
    X(ShaderFileFailed, 68, "reading a shader file failed")                                                            \
    X(AudioDeviceAllocated, 69, "sound system creation failed: the device is allocated to another program")            \
    X(AudioNoAggregation, 70, "sound system creation failed: aggregation refused")                                     \
    X(AudioOutOfMemory, 71, "sound system creation failed: out of memory")

// Result codes of engine operations: 0 is success, every other value a failure raised through koErrorSystem.
namespace koResult {
enum Code : int {
#define KO_RESULT_ENUM_ENTRY(name, value, text) k##name = value,
    KO_RESULT_CODES(KO_RESULT_ENUM_ENTRY)
#undef KO_RESULT_ENUM_ENTRY
};

// A short English text for a code; "unknown result code" for numbers not in the list. Static storage.
const char* GetText(int code);
} // namespace koResult

// Receives every non-zero code raised in the process. Called under the error system's mutex, from the thread
// that raised; a handler must not raise or register handlers itself.
class koErrorHandler {
public:
    virtual ~koErrorHandler() = default;
    // object may be null; file is the reporting source file's name.
    virtual void OnError(int code, int line, koObject* object, const char* file) = 0;
};

class koErrorSystem : public koObject {
public:
    // The single instance, created on first use and never destroyed. Any thread.
    static koErrorSystem& GetInstance();

    // Returns code. A non-zero code goes to every handler in registration order under the mutex; code 0 returns
    // at once without the lock. A message (optional) given with a non-zero code is appended to the log as a line,
    // so the reason behind a failure reaches the start-up failure text.
    int RaiseError(int code, int line, koObject* object, const char* file, const char* message = nullptr) {
        if (code == koResult::kSuccess) {
            return code;
        }
        if (message != nullptr) {
            AppendLogLine(message);
        }
        return Dispatch(code, line, object, file);
    }

    // Handlers are not owned; a handler stays registered until removed and must outlive its registration. A
    // handler runs under the mutex, so it must not raise errors, add or remove handlers itself.
    void AddHandler(koErrorHandler* handler);
    void RemoveHandler(koErrorHandler* handler);

    // The user-facing diagnostic log (start-up failure texts). Any thread.
    // The log keeps at most kMaxLogLength characters; later text is dropped.
    void AppendLog(const std::wstring& text);
    std::wstring GetLog() const;
    static constexpr std::size_t kMaxLogLength = 16384;

    koErrorSystem(const koErrorSystem&) = delete;
    koErrorSystem& operator=(const koErrorSystem&) = delete;

private:
    static constexpr std::size_t kInitialHandlerCapacity = 4;

    koErrorSystem();
    ~koErrorSystem() = default;
    int Dispatch(int code, int line, koObject* object, const char* file);
    void AppendLogLine(const char* message); // UTF-8, a line feed added

    std::mutex mutex; // guards handlers
    std::vector<koErrorHandler*> handlers;
    mutable std::mutex logMutex; // guards errorLog
    std::wstring errorLog;
};
