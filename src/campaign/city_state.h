// Everything the town saves and copies into snapshots: plots and their lists, money, clock, approval, weather
// window, special events and the 24-hour demand history, with the operations on them. Owned by the town model
// and used on the simulation thread only; snapshots hold copies.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/city_mood.h"
#include "campaign/day_weather.h"
#include "campaign/plot.h"
#include "campaign/special_event_slots.h"

class RandomGenerator;

namespace campaign {

class CityOwner;

struct CityState {
    static constexpr int32_t kHistorySize = 4096;
    static constexpr double kHistorySampleSeconds = 21.09375; // 4096 samples span 86400 game s
    static constexpr double kStartClock = 21600.0;            // 06:00 of day 0
    static constexpr double kPaymentPeriod = 14400.0;         // game s between a plot's payments
    static constexpr uint32_t kMaxRadius = 4;
    // The envelope of a loaded town: a clock of some three centuries, the fast-time speed, and money far beyond
    // what a town earns or owes yet far from where adding a bill loses the cents.
    static constexpr double kLatestClock = 1e10;   // game s
    static constexpr double kFastestSpeed = 100.0; // game-speed factor
    static constexpr double kLargestSum = 1e12;    // $

    CityState();

    // ---- Plots (city_state.cpp)
    // True for a coordinate on the grid inside the open square of side gridSize.
    bool IsOpen(PlotCoordinate c) const;
    Plot& PlotAt(PlotCoordinate c) { return plots[PlotIndex(c)]; }
    const Plot& PlotAt(PlotCoordinate c) const { return plots[PlotIndex(c)]; }
    // First developed plot of the kind, else kInvalidCoordinate.
    PlotCoordinate FindPlotOfKind(int32_t kind) const;
    // Sets a level 0..2 on a grid plot and nothing else; false (no change) for anything else.
    bool SetPlotLevel(PlotCoordinate c, int32_t level);
    // Mean accepted price ($/J) over the developed plots; 0 with none.
    double AveragePlotPrice() const;
    // Sum of the developed plots' capacities.
    double Capacity() const;
    // Puts a known kind and a level 0..2 on an open plot and files it in the right list; residents, bill,
    // timers and prices stay. False (no change) for anything else.
    bool SetPlot(PlotCoordinate c, int32_t kind, int32_t level, CityOwner* owner);
    void RebuildPlotLists();
    void RecountNeighbourScores();
    // One level up, to at most 2; refreshes the neighbourhood scores.
    void RaisePlotLevel(PlotCoordinate c, CityOwner* owner);
    // Every 60 game s: payments, accepted prices, intensities, growth and level rises (draws from `random`).
    void UpdatePlots(double marketPrice, RandomGenerator* random, CityOwner* owner);
    void UpdateOccupancy(double seconds, bool frozen);
    void BillPlots(double seconds, bool powered);
    // Turns a random vacant open plot into a sports court; nothing when none is vacant.
    void PlaceSportsCourt(RandomGenerator* random, CityOwner* owner);
    // After loading: brings read values back into what the town can hold (clock, speed and money inside the
    // envelope above, residents between none and full plots, radius 0..4 with its grid size, known plot kinds,
    // levels 0..2, a history head inside the ring, known event kinds), then rebuilds the lists.
    void FinishLoading();

    // ---- Weather and demand (city_weather.cpp)
    // Shifts the five-day window on when the clock has left days[1]; at most one day per call.
    void KeepWeatherWindow(RandomGenerator* random);
    // K at game time t. Outside [days[1].start, days[3].end) the nearest time inside is used.
    double AmbientTemperature(double t) const;
    // 0 clear .. 1 overcast at game time t; 0 outside the window.
    double CloudLevel(double t) const;
    // W the town draws at t for `residents` (active) residents at temperature `temperatureK`, events included.
    double EnergyDemand(double t, double residents, double temperatureK) const;
    // Appends n values resampled from the 24-hour history, oldest first; one value is the newest sample.
    void SampleDemandHistory(int32_t n, std::vector<double>& out) const;
    // Appends n demand values (W) from now to now + span; one value is the demand now.
    void SampleDemandForecast(int32_t n, double span, std::vector<double>& out, bool useActive) const;
    // Adds a game step to the sampling timer and records `demand` each time a history slot closes.
    void RecordDemandSample(double step);

    SpecialEventSlots events;
    double population = 100.0;               // residents
    double activePopulation = 0.0;           // residents x intensity
    double appliedPrice = kMaxPricePerJoule; // $/J in force this step
    double requestedPrice = 0.0;             // $/J for the next step
    double balance = 0.0;                    // $
    double todayNet = 0.0;                   // $ billed today minus fuel burnt today
    double todayIncome = 0.0;                // $ received and paid today
    double demandPerResident = 0.0;          // W, slowly averaged
    double clock = kStartClock;              // game s
    double speed = 1.0;                      // game-speed factor
    double plotTimer = 0.0;                  // game s toward the next plot update
    double demandOverride = 0.0;             // reserved, always 0
    double temperatureOverride = 0.0;        // reserved, always 0
    double billedThisStep = 0.0;             // $
    double deviceLevel = 0.0;                // 0..1 smoothed antagonist activity
    bool moodSuspended = true;
    double deviceTarget = 0.0; // 0..1
    double summerBlend = 0.0;  // 0..1 smoothed forced summer
    bool forcedSummer = false;
    uint64_t radius = 0;   // 0..4
    uint64_t gridSize = 3; // 2 radius + 3
    std::array<Plot, kPlotCount> plots{};
    std::vector<PlotCoordinate> developed; // open plots of kind above 13
    std::vector<PlotCoordinate> vacant;    // open plots of kind 13 or below
    double smoothedPopulation = 100.0;
    double populationTrend = 0.0; // residents per game s
    // Population smoother constants, fixed at construction.
    double smootherStep = 0.0; // game s per audio sample
    double smootherAlpha = 0.0;
    double smootherBeta = 0.0;
    double smootherLevelMin = 0.0;
    double smootherLevelMax = 0.0;
    double smootherTrendMin = 0.0;
    double smootherTrendMax = 0.0;
    CityMood mood;
    std::array<DayWeather, 5> days{};
    uint32_t reserved = 0;
    std::array<float, kHistorySize> demandHistory{};
    uint64_t historyHead = 0;        // next slot to write: the oldest sample
    double sampleTimer = 0.0;        // game s
    double demand = 0.0;             // W this step
    double ambientTemperature = 0.0; // K this step
};

} // namespace campaign
