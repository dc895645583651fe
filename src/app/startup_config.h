// What the program needs to know before it opens its window: the command line, the directories read from
// "ostra.conf" beside the executable, and the texts of the start-up failures. No engine state.
#pragma once

#include <string>

// The command line: --frames N (draw N frames, then close as if the window had been closed), --offscreen (no
// display needed: an invisible window, for scripted runs and tests), --help.
struct StartupOptions {
    long frames = -1; // -1: until the window closes
    bool offscreen = false;
    bool help = false;
};

// False with a message for an unknown option or a malformed count.
bool ParseStartupOptions(int argc, const char* const* argv, StartupOptions* options, std::string* error);
const char* StartupUsage();

// Engine and asset directories. Paths are joined as paths: neither needs a trailing separator.
struct StartupDirectories {
    std::wstring engine = L"../dependencies/submodules/ostra-studio/engines/basic";
    std::wstring assets = L"../assets/";

    std::wstring Engine(const wchar_t* name) const;
    std::wstring Asset(const wchar_t* name) const;
};

// The configuration file's text (bytes, UTF-8 on this platform): line 1 the engine directory, line 2 the asset
// directory, each joined to moduleDirectory; a line ending in CR LF loses the CR; missing lines keep the
// defaults. Without a file (exists false) both defaults stay relative to the working directory.
StartupDirectories ParseStartupConfig(const std::string& text, bool exists, const std::wstring& moduleDirectory);
// Reads "ostra.conf" from the executable's directory.
StartupDirectories ReadStartupConfig();

struct StartupMessage {
    std::string title;
    std::string text;
};

// The message for a failed window and device start-up: the code's own text, with the engine's collected
// explanation (errorLog) appended where the text asks for it.
StartupMessage WindowFailureMessage(int code, const std::string& errorLog);
// SDL's message box (when a display is there) and always the same text on standard error.
void ShowStartupMessage(const StartupMessage& message);
// The processor check: the warning shown (start-up goes on) when the processor lacks AVX; empty with AVX.
std::string AvxWarning();
// The warning for a processor without AVX, with its brand string (empty when it reports none).
StartupMessage NoAvxMessage(const std::string& brand);

// True when the video driver was chosen explicitly, or an X11 or Wayland display is there to open a window on.
bool HasDisplay();
