// Saving and loading the town: the "CITY" and "MOOD" sections of the campaign save. Simulation thread (inside
// the campaign's serialise operation).
#include <cfloat>
#include <cstdint>

#include "app/serializer.h"
#include "campaign/city_model.h"

namespace campaign {

namespace {

// File versions that added fields; older files leave these fields as they are in memory.
constexpr int32_t kBilledThisStepVersion = 64;
constexpr int32_t kGraceTimerVersion = 70; // the mood's grace timer and flag, the plots' target intensities
constexpr int32_t kEventVenueVersion = 76;
constexpr int32_t kDeviceVersion = 80; // the antagonist's device and forced summer
constexpr int32_t kEventFlagsVersion = 81;

// An unbounded double with default 0.
void Unbounded(Serializer* archive, double& value) {
    archive->SerializeDouble(value, 0.0, -DBL_MAX, DBL_MAX);
}

void Price(Serializer* archive, double& value, double defaultValue) {
    archive->SerializeDouble(value, defaultValue, kMinPricePerJoule, kMaxPricePerJoule);
}

// A kind kept as a 32-bit value but stored in a 64-bit field.
void Kind(Serializer* archive, int32_t& kind) {
    uint64_t stored = static_cast<uint32_t>(kind);
    archive->SerializeUInt64(stored, 0, UINT64_MAX);
    kind = static_cast<int32_t>(static_cast<uint32_t>(stored));
}

void SerializePlot(Serializer* archive, Plot& plot) {
    archive->SerializeUInt32(plot.coordinate, 0, UINT32_MAX);
    Unbounded(archive, plot.paymentTimer);
    Unbounded(archive, plot.bill);
    archive->SerializeInt16(plot.level, INT16_MIN, INT16_MAX);
    archive->SerializeInt16(plot.neighbourScore, INT16_MIN, INT16_MAX);
    Unbounded(archive, plot.minPopulation);
    Unbounded(archive, plot.population);
    Price(archive, plot.acceptedPrice, kMinPricePerJoule);
    Unbounded(archive, plot.targetPopulation);
    Kind(archive, plot.kind);
    archive->SerializeBool(plot.active);
    archive->SerializeDouble(plot.intensity, 0.0, 0.0, 2.0);
    Serializer::VersionGate gate(archive, kGraceTimerVersion);
    archive->SerializeDouble(plot.targetIntensity, 0.0, 0.0, 2.0);
}

void SerializeEvent(Serializer* archive, SpecialEventSlot& event) {
    Kind(archive, event.kind);
    Unbounded(archive, event.start);
    Unbounded(archive, event.duration);
    Unbounded(archive, event.scale);
    Unbounded(archive, event.age);
    {
        Serializer::VersionGate gate(archive, kEventVenueVersion);
        archive->SerializeUInt32(event.venue, 0, UINT32_MAX);
    }
    Serializer::VersionGate gate(archive, kEventFlagsVersion);
    archive->SerializeBool(event.cancelled);
    archive->SerializeDouble(event.intensity, 1.0, 0.0, 1.0);
}

void SerializeCity(Serializer* archive, CityState& s, RandomGenerator& layoutRandom, RandomGenerator& eventRandom) {
    archive->Tag("CITY");
    Unbounded(archive, s.population);
    Price(archive, s.appliedPrice, kMaxPricePerJoule);
    Price(archive, s.requestedPrice, kMaxPricePerJoule);
    Unbounded(archive, s.balance);
    Unbounded(archive, s.clock);
    Unbounded(archive, s.speed);
    Unbounded(archive, s.plotTimer);
    Unbounded(archive, s.demandOverride);
    Unbounded(archive, s.temperatureOverride);
    archive->SerializeUInt64(s.radius, 0, CityState::kMaxRadius);
    archive->SerializeUInt64(s.gridSize, 0, kGridWidth);
    for (DayWeather& day : s.days) {
        day.Serialize(archive);
    }
    archive->SerializeUInt32(s.reserved, 0, UINT32_MAX);
    archive->SerializeUInt64(s.historyHead, 0, CityState::kHistorySize - 1);
    Unbounded(archive, s.sampleTimer);
    layoutRandom.Serialize(archive);
    eventRandom.Serialize(archive);
    Unbounded(archive, s.todayIncome);
    Unbounded(archive, s.todayNet);
    Unbounded(archive, s.demandPerResident);
}

void SerializeMood(Serializer* archive, CityState& s) {
    archive->Tag("MOOD");
    CityMood& mood = s.mood;
    for (double* value : {&mood.priceMood, &mood.powerMood, &mood.townsfolkMood, &mood.approval, &mood.priceTarget,
                          &mood.powerScore, &mood.townsfolkInput}) {
        Unbounded(archive, *value);
    }
    {
        Serializer::VersionGate gate(archive, kGraceTimerVersion);
        archive->SerializeDouble(mood.graceTimer, 0.0, 0.0, DBL_MAX);
        archive->SerializeBool(mood.wasPowered);
    }
    Unbounded(archive, s.smoothedPopulation);
    Unbounded(archive, s.populationTrend);
    Unbounded(archive, s.activePopulation);
    archive->SerializeBool(s.moodSuspended);
    for (float& sample : s.demandHistory) {
        archive->SerializeFloat(sample, 0.0f, 0.0f, 100000000.0f);
    }
    for (Plot& plot : s.plots) {
        SerializePlot(archive, plot);
    }
    for (SpecialEventSlot& event : s.events.slots) {
        SerializeEvent(archive, event);
    }
    {
        Serializer::VersionGate gate(archive, kBilledThisStepVersion);
        Unbounded(archive, s.billedThisStep);
    }
    Serializer::VersionGate gate(archive, kDeviceVersion);
    archive->SerializeDouble(s.deviceLevel, 0.0, 0.0, 1.0);
    archive->SerializeDouble(s.deviceTarget, 0.0, 0.0, 1.0);
    archive->SerializeDouble(s.summerBlend, 0.0, 0.0, 1.0);
    archive->SerializeBool(s.forcedSummer);
}

} // namespace

void CityModel::Serialize(Serializer* archive) {
    // The archive normalises every field in place, in both directions, so it only ever sees copies: a save
    // leaves the running town untouched and a failed load leaves it whole.
    CityState copy = state;
    RandomGenerator layoutCopy = layoutRandom;
    RandomGenerator eventCopy = eventRandom;
    SerializeCity(archive, copy, layoutCopy, eventCopy);
    SerializeMood(archive, copy);
    if (archive->IsWriting() || archive->HasFailed()) {
        return;
    }
    copy.FinishLoading();
    state = std::move(copy);
    layoutRandom = layoutCopy;
    eventRandom = eventCopy;
}

} // namespace campaign
