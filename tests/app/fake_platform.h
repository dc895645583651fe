// In-memory game platform for tests: scripted start-up, statistics, achievements, cloud files and callbacks
// that wait for the next RunCallbacks. Asynchronous writes wait until the test completes or loses them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/game_platform.h"

// Stands in for the game platform with plain maps that a test fills and inspects directly.
// Requests that would be answered later put a Callback in a queue, and RunCallbacks hands the
// queue to the listener, so a test decides when answers arrive. Asynchronous cloud writes pass
// through one more stage: they sit in pendingWrites until CompleteWrites turns them into file
// contents and queued completions, or LoseWrites drops them. Init and Shutdown switch the
// statistics on and off through the initialized flag.
class FakePlatform : public GamePlatform {
public:
    static constexpr uint32_t kAppId = 480;

    // Scripted behaviour.
    bool running = true;
    bool loggedOn = true;
    bool setAchievementAccepted = true;
    int32_t storeResult = kResultOk;
    bool failWrites = false; // cloud writes fail and leave the files as they were
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achieved;
    std::map<std::string, std::vector<uint8_t>> files;

    // What the program did.
    bool initialized = false;
    int initCalls = 0;
    int statsRequests = 0;
    int storeCalls = 0;
    std::vector<std::string> achievementsSet;
    // Holds its own copy of the bytes, so the caller's buffer may change or go away before the
    // write completes.
    struct PendingWrite {
        std::string name;
        std::vector<uint8_t> bytes;
        uint64_t call;
    };
    std::vector<PendingWrite> pendingWrites; // started, not yet completed

    bool Init() override {
        ++initCalls;
        initialized = running;
        return initialized;
    }
    // Only the flag is cleared: tables, files, pending writes and queued callbacks survive, so a
    // later Init finds them as they were.
    void Shutdown() override { initialized = false; }
    uint32_t GetAppId() override { return kAppId; }
    void RunCallbacks(PlatformListener& listener) override {
        std::vector<Callback> due;
        // The queue is emptied before any listener runs. A callback queued from inside a listener,
        // say by another StoreStats, therefore waits for the next call and cannot disturb this
        // loop.
        due.swap(callbacks);
        for (const Callback& callback : due) {
            switch (callback.type) {
            case Received:
                listener.OnUserStatsReceived(callback.gameId, kResultOk);
                break;
            case Stored:
                listener.OnUserStatsStored(callback.gameId, callback.result);
                break;
            case WriteDone:
                listener.OnFileWriteAsyncComplete(callback.call, callback.result);
                break;
            }
        }
    }

    bool HasUserStats() override { return initialized; }
    bool IsLoggedOn() override { return loggedOn; }
    bool RequestCurrentStats() override {
        ++statsRequests;
        callbacks.push_back({Received, kAppId});
        return true;
    }
    bool GetStat(const std::string& name, int32_t& value) override { return Find(intStats, name, value); }
    bool GetStat(const std::string& name, float& value) override { return Find(floatStats, name, value); }
    bool SetStat(const std::string& name, int32_t value) override { return Put(intStats, name, value); }
    bool SetStat(const std::string& name, float value) override { return Put(floatStats, name, value); }
    bool GetAchievement(const std::string& name, bool& value) override { return Find(achieved, name, value); }
    bool SetAchievement(const std::string& name) override {
        // A refusal leaves no trace in either the list or the table, so achievementsSet holds
        // accepted calls only, repeats included.
        if (setAchievementAccepted) {
            achievementsSet.push_back(name);
            achieved[name] = true;
        }
        return setAchievementAccepted;
    }
    bool StoreStats() override {
        ++storeCalls;
        // The result is fixed when the call is made, so changing storeResult afterwards does not
        // affect an answer already queued. A scripted failure shows up only in the callback; the
        // call itself still returns true.
        callbacks.push_back({Stored, kAppId, storeResult});
        return true;
    }

    bool HasRemoteStorage() override { return initialized; }
    bool FileExists(const std::string& name) override { return files.count(name) != 0; }
    int32_t GetFileSize(const std::string& name) override {
        // FileExists is asked first because indexing the map with an unknown name would create an
        // empty file.
        return FileExists(name) ? static_cast<int32_t>(files[name].size()) : 0;
    }
    int32_t FileRead(const std::string& name, void* bytes, int32_t count) override {
        const std::vector<uint8_t>& file = files[name];
        // A short buffer gets the start of the file: 3 bytes asked of a 5-byte file copy 3 and
        // return 3.
        const int32_t n = std::min(count, static_cast<int32_t>(file.size()));
        std::memcpy(bytes, file.data(), static_cast<size_t>(n));
        return n;
    }
    bool FileWrite(const std::string& name, const void* bytes, int32_t count) override {
        if (failWrites) {
            return false;
        }
        files[name].assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
        return true;
    }
    uint64_t FileWriteAsync(const std::string& name, const void* bytes, int32_t count) override {
        const auto* first = static_cast<const uint8_t*>(bytes);
        // The file itself stays unchanged until CompleteWrites. Call numbers start at 1 and rise
        // by one, and the same number comes back in the completion.
        pendingWrites.push_back({name, std::vector<uint8_t>(first, first + count), nextCall});
        return nextCall++;
    }
    std::string FileWriteFailure(const std::string&) override { return {}; } // cannot tell why
    // The files are up to date on return, but the listener hears of the completions only at the
    // next RunCallbacks.
    void WaitForPendingWrites() override { CompleteWrites(); }

    // Writes every pending asynchronous write; the completions arrive with the next RunCallbacks.
    void CompleteWrites() {
        for (const PendingWrite& write : pendingWrites) {
            // failWrites is read on completion, not when the write was started, so a test can make
            // a write already under way fail. Of two pending writes to one name, the later one
            // wins.
            if (!failWrites) {
                files[write.name] = write.bytes;
            }
            callbacks.push_back({WriteDone, 0, failWrites ? kResultFail : kResultOk, write.call});
        }
        pendingWrites.clear();
    }
    // Loses every pending write without a completion.
    void LoseWrites() { pendingWrites.clear(); }

private:
    enum Type { Received, Stored, WriteDone };
    struct Callback {
        Type type;
        uint64_t gameId = 0;
        int32_t result = kResultOk;
        uint64_t call = 0;
    };

    template <typename T> bool Find(const std::map<std::string, T>& table, const std::string& name, T& value) {
        const auto it = table.find(name);
        // Before Init or for an unknown name the lookup fails and leaves the caller's value
        // untouched.
        if (!initialized || it == table.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    template <typename T> bool Put(std::map<std::string, T>& table, const std::string& name, T value) {
        if (!initialized) {
            return false;
        }
        table[name] = value;
        return true;
    }

    std::vector<Callback> callbacks;
    uint64_t nextCall = 1;
};
