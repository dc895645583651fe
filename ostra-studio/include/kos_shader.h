// A vertex or pixel shader made by a graphics device. Main thread.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

class koShader : public koContextObject {
public:
    static constexpr int32_t kPixel = 0;
    static constexpr int32_t kVertex = 1;
    static constexpr int kFileNameLength = 256; // characters, terminator included
    static constexpr int kNameLength = 64;      // characters, terminator included

    explicit koShader(int32_t api) : koContextObject("SHADER", api) {}

    // Records the source path (cut to 255 characters), the entry name (cut to 63) and the type.
    void Describe(const wchar_t* sourcePath, const char* entryName, int32_t shaderType) {
        std::wcsncpy(fileName, sourcePath, kFileNameLength - 1);
        std::strncpy(name, entryName, kNameLength - 1);
        type = shaderType;
    }

    wchar_t fileName[kFileNameLength] = {}; // the source path it was made from
    char name[kNameLength] = {};            // the entry-point name
    int32_t type = kVertex;
};
