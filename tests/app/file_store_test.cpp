// File store: the read size cap, what counts as unreadable, and the data directory's location and creation.
#include "app/file_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "app/serializer.h"
#include "temp_directory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Supplies the one-byte archive that the data directory test saves, while the tests check
// ReadWholeFile's results and where SaveManager's files land, all inside temporary directories.
Serializer OneByte() {
    Serializer archive;
    archive.SetData(Bytes{1}.data(), 1);
    return archive;
}

TEST(FileStore, ReadsAreCappedAndDirectoriesAreRefused) {
    TempDirectory dir;
    WriteBytes(dir.File("big.dat"), Bytes(4097, 1));
    Bytes bytes;
    // The cap is inclusive: 4097 bytes fail under a cap of 4096 and pass under one of 4097.
    EXPECT_EQ(file_store::ReadWholeFile(dir.File("big.dat"), bytes, 4096), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::ReadWholeFile(dir.File("big.dat"), bytes, 4097), file_store::ReadResult::Ok);
    EXPECT_EQ(file_store::ReadWholeFile(dir.path, bytes), file_store::ReadResult::Failed);
    EXPECT_EQ(file_store::ReadWholeFile(dir.File("none.dat"), bytes), file_store::ReadResult::Missing);
}

TEST(FileStore, DataDirectoryFollowsTheEnvironmentAndIsCreatedOnFirstWrite) {
    TempDirectory dir;
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = savedData != nullptr ? savedData : "";
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    const std::string dataDirectory = file_store::DefaultDataDirectory();
    // Restored before the first check, so a failure cannot leave the temporary path to later
    // tests; a variable that was unset is unset again, not left empty.
    savedData != nullptr ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dataDirectory, dir.path + "/varnholt");
    // Asking for the directory only names it; the save below creates it.
    EXPECT_FALSE(file_store::Exists(dataDirectory));

    SaveManager saves(dataDirectory);
    EXPECT_TRUE(saves.Save("vnh_local_settings.dat", OneByte(), true));
    EXPECT_EQ(ReadBytes(dataDirectory + "/vnh_local_settings.dat"), Bytes{1});
}

} // namespace
