// Whole-file reads and crash-safe whole-file writes on Windows: UTF-8 paths widened for the system, the
// temporary file flushed and moved over the old one in one replacing move. Any thread.
#include "app/file_store.h"

#include "kos_text_encoding.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace file_store {

namespace {

std::wstring Wide(const std::string& path) {
    return koUtf8ToWide(path);
}

std::string ErrorText(const char* what, const std::string& path, int code) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(code);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        return ".";
    }
    // "C:\" and "\" are roots: their parent is themselves.
    if (slash == 0 || (slash == 2 && path[1] == ':')) {
        return path.substr(0, slash + 1);
    }
    return path.substr(0, slash);
}

ssize_t WriteSome(int fd, const void* bytes, size_t count) {
    const auto chunk = static_cast<unsigned>(std::min<size_t>(count, std::numeric_limits<int>::max()));
    return _write(fd, bytes, chunk);
}

} // namespace

WriteCalls SystemWriteCalls() {
    return WriteCalls{WriteSome, _commit, _close};
}

// The working directory, as the game has always kept its files on Windows.
std::string DefaultDataDirectory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, directory.data());
    if (length == 0 || written == 0 || written >= length) {
        return ".";
    }
    directory.resize(written);
    return koWideToUtf8(directory);
}

bool EnsureDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const std::string parent = ParentOf(path);
    if (parent != path && !EnsureDirectory(parent)) {
        return false;
    }
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Join(const std::string& directory, const std::string& name) {
    const bool absolute = !name.empty() && (IsSeparator(name[0]) || (name.size() > 1 && name[1] == ':'));
    return absolute ? name : directory + "/" + name;
}

ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    const int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFREG) == 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        _close(fd);
        return ReadResult::Failed;
    }
    std::vector<uint8_t> content(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < content.size()) {
        const auto chunk = static_cast<unsigned>(std::min<size_t>(content.size() - done, 1u << 30));
        const int got = _read(fd, content.data() + done, chunk);
        if (got <= 0) {
            _close(fd);
            return ReadResult::Failed;
        }
        done += static_cast<size_t>(got);
    }
    _close(fd);
    bytes = std::move(content);
    return ReadResult::Ok;
}

bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, size_t length, std::string& error,
                        const WriteCalls& calls) {
    const std::string directory = ParentOf(path);
    if (!EnsureDirectory(directory)) {
        error = ErrorText("cannot create the folder", directory, errno != 0 ? errno : EACCES);
        return false;
    }
    const bool replacing = Exists(path);
    const std::string target = replacing ? path + ".tmp" : path;
    const int fd =
        _wopen(Wide(target).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error = ErrorText("cannot create", target, errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < length && failure == 0) {
        const ssize_t wrote = calls.write(fd, bytes + done, length - done);
        if (wrote <= 0) {
            failure = wrote < 0 ? errno : ENOSPC;
        } else {
            done += static_cast<size_t>(wrote);
        }
    }
    if (failure == 0 && calls.fsync(fd) != 0) {
        failure = errno;
    }
    if (calls.close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && replacing &&
        MoveFileExW(Wide(target).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
            0) {
        failure = EACCES;
    }
    if (failure != 0) {
        DeleteFileW(Wide(target).c_str());
        error = ErrorText("cannot write", path, failure);
        return false;
    }
    return true;
}

std::string KeepAside(const std::string& path) {
    for (int n = 1; n <= 100; ++n) {
        const std::string candidate = path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
        if (!Exists(candidate)) {
            return MoveFileExW(Wide(path).c_str(), Wide(candidate).c_str(), MOVEFILE_WRITE_THROUGH) != 0
                       ? candidate
                       : std::string();
        }
    }
    return {};
}

} // namespace file_store
