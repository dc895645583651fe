// Whole-file reader. One thread per object.
#include "kos_file.h"

#include "kos_error_system.h"

#include <limits>

namespace {
constexpr const char* kFileSourceFile = "kos_file";
}

int koFile::Open(const std::string& newPath, int flags) {
    Close();
    path = newPath;
    // Without kRead the file is opened for writing and its old content is discarded.
    std::ios::openmode mode = (flags & kRead) != 0 ? std::ios::in : (std::ios::out | std::ios::trunc);
    if ((flags & kBinary) != 0) {
        mode |= std::ios::binary;
    }
    stream.open(path, mode);
    const int result = stream.is_open() ? koResult::kSuccess : koResult::kOpenFileFailed;
    return koErrorSystem::GetInstance().RaiseError(result, __LINE__, this, kFileSourceFile);
}

void koFile::Close() {
    if (stream.is_open()) {
        stream.close();
    }
    // Error and end-of-file bits from the last use would otherwise carry over to the next one.
    stream.clear();
}

// Leaves the read position at the start, so the next read begins at byte 0. Returns -1 when the
// length can't be measured or exceeds int32_t.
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

int32_t koFile::ReadAtMost(void* destination, int32_t capacity) {
    if (capacity <= 0) {
        return 0;
    }
    stream.read(static_cast<char*>(destination), capacity);
    const int32_t bytesRead = static_cast<int32_t>(stream.gcount());
    // A short read sets the fail and end bits, which would block later reads.
    stream.clear();
    return bytesRead;
}

int32_t koFile::ReadFileToBuffer(void* destination) {
    // A failed length of -1 makes ReadAtMost return 0 without touching destination, which must
    // otherwise hold the whole file.
    return ReadAtMost(destination, GetFileLength());
}

int koFile::ReadFileToString(std::string* text) {
    const int32_t length = GetFileLength();
    if (length < 0) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kOpenFileFailed, __LINE__, this, kFileSourceFile);
    }
    // The length is measured once: a file that grows meanwhile cannot write past the string.
    text->resize(static_cast<size_t>(length));
    // Text mode can deliver fewer bytes than the measured length, so the unused tail is cut off.
    text->resize(static_cast<size_t>(ReadAtMost(text->data(), length)));
    return koResult::kSuccess;
}
