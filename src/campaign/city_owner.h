// What the town model needs of the campaign simulation that owns it: the campaign's settings, its money
// statistics and the events the town reports to the interface. The campaign simulation implements it by pushing
// bridge messages onto the host's output queue; tests implement it with a recorder. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/plot.h"

namespace campaign {

class CityOwner {
public:
    virtual ~CityOwner() = default;

    // 0 EASY, 1 NORMAL, 2 HARD, 3 EXPERT, 4 not yet chosen.
    virtual int32_t Difficulty() const = 0;
    // The training tutorial runs: plot growth pauses.
    virtual bool TrainingActive() const = 0;
    // Developer flag of the input record: the occupancy update holds every plot's population.
    virtual bool OccupancyFrozen() const = 0;
    // Adds a booked amount ($) to a ledger category 0..5 of the money statistics.
    virtual void AddMoneyStatistic(double amount, int32_t category) = 0;
    // Fireworks stage 0..2 for the town view.
    virtual void SendFireworks(int32_t stage) = 0;

    // Events for the interface.
    virtual void PostHighlightPlot(PlotCoordinate plot) = 0;
    virtual void PostTransactionRejection(double amount) = 0;
    virtual void PostConstructionTransaction(PlotCoordinate plot, double amount) = 0;
    virtual void PostResidentBillPayment(double amount, PlotCoordinate plot) = 0;
};

// Ledger categories of the money statistics.
enum LedgerCategory : int32_t {
    kLedgerFuel = 0,
    kLedgerRepairs = 1,
    kLedgerParts = 2,
    kLedgerConstruction = 3,
    kLedgerResidentBills = 4,
    kLedgerRewards = 5,
};

} // namespace campaign
