// A 2-D texture made by a graphics device. Main thread.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koTexture : public koContextObject {
public:
    static constexpr int kFileNameLength = 257; // characters, terminator included

    explicit koTexture(int32_t api) : koContextObject("TEXTURE", api) {}
    koTexture() : koTexture(0) {}

    int32_t width = 0; // texels
    int32_t height = 0;
    wchar_t fileName[kFileNameLength] = {}; // the image file it was loaded from, empty otherwise
};
