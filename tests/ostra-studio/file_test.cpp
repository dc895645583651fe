// Whole-file reader: opening, length and reading, and the code for files that cannot be opened.
#include "kos_error_system.h"
#include "kos_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(File, ReadsWholeFileAndReportsOpenFailures) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "kos_file_test";
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "shader \xC3\xA9.glsl").string(); // UTF-8 name
    const std::string content = std::string("#version 430\n\0binary", 21);
    std::ofstream(path, std::ios::binary) << content;

    koFile file;
    EXPECT_STREQ(file.GetTypeName(), "FILE");
    ASSERT_EQ(file.Open(path, koFile::kRead | koFile::kBinary), koResult::kSuccess);
    EXPECT_EQ(file.GetPath(), path);
    EXPECT_EQ(file.GetFileLength(), 21);
    std::string buffer(21, 'x');
    EXPECT_EQ(file.ReadFileToBuffer(buffer.data()), 21);
    EXPECT_EQ(buffer, content);
    std::string text;
    EXPECT_EQ(file.ReadFileToString(&text), koResult::kSuccess); // reads again from the start
    EXPECT_EQ(text, content);

    koFile missing;
    EXPECT_EQ(missing.Open((directory / "absent.glsl").string(), koFile::kRead), koResult::kOpenFileFailed);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.ReadFileToString(&text), koResult::kOpenFileFailed);
    file.Close(); // Windows deletes no file that is still open
    std::filesystem::remove_all(directory);
}

} // namespace
