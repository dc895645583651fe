// The few file calls that differ between the systems, under the shared read, write and keep-aside logic of
// file_store.cpp. Each call reports failure the C library's way: -1 or false with errno set.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace file_store::os {

int OpenForReading(const std::string& path);
// Creates or truncates the file for writing.
int OpenForWriting(const std::string& path);
// The size of the open file; false when it is not a regular file (errno EISDIR for a folder, ENODEV for any
// other kind).
bool RegularFileSize(int fd, uint64_t& size);
ssize_t ReadSome(int fd, void* bytes, size_t count);
int CloseFile(int fd);
// Moves `from` to `to`, replacing what is there, durably where the system offers it.
bool MoveOverExisting(const std::string& from, const std::string& to);
// Moves `from` to the free name `to`.
bool MoveToFreeName(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// The folder holding `path` ("." for a bare name; a root is its own parent).
std::string ParentOf(const std::string& path);
// Makes a finished move durable where the system needs it; a failure loses nothing written, so it is silent.
void SyncDirectory(const std::string& directory);

} // namespace file_store::os
