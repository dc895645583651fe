// The campaign's save section. Writing stores normalised copies and never changes the running campaign; reading
// takes the section's own values over only when the archive has not failed (the town, the story and the parts
// apply the same rule to their parts of the section).
#include <cfloat>
#include <functional>
#include <string_view>
#include <vector>

#include "app/serializer.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/npc.h"

namespace campaign {

namespace {

constexpr std::string_view kNotificationTag = "_NOTIF_";
constexpr int32_t kHistoryOnlyVersion = 66; // the only version that stored a second day of history
constexpr size_t kCableReservedBytes = 50;

// Moves one value at a time through the archive by way of a copy. Read values wait in a list and reach their
// fields only through Commit, which does nothing when the archive has failed.
class FieldTransfer {
public:
    explicit FieldTransfer(Serializer& archive) : archive(archive) {}

    void Double(double& field, double defaultValue = 0.0, double min = -DBL_MAX, double max = DBL_MAX) {
        double v = field;
        archive.SerializeDouble(v, defaultValue, min, max);
        Keep(field, v);
    }
    void Bool(uint8_t& field) {
        uint8_t v = field;
        archive.SerializeBool(v);
        Keep(field, v);
    }
    void Bool(bool& field) {
        bool v = field;
        archive.SerializeBool(v);
        Keep(field, v);
    }
    // An int32 widened to 64 bits in the file; a negative value travels as its two's-complement pattern.
    void UInt64(int32_t& field, uint64_t min, uint64_t max) {
        uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(field));
        archive.SerializeUInt64(v, min, max);
        Keep(field, static_cast<int32_t>(static_cast<int64_t>(v)));
    }
    template <typename T> void Keep(T& field, T value) {
        if (archive.IsReading()) {
            commits.push_back([&field, value] { field = value; });
        }
    }
    void Commit() {
        if (archive.IsReading() && !archive.HasFailed()) {
            for (const std::function<void()>& commit : commits) {
                commit();
            }
        }
        commits.clear();
    }

    Serializer& archive;

private:
    std::vector<std::function<void()>> commits;
};

void TransferNotifications(FieldTransfer& io, std::vector<QueuedNotification>& live) {
    Serializer& archive = io.archive;
    std::vector<QueuedNotification> list = live;
    if (list.size() > GeneratorDlcSimulation::kMaxSavedNotifications) {
        list.resize(GeneratorDlcSimulation::kMaxSavedNotifications);
    }
    uint64_t count = list.size();
    archive.SerializeUInt64(count, 0, GeneratorDlcSimulation::kMaxSavedNotifications);
    list.resize(static_cast<size_t>(count));
    for (QueuedNotification& n : list) {
        archive.Tag(kNotificationTag);
        uint64_t sound = static_cast<uint64_t>(static_cast<int64_t>(n.soundKind));
        uint64_t icon = static_cast<uint64_t>(static_cast<int64_t>(n.iconKind));
        archive.SerializeUInt64(sound, 0, UINT64_MAX);
        archive.SerializeUInt64(icon, 0, UINT64_MAX);
        n.soundKind = static_cast<int32_t>(static_cast<int64_t>(sound));
        n.iconKind = static_cast<int32_t>(static_cast<int64_t>(icon));
        archive.SerializeString(n.title, GeneratorDlcSimulation::kMaxNotificationText);
        archive.SerializeString(n.text, GeneratorDlcSimulation::kMaxNotificationText);
        Serializer::VersionGate gate(archive, 72);
        archive.SerializeDouble(n.due, 0.0, -DBL_MAX, DBL_MAX);
    }
    io.Keep(live, list);
}

} // namespace

