// The save and open file dialogs: a desktop file chooser (zenity, else kdialog) started with an argument vector,
// never through a shell. Modal: the calling thread waits. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace file_dialog {

enum class Tool { None, Zenity, Kdialog };

struct Choice {
    std::string path;         // empty when cancelled or when no chooser exists
    bool unavailable = false; // neither chooser is installed
};

// The first chooser found on PATH.
Tool FindTool();
// The chooser's argument vectors (argv[0] first). The save dialog starts at defaultPath and asks before
// overwriting; both offer "Data file (.dat)" with the pattern "*.dat".
std::vector<std::string> SaveArguments(Tool tool, const std::string& defaultPath);
std::vector<std::string> OpenArguments(Tool tool);
// The chosen path, or empty (cancelled, no chooser). The open dialog accepts only an existing regular file.
Choice ShowSave(const std::string& defaultPath);
Choice ShowOpen();
// "vnh_manual_save_" + local time as "%Y-%m-%d--%H-%M-%S" + ".dat".
std::string DefaultSaveName();

} // namespace file_dialog
