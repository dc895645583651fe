// Test stand-ins for the machine the parts model upgrades and for the campaign simulation that owns it: settable
// readings, the engine's parameters, the generator's and converter's settings, and a record of every lock and
// message.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/parts_plant.h"

namespace campaign {

class FakePartsPlant : public PartsPlant {
public:
    PlantReadings Readings() const override { return readings; }
    EnginePartParameters& Engine() override { return engine; }
    void SetRotorMass(double kg) override { rotorMass = kg; }
    void SetClutchCapacity(double newtonMetres) override { clutchCapacity = newtonMetres; }
    void SetConverterLimit(double hertz) override { converterLimit = hertz; }
    void SetControlLock(PartControl control, bool locked) override { locks[static_cast<size_t>(control)] = locked; }
    bool Locked(PartControl control) const { return locks[static_cast<size_t>(control)]; }

    PlantReadings readings;
    EnginePartParameters engine;
    double rotorMass = 0.0;
    double clutchCapacity = 0.0;
    double converterLimit = 0.0;
    std::array<bool, static_cast<size_t>(PartControl::Count)> locks{};
};

class RecordingPartsOwner : public PartsOwner {
public:
    struct Installed {
        int32_t part;
        int32_t level;
    };
    struct Transaction {
        int32_t part;
        int32_t level;
        double amount;
    };

    double GameSpeed() const override { return speed; }
    void PostPartInstalled(int32_t part, int32_t installedLevel) override {
        installed.push_back({part, installedLevel});
    }
    void PostPartPurchaseTransaction(int32_t part, int32_t level, double amount) override {
        transactions.push_back({part, level, amount});
    }
    void PostTransactionRejection(double amount) override { rejections.push_back(amount); }

    double speed = 1.0;
    std::vector<Installed> installed;
    std::vector<Transaction> transactions;
    std::vector<double> rejections;
};

} // namespace campaign
