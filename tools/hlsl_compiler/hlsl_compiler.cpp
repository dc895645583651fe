// Build-time HLSL compiler of the Windows build: compiles one entry point of a shader source file into the
// ".fx.compiled" file the Direct3D back ends load. Runs under Wine when cross-compiling.
//
//   hlsl_compiler <source.fx> <entry point> <profile> <output file>
//
// Exit code 0 on success; otherwise the compiler's messages go to standard error and no output file is left.
#include <windows.h>

#include <d3dcompiler.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* path, std::vector<char>* contents) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        contents->insert(contents->end(), chunk, chunk + read);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Written to a temporary name and renamed, so an interrupted build never leaves half a shader.
bool WriteFile(const std::string& path, const void* data, size_t size) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return false;
    }
    std::remove(path.c_str());
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: hlsl_compiler <source.fx> <entry point> <profile> <output file>\n");
        return 2;
    }
    const char* sourcePath = argv[1];
    std::vector<char> source;
    if (!ReadFile(sourcePath, &source)) {
        std::fprintf(stderr, "hlsl_compiler: cannot read %s\n", sourcePath);
        return 1;
    }
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    const HRESULT result = D3DCompile(source.data(), source.size(), sourcePath, nullptr, nullptr, argv[2], argv[3],
                                      D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &messages);
    if (messages != nullptr) {
        std::fwrite(messages->GetBufferPointer(), 1, messages->GetBufferSize(), stderr);
        messages->Release();
    }
    if (FAILED(result) || code == nullptr) {
        std::fprintf(stderr, "hlsl_compiler: %s (%s, %s) did not compile: 0x%08lx\n", sourcePath, argv[2], argv[3],
                     static_cast<unsigned long>(result));
        return 1;
    }
    const bool written = WriteFile(argv[4], code->GetBufferPointer(), code->GetBufferSize());
    code->Release();
    if (!written) {
        std::fprintf(stderr, "hlsl_compiler: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
