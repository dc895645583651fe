// The engine's built-in shaders, vertex formats, input layouts, programs and shared constant buffer.
// Main thread only.
#include "ostra_engine.h"

#include "kos_device.h"
#include "kos_error_system.h"

#include <string>

namespace {

// Loads the built-in shaders on a Direct3D or OpenGL device, builds input layouts and linked
// programs from them, then creates one shared constant buffer. A constant table drives the loading
// through pointers to the engine's shader members. The order matters: layouts and programs read
// those members, so shaders come first, and the vertex formats must be filled before the layouts
// that use them. The first failing device call ends the setup with its code, and whatever was made
// before it stays in the engine's members.
constexpr int32_t kSharedConstantBufferSize = 32; // bytes

// One built-in shader: its entry point and its files under the Direct3D and OpenGL back ends. An empty OpenGL
// file name means the shader does not exist there.
struct BuiltInShader {
    // A pointer to member rather than an address, so the constant table needs no engine instance;
    // InitializeShaders applies it to this.
    koShader* OstraEngine::*member;
    bool vertex;
    const char* entryPoint;
    const wchar_t* d3dCompiled;
    const wchar_t* d3dSource;
    const wchar_t* glCompiled;
    const wchar_t* glSource;
};

constexpr BuiltInShader kBuiltInShaders[] = {
    {&OstraEngine::standardVertexShader, true, "VS_STANDARD", L"vs_standard.fx.compiled",
     L"/hlsl/ostra_engine_shader.fx", L"vs_standard.vert.compiled", L"/glsl/ostra_engine_shader.vert"},
    {&OstraEngine::skinnedVertexShader, true, "VS_SKINNED", L"vs_skinned.fx.compiled", L"/hlsl/ostra_engine_shader.fx",
     L"", L""},
    {&OstraEngine::standardPixelShader, false, "PS", L"ps.fx.compiled", L"/hlsl/ostra_engine_shader.fx",
     L"ps_standard.frag.compiled", L"/glsl/ostra_engine_shader.frag"},
    {&OstraEngine::consoleVertexShader, true, "VS_CONSOLE", L"vs_console.fx.compiled", L"/hlsl/ostra_console_shader.fx",
     L"vs_console.vert.compiled", L"/glsl/ostra_console_shader.vert"},
    {&OstraEngine::consolePixelShader, false, "PS_CONSOLE", L"ps_console.fx.compiled", L"/hlsl/ostra_console_shader.fx",
     L"ps_console.frag.compiled", L"/glsl/ostra_console_shader.frag"},
    {&OstraEngine::saqVertexShader, true, "VS_SAQ", L"vs_saq.fx.compiled", L"/hlsl/ostra_saq_shader.fx",
     L"vs_saq.vert.compiled", L"/glsl/ostra_saq_shader.vert"},
    {&OstraEngine::saqPixelShader, false, "PS_SAQ", L"ps_saq.fx.compiled", L"/hlsl/ostra_saq_shader.fx",
     L"ps_saq.frag.compiled", L"/glsl/ostra_saq_shader.frag"},
};

} // namespace

// Fills the three formats together, and only the standard one is checked: once it has channels, a
// repeated call returns before it could append them all a second time.
void OstraEngine::BuildVertexFormats() {
    if (standardVertexFormat.GetChannelCount() != 0) {
        return;
    }
    // Each offset is the sum of the sizes before it: four floats take 16 bytes and two more end at
    // 24, so the normal ends at 40, the stride of the built-in quad.
    standardVertexFormat.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat4);
    standardVertexFormat.AddChannel("TEXCOORD", 16, koRenderGeometryChannel::kTypeFloat2);
    standardVertexFormat.AddChannel("NORMAL", 24, koRenderGeometryChannel::kTypeFloat4);

    // The first 40 bytes match the standard format; four integer indices then end at 56 and four
    // float weights at 72.
    skinnedVertexFormat.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat4);
    skinnedVertexFormat.AddChannel("TEXCOORD", 16, koRenderGeometryChannel::kTypeFloat2);
    skinnedVertexFormat.AddChannel("NORMAL", 24, koRenderGeometryChannel::kTypeFloat4);
    skinnedVertexFormat.AddChannel("BONE_INDICES", 40, koRenderGeometryChannel::kTypeInt4);
    skinnedVertexFormat.AddChannel("BONE_WEIGHTS", 56, koRenderGeometryChannel::kTypeFloat4);

    consoleVertexFormat.AddChannel("POSITION", 0, koRenderGeometryChannel::kTypeFloat2);
    consoleVertexFormat.AddChannel("TEXCOORD", 8, koRenderGeometryChannel::kTypeFloat2);
    consoleVertexFormat.AddChannel("COLOR", 16, koRenderGeometryChannel::kTypeFloat4);
}

