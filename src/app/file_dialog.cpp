// File choosers run as child processes: fork, then execvp of the argument vector, reading the chosen path from
// the child's standard output.
#include "app/file_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace file_dialog {

namespace {

// Shows a desktop file chooser and hands back the path the user picked. Both entry points first
// look for a chooser on PATH, then build its argument vector, run it and wait until it exits. A
// cancelled dialog, a failed start and a nonzero exit status all end as an empty path with
// unavailable false; only a missing chooser sets that flag. Nothing is cached, so PATH is searched
// again on every call.
constexpr const char* kFilterName = "Data file (.dat)";
constexpr const char* kPattern = "*.dat";

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::string directories(path);
    size_t start = 0;
    // The bound is inclusive so that an empty last entry is tried too: for "/usr/bin:" (9
    // characters) the second pass starts at 9, yields "" and looks in ".".
    while (start <= directories.size()) {
        const size_t end = std::min(directories.find(':', start), directories.size());
        const std::string directory = directories.substr(start, end - start);
        const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Runs the program and returns what it printed on standard output (one line, the line feed dropped) when it
// exits with status 0; empty otherwise. Its standard error goes to /dev/null.
std::string RunAndRead(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (arguments.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers borrow from the caller's strings, which outlive the exec.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The copy made by dup2 is not close-on-exec, so standard output survives execvp while the
        // original pipe ends do not.
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers
        // inherited from the parent, and 127 makes the parent return an empty path.
        _exit(127);
    }
    // If the parent kept its write end open, read would never report end of file. Draining the
    // pipe before waitpid also keeps a child with much output from blocking on a full pipe.
    close(pipeEnds[1]);
    std::string output;
    if (child > 0) {
        char buffer[512];
        for (;;) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    // A failed fork gives -1, which must not reach waitpid, where it means any child.
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

Tool FindTool() {
    if (OnPath("zenity")) {
        return Tool::Zenity;
    }
    return OnPath("kdialog") ? Tool::Kdialog : Tool::None;
}

std::vector<std::string> SaveArguments(Tool tool, const std::string& defaultPath) {
    switch (tool) {
    case Tool::Zenity:
        return {"zenity",
                "--file-selection",
                "--save",
                "--confirm-overwrite",
                "--filename=" + defaultPath,
                std::string("--file-filter=") + kFilterName + " | " + kPattern};
    case Tool::Kdialog:
        // kdialog wants the pattern before the name, the reverse of zenity's order.
        return {"kdialog", "--getsavefilename", defaultPath, std::string(kPattern) + "|" + kFilterName};
    case Tool::None:
        break;
    }
    return {};
}

std::vector<std::string> OpenArguments(Tool tool) {
    switch (tool) {
    case Tool::Zenity:
        return {"zenity", "--file-selection", std::string("--file-filter=") + kFilterName + " | " + kPattern};
    case Tool::Kdialog:
        return {"kdialog", "--getopenfilename", ".", std::string(kPattern) + "|" + kFilterName};
    case Tool::None:
        break;
    }
    return {};
}

Choice ShowSave(const std::string& defaultPath) {
    const Tool tool = FindTool();
    if (tool == Tool::None) {
        return {{}, true};
    }
    return {RunAndRead(SaveArguments(tool, defaultPath)), false};
}

Choice ShowOpen() {
    const Tool tool = FindTool();
    if (tool == Tool::None) {
        return {{}, true};
    }
    std::string path = RunAndRead(OpenArguments(tool));
    // A folder, or a file gone since it was chosen, ends like a cancel.
    if (!IsRegularFile(path)) {
        path.clear();
    }
    return {path, false};
}

} // namespace file_dialog
