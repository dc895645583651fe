// Before the window opens: the command line, the configuration file's directories, the start-up failure texts
// and the file choosers' argument vectors.
#include "app/file_dialog.h"
#include "app/startup_config.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Covers what is settled before a window exists, through functions that turn plain inputs into
// plain results. Tables of cases feed the configuration parser, the failure messages and the
// command-line parser, with SCOPED_TRACE naming the row that failed. The file chooser test checks
// the argument vectors only and starts no program.
TEST(StartupConfigTest, ConfigurationFileLines) {
    struct Case {
        const char* name;
        std::string text;
        bool exists;
        std::wstring engine;
        std::wstring pack; // where "assets.koce" is looked for
    };
    // The first line names the engine directory, the second the asset directory, and a line left
    // out keeps its default. When the file exists, relative paths are joined to /opt/game,
    // defaults included; when it does not, the defaults stay unjoined. "assets" and "assets/" both
    // give /opt/game/assets/assets.koce. In the UTF-8 row the bytes C3 A9 become U+00E9.
    const Case cases[] = {
        {"missing file keeps the defaults, relative to the working directory", "", false,
         L"../dependencies/submodules/ostra-studio/engines/basic", L"../assets/assets.koce"},
        {"one line: the asset directory keeps its default, joined to the executable's", "engine\n", true,
         L"/opt/game/engine", L"/opt/game/../assets/assets.koce"},
        {"CRLF line ends are dropped", "engine\r\nassets/\r\n", true, L"/opt/game/engine",
         L"/opt/game/assets/assets.koce"},
        {"no trailing separator is needed", "engine\nassets", true, L"/opt/game/engine",
         L"/opt/game/assets/assets.koce"},
        {"absolute lines stay as they are", "/usr/share/e\n/srv/a b;c\n", true, L"/usr/share/e",
         L"/srv/a b;c/assets.koce"},
        {"any characters, UTF-8", "e\nd\xC3\xA9j\xC3\xA0 vu\n", true, L"/opt/game/e",
         L"/opt/game/d\u00E9j\u00E0 vu/assets.koce"},
        {"an empty file keeps both defaults, joined", "", true,
         L"/opt/game/../dependencies/submodules/ostra-studio/engines/basic", L"/opt/game/../assets/assets.koce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupDirectories directories = ParseStartupConfig(c.text, c.exists, L"/opt/game");
        EXPECT_EQ(directories.engine, c.engine);
        // Compared through Asset, so the separator between directory and file name is checked as
        // well.
        EXPECT_EQ(directories.Asset(L"assets.koce"), c.pack);
    }
}

TEST(StartupConfigTest, FailureMessagesByCode) {
    struct Case {
        int code;
        const char* title;
        const char* start;
        bool withLog;
    };
    // Codes with no text of their own are shown in hexadecimal: 29 is 1 * 16 + 13, so 0x1d, and 52
    // is 3 * 16 + 4, so 0x34. The two audio codes have their own titles and leave the log out.
    const Case cases[] = {
        {19, "Varnholt failed to start", "There was an issue connecting to the graphics device.", true},
        {22, "Varnholt failed to start", "There was an issue creating the OpenGL swapchain.", true},
        {64, "No Audio Device Found", "Make sure you have at least one audio device connected", false},
        {69, "Audio Device In Use", "Your audio device is currently being used by another application.", false},
        {29, "Varnholt failed to start", "Tell @Pelmorrow about this error code: 0x1d", true},
        {52, "Varnholt failed to start", "Tell @Pelmorrow about this error code: 0x34", true},
    };
    const std::string log = "OpenGL 4.3 core profile is required\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const StartupMessage message = WindowFailureMessage(c.code, log);
        EXPECT_EQ(message.title, c.title);
        // rfind with position 0 can match only at the start of the text, which makes this a prefix
        // test.
        EXPECT_EQ(message.text.rfind(c.start, 0), 0u) << message.text;
        EXPECT_EQ(message.text.find(log) != std::string::npos, c.withLog) << message.text;
    }
    EXPECT_EQ(WindowFailureMessage(255, "").text, "Tell @Pelmorrow about this error code: 0xff");
    EXPECT_NE(NoAvxMessage("").text.find("found on your device []. The program"), std::string::npos);
}

TEST(StartupConfigTest, CommandLine) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        long frames;
        bool offscreen;
    };
    // -1 means no frame limit was given, which keeps it distinct from a valid 0. A number must be
    // used up whole, so "12x" fails, as do a negative count, one too large for long, a missing
    // value and an unknown option.
    const Case cases[] = {
        {{"varnholt"}, true, -1, false},
        {{"varnholt", "--frames", "120"}, true, 120, false},
        {{"varnholt", "--offscreen", "--frames", "0"}, true, 0, true},
        {{"varnholt", "--frames"}, false, -1, false},
        {{"varnholt", "--frames", "12x"}, false, -1, false},
        {{"varnholt", "--frames", "-3"}, false, -1, false},
        {{"varnholt", "--frames", "99999999999999999999"}, false, -1, false},
        {{"varnholt", "--window"}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args.back() : "none");
        StartupOptions options;
        std::string error;
        EXPECT_EQ(ParseStartupOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error), c.ok);
        // The error text is set exactly when parsing fails.
        EXPECT_EQ(error.empty(), c.ok);
        // Options are compared only after success, so the frames and offscreen values in failing
        // rows are never looked at.
        if (c.ok) {
            EXPECT_EQ(options.frames, c.frames);
            EXPECT_EQ(options.offscreen, c.offscreen);
        }
    }
}

// The path travels as one argument whatever it holds: nothing is ever given to a shell.
TEST(FileDialogTest, ArgumentVectorsKeepThePathWhole) {
    // Spaces, a semicolon, $( ) and backticks would each be split or run by a shell; here they
    // must come through unchanged.
    const std::string hostile = "/tmp/a b; rm -rf ~ $(x) `y`.dat";
    const std::vector<std::string> zenity = file_dialog::SaveArguments(file_dialog::Tool::Zenity, hostile);
    ASSERT_FALSE(zenity.empty());
    EXPECT_EQ(zenity[0], "zenity");
    // Option and path form one element, so the spaces in the path cannot split it.
    EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--filename=" + hostile), zenity.end());
    EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--confirm-overwrite"), zenity.end());
    const std::vector<std::string> kdialog = file_dialog::SaveArguments(file_dialog::Tool::Kdialog, hostile);
    // The whole vector is compared because order counts: the start path and the filter are
    // positional arguments.
    EXPECT_EQ(kdialog, (std::vector<std::string>{"kdialog", "--getsavefilename", hostile, "*.dat|Data file (.dat)"}));
    // An empty vector tells the caller that there is no chooser to run.
    EXPECT_TRUE(file_dialog::SaveArguments(file_dialog::Tool::None, hostile).empty());
    EXPECT_TRUE(file_dialog::OpenArguments(file_dialog::Tool::None).empty());

    const std::string name = file_dialog::DefaultSaveName();
    EXPECT_EQ(name.rfind("vnh_manual_save_", 0), 0u);
    // The name contains the current time, so only its prefix and length can be fixed: 16
    // characters of prefix, 20 of date and time and 4 of extension make 40. Unpadded fields would
    // change the length.
    EXPECT_EQ(name.size(), std::string("vnh_manual_save_2026-12-14--19-20-00.dat").size());
}

} // namespace
