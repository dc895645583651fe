// Command line, configuration file and start-up failure texts.
#include "app/startup_config.h"

#include "kos_text_encoding.h"
#include "path.h"

#include <cpuid.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <SDL2/SDL.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kConfigFailedTitle = "Varnholt failed to start";
#ifdef _WIN32
constexpr const char* kSwapChainApi = "D3D11";
#else
constexpr const char* kSwapChainApi = "OpenGL"; // the renderer that stands in for it
#endif
// Ends in 0x because HexText gives bare digits.
constexpr const char* kReportPrefix = "Tell @Pelmorrow about this error code: 0x";

// The cast to unsigned makes a negative code print as its two's complement: 26 gives "1a", -1
// gives "ffffffff". Eight digits and the terminator fit the buffer easily.
std::string HexText(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(code));
    return text;
}

// Reads one line; a CR before the LF is dropped. False at the end of the text.
bool NextLine(std::istringstream& in, std::string* line) {
    // A last line without an LF still counts as a line; getline fails only when nothing is left to
    // extract.
    if (!std::getline(in, *line)) {
        return false;
    }
    if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

} // namespace

// Options are stored as they are met, so after a failure *options may already hold the earlier
// ones. When --frames is repeated the last count wins. *error is written only on failure.
bool ParseStartupOptions(int argc, const char* const* argv, StartupOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--frames") == 0) {
            if (i + 1 >= argc) {
                *error = "--frames needs a count";
                return false;
            }
            // Advancing i here consumes the count, so the loop does not take it for an option of
            // its own.
            const char* count = argv[++i];
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an older ERANGE
            // would make a good count look bad.
            errno = 0;
            const long frames = std::strtol(count, &end, 10);
            // end == count catches text with no digits, such as "" or "abc"; a character left at
            // *end catches "12x". Negative counts are refused too, since -1 in StartupOptions
            // means no limit. "0" is accepted.
            if (end == count || *end != '\0' || frames < 0 || errno == ERANGE) {
                *error = std::string("--frames needs a whole number of frames, not \"") + count + "\"";
                return false;
            }
            options->frames = frames;
        } else if (std::strcmp(arg, "--offscreen") == 0) {
            options->offscreen = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
        } else {
            *error = std::string("unknown option \"") + arg + "\"";
            return false;
        }
    }
    return true;
}

const char* StartupUsage() {
    return "Usage: varnholt [--frames N] [--offscreen]\n"
           "  --frames N    draw N frames, then close the game as if its window had been closed\n"
           "  --offscreen   run without a display (an invisible window; for scripted runs)\n";
}

std::wstring StartupDirectories::Engine(const wchar_t* name) const {
    return obasic::Path(engine).Append(obasic::Path(name)).ToString();
}

std::wstring StartupDirectories::Asset(const wchar_t* name) const {
    return obasic::Path(assets).Append(obasic::Path(name)).ToString();
}

// Starts from the defaults and replaces only the lines present, then joins both to
// moduleDirectory. With a file that holds just an engine line, assets is still "../assets/", but
// now taken from moduleDirectory rather than from the working directory.
StartupDirectories ParseStartupConfig(const std::string& text, bool exists, const std::wstring& moduleDirectory) {
    StartupDirectories directories;
    if (!exists) {
        return directories;
    }
    std::istringstream in(text);
    std::string line;
    // An empty line is not a missing one: it replaces the default with an empty name, whereas an
    // empty file keeps both defaults.
    if (NextLine(in, &line)) {
        directories.engine = koUtf8ToWide(line);
    }
    if (NextLine(in, &line)) {
        directories.assets = koUtf8ToWide(line);
    }
    const obasic::Path module(moduleDirectory);
    directories.engine = module.Append(obasic::Path(directories.engine)).ToString();
    directories.assets = module.Append(obasic::Path(directories.assets)).ToString();
    return directories;
}

