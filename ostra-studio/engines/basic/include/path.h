// File-system paths as the application uses them at start-up: joining, existence and the executable's
// directory. POSIX separators. Any thread; each object belongs to one.
#pragma once

#include <string>

namespace obasic {

class Path {
public:
    Path() = default;
    explicit Path(const std::wstring& text) : text(text) {}
    explicit Path(const wchar_t* text) : text(text != nullptr ? text : L"") {}

    // This path joined with other: an absolute other replaces this path; otherwise one '/' is put between
    // them unless this path is empty or already ends in a separator.
    Path Append(const Path& other) const;
    // Whether the entry exists. A missing entry (or a missing directory on the way) is false without a report;
    // any other failure of the query is reported (code 21) and answers false.
    bool Exists() const;
    std::wstring ToString() const { return text; }
    std::string ToUtf8() const; // malformed wide values become U+FFFD

    // The running executable's directory (from /proc/self/exe); empty when it cannot be read. Bytes of the
    // directory's name that are not UTF-8 become U+FFFD.
    static Path GetModuleDirectory();

private:
    std::wstring text;
};

} // namespace obasic
