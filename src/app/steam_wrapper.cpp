// The game-platform wrapper: start-up retries, the callback pump, statistics, achievements and cloud files.
// Main thread only.
#include "app/steam_wrapper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "app/file_store.h"
#include "app/save_manager.h"
#include "app/serializer.h"

namespace {

// Keeps NaN and infinity out of the running totals, where one bad value would otherwise stick for
// good.
float FiniteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// The sum is formed in 64 bits, where two int32_t values cannot overflow, and then clamped:
// 2147483647 + 1 stays 2147483647.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

} // namespace

// Takes ownership of the platform. The position of a row is the index that callers pass to
// AddStat, GetStatInt or MarkAchievementEarned, so reordering the rows shifts what those indexes
// mean.
SteamWrapper::SteamWrapper(std::unique_ptr<GamePlatform> gamePlatform)
    : platform(std::move(gamePlatform)), stats{{
                                             {"QorVnhRevolutionsStat", kInteger, kSum},
                                             {"QorVnhTotalWaterBoiledStat", kFloat, kSum},
                                             {"QorVnhMaxSpeedStat", kFloat, kMaximum},
                                         }},
      achievements{{
          {"QorVnh100RevolutionsAchievement"},
          {"QorVnh1kRevolutionsAchievement"},
          {"QorVnh10kRevolutionsAchievement"},
          {"QorVnh100kRevolutionsAchievement"},
          {"QorVnh1mRevolutionsAchievement"},
          {"QorVnh25mlWaterBoiledAchievement"},
          {"QorVnh100mlWaterBoiledAchievement"},
          {"QorVnh1lWaterBoiledAchievement"},
          {"QorVnh10lWaterBoiledAchievement"},
          {"QorVnhUseWhistleAchievement"},
          {"QorVnhClickAllLinksAchievement"},
          {"QorVnhReach650Rpm"},
          {"QorVnhReach3500Rpm"},
          {"QorVnhFindHiddenMessage"},
          {"QorVnhAnnoyQorAchievement"},
          {"QorVnhApologizeToQorAchievement"},
          {"QorVnhMediumVacuumAchievement"},
          {"QorVnhHighVacuumAchievement"},
      }} {}

// May be called again at any time: after a success Init is not repeated, and after a failure
// Update tries again when initTimer runs out. appId is kept to tell this game's callbacks from
// others.
bool SteamWrapper::Initialize() {
    if (!initialized && platform->Init()) {
        appId = platform->GetAppId();
        initialized = true;
    }
    return initialized;
}

// Works in stages, each needing the one before: start the platform, run its callbacks, obtain the
// statistics, then send achievements and statistics and store them. Until the statistics have
// arrived nothing is sent; what the game has recorded meanwhile waits in the rows.
void SteamWrapper::Update(double dt) {
    // A timer stops falling once it is below zero, so a long wait builds up no debt. Adding the
    // period later keeps the small overshoot: at -0.01 s the next wait is the period less 0.01 s.
    for (double* timer : {&initTimer, &statsRequestTimer, &storeTimer, &pushTimer}) {
        if (*timer >= 0.0) {
            *timer -= dt;
        }
    }
    if (!initialized) {
        if (initTimer > 0.0) {
            return;
        }
        initTimer += kInitPeriod;
        if (!Initialize()) {
            return;
        }
    }
    // Runs before the statsReceived test, so statistics delivered by this call can be used in the
    // same update.
    platform->RunCallbacks(*this);
    if (!statsReceived) {
        if (statsRequestTimer > 0.0) {
            return;
        }
        statsRequestTimer += kStatsRequestPeriod;
        if (platform->HasUserStats() && platform->IsLoggedOn()) {
            platform->RequestCurrentStats();
        }
        return;
    }
    // A refused SetAchievement leaves setOnPlatform false and is tried again at the next update.
    // An accepted one forces the store below without waiting for storeTimer.
    for (AchievementRow& row : achievements) {
        if (row.earned && !row.setOnPlatform && platform->SetAchievement(row.apiName)) {
            row.setOnPlatform = true;
            achievementsChanged = true;
        }
    }
    if (pushTimer <= 0.0) {
        pushTimer += kPushPeriod;
        for (int32_t i = 0; i < kStatCount; ++i) {
            const StatRow& row = stats[static_cast<size_t>(i)];
            // A row that was not read lacks the platform's share, so sending it could replace the
            // stored total with a smaller one.
            if (!row.loaded) {
                continue;
            }
            if (row.type == kInteger) {
                // Sends the full total, not an increment. platformInt stays as loaded, so repeated
                // pushes count nothing twice: with 100 loaded and 5 local, each push sends 105.
                platform->SetStat(row.apiName, GetStatInt(i));
            } else {
                platform->SetStat(row.apiName, GetStatFloat(i));
            }
        }
    }
    if (storeTimer <= 0.0 || achievementsChanged) {
        storeTimer += kStorePeriod;
        platform->StoreStats();
        achievementsChanged = false;
    }
}

