// The few game-platform services the program uses: statistics, achievements and cloud files. Main thread only,
// except where a member says otherwise. Implemented on the local disk (LocalPlatform) and by test fakes.
#pragma once

#include <cstdint>
#include <string>

// Receives the platform's events; RunCallbacks delivers them on the thread that calls it.
class PlatformListener {
public:
    virtual ~PlatformListener() = default;
    virtual void OnUserStatsReceived(uint64_t gameId, int32_t result) = 0;
    virtual void OnUserStatsStored(uint64_t gameId, int32_t result) = 0;
    virtual void OnAchievementStored(uint64_t gameId, const std::string& apiName) = 0;
    // Delivered once for every write that FileWriteAsync started, whatever its outcome.
    virtual void OnFileWriteAsyncComplete(uint64_t callHandle, int32_t result) = 0;
};

class GamePlatform {
public:
    static constexpr int32_t kResultOk = 1;
    static constexpr int32_t kResultFail = 2;
    static constexpr int32_t kResultInvalidParam = 8; // the platform rejected and reverted some values
    static constexpr uint64_t kInvalidCall = 0;

    virtual ~GamePlatform() = default;

    virtual bool Init() = 0; // true when the platform runs
    virtual void Shutdown() = 0;
    virtual uint32_t GetAppId() = 0;
    virtual void RunCallbacks(PlatformListener& listener) = 0;

    // Statistics and achievements; all false (or nothing) before Init.
    virtual bool HasUserStats() = 0;
    virtual bool IsLoggedOn() = 0;
    virtual bool RequestCurrentStats() = 0; // answered by OnUserStatsReceived
    virtual bool GetStat(const std::string& name, int32_t& value) = 0;
    virtual bool GetStat(const std::string& name, float& value) = 0;
    virtual bool SetStat(const std::string& name, int32_t value) = 0;
    virtual bool SetStat(const std::string& name, float value) = 0;
    virtual bool GetAchievement(const std::string& name, bool& achieved) = 0;
    virtual bool SetAchievement(const std::string& name) = 0;
    virtual bool StoreStats() = 0; // answered by OnUserStatsStored

    // Cloud files, named by plain file names.
    virtual bool HasRemoteStorage() = 0;
    virtual bool FileExists(const std::string& name) = 0;
    virtual int32_t GetFileSize(const std::string& name) = 0;                          // bytes
    virtual int32_t FileRead(const std::string& name, void* bytes, int32_t count) = 0; // bytes read
    virtual bool FileWrite(const std::string& name, const void* bytes, int32_t count) = 0;
    // Copies the bytes and writes them later; kInvalidCall when the write could not be started.
    virtual uint64_t FileWriteAsync(const std::string& name, const void* bytes, int32_t count) = 0;
    // Why the last write of that file (FileWrite or FileWriteAsync) failed, in words for the player ("the disk is
    // full"); empty when it did not fail or the platform cannot tell. Asynchronous writes have their cause by the
    // time their completion is delivered.
    virtual std::string FileWriteFailure(const std::string& name) = 0;
    // Blocks until every write started by FileWriteAsync has finished; their completions are delivered by the
    // next RunCallbacks. Used at shutdown so that the final synchronous saves land after them.
    virtual void WaitForPendingWrites() = 0;
};
