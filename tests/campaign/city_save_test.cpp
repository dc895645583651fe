// Saving and loading the town: every saved field comes back, lists are rebuilt, saving leaves the running town
// alone, loaded values are sanitised, older files keep the fields they lack, and damaged records change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../app/shifted_record.h"
#include "app/serializer.h"
#include "campaign/city_model.h"
#include "recording_city_owner.h"

namespace campaign {
namespace {

// Serialize works in both directions, which is why the model is not const even for saving. A lower
// version makes it write the layout of an older file. The failure check does not stop the test,
// since a gtest ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Saved(CityModel& model, int32_t version = Serializer::kCurrentVersion) {
    Serializer writer;
    writer.BeginWrite(Serializer::kKindOther, version);
    model.Serialize(&writer);
    EXPECT_FALSE(writer.HasFailed());
    return writer.buffer;
}

// Reads `bytes` into `model`; returns whether the archive failed.
bool LoadFailed(CityModel& model, const std::vector<uint8_t>& bytes) {
    // The order matters: the data is set first, BeginRead then starts the archive, and only after
    // that can the model read its fields. Failure is asked for at the end, when every field has
    // had its chance to run short.
    Serializer reader;
    reader.SetData(bytes.data(), bytes.size());
    reader.BeginRead();
    model.Serialize(&reader);
    return reader.HasFailed();
}

// A town that has run for a while, with a distinctive value in the fields a fresh town leaves at their defaults.
CityModel LivedInTown(uint32_t seed) {
    // The town first runs and is then given its special values. The other way round, the 4000
    // steps of 0.05, or 200 simulated seconds, could overwrite them before the save.
    CityModel model(seed);
    RecordingCityOwner owner;
    model.Attach(&owner);
    model.SetGridRadius(2);
    model.state.balance = 12345.5;
    model.state.moodSuspended = false;
    model.state.requestedPrice = 5e-7; // set by the campaign step in the game
    for (int32_t i = 0; i < 4000; ++i) {
        model.Update(0.05, true, false, 1e-7, 0.25);
    }
    // The venue is picked by the model, which can draw from its generator, so the saved random
    // state is that of a town already in use. The next line relies on the event landing in slot 0;
    // the round-trip test asserts this.
    model.state.events.Add(kEventConcert, model.state.clock + 3600.0, 7200.0, 1.5, model.PickEventVenue());
    model.state.events.slots[0].cancelled = true;
    model.state.mood.graceTimer = 321.0;
    model.state.mood.wasPowered = false;
    model.state.billedThisStep = 2.5;
    model.state.deviceLevel = 0.25;
    model.state.deviceTarget = 0.75;
    model.state.summerBlend = 0.5;
    model.state.forcedSummer = true;
    model.state.reserved = 77;
    model.state.plots[3].targetIntensity = 1.25;
    // The recorder is a local object and dies with this function, whereas the model is returned.
    // Without detaching it, the next step would call through a dangling pointer.
    model.Attach(nullptr);
    return model;
}

// Values are compared exactly, because saving must not round them. NaN never equals itself, so
// towns planted with NaN cannot go through here. Coordinates, neighbour scores and the two plot
// lists are left out: they are derived again on loading and checked by the caller.
void ExpectSameSavedFields(const CityModel& a, const CityModel& b) {
    const CityState& x = a.state;
    const CityState& y = b.state;
    EXPECT_EQ(x.population, y.population);
    EXPECT_EQ(x.appliedPrice, y.appliedPrice);
    EXPECT_EQ(x.requestedPrice, y.requestedPrice);
    EXPECT_EQ(x.balance, y.balance);
    EXPECT_EQ(x.clock, y.clock);
    EXPECT_EQ(x.speed, y.speed);
    EXPECT_EQ(x.plotTimer, y.plotTimer);
    EXPECT_EQ(x.radius, y.radius);
    EXPECT_EQ(x.gridSize, y.gridSize);
    for (size_t d = 0; d < x.days.size(); ++d) {
        EXPECT_EQ(x.days[d].start, y.days[d].start);
        EXPECT_EQ(x.days[d].end, y.days[d].end);
        for (size_t p = 0; p < 8; ++p) {
            EXPECT_EQ(x.days[d].temperaturePoints[p].time, y.days[d].temperaturePoints[p].time);
            EXPECT_EQ(x.days[d].temperaturePoints[p].value, y.days[d].temperaturePoints[p].value);
        }
        for (size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(x.days[d].cloudPoints[p].time, y.days[d].cloudPoints[p].time);
            EXPECT_EQ(x.days[d].cloudPoints[p].value, y.days[d].cloudPoints[p].value);
        }
    }
    EXPECT_EQ(x.reserved, y.reserved);
    EXPECT_EQ(x.historyHead, y.historyHead);
    EXPECT_EQ(x.sampleTimer, y.sampleTimer);
    // Seed and state of both generators must come back, otherwise the loaded town would draw other
    // numbers from its first step on.
    EXPECT_EQ(a.layoutRandom.seed, b.layoutRandom.seed);
    EXPECT_EQ(a.layoutRandom.state, b.layoutRandom.state);
    EXPECT_EQ(a.eventRandom.seed, b.eventRandom.seed);
    EXPECT_EQ(a.eventRandom.state, b.eventRandom.state);
    EXPECT_EQ(x.todayIncome, y.todayIncome);
    EXPECT_EQ(x.todayNet, y.todayNet);
    EXPECT_EQ(x.demandPerResident, y.demandPerResident);

    const CityMood& m = x.mood;
    const CityMood& n = y.mood;
    EXPECT_EQ(m.priceMood, n.priceMood);
    EXPECT_EQ(m.powerMood, n.powerMood);
    EXPECT_EQ(m.townsfolkMood, n.townsfolkMood);
    EXPECT_EQ(m.approval, n.approval);
    EXPECT_EQ(m.priceTarget, n.priceTarget);
    EXPECT_EQ(m.powerScore, n.powerScore);
    EXPECT_EQ(m.townsfolkInput, n.townsfolkInput);
    EXPECT_EQ(m.graceTimer, n.graceTimer);
    EXPECT_EQ(m.wasPowered, n.wasPowered);
    EXPECT_EQ(x.smoothedPopulation, y.smoothedPopulation);
    EXPECT_EQ(x.populationTrend, y.populationTrend);
    EXPECT_EQ(x.activePopulation, y.activePopulation);
    EXPECT_EQ(x.moodSuspended, y.moodSuspended);
    EXPECT_EQ(x.demandHistory, y.demandHistory);
    for (int32_t i = 0; i < kPlotCount; ++i) {
        // The trace adds the plot's index to a failure message, which would otherwise not tell
        // which plot differs.
        SCOPED_TRACE(i);
        const Plot& p = x.plots[i];
        const Plot& q = y.plots[i];
        EXPECT_EQ(p.kind, q.kind);
        EXPECT_EQ(p.level, q.level);
        EXPECT_EQ(p.population, q.population);
        EXPECT_EQ(p.targetPopulation, q.targetPopulation);
        EXPECT_EQ(p.minPopulation, q.minPopulation);
        EXPECT_EQ(p.bill, q.bill);
        EXPECT_EQ(p.paymentTimer, q.paymentTimer);
        EXPECT_EQ(p.acceptedPrice, q.acceptedPrice);
        EXPECT_EQ(p.active, q.active);
        EXPECT_EQ(p.intensity, q.intensity);
        EXPECT_EQ(p.targetIntensity, q.targetIntensity);
    }
    for (int32_t i = 0; i < SpecialEventSlots::kSlotCount; ++i) {
        const SpecialEventSlot& e = x.events.slots[i];
        const SpecialEventSlot& f = y.events.slots[i];
        EXPECT_EQ(e.kind, f.kind);
        EXPECT_EQ(e.venue, f.venue);
        EXPECT_EQ(e.start, f.start);
        EXPECT_EQ(e.duration, f.duration);
        EXPECT_EQ(e.scale, f.scale);
        EXPECT_EQ(e.age, f.age);
        EXPECT_EQ(e.cancelled, f.cancelled);
        EXPECT_EQ(e.intensity, f.intensity);
    }
    EXPECT_EQ(x.billedThisStep, y.billedThisStep);
    EXPECT_EQ(x.deviceLevel, y.deviceLevel);
    EXPECT_EQ(x.deviceTarget, y.deviceTarget);
    EXPECT_EQ(x.summerBlend, y.summerBlend);
    EXPECT_EQ(x.forcedSummer, y.forcedSummer);
}

TEST(CitySaving, RoundTripGivesBackEveryFieldAndRebuildsTheLists) {
    CityModel source = LivedInTown(31);
    ASSERT_EQ(source.state.events.slots[0].kind, kEventConcert);
    // A new town has seven buildings, so this makes sure the rebuilt list has to find more than
    // the standard layout.
    ASSERT_GT(source.state.developed.size(), 7u);
    // A stale score in the running town is saved as it is but must not come back: scores are recounted.
    const PlotCoordinate scored = source.state.developed.front();
    source.state.PlotAt(scored).neighbourScore = 999;

    // The target starts from another seed, so fields that match afterwards came from the file and
    // not from identical generation.
    CityModel target(77);
    // Three bogus entries stand in the list before loading. The rebuild must replace the list;
    // merely appending to it would leave them there.
    target.state.developed.assign(3, kInvalidCoordinate);
    ASSERT_FALSE(LoadFailed(target, Saved(source)));

    ExpectSameSavedFields(source, target);
    // The lists hold the same plots; their order is the rebuild's, not the order the running town filed them in.
    const auto sorted = [](std::vector<PlotCoordinate> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(sorted(target.state.developed), sorted(source.state.developed));
    EXPECT_EQ(sorted(target.state.vacant), sorted(source.state.vacant));
    // The recount works on a copy, so the source keeps its stale 999 and the expected scores still
    // come from the same plots.
    CityState recounted = source.state;
    recounted.RecountNeighbourScores();
    EXPECT_NE(target.state.PlotAt(scored).neighbourScore, 999);
    for (int32_t i = 0; i < kPlotCount; ++i) {
        EXPECT_EQ(target.state.plots[i].neighbourScore, recounted.plots[i].neighbourScore) << i;
        EXPECT_EQ(target.state.plots[i].coordinate, CoordinateOfIndex(i));
    }

    // With its lists in the same order, the saved town and the loaded one run on alike.
    source.state.RebuildPlotLists();
    // Another 2000 steps, or 100 simulated seconds, bring out state the field comparison could
    // miss. Any value that affects the simulation but was not restored would make the two towns
    // drift apart.
    for (int32_t i = 0; i < 2000; ++i) {
        source.Update(0.05, true, false, 1e-7, 0.25);
        target.Update(0.05, true, false, 1e-7, 0.25);
    }
    EXPECT_EQ(target.state.balance, source.state.balance);
    EXPECT_EQ(target.state.population, source.state.population);
    // Equal generator states mean both towns made the same number of draws, a stricter sign of
    // identical runs than balance and population alone.
    EXPECT_EQ(target.eventRandom.state, source.eventRandom.state);
}

TEST(CitySaving, SavingLeavesTheRunningTownUntouchedAndLoadingSanitises) {
    CityModel source(5);
    CityState& s = source.state;
    // One kWh is 3,600,000 J, so 5e-6 $/J is 18 $/kWh, above the limit of 4.00, and 1e-9 $/J is
    // 0.0036 $/kWh, below the limit of 0.10. Each bound is thus exceeded once.
    s.appliedPrice = 5e-6;   // above 4.00 $/kWh
    s.requestedPrice = 1e-9; // below 0.10 $/kWh
    s.plots[0].acceptedPrice = 1.0;
    s.plots[1].intensity = 3.0;
    s.plots[2].targetIntensity = -1.0;
    s.plots[3].level = 40;
    s.plots[4].kind = 300; // between the building kinds and the compound
    s.deviceLevel = 1.5;
    s.summerBlend = -0.5;
    s.mood.graceTimer = -10.0;
    s.demandHistory[7] = -3.0f;
    s.demandHistory[8] = std::nanf("");
    s.balance = std::nan("");
    s.historyHead = 5000;
    s.events.slots[2].kind = 9;
    s.events.slots[2].duration = 1e9;
    s.events.slots[3].kind = kEventSport;
    s.events.slots[3].intensity = 4.0;
    // The copy is taken after all the odd values are planted, so it describes the town exactly as
    // it stands when the save begins.
    const CityState before = s;

    // Saving a running game must not alter it, not even to repair it. The checks that follow
    // therefore expect every odd value still in the source; only the town that loads the bytes
    // gets corrected ones.
    const std::vector<uint8_t> bytes = Saved(source);
    EXPECT_EQ(s.appliedPrice, 5e-6);
    EXPECT_EQ(s.requestedPrice, 1e-9);
    EXPECT_EQ(s.plots[0].acceptedPrice, 1.0);
    EXPECT_EQ(s.plots[1].intensity, 3.0);
    EXPECT_EQ(s.plots[2].targetIntensity, -1.0);
    EXPECT_EQ(s.plots[3].level, 40);
    EXPECT_EQ(s.plots[4].kind, 300);
    EXPECT_EQ(s.deviceLevel, 1.5);
    EXPECT_EQ(s.summerBlend, -0.5);
    EXPECT_EQ(s.mood.graceTimer, -10.0);
    EXPECT_EQ(s.demandHistory[7], -3.0f);
    // NaN compares unequal to everything, itself included, so an equality check would fail even
    // though nothing had changed.
    EXPECT_TRUE(std::isnan(s.demandHistory[8]));
    EXPECT_TRUE(std::isnan(s.balance));
    EXPECT_EQ(s.historyHead, 5000u);
    EXPECT_EQ(s.events.slots[2].kind, 9);
    EXPECT_EQ(s.events.slots[3].intensity, 4.0);
    EXPECT_EQ(s.developed, before.developed);

    CityModel target(6);
    ASSERT_FALSE(LoadFailed(target, bytes));
    const CityState& t = target.state;
    EXPECT_EQ(t.appliedPrice, kMaxPricePerJoule);
    EXPECT_EQ(t.requestedPrice, kMinPricePerJoule);
    EXPECT_EQ(t.plots[0].acceptedPrice, kMaxPricePerJoule);
    EXPECT_EQ(t.plots[1].intensity, 2.0);
    EXPECT_EQ(t.plots[2].targetIntensity, 0.0);
    EXPECT_EQ(t.plots[3].level, kTopLevel);
    EXPECT_TRUE(IsKnownKind(t.plots[4].kind));
    EXPECT_EQ(t.deviceLevel, 1.0);
    EXPECT_EQ(t.summerBlend, 0.0);
    EXPECT_EQ(t.mood.graceTimer, 0.0);
    EXPECT_EQ(t.demandHistory[7], 0.0f);
    // NaN needs its own treatment, as it fails every comparison and can slip through a plain range
    // check. Here and in the balance it becomes 0.
    EXPECT_EQ(t.demandHistory[8], 0.0f);
    EXPECT_EQ(t.balance, 0.0);
    // A history position beyond the end is cut to the last entry and not wrapped round, so 5000
    // ends at kHistorySize - 1.
    EXPECT_EQ(t.historyHead, static_cast<uint64_t>(CityState::kHistorySize - 1));
    // An unknown event kind empties the slot, whereas slot 3 has a known kind and keeps its event
    // with only the intensity cut from 4.0 to 1.0.
    EXPECT_EQ(t.events.slots[2].kind, kEventNone);
    EXPECT_EQ(t.events.slots[3].intensity, 1.0);
}

// Ten simulated seconds of a loaded town: residents, money and clock stay finite, every plot within what the top
// level houses.
void ExpectSoundForTenSeconds(CityModel& town, const std::string& name) {
    // The recorder lives only in this function, so it is detached again after the loop, before the
    // caller goes on with the town.
    RecordingCityOwner owner;
    town.Attach(&owner);
    for (int32_t i = 0; i < 200; ++i) {
        town.Update(0.05, true, false, 1e-7, 0.25);
    }
    town.Attach(nullptr);
    const CityState& s = town.state;
    // The upper bound is every plot filled to the top level's capacity, plus a margin of 100.
    // Written as comparisons that must be true, the check also fails for NaN.
    EXPECT_TRUE(s.population >= 0.0 && s.population <= kPlotCount * PlotCapacity(kTopLevel) + 100.0)
        << name << ": population " << s.population;
    EXPECT_TRUE(std::isfinite(s.balance) && std::isfinite(s.clock) && s.clock >= 0.0 && std::isfinite(s.demand) &&
                std::isfinite(s.activePopulation) && std::isfinite(s.smoothedPopulation))
        << name;
    for (const Plot& plot : s.plots) {
        // The assertion ends this function at the first bad plot, which avoids a hundred similar
        // messages; the caller carries on with its next town.
        ASSERT_TRUE(plot.population >= 0.0 && plot.population <= PlotCapacity(kTopLevel) &&
                    std::isfinite(plot.bill))
            << name << ": plot " << plot.coordinate << " holds " << plot.population;
    }
}

// Two outcomes are acceptable for a damaged town: the load is refused, or the town loads and then
// runs within its limits. Planted values leave the file's structure intact and so must load;
// shifted bytes may do either.
TEST(CitySaving, PlantedAndShiftedTownsLoadRefusedOrStaySound) {
    using Plant = void (*)(CityState&);
    struct Case {
        const char* name;
        Plant plant;
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function. DBL_MAX is finite and passes a check for NaN and infinity, but overflows
    // as soon as two such values are added.
    const Case planted[] = {
        {"population huge", [](CityState& s) { s.population = DBL_MAX; }},
        {"population negative", [](CityState& s) { s.population = -5.0; }},
        {"balance huge", [](CityState& s) { s.balance = DBL_MAX; }},
        {"clock far behind", [](CityState& s) { s.clock = -DBL_MAX; }},
        {"clock far ahead", [](CityState& s) { s.clock = DBL_MAX; }},
        {"speed huge", [](CityState& s) { s.speed = DBL_MAX; }},
        {"speed negative", [](CityState& s) { s.speed = -1e300; }},
        {"plots full beyond measure",
         [](CityState& s) {
             for (Plot& plot : s.plots) {
                 plot.population = DBL_MAX;
                 plot.targetPopulation = DBL_MAX;
                 plot.minPopulation = DBL_MAX;
                 plot.bill = DBL_MAX;
             }
         }},
        {"plots emptier than empty",
         [](CityState& s) {
             for (Plot& plot : s.plots) {
                 plot.population = -DBL_MAX;
                 plot.paymentTimer = -DBL_MAX;
             }
         }},
    };
    for (const Case& c : planted) {
        // Every case starts from a new copy of the same town, so one planted value is tested at a
        // time and cannot hide the effect of another.
        CityModel source = LivedInTown(9);
        c.plant(source.state);
        CityModel loaded(10);
        ASSERT_FALSE(LoadFailed(loaded, Saved(source))) << c.name;
        ExpectSoundForTenSeconds(loaded, c.name);
    }

    // A lived-in town's records with bytes inserted or removed part-way: every later field shifts.
    CityModel source = LivedInTown(11);
    const std::vector<uint8_t> whole = Saved(source);
    // Six positions times six shifts give 36 records. The positions are fractions of the whole
    // record, so the damage starts in early, middle and late fields whatever the record's length.
    for (const double at : {0.05, 0.2, 0.4, 0.6, 0.8, 0.95}) {
        for (const int shift : {-7, -2, -1, 1, 4, 9}) {
            const std::vector<uint8_t> bytes = ShiftedRecord(whole, at, shift, uint8_t{0x7F});
            CityModel loaded(12);
            // A refusal needs no further check here. A shifted record that still loads has passed
            // off the wrong bytes as numbers, so this is where the sanitising on load has to prove
            // itself.
            if (!LoadFailed(loaded, bytes)) {
                ExpectSoundForTenSeconds(loaded, "shifted " + std::to_string(shift) + " at " + std::to_string(at));
            }
        }
    }
}

TEST(CitySaving, OlderFilesKeepTheFieldsTheyLack) {
    struct Case {
        int32_t version;
        bool billed;     // billedThisStep
        bool grace;      // mood grace timer and flag, plot target intensities
        bool clouds;     // cloud points of the generated days
        bool venue;      // event venues
        bool device;     // the antagonist's fields
        bool eventFlags; // event cancelled flags and intensities
    };
    // The versions come in pairs around each change of the format: 63 and 64 for the billed
    // amount, 69 and 70 for the grace fields, 74 and 75 for the clouds, 79 and 80 for the device.
    // 76 adds the venues and 81 the event flags.
    const Case cases[] = {
        {63, false, false, false, false, false, false},
        {64, true, false, false, false, false, false},
        {69, true, false, false, false, false, false},
        {70, true, true, false, false, false, false},
        {74, true, true, false, false, false, false},
        {75, true, true, true, false, false, false},
        {76, true, true, true, true, false, false},
        {79, true, true, true, true, false, false},
        {80, true, true, true, true, true, false},
        {81, true, true, true, true, true, true},
        {Serializer::kCurrentVersion, true, true, true, true, true, true},
    };
    CityModel source = LivedInTown(8);
    // These source values are set to differ from those given to the target below. If both sides
    // held the same number, a kept field could not be told from a loaded one.
    source.state.events.slots[0].intensity = 0.5;
    source.state.days[2].cloudPoints[1].value = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CityModel target(9);
        CityState& t = target.state;
        // The target gets its own value in each field that an older file may lack: its grace timer
        // is 999 against 321 in the source, its device target 0.125 against 0.75.
        t.billedThisStep = -7.0;
        t.mood.graceTimer = 999.0;
        t.plots[3].targetIntensity = 0.125;
        t.days[2].cloudPoints[1].value = 0.0;
        t.events.slots[0].venue = PackCoordinate(1, 1);
        t.events.slots[0].intensity = 0.75;
        t.deviceTarget = 0.125;
        // A copy is needed because t refers to the live state, which the load is about to change.
        const CityState kept = t;
        const CityState& src = source.state;

        ASSERT_FALSE(LoadFailed(target, Saved(source, c.version)));
        // Balance and event kind are present in all the versions tested, so they must come from
        // the file in every case. They also show that the reader stayed in step after skipping a
        // missing field.
        EXPECT_EQ(t.balance, src.balance);
        EXPECT_EQ(t.events.slots[0].kind, src.events.slots[0].kind);
        // The flag picks which town the value must match. At version 79 the device target stays at
        // the target's 0.125; at version 80 it becomes the source's 0.75.
        EXPECT_EQ(t.billedThisStep, (c.billed ? src : kept).billedThisStep);
        EXPECT_EQ(t.mood.graceTimer, (c.grace ? src : kept).mood.graceTimer);
        EXPECT_EQ(t.plots[3].targetIntensity, (c.grace ? src : kept).plots[3].targetIntensity);
        EXPECT_EQ(t.days[2].cloudPoints[1].value, (c.clouds ? src : kept).days[2].cloudPoints[1].value);
        EXPECT_EQ(t.events.slots[0].venue, (c.venue ? src : kept).events.slots[0].venue);
        EXPECT_EQ(t.deviceTarget, (c.device ? src : kept).deviceTarget);
        EXPECT_EQ(t.events.slots[0].intensity, (c.eventFlags ? src : kept).events.slots[0].intensity);
    }
}

TEST(CitySaving, ShortOrDamagedRecordsChangeNothing) {
    CityModel source = LivedInTown(12);
    const std::vector<uint8_t> good = Saved(source);
    std::vector<uint8_t> badCityTag = good;
    // The tag follows directly after the header. Flipping bit 0x20 of an ASCII letter changes only
    // its case, so this is the smallest kind of damage the tag check has to notice.
    badCityTag[Serializer::kHeaderSize] ^= 0x20; // "CITY" -> "cITY"
    std::vector<uint8_t> badMoodTag = good;
    size_t moodTag = 0;
    // The search starts behind the header and takes the first match. The bound i + 4 <= size keeps
    // the four reads inside the record, and since a match cannot be at 0, that value means not
    // found.
    for (size_t i = Serializer::kHeaderSize; i + 4 <= good.size(); ++i) {
        if (good[i] == 'M' && good[i + 1] == 'O' && good[i + 2] == 'O' && good[i + 3] == 'D') {
            moodTag = i;
            break;
        }
    }
    ASSERT_GT(moodTag, 0u);
    badMoodTag[moodTag] = 'X';

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The records fail at different depths. A cut at the MOOD tag leaves only its first two
    // letters, after the CITY fields before it were read in full, and the last cut loses a single
    // byte. Even so, nothing already read may reach the town.
    const Case cases[] = {
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + Serializer::kHeaderSize)},
        {"cut inside CITY", std::vector<uint8_t>(good.begin(), good.begin() + moodTag - 20)},
        {"cut at the MOOD tag", std::vector<uint8_t>(good.begin(), good.begin() + moodTag + 2)},
        {"cut inside the plots", std::vector<uint8_t>(good.begin(), good.end() - 2000)},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"damaged CITY tag", badCityTag},
        {"damaged MOOD tag", badMoodTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityModel target(13);
        // Saving the target before and after the failed load compares all its saved fields at
        // once, byte for byte. This works because saving itself leaves the town unchanged.
        const std::vector<uint8_t> before = Saved(target);
        const auto developedBefore = target.state.developed;
        EXPECT_TRUE(LoadFailed(target, c.bytes));
        EXPECT_EQ(Saved(target), before);
        // The list is compared directly, including its order: it is rebuilt on loading, so the
        // saved bytes alone would not reveal that a failed load had reordered or emptied it.
        EXPECT_EQ(target.state.developed, developedBefore);
    }
}

} // namespace
} // namespace campaign
