// The engine's object base: the array bookkeeping every engine object carries, its type name, and the three
// polymorphic roots of the platform layer. Plain data; each object is used by the thread that owns it.
#pragma once

#include <cstdint>
#include <string>

// Where an object sits in the koDynamicArray that owns it and how its memory was obtained.
struct koDynamicArrayElement {
    static constexpr int32_t kNotInArray = -1;
    static constexpr int32_t kNotFromArray = 0; // allocation kind of objects no array created
    static constexpr int32_t kPlainHeap = 1;    // allocation kind of koDynamicArray::New
    static constexpr int32_t kAlignedHeap = 16; // allocation kind of koDynamicArray::NewAligned (the alignment)

    int32_t index = kNotInArray; // slot in the owning array, -1 when in none
    int32_t allocationKind = kNotFromArray;
};

// Base of every engine object. The type name is a static upper-case text naming the object's kind; it must
// outlive the object (string literals in practice).
class koObject : public koDynamicArrayElement {
public:
    koObject() = default;
    explicit koObject(const char* typeName) : typeName(typeName) {}

    const char* GetTypeName() const { return typeName; }

private:
    const char* typeName = "KO_OBJECT";
};

// Platform identifiers of window-system objects: Windows keeps its number; the SDL desktop stands in for it on
// Linux. Each build implements one of them, its native platform.
enum koPlatformId : int32_t {
    kPlatformWindows = 0,
    kPlatformSdlDesktop = 1,
};
#ifdef _WIN32
constexpr int32_t kPlatformNative = kPlatformWindows;
#else
constexpr int32_t kPlatformNative = kPlatformSdlDesktop;
#endif

// Root of the window system, windows, monitors, input system and devices, and audio files.
class koWindowSystemObject : public koObject {
public:
    koWindowSystemObject(const char* typeName, int32_t platform) : koObject(typeName), platform(platform) {}
    virtual ~koWindowSystemObject() = default;

    int32_t GetPlatform() const { return platform; }

protected:
    int32_t platform;
};

// Root of the audio system, devices, buffers and sources.
class koAudioSystemObject : public koObject {
public:
    koAudioSystemObject(const char* typeName, int32_t api) : koObject(typeName), api(api) {}
    virtual ~koAudioSystemObject() = default;

    int32_t GetApi() const { return api; }

protected:
    int32_t api;
};

// Root of the graphics device and its resources; carries a debug name (UTF-8).
class koContextObject : public koObject {
public:
    koContextObject(const char* typeName, int32_t api) : koObject(typeName), api(api) {}
    virtual ~koContextObject() = default;

    int32_t GetApi() const { return api; }
    const std::string& GetDebugName() const { return debugName; }
    void SetDebugName(std::string name) { debugName = std::move(name); }

protected:
    int32_t api;
    std::string debugName;
};
