// The read-only catalogue of the campaign's 15 engine parts and the 13 checklist conditions that gate work on
// them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace campaign {

constexpr int32_t kPartCount = 15;
constexpr int32_t kPartLevelSlots = 4;
constexpr int32_t kConditionCount = 13;

enum PartId : int32_t {
    kPartBoilerInsulation = 0,
    kPartBoilerStructure = 1,
    kPartBurner = 2,
    kPartFlywheel = 3,
    kPartGeneratorRotor = 4,
    kPartPiston = 5,
    kPartPistonSeal = 6,
    kPartMainBearing = 7,
    kPartWhistle = 8,
    kPartWater = 9,
    kPartWaterFilter = 10,
    kPartBoilerDescaling = 11,
    kPartExhaust = 12,
    kPartFrequencyChanger = 13,
    kPartClutch = 14,
};

struct PartCatalogueEntry {
    int32_t id;
    std::array<int32_t, kPartLevelSlots> minPopulation; // town population at which a level comes into stock
    std::string_view name;
    bool isService;    // each purchase is used up by one installation
    bool isRepairable; // the installed level can be repaired
    bool allowsDebt;   // repairs, and service purchases, may overdraw the balance
    int32_t levelCount;
    int32_t initialAvailableLevel;
    std::array<int32_t, kPartLevelSlots> conditions; // checklist conditions that must hold before work; 0 none
    std::array<std::string_view, kPartLevelSlots> levelNames;
    std::array<std::string_view, kPartLevelSlots> levelTexts;
    std::array<double, kPartLevelSlots> prices;      // $
    std::array<double, kPartLevelSlots> repairCosts; // $
    double installTime;                              // game s
    double repairTime;                               // game s
};

struct ConditionInfo {
    int32_t id;
    std::string_view label;
};

// The catalogue record of a part; ids outside 0..14 are clamped into range.
const PartCatalogueEntry& PartCatalogue(int32_t part);
// {id, label} of checklist condition i; indexes outside 0..12 give condition 0.
ConditionInfo PartCondition(int32_t i);

// True for a part id 0..14 and a level that part has.
bool IsValidPartLevel(int32_t part, int32_t level);
bool IsValidPart(int32_t part);

} // namespace campaign
