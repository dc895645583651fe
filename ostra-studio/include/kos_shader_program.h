// A vertex and a pixel shader linked together. Main thread.
#pragma once

#include "kos_shader.h"

class koShaderProgram : public koContextObject {
public:
    explicit koShaderProgram(int32_t api) : koContextObject("SHADER_PROGRAM", api) {}

    koShader* shaders[2] = {}; // indexed by shader type: [0] pixel, [1] vertex; not owned
    bool linked = false;       // once set, shaders may no longer be attached
};