void SteamWrapper::Shutdown() {
    if (initialized) {
        // Statistics are stored and pending file writes waited for while the platform still runs.
        // Clearing statsReceived makes a later start request the statistics again.
        platform->StoreStats();
        platform->WaitForPendingWrites();
        platform->Shutdown();
    }
    initialized = false;
    statsReceived = false;
}

// ---- cloud files

bool SteamWrapper::ReadCloudFile(const std::string& fileName, Serializer& archive) {
    if (!initialized || !platform->HasRemoteStorage() || !platform->FileExists(fileName)) {
        return false;
    }
    const int32_t size = platform->GetFileSize(fileName);
    // The size is checked before it is used to allocate the buffer; an empty file counts as
    // unreadable.
    if (size <= 0 || static_cast<size_t>(size) > file_store::kMaxFileBytes) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int32_t read = platform->FileRead(fileName, bytes.data(), size);
    if (read <= 0) {
        return false;
    }
    // Only the bytes actually read are passed on, and never more than the buffer holds, should the
    // platform report a larger count.
    archive.SetData(bytes.data(), static_cast<size_t>(std::min(read, size)));
    return true;
}

bool SteamWrapper::HasCloudFile(const std::string& fileName) {
    return initialized && platform->HasRemoteStorage() && platform->FileExists(fileName);
}

std::string SteamWrapper::CloudWriteFailure(const std::string& fileName) {
    // A refusal recorded by AdmitWrite is newer than whatever cause the platform still holds for
    // this file, so it takes precedence.
    const auto refused = refusals.find(fileName);
    if (refused != refusals.end()) {
        return refused->second;
    }
    return initialized ? platform->FileWriteFailure(fileName) : std::string();
}

// The platform's cause of a file's failed write stays until the platform writes that file again, so a write
// refused here records its own cause, which stands until the next write of the file reaches the platform.
bool SteamWrapper::AdmitWrite(const std::string& fileName, const Serializer& archive, bool async) {
    std::string refusal;
    if (!initialized || !platform->HasRemoteStorage()) {
        refusal = "the game platform is not running";
    } else if (archive.Size() > file_store::kMaxFileBytes) {
        // Shifting right by 20 turns bytes into whole MB: 1048576 becomes 1.
        refusal = "the save is too large (over " + std::to_string(file_store::kMaxFileBytes >> 20) + " MB)";
    } else if (async && pendingSaveManager != nullptr) {
        // There is one slot for a pending call, and a second asynchronous write would overwrite
        // its handle and manager. Synchronous writes do not use the slot and pass.
        refusal = "another cloud save is still being written";
    }
    if (refusal.empty()) {
        // The write now goes to the platform, so CloudWriteFailure must ask the platform again
        // instead of repeating an old refusal.
        refusals.erase(fileName);
        return true;
    }
    refusals[fileName] = std::move(refusal);
    return false;
}

bool SteamWrapper::WriteCloudFile(const std::string& fileName, const Serializer& archive) {
    if (!AdmitWrite(fileName, archive, false)) {
        return false;
    }
    return platform->FileWrite(fileName, archive.Data(), static_cast<int32_t>(archive.Size()));
}

bool SteamWrapper::WriteCloudFileAsync(const std::string& fileName, const Serializer& archive,
                                       SaveManager* saveManager) {
    if (!AdmitWrite(fileName, archive, true)) {
        return false;
    }
    const uint64_t call = platform->FileWriteAsync(fileName, archive.Data(), static_cast<int32_t>(archive.Size()));
    // The slot stays free when the call could not be started: the caller learns of it from the
    // false result, and saveManager gets no callback.
    if (call == GamePlatform::kInvalidCall) {
        return false;
    }
    pendingCall = call;
    // A non-null manager is what marks the slot as taken. The pointer is borrowed, so a manager
    // that goes away before the write completes must call AbandonPendingWrite first.
    pendingSaveManager = saveManager;
    return true;
}

// Does not cancel the write itself; its completion merely finds no matching call and is ignored.
void SteamWrapper::AbandonPendingWrite() {
    pendingCall = GamePlatform::kInvalidCall;
    pendingSaveManager = nullptr;
}

void SteamWrapper::FinishPendingWrites() {
    if (initialized) {
        // Waiting alone does not tell the SaveManager; the callbacks run afterwards so that the
        // completion can reach OnFileWriteAsyncComplete.
        platform->WaitForPendingWrites();
        platform->RunCallbacks(*this);
    }
}

