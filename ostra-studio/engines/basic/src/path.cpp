// File-system paths: joining, existence and the executable's directory. Any thread.
#include "path.h"

#include "kos_error_system.h"
#include "kos_text_encoding.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace obasic {

// The file system is worked on with UTF-8 paths: std::filesystem's own wide conversions throw on malformed text.
Path Path::Append(const Path& other) const {
    return Path(koUtf8ToWide((std::filesystem::path(ToUtf8()) / std::filesystem::path(other.ToUtf8())).string()));
}

bool Path::Exists() const {
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::path(ToUtf8()), error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        koErrorSystem::GetInstance().RaiseError(koResult::kPlatformCallFailed, __LINE__, nullptr, "path", "exists");
        return false;
    }
    return exists;
}

std::string Path::ToUtf8() const {
    return koWideToUtf8(text);
}

Path Path::GetModuleDirectory() {
#ifdef _WIN32
    std::wstring module(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()))) == module.size() &&
           module.size() < 32768) {
        module.resize(module.size() * 2); // the name was cut short: ask again with more room
    }
    if (length == 0 || length == module.size()) {
        return Path();
    }
    module.resize(length);
    return Path(module.substr(0, module.find_last_of(L"\\/")));
#else
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Path();
    }
    return Path(koUtf8ToWide(executable.parent_path().string()));
#endif
}

} // namespace obasic
