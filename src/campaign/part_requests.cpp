// The rules the campaign applies to the player's purchase, installation and repair requests, so that the parts
// model's states stay consistent. Every refusal leaves the model and the balance untouched.
#include "campaign/city_model.h"
#include "campaign/city_owner.h"
#include "campaign/parts_model.h"

namespace campaign {
namespace {

size_t At(int32_t i) {
    return static_cast<size_t>(i);
}

} // namespace

// The checks run in the order request, ownership, stock, money, and the first that fails decides
// the result. Buying only sets the owned flag and moves the money; the engine changes later,
// through InstallPart.
PartRequestResult PartsModel::PurchasePart(CityModel& city, int32_t part, int32_t level) {
    if (!IsValidPartLevel(part, level)) {
        return PartRequestResult::InvalidRequest;
    }
    PartState& state = parts[At(part)];
    // Owned and unoffered levels are settled before the money, so they never charge or post anything.
    if (state.owned[At(level)]) {
        return PartRequestResult::AlreadyOwned;
    }
    if (level > state.availableLevel) {
        return PartRequestResult::NotOffered;
    }
    const PartCatalogueEntry& entry = PartCatalogue(part);
    const double price = entry.prices[At(level)];
    // A price equal to the balance passes. Overdrawing takes both flags here, whereas RepairPart
    // asks for allowsDebt alone, so a non-service part that allows debt can be repaired on credit
    // but not bought on it.
    if (price > city.state.balance && !(entry.isService && entry.allowsDebt)) {
        if (owner) {
            owner->PostTransactionRejection(price);
        }
        return PartRequestResult::TooLittleMoney;
    }
    state.owned[At(level)] = true;
    city.AddFunds(-price, false, kLedgerParts);
    if (owner) {
        owner->PostPartPurchaseTransaction(part, level, -price);
    }
    return PartRequestResult::Done;
}

PartRequestResult PartsModel::InstallPart(int32_t part, int32_t level) {
    if (!IsValidPartLevel(part, level)) {
        return PartRequestResult::InvalidRequest;
    }
    const PartState& state = parts[At(part)];
    if (!state.owned[At(level)]) {
        return PartRequestResult::NotOwned;
    }
    // A service may repeat its current level, since each installation uses up one purchase. Other
    // parts may go to a lower owned level as well as a higher one.
    if (level == state.installedLevel && !PartCatalogue(part).isService) {
        return PartRequestResult::NotApplicable;
    }
    // A part has one timer and one work level, so a second start would overwrite the work in
    // progress.
    if (state.installing || state.repairing) {
        return PartRequestResult::Busy;
    }
    // This is the result of the last UpdateChecklist; the plant is not read again here.
    if (!state.conditionsMet) {
        return PartRequestResult::ConditionsNotMet;
    }
    StartInstall(part, level);
    return PartRequestResult::Done;
}

PartRequestResult PartsModel::RepairPart(CityModel& city, int32_t part, int32_t level) {
    if (!IsValidPartLevel(part, level)) {
        return PartRequestResult::InvalidRequest;
    }
    const PartState& state = parts[At(part)];
    if (!state.owned[At(level)]) {
        return PartRequestResult::NotOwned;
    }
    const PartCatalogueEntry& entry = PartCatalogue(part);
    const double cost = entry.repairCosts[At(level)];
    // Only the fitted level can be repaired, and a repair cost of zero marks a level that has no
    // repair.
    if (level != state.installedLevel || !entry.isRepairable || !(cost != 0.0)) {
        return PartRequestResult::NotApplicable;
    }
    if (state.installing || state.repairing) {
        return PartRequestResult::Busy;
    }
    if (!state.conditionsMet) {
        return PartRequestResult::ConditionsNotMet;
    }
    if (cost > city.state.balance && !entry.allowsDebt) {
        if (owner) {
            owner->PostTransactionRejection(cost);
        }
        return PartRequestResult::TooLittleMoney;
    }
    city.AddFunds(-cost, false, kLedgerRepairs);
    if (owner) {
        owner->PostPartPurchaseTransaction(part, level, -cost);
    }
    StartRepair(part);
    return PartRequestResult::Done;
}

} // namespace campaign
