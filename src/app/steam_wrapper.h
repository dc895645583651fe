// The program's one contact with the game platform: initialisation with retries, the per-frame callback pump,
// the statistics and achievements kept in step with the player's platform record, and cloud files for the save
// manager. Main thread only; the platform's callbacks arrive inside Update.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/game_platform.h"

class SaveManager;
class Serializer;

class SteamWrapper : public PlatformListener {
public:
    static constexpr int32_t kStatCount = 3;
    static constexpr int32_t kAchievementCount = 18;
    enum StatType : uint8_t { kInteger = 0, kFloat = 1 };
    enum Aggregation : uint8_t { kMaximum = 0, kSum = 1 };

    struct StatRow {
        const char* apiName;
        StatType type;
        Aggregation aggregation;
        int32_t localInt = 0;
        float localFloat = 0.0f;
        int32_t platformInt = 0;
        float platformFloat = 0.0f;
        bool loaded = false;
    };
    struct AchievementRow {
        const char* apiName;
        bool setOnPlatform = false;
        bool earned = false;
        bool achievedOnPlatform = false;
        bool achievedAtFirstLoad = false;
        bool firstLoadDone = false;
    };

    // Retry and push periods, s.
    static constexpr double kInitPeriod = 10.0;
    static constexpr double kStatsRequestPeriod = 20.0;
    static constexpr double kStorePeriod = 60.0;
    static constexpr double kPushPeriod = 1.0;

    explicit SteamWrapper(std::unique_ptr<GamePlatform> platform);
    ~SteamWrapper() override = default;
    SteamWrapper(const SteamWrapper&) = delete;
    SteamWrapper& operator=(const SteamWrapper&) = delete;

    // Starts the platform when it is not running yet. True when it runs.
    bool Initialize();
    // Once per frame, after the achievement manager's update; dt in s.
    void Update(double dt);
    // At exit: stores the statistics and stops the platform.
    void Shutdown();

    // Cloud files. False without a running platform, for a missing or empty file, or a failed read or write.
    bool ReadCloudFile(const std::string& fileName, Serializer& archive);
    bool WriteCloudFile(const std::string& fileName, const Serializer& archive);
    // Why the last write of that cloud file failed: the wrapper's own reason when it refused the write before the
    // platform saw it (no platform, too large, another asynchronous write pending), else as the platform tells it;
    // empty when it did not fail or the platform cannot tell.
    std::string CloudWriteFailure(const std::string& fileName);
    // True when the cloud storage holds a file of that name.
    bool HasCloudFile(const std::string& fileName);
    // Starts an asynchronous write of the archive's bytes (the platform copies them); when it completes,
    // whatever the outcome, `saveManager`'s OnCloudWriteFinished runs inside a later Update. False without a running
    // platform or while another asynchronous write is pending.
    bool WriteCloudFileAsync(const std::string& fileName, const Serializer& archive, SaveManager* saveManager);
    // Forgets the pending asynchronous write whose completion never came (its late completion is ignored).
    void AbandonPendingWrite();
    // Waits for the platform's writes in flight and delivers their completions.
    void FinishPendingWrites();

    // Statistics and achievements by row index.
    void AddStat(int32_t index, int32_t amount);
    void AddStat(int32_t index, float amount);         // a non-finite addend or local value counts as 0
    void OfferStatMaximum(int32_t index, float value); // a sum statistic takes the value as it is
    int32_t GetStatInt(int32_t index) const;           // effective: local and platform values aggregated
    float GetStatFloat(int32_t index) const;
    void MarkAchievementEarned(int32_t index); // ignored when the player already had it at the first load

    bool IsInitialized() const { return initialized; }
    bool HasStats() const { return statsReceived; }
    const StatRow& Stat(int32_t index) const { return stats[static_cast<size_t>(index)]; }
    const AchievementRow& Achievement(int32_t index) const { return achievements[static_cast<size_t>(index)]; }

    // PlatformListener: delivered inside Update; events for another game are ignored.
    void OnUserStatsReceived(uint64_t gameId, int32_t result) override;
    void OnUserStatsStored(uint64_t gameId, int32_t result) override;
    void OnAchievementStored(uint64_t gameId, const std::string& apiName) override;
    void OnFileWriteAsyncComplete(uint64_t callHandle, int32_t result) override;

private:
    void LoadFromPlatform(bool clearLocal);
    // True when a write of the archive may go to the platform; otherwise records why not as the file's cause.
    bool AdmitWrite(const std::string& fileName, const Serializer& archive, bool async);

    std::unique_ptr<GamePlatform> platform;
    uint64_t pendingCall = GamePlatform::kInvalidCall;
    SaveManager* pendingSaveManager = nullptr;
    std::map<std::string, std::string> refusals; // cloud file name -> why its last write was refused here
    bool initialized = false;
    uint32_t appId = 0;
    bool statsReceived = false;
    double initTimer = 0.0;         // s
    double statsRequestTimer = 0.0; // s
    double storeTimer = 0.0;        // s
    double pushTimer = 0.0;         // s
    bool achievementsChanged = false;
    std::array<StatRow, kStatCount> stats;
    std::array<AchievementRow, kAchievementCount> achievements;
};
