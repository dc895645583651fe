// Save manager: first writes and replacements through the temporary file, injected write failures, the
// queue's order and busy flag, cloud saves with and without a platform, lost completions, the close ordering,
// unreadable files and the read size cap, the load-a-file key's failures and the causes of failed cloud writes.
#include "app/save_manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/file_store.h"
#include "app/local_platform.h"
#include "app/serializer.h"
#include "app/steam_wrapper.h"
#include "fake_platform.h"
#include "temp_directory.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<Serializer> ArchiveOf(const Bytes& bytes) {
    auto archive = std::make_unique<Serializer>();
    archive->SetData(bytes.data(), bytes.size());
    return archive;
}

// Runs Update until the queue is drained and nothing is in flight.
void Drain(SaveManager& saves) {
    while (saves.QueuedCount() > 0 || saves.IsBusy() || saves.WorkerCount() > 0) {
        saves.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// What the injected write calls saw; set up by each test that uses them.
struct WriteProbe {
    std::mutex mutex;
    std::string watchedTemporary; // whether this file existed while a write ran
    std::vector<bool> temporarySeen;
    std::vector<uint8_t> firstBytes; // first byte of each write, in order
    std::atomic<int> writing{0};     // writes running now
    std::atomic<int> mostWriting{0}; // the most that ever ran at once
};
WriteProbe probe;

ssize_t ProbingWrite(int fd, const void* bytes, size_t count) {
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        probe.temporarySeen.push_back(file_store::Exists(probe.watchedTemporary));
        probe.firstBytes.push_back(count > 0 ? *static_cast<const uint8_t*>(bytes) : 0);
    }
    const int now = ++probe.writing;
    int most = probe.mostWriting.load();
    while (now > most && !probe.mostWriting.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a window in which an overlapping write would show
    const ssize_t written = ::write(fd, bytes, count);
    --probe.writing;
    return written;
}

ssize_t FailingWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

ssize_t HalfThenFailWrite(int fd, const void* bytes, size_t count) {
    static bool half = true;
    half = !half;
    if (!half) {
        return ::write(fd, bytes, count / 2);
    }
    errno = EIO;
    return -1;
}

ssize_t ZeroWrite(int, const void*, size_t) {
    return 0;
}

int FailingFsync(int) {
    errno = EIO;
    return -1;
}

int FailingClose(int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
}

class SaveManagerTest : public ::testing::Test {
protected:
    TempDirectory dir;
    SaveManager saves{dir.path};
};

TEST_F(SaveManagerTest, FirstWritesAndOverwritesGoThroughTheTemporaryFile) {
    probe.watchedTemporary = dir.File("vnh_local_settings.dat.tmp");
    probe.temporarySeen.clear();
    saves.SetWriteCalls({ProbingWrite, ::fsync, ::close});

    const Bytes first = {1, 2, 3};
    const Bytes second = {4, 5, 6, 7};
    ASSERT_TRUE(saves.Save("vnh_local_settings.dat", *ArchiveOf(first), true));
    ASSERT_TRUE(saves.Save("vnh_local_settings.dat", *ArchiveOf(second), true));
    EXPECT_EQ(probe.temporarySeen, (std::vector<bool>{true, true}));
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat")), second);
    EXPECT_EQ(FileNames(dir.path), std::vector<std::string>{"vnh_local_settings.dat"}) << "no temporary left";
}

TEST_F(SaveManagerTest, FailedWritesKeepTheOldFileAndAreReportedOnce) {
    struct Case {
        const char* name;
        file_store::WriteCalls calls;
    };
    const Case cases[] = {
        {"write fails", {FailingWrite, ::fsync, ::close}},
        {"write stops half way", {HalfThenFailWrite, ::fsync, ::close}},
        {"write makes no progress", {ZeroWrite, ::fsync, ::close}},
        {"flush fails", {::write, FailingFsync, ::close}},
        {"close fails", {::write, ::fsync, FailingClose}},
    };
    const Bytes old = {9, 8, 7, 6, 5};
    const Bytes replacement(1000, 0x55);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir;
        SaveManager manager(caseDir.path);
        ASSERT_TRUE(manager.Save("vnh_base.dat", *ArchiveOf(old), true));
        manager.SetWriteCalls(c.calls);
        EXPECT_FALSE(manager.Save("vnh_base.dat", *ArchiveOf(replacement), true));
        EXPECT_FALSE(manager.Save("vnh_base.dat", *ArchiveOf(replacement), true));
        EXPECT_EQ(ReadBytes(caseDir.File("vnh_base.dat")), old);
        EXPECT_EQ(FileNames(caseDir.path), std::vector<std::string>{"vnh_base.dat"});
        EXPECT_FALSE(manager.Save("vnh_new.dat", *ArchiveOf(replacement), true));
        EXPECT_FALSE(file_store::Exists(caseDir.File("vnh_new.dat"))) << "no half-written new file";
        EXPECT_EQ(manager.TakeNotices().size(), 2u) << "one notice per failing file";

        manager.SetWriteCalls(file_store::SystemWriteCalls());
        EXPECT_TRUE(manager.Save("vnh_base.dat", *ArchiveOf(replacement), true));
        manager.SetWriteCalls(c.calls);
        EXPECT_FALSE(manager.Save("vnh_base.dat", *ArchiveOf(old), true));
        EXPECT_EQ(manager.TakeNotices().size(), 1u) << "told again after a success";
    }
}

TEST_F(SaveManagerTest, ThreadedQueuedFailureIsReportedWhenTheWorkerIsReaped) {
    ASSERT_TRUE(saves.Save("vnh_local_settings.dat", *ArchiveOf({1}), true));
    saves.SetWriteCalls({FailingWrite, ::fsync, ::close});
    saves.QueueSave("vnh_local_settings.dat", ArchiveOf({2}), true);
    Drain(saves);
    EXPECT_EQ(saves.TakeNotices().size(), 1u);
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat")), Bytes{1});
}

// Whether a save is in flight is read from the writes themselves: the busy flag read before an Update may be stale
// by the time the Update looks (the worker clears it when it ends).
TEST_F(SaveManagerTest, ThreadedQueuedSavesRunOneAtATimeInOrder) {
    probe.firstBytes.clear();
    probe.mostWriting = 0;
    saves.SetWriteCalls({ProbingWrite, ::fsync, ::close});
    for (uint8_t i = 1; i <= 6; ++i) {
        saves.QueueSave(i % 2 != 0 ? "vnh_local_settings.dat" : "manual.dat", ArchiveOf(Bytes(50000, i)), true);
    }
    size_t started = 0;
    while (saves.QueuedCount() > 0 || saves.IsBusy()) {
        const size_t before = saves.QueuedCount();
        saves.Update();
        started += (saves.QueuedCount() < before) ? 1 : 0;
        // One worker may end between an Update's reaping and its start of the next.
        EXPECT_LE(saves.WorkerCount(), 2u) << "finished workers are reaped";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    saves.Update();
    EXPECT_EQ(started, 6u);
    EXPECT_EQ(probe.mostWriting.load(), 1) << "a save started while another was in flight";
    EXPECT_EQ(saves.WorkerCount(), 0u);
    std::lock_guard<std::mutex> lock(probe.mutex);
    EXPECT_EQ(probe.firstBytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat")), Bytes(50000, 5));
    EXPECT_EQ(ReadBytes(dir.File("manual.dat")), Bytes(50000, 6));
    EXPECT_EQ(FileNames(dir.path), (std::vector<std::string>{"manual.dat", "vnh_local_settings.dat"}));
}

TEST_F(SaveManagerTest, ThreadedImmediateSaveLandsAfterAQueuedOneOfTheSameFile) {
    saves.QueueSave("vnh_base.dat", ArchiveOf(Bytes(2 << 20, 1)), true);
    saves.Update();
    ASSERT_TRUE(saves.Save("vnh_base.dat", *ArchiveOf({2}), true));
    EXPECT_EQ(ReadBytes(dir.File("vnh_base.dat")), Bytes{2});
    EXPECT_EQ(FileNames(dir.path), std::vector<std::string>{"vnh_base.dat"});
    EXPECT_TRUE(saves.TakeNotices().empty());
}

TEST_F(SaveManagerTest, ThreadedWithoutCloudStorageCloudItemsAreDroppedOnePerFrame) {
    saves.QueueSave("vnh_program.dat", ArchiveOf({1}), false);
    saves.QueueSave("vnh_settings.dat", ArchiveOf({2}), false);
    saves.QueueSave("vnh_local_settings.dat", ArchiveOf({3}), true);
    saves.Update();
    EXPECT_EQ(saves.QueuedCount(), 2u);
    EXPECT_FALSE(saves.IsBusy());
    saves.Update();
    EXPECT_EQ(saves.QueuedCount(), 1u);
    Drain(saves);
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat")), Bytes{3});
    EXPECT_FALSE(saves.Load("vnh_settings.dat", *ArchiveOf({}), false));
    EXPECT_FALSE(saves.Save("vnh_settings.dat", *ArchiveOf({1}), false));
}

class CloudSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        steam.Initialize();
        saves.SetCloudStorage(&steam);
        saves.SetClock([this] { return now; });
    }
    TempDirectory dir;
    FakePlatform* platform = new FakePlatform;
    SteamWrapper steam{std::unique_ptr<GamePlatform>(platform)}; // outlives the manager, as in the game
    SaveManager saves{dir.path};
    double now = 0.0; // s
};

TEST_F(CloudSaveTest, CompletionClearsBusyAndLetsTheNextSaveStart) {
    saves.QueueSave("vnh_program.dat", ArchiveOf({1}), false);
    saves.QueueSave("vnh_settings.dat", ArchiveOf({2}), false);
    saves.Update();
    EXPECT_TRUE(saves.IsBusy());
    saves.Update();
    EXPECT_EQ(saves.QueuedCount(), 1u) << "held while the first write is pending";
    platform->CompleteWrites();
    steam.Update(0.016);
    EXPECT_FALSE(saves.IsBusy());
    saves.Update();
    platform->CompleteWrites();
    steam.Update(0.016);
    EXPECT_EQ(platform->files["vnh_program.dat"], Bytes{1});
    EXPECT_EQ(platform->files["vnh_settings.dat"], Bytes{2});
    EXPECT_FALSE(saves.IsBusy());
}

TEST_F(CloudSaveTest, LostCompletionHoldsSavingOnlyUntilTheTimeLimit) {
    saves.QueueSave("vnh_program.dat", ArchiveOf({1}), false);
    saves.QueueSave("vnh_settings.dat", ArchiveOf({2}), false);
    saves.Update();
    platform->LoseWrites();
    now = SaveManager::kCloudCompletionLimit - 1.0;
    saves.Update();
    EXPECT_EQ(saves.QueuedCount(), 1u);
    now = SaveManager::kCloudCompletionLimit + 1.0;
    saves.Update();
    EXPECT_EQ(saves.QueuedCount(), 0u) << "the next save starts once the lost one is given up";
    EXPECT_TRUE(saves.IsBusy());
    platform->CompleteWrites();
    steam.Update(0.016);
    EXPECT_FALSE(saves.IsBusy());
    EXPECT_EQ(platform->files["vnh_settings.dat"], Bytes{2});
}

TEST_F(CloudSaveTest, CompletionAfterTheManagerIsGoneIsIgnored) {
    auto shortLived = std::make_unique<SaveManager>(dir.path);
    shortLived->SetCloudStorage(&steam);
    shortLived->QueueSave("vnh_program.dat", ArchiveOf({1}), false);
    shortLived->Update();
    shortLived.reset();
    platform->CompleteWrites();
    steam.Update(0.016); // would clear the busy flag of a destroyed manager
    saves.QueueSave("vnh_settings.dat", ArchiveOf({2}), false);
    saves.Update();
    EXPECT_TRUE(saves.IsBusy()) << "the wrapper takes new asynchronous writes";
}

TEST_F(SaveManagerTest, ThreadedFinalSaveLandsAfterTheCloudWriteInFlight) {
    SteamWrapper steam(std::make_unique<LocalPlatform>(dir.path));
    ASSERT_TRUE(steam.Initialize());
    saves.SetCloudStorage(&steam);
    saves.QueueSave("vnh_base.dat", ArchiveOf(Bytes(200000, 1)), false);
    saves.QueueSave("vnh_local_settings.dat", ArchiveOf(Bytes(200000, 1)), true);
    saves.Update(); // the cloud write is now in flight on the platform's thread
    saves.JoinWorkers();
    EXPECT_FALSE(saves.IsBusy());
    ASSERT_TRUE(saves.Save("vnh_base.dat", *ArchiveOf({2}), false));
    Serializer loaded;
    ASSERT_TRUE(saves.Load("vnh_base.dat", loaded, false));
    EXPECT_EQ(loaded.buffer, Bytes{2});
    EXPECT_EQ(FileNames(dir.File("cloud")), std::vector<std::string>{"vnh_base.dat"});
}

// The data folder cannot be written: its path runs through a regular file, which stops every user, root included.
// Immediate and queued saves, local and cloud, each reach the player once per file, naming the file.
TEST(SaveFailure, AnUnwritableDataFolderIsReportedOncePerFile) {
    TempDirectory dir;
    WriteBytes(dir.File("blocker"), {1});
    const std::string data = dir.File("blocker/varnholt");
    SteamWrapper steam(std::make_unique<LocalPlatform>(data));
    steam.Initialize();
    SaveManager saves(data);
    saves.SetCloudStorage(&steam);
    const char* const files[] = {"vnh_local_settings.dat", "vnh_program.dat", "vnh_base.dat"};
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(saves.Save(files[0], *ArchiveOf({1}), true));
        EXPECT_FALSE(saves.Save(files[1], *ArchiveOf({2}), false));
        saves.QueueSave(files[0], ArchiveOf({3}), true);
        saves.QueueSave(files[2], ArchiveOf({4}), false);
        for (int frame = 0; frame < 1000 && (saves.QueuedCount() > 0 || saves.IsBusy() || saves.WorkerCount() > 0);
             ++frame) {
            saves.Update();
            steam.Update(0.016);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(saves.QueuedCount(), 0u);
    }
    const std::vector<std::string> notices = saves.TakeNotices();
    ASSERT_EQ(notices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(notices[i].find(files[i]), std::string::npos) << notices[i];
        EXPECT_NE(notices[i].find("could not be saved"), std::string::npos) << notices[i];
    }
}

TEST_F(CloudSaveTest, AFailedQueuedWriteIsReportedNamingTheKeptFile) {
    ASSERT_TRUE(saves.Save("vnh_base.dat", *ArchiveOf({1}), false));
    platform->failWrites = true;
    for (int round = 0; round < 2; ++round) {
        saves.QueueSave("vnh_base.dat", ArchiveOf({2}), false);
        saves.Update();
        platform->CompleteWrites();
        steam.Update(0.016);
        EXPECT_FALSE(saves.IsBusy());
    }
    EXPECT_EQ(platform->files["vnh_base.dat"], Bytes{1});
    const std::vector<std::string> notices = saves.TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << "once per file and cause";
    EXPECT_NE(notices[0].find("The previous \"vnh_base.dat\" was kept"), std::string::npos) << notices[0];
    platform->failWrites = false;
    ASSERT_TRUE(saves.Save("vnh_base.dat", *ArchiveOf({3}), false));
    platform->failWrites = true;
    EXPECT_FALSE(saves.Save("vnh_base.dat", *ArchiveOf({4}), false));
    EXPECT_EQ(saves.TakeNotices().size(), 1u) << "told again after a success";
}

TEST_F(SaveManagerTest, LoadOrBeginKeepsUnreadableLocalFilesAside) {
    struct Case {
        const char* name;
        Bytes stored;
        bool loads;
        bool keptAside;
    };
    Serializer valid;
    valid.BeginWrite(3, 102);
    Serializer newer;
    newer.BeginWrite(3, Serializer::kCurrentVersion + 1);
    Serializer zeroVersion;
    zeroVersion.BeginWrite(3, 0);
    const Case cases[] = {
        {"valid", valid.buffer, true, false},
        {"newer version", newer.buffer, false, true},
        {"version 0", zeroVersion.buffer, false, true},
        {"cut short", Bytes(valid.buffer.begin(), valid.buffer.begin() + 20), false, true},
        {"empty", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir;
        SaveManager manager(caseDir.path);
        WriteBytes(caseDir.File("vnh_program.dat"), c.stored);
        Serializer archive;
        EXPECT_EQ(manager.LoadOrBegin("vnh_program.dat", archive, true, 3), c.loads);
        EXPECT_EQ(archive.IsWriting(), !c.loads);
        EXPECT_EQ(manager.TakeNotices().size(), c.keptAside ? 1u : 0u);
        if (c.keptAside) {
            EXPECT_EQ(ReadBytes(caseDir.File("vnh_program.dat.unreadable")), c.stored);
            EXPECT_FALSE(file_store::Exists(caseDir.File("vnh_program.dat")));
        }
    }
}

// The load-a-file key: a file that cannot be read at all loads nothing and tells the player why, by the file's name.
// Tests run as root, whom permission bits do not stop, so the permission row runs only for other users.
TEST_F(SaveManagerTest, AChosenFileThatCannotBeReadIsToldToThePlayer) {
    const Bytes saved = {1, 2, 3};
    WriteBytes(dir.File("saved.dat"), saved);
    std::filesystem::create_directory(dir.File("folder.dat"));
    const int big = ::open(dir.File("huge.dat").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(::ftruncate(big, static_cast<off_t>(file_store::kMaxFileBytes + 1)), 0); // sparse: no disk used
    ::close(big);
    WriteBytes(dir.File("locked.dat"), saved);
    ::chmod(dir.File("locked.dat").c_str(), 0);

    struct Case {
        const char* name;
        file_dialog::Choice choice;
        const char* told; // null: nothing told
    };
    const Case cases[] = {
        {"readable", {dir.File("saved.dat")}, nullptr},
        {"cancelled", {}, nullptr},
        {"a folder", {dir.File("folder.dat")}, "\"folder.dat\" could not be loaded (it is a folder, not a file)"},
        {"over the size limit",
         {dir.File("huge.dat")},
         "\"huge.dat\" could not be loaded (it is larger than the 64 MB"},
        {"gone since chosen", {dir.File("gone.dat")}, "\"gone.dat\" could not be loaded (there is no such file)"},
        {"no file dialog", {"", true}, "No file dialog (zenity or kdialog) was found, so no file could be chosen"},
        {"not permitted", {dir.File("locked.dat")}, "\"locked.dat\" could not be loaded (permission was denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "not permitted" && ::geteuid() == 0) {
            continue;
        }
        Serializer archive;
        const bool loaded = saves.LoadChosenFile(c.choice, archive);
        const std::vector<std::string> notices = saves.TakeNotices();
        if (c.told == nullptr) {
            EXPECT_EQ(loaded, !c.choice.path.empty());
            EXPECT_EQ(archive.buffer, loaded ? saved : Bytes{});
            EXPECT_TRUE(notices.empty());
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(archive.buffer.empty());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.told), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("Nothing was loaded."), std::string::npos) << notices[0];
    }
}

// Without a save dialog a manual save takes its default name beside the other saves, never over a file there; the
// player is told where it went, or that it did not happen.
TEST_F(SaveManagerTest, WithoutASaveDialogTheManualSaveGoesBesideTheOthersNeverOverOne) {
    EXPECT_EQ(saves.SavePathWithoutDialog("manual.dat"), dir.File("manual.dat"));
    std::vector<std::string> notices = saves.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("so the game is saved as \"manual.dat\" beside the other saves"), std::string::npos)
        << notices[0];

    WriteBytes(dir.File("manual.dat"), {1});
    EXPECT_EQ(saves.SavePathWithoutDialog("manual.dat"), "");
    notices = saves.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("\"manual.dat\" is already there beside the other saves. The game was not saved."),
              std::string::npos)
        << notices[0];
}

