// The town of Cogsbury: its plots, buildings, residents, money, approval, weather and demand, stepped once per
// audio sample by the campaign step. Simulation thread only; the interface sees copies of `state`.
#pragma once

#include <array>
#include <cstdint>

#include "app/random_generator.h"
#include "campaign/city_snapshot.h"
#include "campaign/city_state.h"

class Serializer;

namespace campaign {

class CityOwner;

class CityModel {
public:
    static constexpr double kGameSpeed = 400.0; // game s per simulated s at speed 1

    // A new town drawn from the high-resolution clock.
    CityModel();
    // A new town drawn from `seed` (the same seed builds the same town).
    explicit CityModel(uint32_t seed);

    // Stores the campaign simulation; until then the model posts nothing and plays at the unchosen difficulty.
    void Attach(CityOwner* newOwner) { owner = newOwner; }

    // One audio-sample step: dt in simulated s; powered: the town gets nominal power; outagePlanned: now lies in
    // the announced outage window; marketPrice in $/J; townsfolkMood -1..1.
    void Update(double dt, bool powered, bool outagePlanned, double marketPrice, double townsfolkMood);

    // Builds on an open vacant plot for 300 + 100 $ per developed plot. False (nothing changed) on a built,
    // closed or unknown plot, or with too little money (then a rejection is posted).
    bool BuyBuilding(PlotCoordinate c);
    // Clears an open built plot for 1000 $. False (nothing changed) otherwise, posting a rejection when only
    // the money is short.
    bool Demolish(PlotCoordinate c);
    // Opens the grid to a radius 0..4 (larger values count as 4); radius 2 brings the compound.
    void SetGridRadius(uint64_t r);
    // The one way other models change the balance; amount in $, booked to a ledger category 0..5.
    void AddFunds(double amount, bool countsToday, int32_t category);
    // clamp01(active residents / residents); 0 with no residents.
    double ConsumptionRatio() const;
    // $ the next building costs: 300 + 100 per developed plot.
    double BuildingCost() const;

    // Saving and loading (city_model_save.cpp): the "CITY" and "MOOD" sections, in the archive's direction.
    // Writing normalises a copy, so saving never changes the running town. Reading fills a copy of the town
    // (fields the file's version lacks keep their present values) and takes it over only when the archive has
    // not failed, with the plots brought back into range and the lists and scores rebuilt; a short or damaged
    // record leaves the town as it was and the archive's failed flag set.
    void Serialize(Serializer* archive);
    // Display values at the present clock and a copy of the whole state (city_snapshot.cpp).
    void FillSnapshot(CitySnapshot& snapshot) const;

    // Prices and forecasts (city_prices.cpp).
    double ForecastEnergy24h() const;  // J the active residents use in the next 24 game hours
    double FairMarketPrice24h() const; // $/J, 0.10..4.00 $/kWh
    double MarketPricePerJoule(double powerW, double temperatureK) const;
    double FuelCostPerJoule(double powerW) const;
    // Town watts to engine watts at the campaign's difficulty.
    double ScalePrice(double powerW) const;
    // A developed plot for an event, preferring a sports court; kInvalidCoordinate when none.
    PlotCoordinate PickEventVenue();

    int32_t RandomBuildingKind();
    int32_t RandomNatureKind(int32_t first);
    int32_t Difficulty() const;

    std::array<double, 514> kindWeights{};
    RandomGenerator layoutRandom;
    RandomGenerator eventRandom;
    CityOwner* owner = nullptr;
    CityState state;

private:
    void Build(uint32_t seed);
    // Charges `cost` and puts up a random building (build) or clears the plot; with too little money posts a
    // rejection and changes nothing.
    bool Construct(PlotCoordinate c, double cost, bool build);
    void PlaceStartingResidents();
};

} // namespace campaign
