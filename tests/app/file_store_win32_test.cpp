// The file store on Windows: a UTF-8 folder name reaches the system intact, a write replaces the old file in one
// move and leaves no temporary behind, reads refuse folders and oversized files, a damaged file is kept aside, and
// failures come with the cause told to the player.
#include "app/file_store.h"

#include "kos_text_encoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, its name outside ASCII.
std::string FreshFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, base);
    return koWideToUtf8(std::wstring(base, length)) + "vnh_store_\xc3\xa9t\xc3\xa9_" +
           std::to_string(GetCurrentProcessId()) + "/saves";
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::string error;
    const bool written = file_store::WriteFileReplacing(path, bytes.data(), bytes.size(), error);
    EXPECT_TRUE(written) << error;
    return written;
}

TEST(FileStoreWin32, WritesReplaceReadsCheckAndDamagedFilesGoAside) {
    const std::string folder = FreshFolder();
    const std::string path = file_store::Join(folder, "vnh_base.dat");
    ASSERT_TRUE(Write(path, Bytes{1, 2, 3}));
    ASSERT_TRUE(Write(path, Bytes{4, 5}));
    EXPECT_FALSE(file_store::Exists(path + ".tmp"));

    Bytes bytes;
    EXPECT_EQ(file_store::ReadWholeFile(path, bytes), file_store::ReadResult::Ok);
    EXPECT_EQ(bytes, (Bytes{4, 5}));
    EXPECT_EQ(file_store::ReadWholeFile(path, bytes, 1), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::ReadWholeFile(folder, bytes), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::ReadWholeFile(folder + "/none.dat", bytes), file_store::ReadResult::Missing);

    EXPECT_EQ(file_store::KeepAside(path), path + ".unreadable");
    ASSERT_TRUE(Write(path, Bytes{6}));
    EXPECT_EQ(file_store::KeepAside(path), path + ".unreadable.2");
    EXPECT_FALSE(file_store::Exists(path));
    EXPECT_EQ(file_store::ReadWholeFile(path + ".unreadable", bytes), file_store::ReadResult::Ok);
    EXPECT_EQ(bytes, (Bytes{4, 5}));
}

TEST(FileStoreWin32, AFailedWriteKeepsTheOldBytesAndRemovesTheTemporary) {
    const std::string path = file_store::Join(FreshFolder(), "vnh_wirevale.dat");
    ASSERT_TRUE(Write(path, Bytes{7, 7, 7}));
    file_store::WriteCalls failing = file_store::SystemWriteCalls();
    failing.write = [](int, const void*, size_t) -> ssize_t { return 0; }; // a full disk
    std::string error;
    const Bytes fresh{9};
    EXPECT_FALSE(file_store::WriteFileReplacing(path, fresh.data(), fresh.size(), error, failing));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(file_store::Exists(path + ".tmp"));
    Bytes bytes;
    EXPECT_EQ(file_store::ReadWholeFile(path, bytes), file_store::ReadResult::Ok);
    EXPECT_EQ(bytes, (Bytes{7, 7, 7}));
}

// What the player is told of a failed read or write comes from the failure itself, not from a later call.
TEST(FileStoreWin32, FailuresLeaveTheirCauseForThePlayer) {
    const std::string folder = FreshFolder();
    const std::string path = file_store::Join(folder, "vnh_base.dat");
    ASSERT_TRUE(Write(path, Bytes{1, 2, 3}));
    Bytes bytes;
    ASSERT_EQ(file_store::ReadWholeFile(folder, bytes), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::CauseText(errno), "it is a folder, not a file");
    ASSERT_EQ(file_store::ReadWholeFile(path, bytes, 2), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::CauseText(errno).rfind("it is larger than", 0), 0u) << file_store::CauseText(errno);

    file_store::WriteCalls failing = file_store::SystemWriteCalls();
    failing.write = [](int, const void*, size_t) -> ssize_t { return 0; }; // no progress: a full disk
    std::string error;
    const Bytes fresh{9};
    ASSERT_FALSE(file_store::WriteFileReplacing(path, fresh.data(), fresh.size(), error, failing));
    EXPECT_EQ(file_store::CauseText(errno), "the disk is full");
}

} // namespace