void GeneratorDlcSimulation::Serialize(Serializer* archive) {
    FieldTransfer io(*archive);
    generator.Serialize(archive);
    converter.Serialize(*archive);

    io.Double(billTimer);
    io.Double(fuelSinceBill);
    io.Double(fuelPricePerKg);
    io.Double(lastFuelCounter);
    for (int32_t* access : {&gearAccess, &cableAccess, &priceAccess, &storyAccess}) {
        io.UInt64(*access, 0, 8);
    }
    io.Bool(powered);
    io.Bool(tripped);
    // A save made while the supply counts down keeps at least the full delays.
    io.Double(tripTimer, 0.0, 2.0, DBL_MAX);
    io.Double(recoverTimer, 0.0, 1.0, DBL_MAX);
    io.Bool(fixedAmbient);
    io.Bool(fastTime);
    io.Double(fuelBill);
    io.Bool(alwaysPowered);
    {
        Serializer::VersionGate gate(archive, 77);
        io.Bool(unstepped);
    }
    // Only 0..4 mean anything; a damaged value reads as the nearest of them.
    io.UInt64(difficulty, 0, kDifficultyUnchosen);
    io.Bool(assistanceFlag);
    io.Double(npcTickTimer);
    io.Double(marketPrice);
    io.Double(averageCostPerJoule);
    {
        Serializer::VersionGate gate(archive, 83);
        io.Double(currentCostPerJoule);
    }
    {
        Serializer::VersionGate gate(archive, 68);
        io.Double(profit24h);
        io.Double(profitChange);
    }
    {
        Serializer::VersionGate gate(archive, 80);
        io.Double(forecastEnergy24h);
        io.Double(fuelRate);
        io.Bool(outagePlanned);
        io.Double(outageStart, kNoOutageStart);
        io.Double(outageCooldown, 0.0, 0.0, DBL_MAX);
        io.Bool(outageSchedulingUnlocked);
        {
            Serializer::VersionGate forecastGate(archive, 88);
            io.Double(forecastTimer, 0.0, 0.0, DBL_MAX);
            io.Bool(forecastEnabled);
            io.Double(runOutForecast, 0.0, 0.0, 86400.0);
        }
        StatisticsBlock running = statistics;
        running.Serialize(*archive);
        io.Keep(statistics, running);
        {
            Serializer::VersionGate finalGate(archive, 84);
            StatisticsBlock frozen = finalStatistics;
            frozen.Serialize(*archive);
            io.Keep(finalStatistics, frozen);
        }
    }
    {
        Serializer::VersionGate gate(archive, 81);
        io.Bool(neverPowered);
        io.Bool(storyFlag);
    }
    for (int32_t slot = 0; slot < kHistorySlots; ++slot) {
        Serializer::VersionGate gate(archive, slot < 24 ? 0 : 66);
        io.Double(historyEnergy[slot]);
        io.Double(historyFuelCost[slot]);
        io.Double(historyReserved[slot]);
        Serializer::VersionGate revenueGate(archive, 64);
        io.Double(historyRevenue[slot]);
    }
    // A second day of history that only that version stored, and nothing reads any more.
    if (archive->version == kHistoryOnlyVersion) {
        archive->Skip(static_cast<size_t>(kHistorySlots) * 4 * sizeof(double));
    }
    io.Double(reservedValue, 0.0, -1.0, 1.0);
    for (Cable& cable : cables) {
        io.Double(cable.temperature, kColdStartTemperature, 0.0, 573.15);
        io.Bool(cable.connected);
        io.Double(cable.health, 1.0, 0.0, 2.0);
        io.Bool(cable.initial);
        archive->Skip(kCableReservedBytes);
    }

    for (int32_t i = 0; i < kNpcCount; ++i) {
        Serializer::VersionGate gate(archive, i == kQor ? 73 : 0);
        if (npcs[i] != nullptr) {
            npcs[i]->Serialize(archive);
        }
    }
    city.Serialize(archive);
    if (progress != nullptr) {
        progress->Serialize(archive);
    }
    if (parts != nullptr) {
        parts->Serialize(*archive);
    }
    {
        Serializer::VersionGate gate(archive, 71);
        TransferNotifications(io, notifications);
    }
    {
        Serializer::VersionGate gate(archive, 96);
        io.Bool(mailboxAttention);
        io.Bool(storyFlagB);
        io.Bool(marketplaceAttention);
    }
    {
        Serializer::VersionGate gate(archive, 97);
        io.Bool(mailboxVisited);
        io.Bool(marketplaceVisited);
    }
    {
        Serializer::VersionGate gate(archive, 100);
        io.Bool(trainingActive);
    }
    {
        Serializer::VersionGate gate(archive, 101);
        io.Bool(storyFlagC);
    }
    channel.CurrentInput().Serialize(*archive);

    io.Commit();
    if (archive->IsReading()) {
        if (parts != nullptr) {
            parts->ApplyInstalledLevels();
        }
        SyncEngineParts();
    }
}

} // namespace campaign
