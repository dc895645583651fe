// Test stand-in for the campaign simulation that owns a town: fixed settings and a record of every booking and
// event the town reports.
#pragma once

#include <cstdint>
#include <vector>

#include "campaign/city_owner.h"

namespace campaign {

// Answers the town's queries from three plain fields and appends what the town posts to vectors,
// so a test sets the fields, runs the town and then reads the lists. Reports of different kinds go
// to different lists, which keep the order within a kind but not between kinds. Nothing here
// clears a list, so entries add up over the object's life.
class RecordingCityOwner : public CityOwner {
public:
    struct Booking {
        double amount;
        int32_t category;
    };
    struct Transaction {
        PlotCoordinate plot;
        double amount;
    };

    int32_t Difficulty() const override { return difficulty; }
    bool TrainingActive() const override { return training; }
    bool OccupancyFrozen() const override { return frozen; }
    void AddMoneyStatistic(double amount, int32_t category) override { bookings.push_back({amount, category}); }
    void SendFireworks(int32_t stage) override { fireworks.push_back(stage); }
    void PostHighlightPlot(PlotCoordinate plot) override { highlights.push_back(plot); }
    void PostTransactionRejection(double amount) override { rejections.push_back(amount); }
    void PostConstructionTransaction(PlotCoordinate plot, double amount) override {
        constructions.push_back({plot, amount});
    }
    // The call passes the amount first, while Transaction holds the plot first, so the two are
    // swapped here.
    void PostResidentBillPayment(double amount, PlotCoordinate plot) override { bills.push_back({plot, amount}); }

    int32_t difficulty = 1;
    bool training = false;
    bool frozen = false;
    std::vector<Booking> bookings;
    std::vector<int32_t> fireworks;
    std::vector<PlotCoordinate> highlights;
    std::vector<double> rejections;
    std::vector<Transaction> constructions;
    std::vector<Transaction> bills;
};

} // namespace campaign
