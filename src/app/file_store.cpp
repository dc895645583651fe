// Whole-file reads and crash-safe whole-file writes (temporary file, flush, replacing move), over the system
// calls of file_store_posix.cpp or file_store_win32.cpp. Any thread.
#include "app/file_store.h"

#include "app/file_store_os.h"

#include <cerrno>
#include <cstring>

namespace file_store {

namespace {

std::string ErrorText(const char* what, const std::string& path, int code) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(code);
}

// Closes a file that could not be read and leaves errno at the reason.
ReadResult FailedRead(int fd, int code) {
    os::CloseFile(fd);
    errno = code;
    return ReadResult::Failed;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    const int fd = os::OpenForReading(path);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    uint64_t size = 0;
    if (!os::RegularFileSize(fd, size)) {
        return FailedRead(fd, errno);
    }
    if (size > maxBytes) {
        return FailedRead(fd, EFBIG);
    }
    std::vector<uint8_t> content(static_cast<size_t>(size));
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t got = os::ReadSome(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return FailedRead(fd, got < 0 ? errno : EIO); // a file that shrank while it was read
        }
        done += static_cast<size_t>(got);
    }
    os::CloseFile(fd);
    bytes = std::move(content);
    return ReadResult::Ok;
}

bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, size_t length, std::string& error,
                        const WriteCalls& calls) {
    const std::string directory = os::ParentOf(path);
    errno = 0;
    if (!EnsureDirectory(directory)) {
        const int code = errno != 0 ? errno : EACCES;
        error = ErrorText("cannot create the folder", directory, code);
        errno = code;
        return false;
    }
    // A first save goes through the temporary file too: a kill part-way must never leave a torn file under the
    // final name, where the next start would read it as a save.
    const std::string target = path + ".tmp";
    const int fd = os::OpenForWriting(target);
    if (fd < 0) {
        const int code = errno;
        error = ErrorText("cannot create", target, code);
        errno = code;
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
    if (failure == 0 && !os::MoveOverExisting(target, path)) {
        failure = errno;
    }
    if (failure != 0) {
        os::RemoveFile(target);
        error = ErrorText("cannot write", path, failure);
        errno = failure;
        return false;
    }
    os::SyncDirectory(directory);
    return true;
}

std::string CauseText(int code) {
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission was denied";
    case EISDIR:
        return "it is a folder, not a file";
    case ENODEV:
        return "it is not a regular file";
    case EFBIG:
        return "it is larger than the " + std::to_string(kMaxFileBytes >> 20) + " MB a saved file may have";
    default:
        return std::strerror(code);
    }
}

std::string KeepAside(const std::string& path) {
    for (int n = 1; n <= 100; ++n) {
        const std::string candidate = path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
        if (!Exists(candidate)) {
            return os::MoveToFreeName(path, candidate) ? candidate : std::string();
        }
    }
    return {};
}

} // namespace file_store
