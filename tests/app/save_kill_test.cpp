// A process saving is killed at random moments; the file on disk must always load whole, holding either the
// previous save or a newer one, never a torn mixture. A first save leaves no file or a whole one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "app/save_manager.h"
#include "app/serializer.h"
#include "temp_directory.h"

namespace {

constexpr const char* kFileName = "vnh_base.dat";
constexpr uint32_t kLargeBody = 24u << 20; // bytes: long enough to write that a kill often lands part-way

uint32_t BodyLength(uint32_t counter) {
    return 20000 + (counter * 7919u) % 200000u; // bytes
}

std::unique_ptr<Serializer> SaveNumbered(uint32_t counter, uint32_t length) {
    auto archive = std::make_unique<Serializer>();
    archive->BeginWrite(0, Serializer::kCurrentVersion);
    archive->Tag("KILLTEST");
    archive->SerializeUInt32(counter, 0, UINT32_MAX);
    archive->SerializeUInt32(length, 0, kLargeBody);
    std::vector<uint8_t> body(length);
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<uint8_t>(counter + i);
    }
    archive->SerializeBytes(body.data(), body.size());
    archive->Tag("END");
    return archive;
}

// The counter of a whole, consistent save; -1 for anything else.
int64_t LoadNumbered(SaveManager& saves, const std::string& fileName = kFileName) {
    Serializer archive;
    if (!saves.Load(fileName, archive, true)) {
        return -1;
    }
    archive.BeginRead();
    uint32_t counter = 0;
    uint32_t length = 0;
    archive.Tag("KILLTEST");
    archive.SerializeUInt32(counter, 0, UINT32_MAX);
    archive.SerializeUInt32(length, 0, kLargeBody);
    if (!archive.IsValid()) {
        return -1;
    }
    std::vector<uint8_t> body(length);
    archive.SerializeBytes(body.data(), body.size());
    archive.Tag("END");
    if (!archive.IsValid() || archive.position != archive.Size()) {
        return -1;
    }
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != static_cast<uint8_t>(counter + i)) {
            return -1;
        }
    }
    return counter;
}

// Child: saves numbered files for ever, alternating immediate and queued saves, and writes one byte to `progress`
// after each one.
[[noreturn]] void SaveForever(const std::string& directory, int progress) {
    SaveManager saves(directory);
    uint32_t counter = static_cast<uint32_t>(std::max<int64_t>(LoadNumbered(saves), 0));
    for (;;) {
        ++counter;
        if (counter % 2 == 0) {
            saves.Save(kFileName, *SaveNumbered(counter, BodyLength(counter)), true);
        } else {
            saves.QueueSave(kFileName, SaveNumbered(counter, BodyLength(counter)), true);
            do {
                saves.Update();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            } while (saves.IsBusy() || saves.WorkerCount() > 0);
        }
        const char done = 1;
        if (write(progress, &done, 1) != 1) {
            _exit(1);
        }
    }
}

// Forks a child running `child` (which never returns) with the write end of a pipe, waits for the child's first
// byte on it, lets it run on for `delay` and kills it. False when the child never wrote.
template <typename Child> bool KillPartWay(Child child, std::chrono::microseconds delay) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        child(channel[1]);
    }
    close(channel[1]);
    char first = 0;
    const bool started = pid > 0 && read(channel[0], &first, 1) == 1;
    std::this_thread::sleep_for(delay);
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(channel[0]);
    return started;
}

TEST(SaveKill, ThreadedFileAlwaysLoadsWholeAfterSigkill) {
    TempDirectory dir;
    SaveManager reader(dir.path);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    int64_t previous = 0;
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(KillPartWay([&](int progress) { SaveForever(dir.path, progress); },
                                std::chrono::microseconds(delayMicroseconds(random))))
            << "the child saved once";

        const int64_t counter = LoadNumbered(reader);
        ASSERT_GE(counter, previous) << "round " << round << ": the file is torn or went back";
        previous = counter;
    }
    EXPECT_GE(previous, 50) << "every round saved at least once";
}

// Child: tells `progress` it is about to save, writes one large first save under `fileName`, tells `progress` again
// and waits to be killed.
[[noreturn]] void SaveFirstAndWait(const std::string& directory, const std::string& fileName, int progress) {
    SaveManager saves(directory);
    const std::unique_ptr<Serializer> archive = SaveNumbered(7, kLargeBody);
    const char step = 1;
    if (write(progress, &step, 1) != 1 || !saves.Save(fileName, *archive, true) || write(progress, &step, 1) != 1) {
        _exit(1);
    }
    for (;;) {
        pause();
    }
}

TEST(SaveKill, FirstSaveKilledPartWayLeavesNoFileOrAWholeOne) {
    TempDirectory dir;
    SaveManager reader(dir.path);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 200000);
    int missing = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string fileName = "vnh_manual_save_" + std::to_string(round) + ".dat";
        ASSERT_TRUE(KillPartWay([&](int progress) { SaveFirstAndWait(dir.path, fileName, progress); },
                                std::chrono::microseconds(delayMicroseconds(random))))
            << "the child began its save";

        if (!std::filesystem::exists(dir.File(fileName))) {
            ++missing;
            continue;
        }
        EXPECT_EQ(LoadNumbered(reader, fileName), 7) << "round " << round << ": a torn first save";
    }
    std::printf("%d of 12 first saves killed before they were whole\n", missing);
}

} // namespace
