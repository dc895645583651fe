// File-system paths on POSIX: joining, existence and the executable's directory. Any thread.
#include "path.h"

#include "kos_error_system.h"

#include <filesystem>
#include <system_error>

namespace obasic {

std::string WideToUtf8(const std::wstring& text) {
    const std::u8string utf8 = std::filesystem::path(text).u8string();
    return std::string(utf8.begin(), utf8.end());
}

Path Path::Append(const Path& other) const {
    return Path((std::filesystem::path(text) / std::filesystem::path(other.text)).wstring());
}

bool Path::Exists() const {
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::path(text), error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        koErrorSystem::GetInstance().RaiseError(koResult::kPlatformCallFailed, __LINE__, nullptr, "path", "exists");
        return false;
    }
    return exists;
}

std::string Path::ToUtf8() const {
    return WideToUtf8(text);
}

Path Path::GetModuleDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Path();
    }
    return Path(executable.parent_path().wstring());
}

} // namespace obasic
