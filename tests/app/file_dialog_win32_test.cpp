// The Windows save and open dialogs: what the system dialog is asked with, path conversions, the default name,
// and a cancelled dialog under Wine (closed by a helper thread, as a player pressing Cancel would).
#include "app/file_dialog.h"

#include <windows.h>

#include <commdlg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

namespace {

using file_dialog::Request;

// Checks the dialog code in two layers. Requests, path conversions and the default name are
// compared as plain values without opening a window; the last test opens the real save and open
// dialogs and has a second thread cancel them through CancelDialog.
TEST(FileDialogWin32, SaveAndOpenRequests) {
    const Request save = file_dialog::SaveRequest("vnh_manual_save_2026-12-15--01-02-03.dat");
    // The explicit length keeps the embedded nulls, at the first of which the plain constructor
    // would stop: 16 characters, a null, 5 characters and three closing nulls, the last being the
    // literal's own terminator, make 25.
    EXPECT_EQ(save.filter, std::wstring(L"Data file (.dat)\0*.dat\0\0", 25));
    EXPECT_EQ(save.defaultExtension, L"dat");
    EXPECT_EQ(save.initialPath, L"vnh_manual_save_2026-12-15--01-02-03.dat");
    for (unsigned long flag : {OFN_EXPLORER, OFN_NOCHANGEDIR, OFN_HIDEREADONLY, OFN_OVERWRITEPROMPT}) {
        EXPECT_NE(save.flags & flag, 0u) << flag;
    }
    EXPECT_EQ(save.flags & OFN_FILEMUSTEXIST, 0u);

    const Request open = file_dialog::OpenRequest();
    EXPECT_EQ(open.filter, save.filter);
    EXPECT_TRUE(open.initialPath.empty());
    for (unsigned long flag : {OFN_EXPLORER, OFN_NOCHANGEDIR, OFN_HIDEREADONLY, OFN_FILEMUSTEXIST}) {
        EXPECT_NE(open.flags & flag, 0u) << flag;
    }
    EXPECT_EQ(open.flags & OFN_OVERWRITEPROMPT, 0u);
}

TEST(FileDialogWin32, DefaultPathsThatDoNotFitTheBufferAreDroppedNotCut) {
    struct Case {
        std::string path;
        size_t expectedLength; // of the initial path, 0 when dropped
    };
    const Case cases[] = {
        {std::string(Request::kPathCapacity - 1, 'a'), Request::kPathCapacity - 1}, // fits with its terminator
        {std::string(Request::kPathCapacity, 'a'), 0},
        {std::string(200, 'a') + std::string(30, '\xC3') + std::string(30, '\xA9'), 0}, // invalid UTF-8
        {"C:\\saves\\\xC3\xA9t\xC3\xA9.dat", 16}, // two-byte characters: one wide character each
    };
    // Lengths count wide characters, not bytes: the last path is 18 bytes long but gives 16, as
    // each accented letter takes two bytes and one wide character.
    for (const Case& c : cases) {
        EXPECT_EQ(file_dialog::SaveRequest(c.path).initialPath.size(), c.expectedLength) << c.path.size();
    }
}

TEST(FileDialogWin32, PathsRoundTripBetweenUtf8AndUtf16) {
    const std::string path = "C:\\users\\j\xC3\xB6rg\\\xE2\x82\xAC.dat";
    EXPECT_EQ(file_dialog::Widen(path), L"C:\\users\\j\u00F6rg\\\u20AC.dat");
    EXPECT_EQ(file_dialog::Narrow(file_dialog::Widen(path)), path);
    // Text that cannot be converted gives an empty string, not one with replacement characters.
    EXPECT_TRUE(file_dialog::Widen("\xFF").empty());
    EXPECT_TRUE(file_dialog::Narrow(std::wstring(1, static_cast<wchar_t>(0xD800))).empty()); // lone surrogate
}

TEST(FileDialogWin32, DefaultSaveNameCarriesTheLocalTime) {
    const std::regex pattern("vnh_manual_save_\\d{4}-\\d{2}-\\d{2}--\\d{2}-\\d{2}-\\d{2}\\.dat");
    EXPECT_TRUE(std::regex_match(file_dialog::DefaultSaveName(), pattern)) << file_dialog::DefaultSaveName();
}

// Presses Cancel on the first dialog box of this process that appears, like a player would.
BOOL CALLBACK CancelDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // EnumWindows visits the top-level windows of other programs too, hence the process check.
    // #32770 is the class Windows gives its dialog boxes, and a dialog still hidden is left for a
    // later pass.
    if (process == GetCurrentProcessId() && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        reinterpret_cast<std::atomic<bool>*>(found)->store(true);
        // FALSE ends the enumeration, so one pass cancels at most one dialog.
        return FALSE;
    }
    return TRUE;
}

TEST(FileDialogWin32, CancelledDialogsGiveAnEmptyPath) {
    for (bool save : {true, false}) {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        // The dialog call blocks this thread until the dialog closes, so the cancelling has to
        // come from another. It looks every 10 ms, up to 2000 times, which gives the dialog about
        // 20 seconds to appear.
        std::thread player([&] {
            for (int i = 0; i < 2000 && !cancelled && !done; ++i) {
                EnumWindows(CancelDialog, reinterpret_cast<LPARAM>(&cancelled));
                Sleep(10);
            }
        });
        const file_dialog::Choice choice =
            save ? file_dialog::ShowSave(file_dialog::DefaultSaveName()) : file_dialog::ShowOpen();
        // Stops the helper if the dialog call returned without a dialog being found. The join must
        // come before the loop body ends, because the thread uses both flags by reference.
        done = true;
        player.join();
        // Shows that a dialog really appeared, so the empty path comes from the cancel and not
        // from a dialog that never opened.
        EXPECT_TRUE(cancelled) << save;
        EXPECT_TRUE(choice.path.empty()) << save;
        EXPECT_FALSE(choice.unavailable);
    }
}

} // namespace
