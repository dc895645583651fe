// Running the generator: two runs give byte-identical output, equal to the build's, and a missing font is
// reported by name with a failing exit code.
#include "../ostra-studio/scene_file_fixtures.h"
#include "generated_assets.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one run of the generator leaves for a test to judge, apart from the files it writes.
struct RunResult {
    // Stays -1 when the shell could not be started or the command did not exit normally.
    int exitCode = -1;
    std::string errors; // standard error
};

// Runs the generator into directory with the given font folder.
RunResult RunGenerator(const std::string& directory, const std::string& fontDirectory) {
    const std::string errorFile = directory + "/errors.txt";
    // The single quotes keep paths with spaces whole, so no path here may itself contain one. The
    // shell opens the error file before the generator starts, so the directory must already exist.
    const std::string command = std::string("'") + VNH_ASSETGEN + "' '" + directory + "/assets' '" + fontDirectory +
                                "' '" + directory + "/font_tables.cpp' 2>'" + errorFile + "'";
    RunResult result;
    const int status = std::system(command.c_str());
    // The status packs more than the exit code: on Linux an exit with 3 comes back as 768, which
    // WEXITSTATUS turns into 3 again.
    result.exitCode = (status >= 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> errors = scene_fixtures::ReadBytes(errorFile);
    result.errors.assign(errors.begin(), errors.end());
    return result;
}

// Every regular file below directory by its relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> Files(const std::string& directory) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            // Relative keys let trees under different roots compare equal: root/assets/a.png is
            // a.png in both.
            files[fs::relative(entry.path(), directory).string()] = scene_fixtures::ReadBytes(entry.path().string());
        }
    }
    return files;
}

const std::string kFontDirectory = std::string(VNH_SOURCE_DIR) + "/tools/node_modules/@expo-google-fonts";

TEST(GeneratorRunTest, TwoRunsGiveTheSameBytesAsTheBuild) {
    scene_fixtures::ScratchDirectory first;
    scene_fixtures::ScratchDirectory second;
    const RunResult a = RunGenerator(first.File(""), kFontDirectory);
    const RunResult b = RunGenerator(second.File(""), kFontDirectory);
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    ASSERT_EQ(b.exitCode, 0) << b.errors;
    const auto filesA = Files(first.File("assets"));
    const auto filesB = Files(second.File("assets"));
    // Two empty maps would compare equal and skip the loop below, so a run that wrote nothing has
    // to fail here.
    ASSERT_GE(filesA.size(), generated_assets::PackNames().size() + 1);
    EXPECT_TRUE(filesA == filesB) << "two runs differ";
    // The font tables are written beside the assets directory, so the maps do not hold them.
    EXPECT_EQ(scene_fixtures::ReadBytes(first.File("font_tables.cpp")),
              scene_fixtures::ReadBytes(second.File("font_tables.cpp")));
    // Goes by the run's files; extra ones in the build's directory go unnoticed.
    for (const auto& [name, bytes] : filesA) {
        EXPECT_EQ(bytes, scene_fixtures::ReadBytes(generated_assets::Directory() + name)) << name;
    }
    EXPECT_EQ(scene_fixtures::ReadBytes(first.File("font_tables.cpp")),
              scene_fixtures::ReadBytes(std::string(VNH_BUILD_DIR) + "/generated/font_tables.cpp"));
}

TEST(GeneratorRunTest, AMissingFontIsNamedAndFails) {
    scene_fixtures::ScratchDirectory directory;
    // Nothing creates no_fonts, so every font is missing.
    const RunResult result = RunGenerator(directory.File(""), directory.File("no_fonts"));
    EXPECT_NE(result.exitCode, 0);
    // A crash also gives a nonzero code; the font's name in the errors shows the failure was
    // reported.
    EXPECT_NE(result.errors.find("Rubik_800ExtraBold.ttf"), std::string::npos) << result.errors;
    EXPECT_FALSE(fs::exists(directory.File("assets/font_rubik_extra_bold.koce"))) << "nothing half-made";
}

} // namespace
