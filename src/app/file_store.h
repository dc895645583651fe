// Whole-file reads and crash-safe whole-file writes in the game's data directory. Thread-safe: no shared state;
// two writers must not write the same path at the same time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace file_store {

constexpr size_t kMaxFileBytes = size_t{64} << 20; // larger files are refused as damaged

// The system calls that a write goes through; tests replace them to inject failures.
struct WriteCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*fsync)(int fd);
    int (*close)(int fd);
};
WriteCalls SystemWriteCalls();

enum class ReadResult { Ok, Missing, Failed };

// "$XDG_DATA_HOME/varnholt", else "$HOME/.local/share/varnholt"; on Windows the working directory. Not created here.
std::string DefaultDataDirectory();
// Creates the directory and its parents as needed. True when it exists afterwards.
bool EnsureDirectory(const std::string& path);
bool Exists(const std::string& path);
// `directory` joined with `name`; an absolute `name` is returned as it is.
std::string Join(const std::string& directory, const std::string& name);

// Reads the whole file. Missing: no such file. Failed: it exists but could not be read whole, or it is not a
// regular file, or it is larger than `maxBytes`; errno then says why (EISDIR a folder, ENODEV another kind of
// file that is not a regular one, EFBIG too large, else the system's own code).
ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = kMaxFileBytes);

// Writes `length` bytes as the file's whole content. Nothing appears at `path` until "<path>.tmp" holds every
// byte, flushed to disk and closed; it then becomes `path` in one rename, so `path` is missing, old or whole,
// never torn, new files included. On any failure the temporary file is removed, an existing file keeps its old
// bytes, the result is false, `error` says why and errno holds the system's code for it.
bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, size_t length, std::string& error,
                        const WriteCalls& calls = SystemWriteCalls());

// What a failed read or write's errno means, in words for the player ("the disk is full"); unknown codes in the
// system's own words.
std::string CauseText(int code);

// Renames an existing file to the first free "<path>.unreadable", "<path>.unreadable.2", ... and returns the
// new path; empty when that failed.
std::string KeepAside(const std::string& path);

} // namespace file_store