// The device must be set before this call. With any other API no shader is loaded, but the shared
// constant buffer is still requested.
int OstraEngine::InitializeShaders(const wchar_t* shaderSourceDirectory, const wchar_t* compiledShaderDirectory,
                                   bool compileShaders) {
    const std::wstring sourceDirectory = (shaderSourceDirectory != nullptr) ? shaderSourceDirectory : L"";
    const std::wstring compiledDirectory = (compiledShaderDirectory != nullptr) ? compiledShaderDirectory : L"";
    const int32_t api = device->GetApi();
    const bool direct3d = api == koDevice::kApiD3D10 || api == koDevice::kApiD3D11;
    const bool openGL = api == koDevice::kApiOpenGL;
    for (const BuiltInShader& shader : kBuiltInShaders) {
        const wchar_t* compiledName = direct3d ? shader.d3dCompiled : shader.glCompiled;
        const wchar_t* sourceName = direct3d ? shader.d3dSource : shader.glSource;
        // For an API that is neither, the names chosen above are the OpenGL ones, so the API has
        // to be tested as well as the empty name.
        if ((!direct3d && !openGL) || compiledName[0] == L'\0') {
            continue;
        }
        // Names are appended as they stand. Source names begin with a slash, so "data" gives
        // "data/hlsl/ostra_saq_shader.fx"; compiled names do not, so that directory must end with
        // its own separator.
        const std::wstring source = sourceDirectory + sourceName;
        const std::wstring compiled = compiledDirectory + compiledName;
        koShader** out = &(this->*shader.member);
        const int code =
            shader.vertex
                ? device->CreateVertexShader(out, source.c_str(), compiled.c_str(), shader.entryPoint, compileShaders)
                : device->CreatePixelShader(out, source.c_str(), compiled.c_str(), shader.entryPoint, compileShaders);
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    BuildVertexFormats();

    // The shader pointers are copied into this table here, so it must stay below the loading loop;
    // built earlier, it would hold the values from before loading.
    const struct {
        koInputLayout** layout;
        koShader* vertexShader;
        const koRenderGeometryFormat* format;
    } layouts[] = {
        {&standardInputLayout, standardVertexShader, &standardVertexFormat},
        {&skinnedInputLayout, skinnedVertexShader, &skinnedVertexFormat},
        {&consoleInputLayout, consoleVertexShader, &consoleVertexFormat},
        {&saqInputLayout, saqVertexShader, &standardVertexFormat},
    };
    for (const auto& entry : layouts) {
        // A shader skipped above, such as the skinned one under OpenGL, gets no layout, and that
        // is not an error.
        if (entry.vertexShader == nullptr) {
            continue;
        }
        const int code = device->CreateInputLayout(entry.layout, entry.vertexShader, entry.format, nullptr);
        if (code != koResult::kSuccess) {
            return code;
        }
    }

    const struct {
        koShaderProgram** program;
        koShader* vertexShader;
        koShader* pixelShader;
    } programs[] = {
        {&standardProgram, standardVertexShader, standardPixelShader},
        {&skinnedProgram, skinnedVertexShader, standardPixelShader},
        {&consoleProgram, consoleVertexShader, consolePixelShader},
        {&saqProgram, saqVertexShader, saqPixelShader},
    };
    for (const auto& entry : programs) {
        if (entry.vertexShader == nullptr || entry.pixelShader == nullptr) {
            continue;
        }
        // Each step runs only if the one before succeeded, so a program is linked only with both
        // shaders attached, and the first failure is the code returned.
        int code = device->CreateShaderProgram(entry.program);
        if (code == koResult::kSuccess) {
            code = device->AttachShader(*entry.program, entry.vertexShader);
        }
        if (code == koResult::kSuccess) {
            code = device->AttachShader(*entry.program, entry.pixelShader);
        }
        if (code == koResult::kSuccess) {
            code = device->LinkProgram(*entry.program);
        }
        if (code != koResult::kSuccess) {
            return code;
        }
    }
    // The size of 32 bytes is two 16-byte registers; Direct3D 11 accepts constant buffer sizes
    // only in multiples of 16.
    return device->CreateConstantBuffer(&sharedConstantBuffer, kSharedConstantBufferSize, nullptr, false);
}
