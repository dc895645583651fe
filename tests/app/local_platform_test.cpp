// The local stand-in for the game platform: statistics and achievements kept across runs in the data directory,
// cloud files under "cloud/", asynchronous writes and their completions, and why a cloud write failed.
#include "app/local_platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/save_manager.h"
#include "app/serializer.h"
#include "app/steam_wrapper.h"
#include "temp_directory.h"

namespace {

// Runs the local platform in a fresh temporary directory for each test and checks it from two
// sides: through its own calls and through the files it leaves on disk. Calls are made after Init,
// and the results of storing and of asynchronous writes are read from the listener, whose vectors
// fill while RunCallbacks runs. A test that waits for a write therefore has to keep pumping. The
// wrapper test pumps through SteamWrapper's Update instead.
struct RecordingListener : PlatformListener {
    std::vector<int32_t> received, stored, written;
    std::vector<std::string> achievementsStored;
    void OnUserStatsReceived(uint64_t, int32_t result) override { received.push_back(result); }
    void OnUserStatsStored(uint64_t, int32_t result) override { stored.push_back(result); }
    void OnAchievementStored(uint64_t, const std::string& name) override { achievementsStored.push_back(name); }
    void OnFileWriteAsyncComplete(uint64_t, int32_t result) override { written.push_back(result); }
};

// The restart is played by the inner scope: the first platform is destroyed at its end, and the
// second shares nothing with it but the directory.
TEST(LocalPlatform, StatisticsAndAchievementsSurviveARestart) {
    TempDirectory dir;
    {
        LocalPlatform platform(dir.path);
        RecordingListener listener;
        EXPECT_FALSE(platform.SetStat("Revolutions", 5)) << "nothing before Init";
        ASSERT_TRUE(platform.Init());
        EXPECT_TRUE(platform.SetStat("Revolutions", 1234));
        // The literal's type picks the integer or float form of the statistic. 700.5 is exact in
        // binary, so the value has no rounding of its own.
        EXPECT_TRUE(platform.SetStat("MaxSpeed", 700.5f));
        EXPECT_TRUE(platform.SetAchievement("Whistle"));
        EXPECT_TRUE(platform.StoreStats());
        platform.RunCallbacks(listener);
        EXPECT_EQ(listener.stored, std::vector<int32_t>{GamePlatform::kResultOk});
        EXPECT_EQ(listener.achievementsStored, std::vector<std::string>{"Whistle"});
    }
    LocalPlatform platform(dir.path);
    ASSERT_TRUE(platform.Init());
    int32_t revolutions = 0;
    float speed = 0.0f;
    bool whistle = false;
    // Starts as true, the opposite of what is expected, so the check fails if GetAchievement
    // leaves it untouched. A name that was never set still reads successfully, as not achieved.
    bool other = true;
    EXPECT_TRUE(platform.GetStat("Revolutions", revolutions));
    EXPECT_TRUE(platform.GetStat("MaxSpeed", speed));
    EXPECT_TRUE(platform.GetAchievement("Whistle", whistle));
    EXPECT_TRUE(platform.GetAchievement("Other", other));
    EXPECT_EQ(revolutions, 1234);
    EXPECT_FLOAT_EQ(speed, 700.5f);
    EXPECT_TRUE(whistle);
    EXPECT_FALSE(other);
}

// Three junk bytes stand in for the statistics file. Init must still succeed, and the bytes must
// survive under the added suffix.
TEST(LocalPlatform, DamagedStatisticsFileIsKeptAside) {
    TempDirectory dir;
    WriteBytes(dir.File(LocalPlatform::kStatsFileName), {1, 2, 3});
    LocalPlatform platform(dir.path);
    ASSERT_TRUE(platform.Init());
    // Starts at -1 so that the 0 checked below must have been written by GetStat.
    int32_t value = -1;
    EXPECT_TRUE(platform.GetStat("Revolutions", value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ReadBytes(dir.File(std::string(LocalPlatform::kStatsFileName) + ".unreadable")),
              (std::vector<uint8_t>{1, 2, 3}));
}

TEST(LocalPlatform, CloudFilesLiveInTheCloudFolderUnderPlainNames) {
    TempDirectory dir;
    LocalPlatform platform(dir.path);
    ASSERT_TRUE(platform.Init());
    const uint8_t bytes[] = {7, 8, 9};
    EXPECT_TRUE(platform.FileWrite("vnh_base.dat", bytes, 3));
    EXPECT_EQ(ReadBytes(dir.File("cloud/vnh_base.dat")), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_TRUE(platform.FileExists("vnh_base.dat"));
    EXPECT_EQ(platform.GetFileSize("vnh_base.dat"), 3);
    uint8_t read[3] = {};
    EXPECT_EQ(platform.FileRead("vnh_base.dat", read, 3), 3);
    EXPECT_EQ(read[2], 9);
    // Names that climb out, name a subfolder or are empty are refused by both kinds of write.
    for (const char* name : {"../escape.dat", "a/b.dat", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform.FileWrite(name, bytes, 3));
        EXPECT_EQ(platform.FileWriteAsync(name, bytes, 3), GamePlatform::kInvalidCall);
        EXPECT_FALSE(platform.FileExists(name));
    }
    // From cloud/, "../escape.dat" would land here, directly in the test's directory.
    EXPECT_FALSE(file_store::Exists(dir.File("escape.dat")));
}

TEST(LocalPlatform, ThreadedAsynchronousWriteCompletesOnTheCallbackPump) {
    TempDirectory dir;
    LocalPlatform platform(dir.path);
    ASSERT_TRUE(platform.Init());
    RecordingListener listener;
    std::vector<uint8_t> bytes(100000, 3);
    const uint64_t call = platform.FileWriteAsync("vnh_program.dat", bytes.data(), 100000);
    ASSERT_NE(call, GamePlatform::kInvalidCall);
    bytes.assign(bytes.size(), 4); // the platform wrote its own copy
    // The completion reaches the listener only through RunCallbacks, so the loop pumps and sleeps
    // briefly between tries.
    while (listener.written.empty()) {
        platform.RunCallbacks(listener);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(listener.written, std::vector<int32_t>{GamePlatform::kResultOk});
    EXPECT_EQ(ReadBytes(dir.File("cloud/vnh_program.dat")), std::vector<uint8_t>(100000, 3));
}

TEST(LocalPlatform, ThreadedSaveManagerRoundTripThroughTheWrapper) {
    TempDirectory dir;
    // Declared before the save manager, which is given its address, so it is destroyed after it.
    SteamWrapper steam(std::make_unique<LocalPlatform>(dir.path));
    SaveManager saves(dir.path);
    ASSERT_TRUE(steam.Initialize());
    saves.SetCloudStorage(&steam);
    auto archive = std::make_unique<Serializer>();
    archive->BeginWrite(3, 102);
    // Copied now because the archive is moved into the queue on the next line.
    const std::vector<uint8_t> expected = archive->buffer;
    saves.QueueSave("vnh_settings.dat", std::move(archive), false);
    saves.Update();
    // Pumping the wrapper lets the cloud write's completion arrive; the load must wait until the
    // manager is idle.
    while (saves.IsBusy()) {
        steam.Update(0.016);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Serializer loaded;
    ASSERT_TRUE(saves.LoadOrBegin("vnh_settings.dat", loaded, false, 3));
    EXPECT_EQ(loaded.buffer, expected);
}

// A failed cloud write keeps its cause (here a full disk: the temporary file leads to /dev/full) until that file
// writes again; other files have none. The asynchronous write's cause is there when its completion arrives.
TEST(LocalPlatform, ThreadedAFailedWriteKeepsItsCauseUntilTheFileWritesAgain) {
    // Writes to this device fail with "no space left", which gives a full disk without filling
    // one.
    if (!file_store::Exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempDirectory dir;
    LocalPlatform platform(dir.path);
    ASSERT_TRUE(platform.Init());
    RecordingListener listener;
    const uint8_t bytes[] = {1, 2, 3};
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "immediate");
        // symlink fails if the name is taken, so the second pass also needs the first pass's link
        // to be gone.
        ASSERT_EQ(::symlink("/dev/full", dir.File("cloud/vnh_base.dat.tmp").c_str()), 0);
        if (async) {
            ASSERT_NE(platform.FileWriteAsync("vnh_base.dat", bytes, 3), GamePlatform::kInvalidCall);
            while (listener.written.empty()) {
                platform.RunCallbacks(listener);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            EXPECT_EQ(listener.written, std::vector<int32_t>{GamePlatform::kResultFail});
        } else {
            EXPECT_FALSE(platform.FileWrite("vnh_base.dat", bytes, 3));
        }
        EXPECT_EQ(platform.FileWriteFailure("vnh_base.dat"), "the disk is full");
        EXPECT_EQ(platform.FileWriteFailure("vnh_settings.dat"), "");
        EXPECT_FALSE(file_store::Exists(dir.File("cloud/vnh_base.dat")));
        EXPECT_TRUE(platform.FileWrite("vnh_base.dat", bytes, 3));
        EXPECT_EQ(platform.FileWriteFailure("vnh_base.dat"), "");
        // The successful write left the file behind; without removing it, the asynchronous pass
        // would fail its check that a failed write leaves no file.
        std::filesystem::remove(dir.File("cloud/vnh_base.dat"));
    }
}

} // namespace
