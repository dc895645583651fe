// Helpers the Direct3D 10 and 11 back ends share: COM releases, debug names, the render-target and vertex-channel
// format tables, and reading a compiled shader file. Main thread only.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <cstring>
#include <memory>

// Releases the interface when there is one and clears the pointer.
template <typename Interface> void SafeRelease(Interface*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Names a Direct3D object for graphics debuggers; the result is not examined.
template <typename Object> void SetD3DDebugName(Object* object, const char* name) {
    if (object != nullptr) {
        object->SetPrivateData(WKPDID_D3DDebugObjectName, static_cast<UINT>(std::strlen(name)), name);
    }
}

// Render-target formats 0 RGBA8, 1 three floats and, on Direct3D 11 only, 3 one float; anything else is unknown.
DXGI_FORMAT D3D11TargetFormat(int32_t format);
DXGI_FORMAT D3D10TargetFormat(int32_t format);

// The vertex format of a channel type; Direct3D 10 knows no single-component channels (types 0 and 5).
DXGI_FORMAT D3D11ChannelFormat(int32_t type);
DXGI_FORMAT D3D10ChannelFormat(int32_t type);

// The whole file as raw bytes; false (and nothing allocated) when it cannot be opened or read.
bool ReadCompiledShaderFile(const wchar_t* path, std::unique_ptr<uint8_t[]>* bytes, size_t* size);
