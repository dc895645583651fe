// The engine parts model: the starting loadout, the checklist holds, the request rules, installations and repairs
// writing their effects and locks to the machine, descaling, and saving and loading across file versions.
#include <gtest/gtest.h>

#include <cstring>

#include "app/serializer.h"
#include "campaign/city_model.h"
#include "campaign/parts_model.h"
#include "fake_parts_plant.h"
#include "recording_city_owner.h"

namespace campaign {
namespace {

// The fixture joins a parts model to a fake plant and to owners that record what they are told.
// Tests write plant.readings or the model's own state, step time, and then read the results from
// the model, the plant and the records. The checklist is judged during Update, so a changed
// reading counts only after the next step.
class PartsModelTest : public ::testing::Test {
protected:
    // Both owners are attached before the first step. That step has zero length, and the checklist
    // is met right after it, so tests need not wait out the hold times first.
    void SetUp() override {
        city.Attach(&cityOwner);
        model.Attach(&plant, &owner);
        Advance(0.0); // the checklist starts out holding
    }

    // One step of `gameSeconds` game time at speed 1.
    void Advance(double gameSeconds) { model.Update(gameSeconds / CityModel::kGameSpeed, gameSeconds); }

    // Buys (with the money it needs) and starts installing a level; the checklist must already be met.
    void BuyAndInstall(int32_t part, int32_t level) {
        // Adding exactly the price leaves the balance where it stood once the purchase is booked.
        // The caller must raise availableLevel first, because a level above it is refused as
        // NotOffered. A failed ASSERT leaves only this helper, and the calling test runs on.
        city.state.balance += PartsModel::CatalogueEntry(part).prices[static_cast<size_t>(level)];
        ASSERT_EQ(model.PurchasePart(city, part, level), PartRequestResult::Done);
        ASSERT_EQ(model.InstallPart(part, level), PartRequestResult::Done);
    }

