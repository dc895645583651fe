// Whole-file reads and crash-safe whole-file writes (temporary file, flush, rename). Any thread.
#include "app/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace file_store {

namespace {

std::string ErrorText(const char* what, const std::string& path, int code) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(code);
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a finished rename durable; a failure here loses nothing already written, so it is not reported.
void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

WriteCalls SystemWriteCalls() {
    return WriteCalls{::write, ::fsync, ::close};
}

std::string DefaultDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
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
    const std::string parent = ParentOf(path);
    if (parent != path && !EnsureDirectory(parent)) {
        return false;
    }
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return directory + "/" + name;
}

ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return ReadResult::Failed;
    }
    std::vector<uint8_t> content(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t got = read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            close(fd);
            return ReadResult::Failed;
        }
        done += static_cast<size_t>(got);
    }
    close(fd);
    bytes = std::move(content);
    return ReadResult::Ok;
}

bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, size_t length, std::string& error,
                        const WriteCalls& calls) {
    const std::string directory = ParentOf(path);
    if (!EnsureDirectory(directory)) {
        error = ErrorText("cannot create the folder", directory, errno);
        return false;
    }
    const bool replacing = Exists(path);
    const std::string target = replacing ? path + ".tmp" : path;
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrorText("cannot create", target, errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < length && failure == 0) {
        const ssize_t wrote = calls.write(fd, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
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
    if (failure == 0 && replacing && rename(target.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        unlink(target.c_str());
        error = ErrorText("cannot write", path, failure);
        return false;
    }
    SyncDirectory(directory);
    return true;
}

std::string KeepAside(const std::string& path) {
    for (int n = 1; n <= 100; ++n) {
        const std::string candidate = path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
        if (!Exists(candidate)) {
            return rename(path.c_str(), candidate.c_str()) == 0 ? candidate : std::string();
        }
    }
    return {};
}

} // namespace file_store