// A failed cloud write names its cause on the player's card, for immediate and queued saves alike: what the local
// platform reports (a full disk, as the temporary file leads to /dev/full; for users other than root, a cloud
// folder without write permission) or why the wrapper refused the write before the platform saw it. A row stops
// the files' writes in turn; the card of the last names the cause of that write only, never one left from before.
TEST(CloudSaveCause, ThreadedTheCardNamesWhatStoppedTheWrite) {
    enum class Stop { FullDisk, NoPermission, TooLarge, NoPlatform };
    struct Case {
        const char* name;
        std::vector<Stop> stops;
        const char* cause; // of the last stop
        bool runs;
    };
    const bool devFull = file_store::Exists("/dev/full");
    const Case cases[] = {
        {"disk full", {Stop::FullDisk}, "the disk is full", devFull},
        {"not permitted", {Stop::NoPermission}, "permission was denied", ::geteuid() != 0},
        {"too large after disk full", {Stop::FullDisk, Stop::TooLarge}, "the save is too large (over 64 MB)", devFull},
        {"disk full after too large", {Stop::TooLarge, Stop::FullDisk}, "the disk is full", devFull},
        {"no platform after too large", {Stop::TooLarge, Stop::NoPlatform}, "the game platform is not running", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.runs) {
            continue;
        }
        TempDirectory dir;
        SteamWrapper steam(std::make_unique<LocalPlatform>(dir.path));
        ASSERT_TRUE(steam.Initialize());
        SaveManager saves(dir.path);
        saves.SetCloudStorage(&steam);
        const std::string cloud = dir.File("cloud");
        const char* const files[] = {"vnh_settings.dat", "vnh_base.dat"};
        std::vector<std::string> notices;
        for (Stop stop : c.stops) {
            auto archive = ArchiveOf({1});
            for (const char* file : files) {
                if (stop == Stop::FullDisk) {
                    ASSERT_EQ(::symlink("/dev/full", (cloud + "/" + file + ".tmp").c_str()), 0);
                }
            }
            if (stop == Stop::NoPermission) {
                ::chmod(cloud.c_str(), 0555);
            } else if (stop == Stop::TooLarge) {
                archive->buffer.resize(file_store::kMaxFileBytes + 1);
            } else if (stop == Stop::NoPlatform) {
                steam.Shutdown(); // the queued save is refused before the wrapper's next Update restarts it
            }
            EXPECT_FALSE(saves.Save(files[0], *archive, false));
            saves.QueueSave(files[1], std::move(archive), false);
            for (int frame = 0; frame < 1000 && (saves.QueuedCount() > 0 || saves.IsBusy()); ++frame) {
                saves.Update();
                steam.Update(0.016);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::chmod(cloud.c_str(), 0755);
            for (const char* file : files) {
                ::unlink((cloud + "/" + file + ".tmp").c_str());
            }
            notices = saves.TakeNotices();
            ASSERT_EQ(notices.size(), 2u) << "each stop is told for both files";
        }
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(notices[i].find(std::string("\"") + files[i] +
                                      "\" (the cloud storage could not write it: " + c.cause + ")"),
                      std::string::npos)
                << notices[i];
        }
    }
}

} // namespace