    // Members are destroyed in reverse order, so the plant and the owners, declared ahead of the
    // model and the city, outlive the objects they are attached to.
    FakePartsPlant plant;
    RecordingPartsOwner owner;
    RecordingCityOwner cityOwner;
    CityModel city{1};
    PartsModel model;
};

// No test step has run beyond SetUp, so these are the values a newly attached model has and writes
// to the plant. Descaling is the one part that starts with level 1 on offer.
TEST_F(PartsModelTest, ResetGivesTheStartingLoadout) {
    for (int32_t i = 0; i < kPartCount; ++i) {
        SCOPED_TRACE(i);
        const PartState& part = model.parts[static_cast<size_t>(i)];
        EXPECT_EQ(part.installedLevel, 0);
        EXPECT_TRUE(part.owned[0]);
        EXPECT_FALSE(part.owned[1] || part.owned[2] || part.owned[3]);
        EXPECT_EQ(part.availableLevel, i == kPartBoilerDescaling ? 1 : 0);
        EXPECT_FALSE(part.installing || part.repairing);
    }
    // The boiler begins failed, and the failure must show on both sides: as failed and zero
    // condition in the model, and as ruptured and zero integrity in the plant.
    const PartState& structure = model.parts[kPartBoilerStructure];
    EXPECT_TRUE(structure.failed[0]);
    EXPECT_EQ(structure.condition[0], 0.0);
    EXPECT_TRUE(plant.engine.ruptured);
    EXPECT_EQ(plant.engine.boilerIntegrity, 0.0);
    EXPECT_EQ(plant.engine.burstRating, 517106.6092132184);
    EXPECT_EQ(plant.engine.boilerInsulation, 0.15);
    EXPECT_EQ(plant.engine.burnerPower, 175.0);
    EXPECT_DOUBLE_EQ(plant.engine.burnerRiseTime, 36.0);
    EXPECT_DOUBLE_EQ(plant.engine.burnerFallTime, 58.5);
    EXPECT_EQ(plant.engine.exhaustSizeFactor, 0.4);
    EXPECT_EQ(plant.converterLimit, 75.0);
    EXPECT_EQ(plant.clutchCapacity, 0.65);
    EXPECT_EQ(plant.rotorMass, 2.5);
}

// Breaking a condition takes effect at the next Update, while regaining it needs the full hold
// time. Holds run on the first argument of Update, so game time stays at zero here.
TEST_F(PartsModelTest, ChecklistConditionCountsOnlyAfterHoldingContinuously) {
    struct Case {
        int32_t condition;
        double holdTime;
        // Writes either a violating or an acceptable value into the readings. Each case ends with
        // the acceptable one, so it does not disturb the cases after it.
        void (*breakIt)(PlantReadings&, bool broken);
    };
    const Case cases[] = {
        {1, 2.0, [](PlantReadings& r, bool b) { r.crankSpeed = b ? 0.002 : 0.0; }},
        {3, 2.0,
         [](PlantReadings& r, bool b) {
             r.gasVolume = 1e-4;
             r.gasEnergy = b ? 30.0 : 20.0; // 2U/(5V): 120 kPa or 80 kPa
         }},
        {7, 0.5, [](PlantReadings& r, bool b) { r.throttleClosure = b ? 0.9 : 1.0; }},
        {10, 0.5, [](PlantReadings& r, bool b) { r.gearEngagementA = r.gearEngagementB = b ? 1.0 : 0.0; }},
    };
    // An eighth of a second is exact in binary, so the steps add up to 2.0 or 0.5 without rounding
    // and the hold ends on a predictable step.
    constexpr double dt = 0.125;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        c.breakIt(plant.readings, true);
        model.Update(dt, 0.0);
        EXPECT_FALSE(model.ConditionMet(c.condition));
        c.breakIt(plant.readings, false);
        const int steps = static_cast<int>(c.holdTime / dt);
        // One step short of the hold: 15 steps make 1.875 s of 2.0 s, and 3 steps make 0.375 s of
        // 0.5 s.
        for (int i = 0; i < steps - 1; ++i) {
            model.Update(dt, 0.0);
        }
        EXPECT_FALSE(model.ConditionMet(c.condition));
        // A one-sample flicker restarts the whole hold.
        c.breakIt(plant.readings, true);
        model.Update(1.0 / 44100.0, 0.0);
        c.breakIt(plant.readings, false);
        // The check comes before each update, so the last pass still sees a hold one step short.
        // Only the update that ends the loop completes it.
        for (int i = 0; i < steps; ++i) {
            EXPECT_FALSE(model.ConditionMet(c.condition));
            model.Update(dt, 0.0);
        }
        EXPECT_TRUE(model.ConditionMet(c.condition));
    }
}

TEST_F(PartsModelTest, PartConditionsMetFollowsItsChecklist) {
    EXPECT_TRUE(model.parts[kPartWaterFilter].conditionsMet);
    plant.readings.waterValve = 0.5; // condition 11, the filter's only one
    // A step of no length is enough to lose a condition, since only regaining it takes time.
    Advance(0.0);
    EXPECT_FALSE(model.parts[kPartWaterFilter].conditionsMet);
    EXPECT_TRUE(model.parts[kPartFrequencyChanger].conditionsMet);
    // The snapshot must agree with the model both per condition and per part. Condition 12 stays
    // met, which shows that the valve upset nothing but what depends on it.
    PartsSnapshot snapshot;
    model.FillSnapshot(snapshot);
    EXPECT_FALSE(snapshot.conditionsMet[11]);
    EXPECT_TRUE(snapshot.conditionsMet[12]);
    EXPECT_FALSE(snapshot.parts[kPartWaterFilter].conditionsMet);
    // Ownership is set directly so that the refusal comes from the checklist; without it the
    // request could fail as NotOwned instead.
    model.parts[kPartWaterFilter].owned[1] = true;
    EXPECT_EQ(model.InstallPart(kPartWaterFilter, 1), PartRequestResult::ConditionsNotMet);
}

// Each row is one request to an untouched model. The rows also fix which refusal wins when several
// could apply.
TEST_F(PartsModelTest, PurchaseRules) {
    struct Case {
        const char* name;
        int32_t part;
        int32_t level;
        double balance;
        PartRequestResult result;
        size_t rejections;
    };
    // Ownership is judged before money, as a balance of -1e6 still gives AlreadyOwned. A level the
    // part lacks is InvalidRequest even though it is also above the offered one. The descaling
    // service may be bought into debt: 1999 less 2000 leaves -1, with no rejection reported.
    const Case cases[] = {
        {"owned level, no money", kPartPiston, 0, -1e6, PartRequestResult::AlreadyOwned, 0},
        {"owned level, rich", kPartClutch, 0, 1e6, PartRequestResult::AlreadyOwned, 0},
        {"above the offered level", kPartBurner, 1, 1e6, PartRequestResult::NotOffered, 0},
        {"service bought on debt", kPartBoilerDescaling, 1, 0.0, PartRequestResult::Done, 0},
        {"service bought exactly", kPartBoilerDescaling, 1, 2000.0, PartRequestResult::Done, 0},
        {"service a dollar short still on debt", kPartBoilerDescaling, 1, 1999.0, PartRequestResult::Done, 0},
        {"service level owned from the start", kPartBoilerDescaling, 0, 1e6, PartRequestResult::AlreadyOwned, 0},
        {"unknown part", kPartCount, 0, 1e6, PartRequestResult::InvalidRequest, 0},
        {"negative part", -1, 0, 1e6, PartRequestResult::InvalidRequest, 0},
        {"negative level", kPartBurner, -1, 1e6, PartRequestResult::InvalidRequest, 0},
        {"level the service lacks", kPartBoilerDescaling, 2, 1e6, PartRequestResult::InvalidRequest, 0},
        {"level the clutch lacks", kPartClutch, 3, 1e6, PartRequestResult::InvalidRequest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row keeps a level bought in one row from turning the next into
        // AlreadyOwned. The owner is shared, so its records are cleared instead.
        PartsModel fresh;
        fresh.Attach(&plant, &owner);
        owner.transactions.clear();
        owner.rejections.clear();
        city.state.balance = c.balance;
        EXPECT_EQ(fresh.PurchasePart(city, c.part, c.level), c.result);
        EXPECT_EQ(owner.rejections.size(), c.rejections);
        // A purchase lowers the balance by the price and reports the same sum once, with a
        // negative sign. A refusal must leave both the money and the transactions alone.
        if (c.result == PartRequestResult::Done) {
            const double price = PartsModel::CatalogueEntry(c.part).prices[static_cast<size_t>(c.level)];
            EXPECT_EQ(city.state.balance, c.balance - price);
            ASSERT_EQ(owner.transactions.size(), 1u);
            EXPECT_EQ(owner.transactions[0].amount, -price);
            EXPECT_TRUE(fresh.parts[static_cast<size_t>(c.part)].owned[static_cast<size_t>(c.level)]);
        } else {
            EXPECT_EQ(city.state.balance, c.balance);
            EXPECT_TRUE(owner.transactions.empty());
        }
    }
}

TEST_F(PartsModelTest, PurchaseOfAnOfferedLevelNeedsTheWholePrice) {
    // Raising the offer by hand gets the request past NotOffered, so that the price is what
    // decides.
    model.parts[kPartBurner].availableLevel = 3;
    city.state.balance = 1999.0;
    EXPECT_EQ(model.PurchasePart(city, kPartBurner, 1), PartRequestResult::TooLittleMoney);
    ASSERT_EQ(owner.rejections.size(), 1u);
    // The rejection carries the full price of 2000, not the one dollar that is missing.
    EXPECT_EQ(owner.rejections[0], 2000.0);
    EXPECT_FALSE(model.parts[kPartBurner].owned[1]);
    EXPECT_EQ(city.state.balance, 1999.0);
    EXPECT_TRUE(cityOwner.bookings.empty());

    // A balance equal to the price is enough and may fall to exactly zero. The city's owner sees
    // the sale as a ledger booking, separately from the transaction the parts owner receives.
    city.state.balance = 2000.0;
    EXPECT_EQ(model.PurchasePart(city, kPartBurner, 1), PartRequestResult::Done);
    EXPECT_EQ(city.state.balance, 0.0);
    ASSERT_EQ(cityOwner.bookings.size(), 1u);
    EXPECT_EQ(cityOwner.bookings[0].category, kLedgerParts);
    // Asking again must not charge twice: the balance stays at zero and the transaction count at
    // one.
    EXPECT_EQ(model.PurchasePart(city, kPartBurner, 1), PartRequestResult::AlreadyOwned);
    EXPECT_EQ(city.state.balance, 0.0);
    EXPECT_EQ(owner.transactions.size(), 1u);
}

TEST_F(PartsModelTest, InstallRules) {
    model.parts[kPartBurner].availableLevel = 3;
    city.state.balance = 1e6;
    // Level 2 is bought without level 1, and the next request shows that owning a higher level
    // does not include the lower one.
    ASSERT_EQ(model.PurchasePart(city, kPartBurner, 2), PartRequestResult::Done);

    EXPECT_EQ(model.InstallPart(kPartBurner, 1), PartRequestResult::NotOwned);
    EXPECT_EQ(model.InstallPart(kPartBurner, 0), PartRequestResult::NotApplicable); // already fitted
    EXPECT_EQ(model.InstallPart(kPartBurner, 4), PartRequestResult::InvalidRequest);
    EXPECT_EQ(model.InstallPart(-3, 0), PartRequestResult::InvalidRequest);
    plant.readings.burnerOutput = 10.0;
    Advance(0.0);
    EXPECT_EQ(model.InstallPart(kPartBurner, 2), PartRequestResult::ConditionsNotMet);
    EXPECT_FALSE(model.parts[kPartBurner].installing);
    plant.readings.burnerOutput = 0.0;
    // Advance divides by the game speed, so multiplying by it here gives four steps of 0.125 s on
    // the hold clock.
    for (int i = 0; i < 4; ++i) {
        Advance(0.125 * CityModel::kGameSpeed); // half a second of simulated time
    }
    EXPECT_EQ(model.InstallPart(kPartBurner, 2), PartRequestResult::Done);
    EXPECT_EQ(model.InstallPart(kPartBurner, 2), PartRequestResult::Busy);
    // The service's fitted level 0 may be installed again, and each installation uses a purchase up.
    EXPECT_EQ(model.InstallPart(kPartBoilerDescaling, 0), PartRequestResult::Done);
    // The purchase is used up when the installation starts, not when it ends, so this is checked
    // before any time passes.
    EXPECT_FALSE(model.parts[kPartBoilerDescaling].owned[0]);
    // With no sediment the service lasts 900 s. Once it is over the refusal is NotOwned rather
    // than Busy, and level 0, owned at the start, has to be bought again.
    Advance(900.0);
    EXPECT_EQ(model.InstallPart(kPartBoilerDescaling, 0), PartRequestResult::NotOwned);
    ASSERT_EQ(model.PurchasePart(city, kPartBoilerDescaling, 0), PartRequestResult::Done);
    EXPECT_EQ(model.InstallPart(kPartBoilerDescaling, 0), PartRequestResult::Done);
}

TEST_F(PartsModelTest, RepairRules) {
    struct Case {
        const char* name;
        int32_t part;
        int32_t level;
        PartRequestResult result;
    };
    // A repair may run into debt, as each row starts from a balance of zero. A level that is not
    // owned gives NotOwned, while an owned level with no repair cost or no repair on offer gives
    // NotApplicable.
    const Case cases[] = {
        {"ruptured boiler, on debt", kPartBoilerStructure, 0, PartRequestResult::Done},
        {"seal", kPartPistonSeal, 0, PartRequestResult::Done},
        {"zero repair cost", kPartWaterFilter, 0, PartRequestResult::NotApplicable},
        {"not repairable", kPartBoilerInsulation, 0, PartRequestResult::NotApplicable},
        {"not the fitted level", kPartPistonSeal, 1, PartRequestResult::NotOwned},
        {"unknown level", kPartPistonSeal, 4, PartRequestResult::InvalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartsModel fresh;
        fresh.Attach(&plant, &owner);
        // Repairs are asked for only after a first step, which lets the new model judge its
        // checklist. The purchase rows do without one.
        fresh.Update(0.0, 0.0);
        owner.transactions.clear();
        city.state.balance = 0.0;
        EXPECT_EQ(fresh.RepairPart(city, c.part, c.level), c.result);
        if (c.result == PartRequestResult::Done) {
            const double cost = PartsModel::CatalogueEntry(c.part).repairCosts[0];
            EXPECT_EQ(city.state.balance, -cost);
            EXPECT_EQ(cityOwner.bookings.back().category, kLedgerRepairs);
            ASSERT_EQ(owner.transactions.size(), 1u);
            EXPECT_EQ(owner.transactions[0].amount, -cost);
            EXPECT_TRUE(fresh.parts[static_cast<size_t>(c.part)].repairing);
            // The second request meets the repair already under way, so a part takes one job at a
            // time.
            EXPECT_EQ(fresh.RepairPart(city, c.part, c.level), PartRequestResult::Busy);
        } else {
            EXPECT_EQ(city.state.balance, 0.0);
            EXPECT_TRUE(owner.transactions.empty());
        }
    }
}

TEST_F(PartsModelTest, OwnedHigherLevelIsRepairableOnlyOnceFitted) {
    // The level is owned but level 0 is still fitted, so the answer is NotApplicable, where an
    // unowned level gives NotOwned.
    model.parts[kPartPistonSeal].owned[1] = true;
    EXPECT_EQ(model.RepairPart(city, kPartPistonSeal, 1), PartRequestResult::NotApplicable);
}

TEST_F(PartsModelTest, RepairRestoresTheBoiler) {
    ASSERT_EQ(model.RepairPart(city, kPartBoilerStructure, 0), PartRequestResult::Done);
    // The lock is in place as soon as the request returns, before any Update.
    EXPECT_TRUE(plant.Locked(PartControl::Heat));
    // The repair takes 3600 game seconds, so half of it gives a progress of 0.5. The boiler stays
    // ruptured until the work is complete; nothing is restored bit by bit.
    Advance(1800.0);
    EXPECT_DOUBLE_EQ(model.parts[kPartBoilerStructure].workProgress, 0.5);
    EXPECT_TRUE(plant.engine.ruptured);
    Advance(1800.0);
    EXPECT_FALSE(plant.engine.ruptured);
    EXPECT_EQ(plant.engine.boilerIntegrity, 1.0);
    EXPECT_FALSE(model.parts[kPartBoilerStructure].repairing);
    EXPECT_FALSE(model.parts[kPartBoilerStructure].failed[0]);
    EXPECT_EQ(model.parts[kPartBoilerStructure].condition[0], 1.0);
    EXPECT_FALSE(plant.Locked(PartControl::Heat));
    // A finished repair is reported through the same record as a finished installation.
    ASSERT_EQ(owner.installed.size(), 1u);
    EXPECT_EQ(owner.installed[0].part, kPartBoilerStructure);
}

TEST_F(PartsModelTest, InstallationWritesTheLevelsEffect) {
    struct Case {
        int32_t part;
        int32_t level;
        // Picks out the one plant quantity that the part's level decides.
        double (*read)(const FakePartsPlant&);
        double expected;
    };
    const Case cases[] = {
        {kPartGeneratorRotor, 2, [](const FakePartsPlant& p) { return p.rotorMass; }, 30.0},
        {kPartFrequencyChanger, 3, [](const FakePartsPlant& p) { return p.converterLimit; }, 120.0},
        {kPartClutch, 2, [](const FakePartsPlant& p) { return p.clutchCapacity; }, 10.0},
        {kPartFlywheel, 3, [](const FakePartsPlant& p) { return p.engine.flywheelMass; }, 20.0},
        {kPartWater, 3, [](const FakePartsPlant& p) { return p.engine.waterSupplyPressure; }, 2068426.4368528735},
        {kPartBurner, 1, [](const FakePartsPlant& p) { return p.engine.burnerRiseTime; }, 22.5},
        {kPartBoilerInsulation, 2, [](const FakePartsPlant& p) { return p.engine.boilerInsulation; }, 0.9},
        {kPartExhaust, 3, [](const FakePartsPlant& p) { return p.engine.exhaustSizeFactor; }, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        model.parts[static_cast<size_t>(c.part)].availableLevel = 3;
        owner.installed.clear();
        BuyAndInstall(c.part, c.level);
        // These installations last 3600 game seconds. One second before the end the new value must
        // not have reached the plant, and the old level must still count as installed.
        Advance(3599.0);
        EXPECT_NE(c.read(plant), c.expected);
        EXPECT_EQ(model.parts[static_cast<size_t>(c.part)].installedLevel, 0);
        if (c.part == kPartFrequencyChanger) {
            // The limit of 70 is below even the 75 of level 0, so it belongs to the work itself
            // and to neither level.
            EXPECT_EQ(plant.converterLimit, 70.0); // held down while the changer is out
        }
        Advance(1.0);
        EXPECT_DOUBLE_EQ(c.read(plant), c.expected);
        const PartState& state = model.parts[static_cast<size_t>(c.part)];
        EXPECT_EQ(state.installedLevel, c.level);
        EXPECT_FALSE(state.installing);
        EXPECT_EQ(state.workProgress, 1.0);
        ASSERT_EQ(owner.installed.size(), 1u);
        EXPECT_EQ(owner.installed[0].level, c.level);
        // No other part is busy at this point, so finishing the work must free every control.
        for (bool locked : plant.locks) {
            EXPECT_FALSE(locked);
        }
    }
}

TEST_F(PartsModelTest, ControlsStayLockedWhileAnyBusyPartNeedsThem) {
    // Both need the heat control; the descaling (900 s with a clean boiler) ends well before the insulation.
    city.state.balance = 1e6;
    model.parts[kPartBoilerInsulation].availableLevel = 1;
    ASSERT_EQ(model.PurchasePart(city, kPartBoilerInsulation, 1), PartRequestResult::Done);
    ASSERT_EQ(model.InstallPart(kPartBoilerInsulation, 1), PartRequestResult::Done);
    // Level 0 of the service is owned from the start, so it needs no purchase. Both jobs begin at
    // the same moment.
    ASSERT_EQ(model.InstallPart(kPartBoilerDescaling, 0), PartRequestResult::Done);
    EXPECT_TRUE(plant.Locked(PartControl::Heat));
    Advance(900.0);
    EXPECT_FALSE(model.parts[kPartBoilerDescaling].installing);
    EXPECT_TRUE(plant.Locked(PartControl::Heat));
    // With the 900 s already passed this completes the insulation's 3600 s, and the last job that
    // needs the heat control lets it go.
    Advance(2700.0);
    EXPECT_FALSE(plant.Locked(PartControl::Heat));
}

TEST_F(PartsModelTest, DescalingRemovesSedimentAtItsRateOverAFixedDuration) {
    struct Case {
        int32_t level;
        double rate; // kg per game s
    };
    // Removing 0.001 kg takes 14400 s at level 0 and 7200 s at level 1. With the fixed 900 s the
    // work lasts 15300 s and 8100 s.
    for (const Case& c : {Case{0, 0.00025 / 3600.0}, Case{1, 0.0005 / 3600.0}}) {
        SCOPED_TRACE(c.level);
        PartsModel fresh;
        fresh.Attach(&plant, &owner);
        fresh.Update(0.0, 0.0);
        // The sediment must be in place before InstallPart, which works out the duration from it.
        // The plant is shared, so this also replaces what the previous case left.
        plant.engine.sedimentMass = 0.001;
        city.state.balance = 0.0;
        if (!fresh.parts[kPartBoilerDescaling].owned[static_cast<size_t>(c.level)]) {
            ASSERT_EQ(fresh.PurchasePart(city, kPartBoilerDescaling, c.level), PartRequestResult::Done);
        }
        ASSERT_EQ(fresh.InstallPart(kPartBoilerDescaling, c.level), PartRequestResult::Done);
        const double duration = 900.0 + 0.001 / c.rate;
        EXPECT_NEAR(fresh.workDuration[kPartBoilerDescaling], duration, 1e-6);
        fresh.Update(3600.0 / CityModel::kGameSpeed, 3600.0);
        // Removal runs from the first second, not after the fixed 900 s. One hour takes away
        // 0.00025 kg at level 0 and 0.0005 kg at level 1.
        EXPECT_NEAR(plant.engine.sedimentMass, 0.001 - 3600.0 * c.rate, 1e-12);
        plant.engine.sedimentMass += 0.001; // new scale does not stretch the work under way
        EXPECT_NEAR(fresh.workDuration[kPartBoilerDescaling], duration, 1e-6);
        // The extra second absorbs rounding in the duration. At level 0 this step is 15300 - 3600
        // + 1 = 11701 s.
        fresh.Update(1.0, duration - 3600.0 + 1.0);
        EXPECT_FALSE(fresh.parts[kPartBoilerDescaling].installing);
    }
}

TEST_F(PartsModelTest, ReplacedWaterFilterKeepsItsRemainingLife) {
    model.parts[kPartWaterFilter].availableLevel = 3;
    BuyAndInstall(kPartWaterFilter, 1);
    Advance(900.0);
    plant.engine.filterLoad = 0.00025; // a quarter of the 1 g capacity
    // A step of no length lets the model turn the plant's load into a condition: 1 - 0.00025 /
    // 0.001 = 0.75.
    Advance(0.0);
    EXPECT_DOUBLE_EQ(model.parts[kPartWaterFilter].condition[1], 0.75);
    BuyAndInstall(kPartWaterFilter, 2);
    Advance(900.0);
    // The plant has a single filter load, which now belongs to the new filter. The wear of the old
    // one lives on only in the condition kept for its level.
    EXPECT_EQ(plant.engine.filterLoad, 0.0);
    EXPECT_DOUBLE_EQ(model.parts[kPartWaterFilter].condition[1], 0.75);
    // Unlike the descaling service, a filter stays owned after use and can be fitted again without
    // buying it. Its load is worked back from the condition: (1 - 0.75) * 0.001 = 0.00025.
    ASSERT_EQ(model.InstallPart(kPartWaterFilter, 1), PartRequestResult::Done);
    Advance(900.0);
    EXPECT_DOUBLE_EQ(plant.engine.filterLoad, 0.00025);
}

// Writes the model at `version` and reads it back into `into`.
void RoundTrip(PartsModel& from, PartsModel& into, int32_t version) {
    // One archive serves both directions: Serialize writes after BeginWrite and reads after
    // BeginRead. The version given here decides which loading rules apply.
    Serializer archive;
    archive.BeginWrite(Serializer::kKindOther, version);
    from.Serialize(archive);
    archive.BeginRead();
    ASSERT_TRUE(archive.IsValid());
    into.Serialize(archive);
    ASSERT_FALSE(archive.HasFailed());
}

TEST_F(PartsModelTest, SaveRoundTripKeepsWorkUnderWay) {
    model.parts[kPartFrequencyChanger].availableLevel = 2;
    BuyAndInstall(kPartFrequencyChanger, 2);
    Advance(900.0);
    // This model has no plant or owner attached, so loading has to work without them.
    PartsModel loaded;
    RoundTrip(model, loaded, Serializer::kCurrentVersion);
    EXPECT_TRUE(loaded.parts[kPartFrequencyChanger].owned[2]);
    EXPECT_TRUE(loaded.parts[kPartFrequencyChanger].installing);
    EXPECT_EQ(loaded.parts[kPartFrequencyChanger].workLevel, 2);
    // The timer counts down: 3600 s less the 900 s done leaves 2700 s, and the progress is 900 /
    // 3600 = 0.25.
    EXPECT_EQ(loaded.workTimers[kPartFrequencyChanger].timer, 2700.0);
    EXPECT_EQ(loaded.workDuration[kPartFrequencyChanger], 3600.0);
    EXPECT_DOUBLE_EQ(loaded.parts[kPartFrequencyChanger].workProgress, 0.25);
}

TEST_F(PartsModelTest, FilesJustBeforeTheConverterAndClutchPartsDropThemToLevelZero) {
    struct Case {
        int32_t version;
        int32_t dropped;
        int32_t kept;
    };
    // Each drop belongs to one version and not to every older file: version 69 keeps its clutch
    // although it is below 79, and version 70 keeps its converter level.
    for (const Case& c : {Case{69, kPartFrequencyChanger, kPartClutch}, Case{79, kPartClutch, kPartFrequencyChanger},
                          Case{70, -1, kPartFrequencyChanger}}) {
        SCOPED_TRACE(c.version);
        FakePartsPlant loadPlant;
        RecordingPartsOwner loadOwner;
        PartsModel loaded;
        loaded.Attach(&loadPlant, &loadOwner);
        for (int32_t part : {kPartFrequencyChanger, kPartClutch}) {
            loaded.parts[static_cast<size_t>(part)].installedLevel = 2;
            loaded.parts[static_cast<size_t>(part)].workLevel = 2;
            // Setting the fields alone would not reach the plant. Applying level 2 brings it to 90
            // and 10, so a later drop to level 0 can be seen there.
            loaded.ApplyLevel(part, 2);
        }
        // The copy is written and the attached model is the one that loads, so any reset during
        // loading shows up in loadPlant.
        PartsModel saved = loaded;
        RoundTrip(saved, loaded, c.version);
        EXPECT_EQ(loaded.parts[static_cast<size_t>(c.kept)].installedLevel, 2);
        // The dropped part must return to its level 0 value in the plant as well, while the other
        // part keeps its level 2 value.
        if (c.dropped == kPartFrequencyChanger) {
            EXPECT_EQ(loadPlant.converterLimit, 75.0);
            EXPECT_EQ(loadPlant.clutchCapacity, 10.0);
        } else if (c.dropped == kPartClutch) {
            EXPECT_EQ(loadPlant.clutchCapacity, 0.65);
            EXPECT_EQ(loadPlant.converterLimit, 90.0);
        }
        if (c.dropped >= 0) {
            EXPECT_EQ(loaded.parts[static_cast<size_t>(c.dropped)].installedLevel, 0);
            EXPECT_EQ(loaded.parts[static_cast<size_t>(c.dropped)].workLevel, 0);
        }
    }
}

TEST_F(PartsModelTest, LoadedLevelsAreBroughtIntoThePartsRange) {
    // Ownership lies outside the overwritten bytes and must come through the load unchanged.
    model.parts[kPartClutch].owned[2] = true;
    Serializer archive;
    archive.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    model.Serialize(archive);
    // The clutch is the last record: installed, work and offered level lead its 80 bytes.
    constexpr size_t kClutchRecordSize = 3 * 4 + 4 * (8 + 1 + 1) + 3 + 8 + 9 + 8;
    // Without this check a short buffer would make the unsigned subtraction below wrap around.
    ASSERT_GT(archive.buffer.size(), kClutchRecordSize);
    // The clutch has levels 0 to 2, so an installed level of 3 and a work level of 7 both become
    // 2, and an offered level of -2 becomes 0.
    const int32_t bad[3] = {3, 7, -2};
    // The offset counts back from the end of the buffer, so it holds only while the clutch is the
    // last record and the size above matches what Serialize writes for it.
    std::memcpy(archive.buffer.data() + archive.buffer.size() - kClutchRecordSize, bad, sizeof(bad));
    archive.BeginRead();
    PartsModel loaded;
    loaded.Serialize(archive);
    // Levels out of range are corrected, and the load still counts as successful.
    ASSERT_FALSE(archive.HasFailed());
    EXPECT_EQ(loaded.parts[kPartClutch].installedLevel, 2);
    EXPECT_EQ(loaded.parts[kPartClutch].workLevel, 2);
    EXPECT_EQ(loaded.parts[kPartClutch].availableLevel, 0);
    EXPECT_TRUE(loaded.parts[kPartClutch].owned[2]);
}

} // namespace
} // namespace campaign
