// The campaign's engine parts: installed, owned and offered levels, wear, and installations and repairs under
// way; applies each level's effect to the engine, generator and frequency changer, and watches the checklist that
// gates work, locking the controls the work needs. Stepped once per audio sample by the campaign step.
// Simulation thread only; the interface sees copies in the snapshot.
#pragma once

#include <array>
#include <cstdint>

#include "campaign/part_catalogue.h"
#include "campaign/parts_plant.h"

class Serializer;

namespace campaign {

class CityModel;

struct PartState {
    int32_t installedLevel = 0;                                           // fitted and in effect
    int32_t workLevel = 0;                                                // being installed
    int32_t availableLevel = 0;                                           // highest level the marketplace sells
    std::array<double, kPartLevelSlots> condition = {1.0, 1.0, 1.0, 1.0}; // remaining life of each level
    double workProgress = 0.0;                                            // 0..1
    std::array<bool, kPartLevelSlots> failed = {};
    std::array<bool, kPartLevelSlots> owned = {true, false, false, false}; // bought and not used up
    bool conditionsMet = false;                                            // all the part's checklist conditions hold
    bool repairing = false;
    bool installing = false;
};

struct PartsSnapshot {
    std::array<PartState, kPartCount> parts{};
    std::array<bool, kConditionCount> conditionsMet{};
};

// Outcome of a player's request; anything but Done left the model and the balance unchanged.
enum class PartRequestResult : int32_t {
    Done,
    InvalidRequest,   // unknown part or a level the part does not have
    NotOffered,       // above the level the marketplace sells
    AlreadyOwned,     // purchase of an owned level
    NotOwned,         // install or repair of a level not owned
    NotApplicable,    // installing the fitted level, or repairing what cannot be repaired
    ConditionsNotMet, // checklist not met
    Busy,             // work already under way on the part
    TooLittleMoney,   // a rejection was posted
};

class PartsModel {
public:
    struct WorkTimer {
        double timer = 0.0; // game s left
        bool busy = false;
    };
    struct ConditionState {
        double holdTimer = 0.0; // simulated s still to hold
        bool holds = true;
    };

    PartsModel();

    // Stores the campaign simulation's plant and owner and applies the initial loadout.
    void Attach(PartsPlant* newPlant, PartsOwner* newOwner);
    void Reset();
    // dt in simulated s; gameDt = 400 x speed x dt.
    void Update(double dt, double gameDt);

    // Request rules of the interface's messages; money goes through the town's ledger.
    PartRequestResult PurchasePart(CityModel& city, int32_t part, int32_t level);
    PartRequestResult InstallPart(int32_t part, int32_t level);
    PartRequestResult RepairPart(CityModel& city, int32_t part, int32_t level);

    void StartInstall(int32_t part, int32_t level);
    void StartRepair(int32_t part);
    void ApplyLevel(int32_t part, int32_t level);
    void RemoveLevel(int32_t part, int32_t level);
    // The effects of every installed level, as after a load: the plant's parameters are not part of the save.
    void ApplyInstalledLevels();
    // Locks or frees the controls the part's conditions concern. A control stays locked while any other busy
    // part still needs it.
    void SetControlLocks(int32_t part, bool locked);

    void Serialize(Serializer& archive);
    void FillSnapshot(PartsSnapshot& out) const;

    static const PartCatalogueEntry& CatalogueEntry(int32_t part) { return PartCatalogue(part); }
    static ConditionInfo ConditionEntry(int32_t i) { return PartCondition(i); }
    // Checklist condition i is met: it has held continuously for its hold time.
    bool ConditionMet(int32_t i) const;

    std::array<PartState, kPartCount> parts{};
    std::array<double, kPartCount> workDuration{};
    std::array<WorkTimer, kPartCount> workTimers{};
    std::array<ConditionState, kConditionCount> conditionStates{};

private:
    bool ConditionHoldsNow(int32_t i, const PlantReadings& r) const;
    void UpdateChecklist(double dt);
    void UpdateWork(double gameDt);
    void FinishWork(int32_t part);
    void MirrorWear();
    bool ControlNeededElsewhere(PartControl control, int32_t exceptPart) const;
    double Speed() const;
    double FilterCondition() const;

    PartsPlant* plant = nullptr;
    PartsOwner* owner = nullptr;
};

} // namespace campaign