void SteamWrapper::OnFileWriteAsyncComplete(uint64_t callHandle, int32_t result) {
    if (callHandle != pendingCall || pendingSaveManager == nullptr) {
        return;
    }
    SaveManager* saveManager = pendingSaveManager;
    // The slot is emptied before the manager is told, so it can start its next asynchronous write
    // from within OnCloudWriteFinished.
    AbandonPendingWrite();
    saveManager->OnCloudWriteFinished(result == GamePlatform::kResultOk);
}

// ---- statistics and achievements

void SteamWrapper::AddStat(int32_t index, int32_t amount) {
    StatRow& row = stats[static_cast<size_t>(index)];
    row.localInt = SaturatingAdd(row.localInt, amount);
}

void SteamWrapper::AddStat(int32_t index, float amount) {
    StatRow& row = stats[static_cast<size_t>(index)];
    // The stored value is filtered as well, because OfferStatMaximum can put an unfiltered one
    // into a kSum row. The outer check turns an overflowing sum into 0.
    row.localFloat = FiniteOrZero(FiniteOrZero(row.localFloat) + FiniteOrZero(amount));
}

void SteamWrapper::OfferStatMaximum(int32_t index, float value) {
    StatRow& row = stats[static_cast<size_t>(index)];
    // For a kSum row the value replaces the local share instead of competing with it; the
    // platform's share is still added when the total is read.
    if (row.aggregation == kSum) {
        row.localFloat = value;
    } else {
        row.localFloat = std::max(FiniteOrZero(row.localFloat), FiniteOrZero(value));
    }
}

// Combines this run's share with the loaded one: local 5 and platform 100 give 105 for kSum, and
// 100 for a maximum.
int32_t SteamWrapper::GetStatInt(int32_t index) const {
    const StatRow& row = stats[static_cast<size_t>(index)];
    if (row.aggregation == kSum) {
        return SaturatingAdd(row.localInt, row.platformInt);
    }
    return std::max(row.localInt, row.platformInt);
}

float SteamWrapper::GetStatFloat(int32_t index) const {
    const StatRow& row = stats[static_cast<size_t>(index)];
    if (row.aggregation == kSum) {
        return FiniteOrZero(row.localFloat) + row.platformFloat;
    }
    return std::max(FiniteOrZero(row.localFloat), row.platformFloat);
}

void SteamWrapper::MarkAchievementEarned(int32_t index) {
    AchievementRow& row = achievements[static_cast<size_t>(index)];
    // An achievement the platform already had at the first load is not earned again. One marked
    // before that load keeps its flag and is sent once the statistics are in.
    if (!row.achievedAtFirstLoad) {
        row.earned = true;
    }
}

void SteamWrapper::OnUserStatsReceived(uint64_t gameId, int32_t) {
    // Only the first reply counts. A later one could include totals already pushed while the local
    // share is still kept: 105 read back plus 5 local would give 110.
    if (gameId == appId && !statsReceived) {
        LoadFromPlatform(false);
    }
}

void SteamWrapper::OnUserStatsStored(uint64_t gameId, int32_t result) {
    // The platform rejected a stored value, so its own figures are read back and the local shares
    // dropped; otherwise the next push would send the rejected total again.
    if (gameId == appId && result == GamePlatform::kResultInvalidParam) {
        LoadFromPlatform(true);
    }
}

void SteamWrapper::OnAchievementStored(uint64_t gameId, const std::string& apiName) {
    if (gameId != appId) {
        return;
    }
    for (AchievementRow& row : achievements) {
        if (apiName == row.apiName) {
            row.achievedOnPlatform = row.earned;
        }
    }
}

void SteamWrapper::LoadFromPlatform(bool clearLocal) {
    statsReceived = true;
    for (StatRow& row : stats) {
        bool read = false;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        if (row.type == kInteger) {
            read = platform->GetStat(row.apiName, intValue);
        } else {
            read = platform->GetStat(row.apiName, floatValue);
        }
        // Decides whether Update pushes this row. A failed read also leaves the local share alone,
        // even when clearLocal is set, so nothing recorded is lost.
        row.loaded = read;
        if (!read) {
            continue;
        }
        if (clearLocal) {
            row.localInt = 0;
            row.localFloat = 0.0f;
        }
        row.platformInt = intValue;
        row.platformFloat = FiniteOrZero(floatValue);
    }
    for (AchievementRow& row : achievements) {
        bool achieved = false;
        const bool read = platform->GetAchievement(row.apiName, achieved);
        if (read) {
            row.achievedOnPlatform = achieved;
            // Recorded only while no first load is done, so an achievement earned in this run and
            // read back by a later reload is not mistaken for an old one.
            if (!row.firstLoadDone) {
                row.achievedAtFirstLoad = achieved;
            }
        }
        row.firstLoadDone = read;
    }
}
