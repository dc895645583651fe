// A texture the game looks up by name. Main thread; lives as long as the asset manager that holds it.
#pragma once

#include "kos_object.h"

#include <string>

class koTexture;

namespace obasic {

class TextureAsset : public koObject {
public:
    TextureAsset() : koObject("TextureAsset") {}

    koTexture* texture = nullptr; // owned by the device; null once the manager released it
    std::string name;
};

} // namespace obasic
