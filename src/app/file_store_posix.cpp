// The POSIX side of the file store: the data directory under the user's data home, folders, and the system calls
// the shared read and write logic goes through. Any thread.
#include "app/file_store.h"
#include "app/file_store_os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace file_store {

namespace os {

// Supplies the system calls beneath the shared read and write logic, along with path handling and
// the choice of data directory. Failing calls leave their reason in errno, which the shared code
// turns into its error text. A write opens the temporary file, goes through the function table,
// renames over the target and then syncs the parent folder. Files are opened close-on-exec, so
// programs started by the process do not inherit them.
int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int OpenForWriting(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool RegularFileSize(int fd, uint64_t& size) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

ssize_t ReadSome(int fd, void* bytes, size_t count) {
    return read(fd, bytes, count);
}

int CloseFile(int fd) {
    return close(fd);
}

bool MoveOverExisting(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool MoveToFreeName(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folder's own entries, since fsync on the file does not cover the rename.
void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace os

WriteCalls SystemWriteCalls() {
    return WriteCalls{::write, ::fsync, ::close};
}

std::string DefaultDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is ignored in favour of HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/varnholt";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/varnholt";
}

bool EnsureDirectory(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    // The recursion ends at an existing folder, or at "/" or ".", which are their own parents.
    const std::string parent = os::ParentOf(path);
    if (parent != path && !EnsureDirectory(parent)) {
        return false;
    }
    // EEXIST counts as success because another process may create the folder after the stat above.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat also counts a dangling link as taken, so KeepAside does not rename over it.
    return lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return directory + "/" + name;
}

} // namespace file_store
