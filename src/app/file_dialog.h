// The save and open file dialogs: on Linux a desktop file chooser (zenity, else kdialog) started with an argument
// vector, never through a shell; on Windows the system's own dialogs. Modal: the calling thread waits. Main
// thread only.
#pragma once

#include <string>
#include <vector>

namespace file_dialog {

struct Choice {
    std::string path;         // empty when cancelled or when no chooser exists
    bool unavailable = false; // no chooser is installed (Linux only)
};

// The chosen path, or empty (cancelled, no chooser). The save dialog starts at defaultPath and asks before
// overwriting; the open dialog accepts only an existing regular file. Both offer "Data file (.dat)" with the
// pattern "*.dat".
Choice ShowSave(const std::string& defaultPath);
Choice ShowOpen();
// "vnh_manual_save_" + local time as "%Y-%m-%d--%H-%M-%S" + ".dat".
std::string DefaultSaveName();

#ifdef _WIN32
// What the system dialog is asked with: the filter pairs (double-terminated), the path buffer's first contents,
// the default extension and the option bits.
struct Request {
    static constexpr size_t kPathCapacity = 260; // characters of the path buffer, terminator included

    std::wstring filter;
    std::wstring initialPath; // fits the path buffer; a longer default is dropped, not cut
    std::wstring defaultExtension;
    unsigned long flags = 0;
};
Request SaveRequest(const std::string& defaultPath);
Request OpenRequest();
// UTF-8 and UTF-16 conversions of paths; invalid input gives an empty result.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
#else
enum class Tool { None, Zenity, Kdialog };

// The first chooser found on PATH.
Tool FindTool();
// The chooser's argument vectors (argv[0] first). The save dialog starts at defaultPath and asks before
// overwriting; both offer "Data file (.dat)" with the pattern "*.dat".
std::vector<std::string> SaveArguments(Tool tool, const std::string& defaultPath);
std::vector<std::string> OpenArguments(Tool tool);
#endif

} // namespace file_dialog