StartupDirectories ReadStartupConfig() {
    const std::wstring module = obasic::Path::GetModuleDirectory().ToString();
    const obasic::Path file = obasic::Path(module).Append(obasic::Path(L"ostra.conf"));
    // Binary mode hands the bytes over unchanged, so NextLine deals with CR LF the same way on
    // each platform.
    std::ifstream in(file.ToUtf8(), std::ios::binary);
    if (!in) {
        return ParseStartupConfig("", false, module);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseStartupConfig(text.str(), true, module);
}

// Codes 19 and 22 put the error log after a fixed text. The two audio codes, 64 and 69, leave the
// log out because their text already tells the player what to do. Any other code is shown as a
// number, 26 as "0x1a", with the log below it if there is one.
StartupMessage WindowFailureMessage(int code, const std::string& errorLog) {
    constexpr const char* kLogIntro =
        " Please see the error log below and consider reporting this issue to @Pelmorrow:\n\n";
    switch (code) {
    case 19:
        return {kConfigFailedTitle,
                std::string("There was an issue connecting to the graphics device.") + kLogIntro + errorLog};
    case 22:
        return {kConfigFailedTitle,
                std::string("There was an issue creating the ") + kSwapChainApi + " swapchain." + kLogIntro + errorLog};
    case 64:
        return {"No Audio Device Found",
                "Make sure you have at least one audio device connected to your computer before starting the game."};
    case 69:
        return {"Audio Device In Use",
                "Your audio device is currently being used by another application. Please close the program "
                "currently using the device exclusively or use a different primary device."};
    default: {
        std::string text = kReportPrefix + HexText(code);
        if (!errorLog.empty()) {
            text += "\n\n" + errorLog;
        }
        return {kConfigFailedTitle, text};
    }
    }
}

// Standard error comes first, so the text is out before the box blocks, and also where no box can
// be opened.
void ShowStartupMessage(const StartupMessage& message) {
    std::fprintf(stderr, "%s\n%s\n", message.title.c_str(), message.text.c_str());
#ifdef _WIN32
    // Game text is single-byte (Windows-1252): the narrow-character box shows it as it is.
    MessageBoxA(nullptr, message.text.c_str(), message.title.c_str(), MB_OK | MB_ICONERROR);
#else
    if (HasDisplay()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, message.title.c_str(), message.text.c_str(), nullptr);
    }
#endif
}

bool HasDisplay() {
    // A variable that is set but empty counts as unset. The value itself is not examined, so any
    // non-empty SDL_VIDEODRIVER gives true.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

StartupMessage NoAvxMessage(const std::string& brand) {
    return {"No AVX Support", "Varnholt requires CPUs with AVX support. No AVX support was found on your device [" +
                                  brand +
                                  "]. The program may not work correctly or stop abruptly once you close this dialog."};
}

std::string AvxWarning() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 when the processor does not offer leaf 1; that is treated like a
    // missing AVX bit and leads to the warning.
    if (__get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_AVX) != 0) {
        return {};
    }
    std::string brand;
    // The brand string is spread over leaves 0x80000002 to 0x80000004, so the highest extended
    // leaf must be at least the last of them. Otherwise brand stays empty and the message shows
    // "[]".
    if (__get_cpuid_max(0x80000000, nullptr) > 0x80000003) {
        for (unsigned leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
            // Each leaf yields 16 bytes of text in the register order eax, ebx, ecx, edx, 48 bytes
            // in all.
            unsigned r[4] = {};
            __get_cpuid(leaf, &r[0], &r[1], &r[2], &r[3]);
            brand.append(reinterpret_cast<const char*>(r), sizeof r);
        }
        // Without this cut the null padding would stay inside the message, and printing it through
        // c_str() would stop right after the brand. A 20-character brand shrinks from 48 bytes to
        // 20.
        brand = brand.c_str(); // up to the terminator
    }
    return NoAvxMessage(brand).text;
}
