// The game platform on the local disk: statistics and achievements in "platform_stats.dat" in the data
// directory, cloud files in "<data dir>/cloud/". Starts at once and needs no network. Main thread, except the
// writer threads of FileWriteAsync, which touch only their own copies and the completion list.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/game_platform.h"

class LocalPlatform : public GamePlatform {
public:
    static constexpr uint32_t kAppId = 1;
    static constexpr const char* kStatsFileName = "platform_stats.dat";

    explicit LocalPlatform(std::string dataDirectory);
    ~LocalPlatform() override;
    LocalPlatform(const LocalPlatform&) = delete;
    LocalPlatform& operator=(const LocalPlatform&) = delete;

    bool Init() override;
    void Shutdown() override;
    uint32_t GetAppId() override { return kAppId; }
    void RunCallbacks(PlatformListener& listener) override;

    bool HasUserStats() override { return initialized; }
    bool IsLoggedOn() override { return initialized; }
    bool RequestCurrentStats() override;
    bool GetStat(const std::string& name, int32_t& value) override;
    bool GetStat(const std::string& name, float& value) override;
    bool SetStat(const std::string& name, int32_t value) override;
    bool SetStat(const std::string& name, float value) override;
    bool GetAchievement(const std::string& name, bool& achieved) override;
    bool SetAchievement(const std::string& name) override;
    bool StoreStats() override;

    bool HasRemoteStorage() override { return initialized; }
    bool FileExists(const std::string& name) override;
    int32_t GetFileSize(const std::string& name) override;
    int32_t FileRead(const std::string& name, void* bytes, int32_t count) override;
    bool FileWrite(const std::string& name, const void* bytes, int32_t count) override;
    uint64_t FileWriteAsync(const std::string& name, const void* bytes, int32_t count) override;
    std::string FileWriteFailure(const std::string& name) override;
    void WaitForPendingWrites() override;

private:
    struct Record {
        int32_t intValue = 0;
        float floatValue = 0.0f;
        uint8_t achieved = 0;
        uint8_t reportedStored = 1; // achievement-stored already sent for the current `achieved`
    };
    struct AsyncWrite {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    struct Event {
        enum Type { StatsReceived, StatsStored, AchievementStored, WriteComplete } type;
        int32_t result = 0;
        uint64_t call = 0;
        std::string name;
    };

    void LoadStats();
    bool SaveStats();
    std::string CloudPath(const std::string& name) const; // empty for names that are not plain file names
    void ReapWrites(bool wait);
    // Writes a cloud file and records the cause of a failure (or forgets an earlier one); any thread.
    bool WriteCloudFile(const std::string& path, const std::string& name, const uint8_t* bytes, size_t count);

    std::string dataDirectory;
    bool initialized = false;
    std::map<std::string, Record> records;
    std::vector<Event> events; // main thread
    uint64_t nextCall = 1;
    std::vector<std::unique_ptr<AsyncWrite>> writes; // main thread
    std::mutex completedMutex;
    std::vector<Event> completed;                     // writer threads append, RunCallbacks takes
    std::map<std::string, std::string> writeFailures; // cloud file name -> cause of its last failed write; likewise
};
