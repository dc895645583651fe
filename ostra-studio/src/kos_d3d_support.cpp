// The format tables of the two Direct3D interface families and the compiled-shader file reader.
#include "kos_d3d_support.h"

#include "kos_render_geometry_format.h"
#include "kos_render_target.h"

#include <cstdio>
#include <new>
#include <vector>

// Render-target formats 0 RGBA8, 1 three floats, 3 one float; anything else is unknown.
DXGI_FORMAT koD3D11Api::TargetFormat(int32_t format) {
    switch (format) {
    case koRenderTarget::kFormatRgba8:
        return DXGI_FORMAT_R8G8B8A8_UNORM;
    case koRenderTarget::kFormatRgba32F:
        return DXGI_FORMAT_R32G32B32_FLOAT;
    case koRenderTarget::kFormatR32F:
        return DXGI_FORMAT_R32_FLOAT;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// Direct3D 10 has no one-float target format.
DXGI_FORMAT koD3D10Api::TargetFormat(int32_t format) {
    // Other formats go on to the Direct3D 11 table, so a format added there also appears for
    // Direct3D 10 unless it is excluded here.
    return (format == koRenderTarget::kFormatR32F) ? DXGI_FORMAT_UNKNOWN : koD3D11Api::TargetFormat(format);
}

// An unlisted type yields DXGI_FORMAT_UNKNOWN and raises no error, so the caller has to test for
// that value.
DXGI_FORMAT koD3D11Api::ChannelFormat(int32_t type) {
    switch (type) {
    case koRenderGeometryChannel::kTypeFloat:
        return DXGI_FORMAT_R32_FLOAT;
    case koRenderGeometryChannel::kTypeFloat2:
        return DXGI_FORMAT_R32G32_FLOAT;
    case koRenderGeometryChannel::kTypeFloat3:
        return DXGI_FORMAT_R32G32B32_FLOAT;
    case koRenderGeometryChannel::kTypeFloat4:
        return DXGI_FORMAT_R32G32B32A32_FLOAT;
    case koRenderGeometryChannel::kTypeInt4:
        return DXGI_FORMAT_R32G32B32A32_SINT;
    case koRenderGeometryChannel::kTypeUInt:
        return DXGI_FORMAT_R32_UINT;
    case koRenderGeometryChannel::kTypeUInt4:
        return DXGI_FORMAT_R32G32B32A32_UINT;
    case koRenderGeometryChannel::kTypeUInt3:
        return DXGI_FORMAT_R32G32B32_UINT;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// Direct3D 10 knows no single-component channels (types 0 and 5).
DXGI_FORMAT koD3D10Api::ChannelFormat(int32_t type) {
    // Tested before the shared table is asked, because that table would answer R32_FLOAT and
    // R32_UINT for these two.
    if (type == koRenderGeometryChannel::kTypeFloat || type == koRenderGeometryChannel::kTypeUInt) {
        return DXGI_FORMAT_UNKNOWN;
    }
    return koD3D11Api::ChannelFormat(type);
}

// Collects the file piece by piece without asking for its length first. The outputs stay untouched
// if opening or reading fails; a failed allocation leaves *bytes null and *size unchanged.
bool ReadCompiledShaderFile(const wchar_t* path, std::unique_ptr<uint8_t[]>* bytes, size_t* size) {
    std::FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> contents;
    uint8_t chunk[4096];
    size_t read = 0;
    // A piece may be short, so just the bytes read are appended: a file of 5000 bytes arrives as
    // 4096, then 904, then 0, which ends the loop.
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        contents.insert(contents.end(), chunk, chunk + read);
    }
    // A zero from fread means either end of file or an error; the stream has to be asked before
    // fclose ends its life.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) {
        return false;
    }
    // An empty file still gets a one-byte array, so a null pointer can only mean a failed
    // allocation; its reported size is 0. The reset also frees whatever array the caller held
    // before.
    bytes->reset(new (std::nothrow) uint8_t[contents.empty() ? 1 : contents.size()]);
    if (*bytes == nullptr) {
        return false;
    }
    std::memcpy(bytes->get(), contents.data(), contents.size());
    *size = contents.size();
    return true;
}
