// The Windows side of the file store: UTF-8 paths widened for the system, the working directory as the data
// directory, and the system calls the shared read and write logic goes through; the temporary file replaces the
// old one in one write-through move. Any thread.
#include "app/file_store.h"
#include "app/file_store_os.h"

#include "kos_text_encoding.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace file_store {

namespace {

std::wstring Wide(const std::string& path) {
    return koUtf8ToWide(path);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The C runtime takes counts as unsigned int.
unsigned Chunk(size_t count) {
    return static_cast<unsigned>(std::min<size_t>(count, std::numeric_limits<int>::max()));
}

ssize_t WriteSome(int fd, const void* bytes, size_t count) {
    return _write(fd, bytes, Chunk(count));
}

bool Move(const std::string& from, const std::string& to, DWORD flags) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    errno = EACCES;
    return false;
}

} // namespace

namespace os {

// The runtime refuses to open a folder as access denied; it is told as a folder.
int OpenForReading(const std::string& path) {
    const std::wstring wide = Wide(path);
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        }
    }
    return fd;
}

int OpenForWriting(const std::string& path) {
    return _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool RegularFileSize(int fd, uint64_t& size) {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0) {
        return false;
    }
    if ((info.st_mode & _S_IFREG) == 0) {
        errno = (info.st_mode & _S_IFDIR) != 0 ? EISDIR : ENODEV;
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

ssize_t ReadSome(int fd, void* bytes, size_t count) {
    return _read(fd, bytes, Chunk(count));
}

int CloseFile(int fd) {
    return _close(fd);
}

bool MoveOverExisting(const std::string& from, const std::string& to) {
    return Move(from, to, MOVEFILE_REPLACE_EXISTING);
}

bool MoveToFreeName(const std::string& from, const std::string& to) {
    return Move(from, to, 0);
}

void RemoveFile(const std::string& path) {
    DeleteFileW(Wide(path).c_str());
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

// The write-through move already made the rename durable.
void SyncDirectory(const std::string&) {}

} // namespace os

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
    const std::string parent = os::ParentOf(path);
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

} // namespace file_store
