// Helpers of the Direct3D back end: debug names and reading a compiled shader file. Main thread only.
#pragma once

#include "kos_d3d_api.h"

#include <cstdint>
#include <cstring>
#include <memory>

// Names a Direct3D object for graphics debuggers; the result is not examined.
template <typename Object> void SetD3DDebugName(Object* object, const char* name) {
    if (object != nullptr) {
        object->SetPrivateData(WKPDID_D3DDebugObjectName, static_cast<UINT>(std::strlen(name)), name);
    }
}

// The whole file as raw bytes; false (and nothing allocated) when it cannot be opened or read.
bool ReadCompiledShaderFile(const wchar_t* path, std::unique_ptr<uint8_t[]>* bytes, size_t* size);
