// Whole-file reader. One thread per object.
#include "kos_file.h"

#include "kos_error_system.h"

#include <limits>

namespace {
constexpr const char* kSourceFile = "kos_file";
}

int koFile::Open(const std::string& newPath, int flags) {
    Close();
    path = newPath;
    std::ios::openmode mode = (flags & kRead) != 0 ? std::ios::in : (std::ios::out | std::ios::trunc);
    if ((flags & kBinary) != 0) {
        mode |= std::ios::binary;
    }
    stream.open(path, mode);
    const int result = stream.is_open() ? koResult::kSuccess : koResult::kOpenFileFailed;
    return koErrorSystem::GetInstance().RaiseError(result, __LINE__, this, kSourceFile);
}

void koFile::Close() {
    if (stream.is_open()) {
        stream.close();
    }
    stream.clear();
}

int32_t koFile::GetFileLength() {
    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (!stream || end < 0 || end > std::numeric_limits<int32_t>::max()) {
        stream.clear();
        return -1;
    }
    return static_cast<int32_t>(end);
}

int32_t koFile::ReadFileToBuffer(void* destination) {
    const int32_t length = GetFileLength();
    if (length <= 0) {
        return 0;
    }
    stream.read(static_cast<char*>(destination), length);
    const int32_t bytesRead = static_cast<int32_t>(stream.gcount());
    stream.clear();
    return bytesRead;
}

int koFile::ReadFileToString(std::string* text) {
    const int32_t length = GetFileLength();
    if (length < 0) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kOpenFileFailed, __LINE__, this, kSourceFile);
    }
    text->resize(static_cast<size_t>(length));
    text->resize(static_cast<size_t>(ReadFileToBuffer(text->data())));
    return koResult::kSuccess;
}
