// The system's save and open dialogs on Windows, with paths in UTF-8 on our side and UTF-16 on the system's.
#include "app/file_dialog.h"

#include <windows.h>

#include <commdlg.h>

#include <vector>

namespace file_dialog {

namespace {

// "Data file (.dat)" with the pattern "*.dat"; the list ends with an empty pair.
const std::wstring kFilter(L"Data file (.dat)\0*.dat\0\0", 25);
constexpr const wchar_t* kDefaultExtension = L"dat";
constexpr DWORD kCommonFlags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

// Runs the dialog; the chosen path, or empty when cancelled or failed.
std::string Run(const Request& request, bool save) {
    std::vector<wchar_t> path(Request::kPathCapacity, L'\0');
    request.initialPath.copy(path.data(), path.size() - 1);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFilter = request.filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt = request.defaultExtension.c_str();
    dialog.Flags = request.flags;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (chosen == 0) {
        return {};
    }
    path.back() = L'\0';
    return Narrow(path.data());
}

} // namespace

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int count =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (count <= 0) {
        return {};
    }
    std::wstring result(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), result.data(),
                        count);
    return result;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), result.data(), bytes,
                        nullptr, nullptr);
    return result;
}

Request SaveRequest(const std::string& defaultPath) {
    Request request;
    request.filter = kFilter;
    request.defaultExtension = kDefaultExtension;
    request.flags = kCommonFlags | OFN_OVERWRITEPROMPT;
    // A default that does not fit the buffer would come back cut to another name: start empty instead.
    std::wstring initial = Widen(defaultPath);
    if (initial.size() < Request::kPathCapacity) {
        request.initialPath = std::move(initial);
    }
    return request;
}

Request OpenRequest() {
    Request request;
    request.filter = kFilter;
    request.defaultExtension = kDefaultExtension;
    request.flags = kCommonFlags | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return request;
}

Choice ShowSave(const std::string& defaultPath) {
    return {Run(SaveRequest(defaultPath), true), false};
}

Choice ShowOpen() {
    const std::string path = Run(OpenRequest(), false);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
    const bool regularFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return {regularFile ? path : std::string(), false};
}

} // namespace file_dialog
