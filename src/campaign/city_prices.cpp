// Town prices and forecasts: fuel cost and market price of a joule, the 24-hour energy forecast, the fair
// price, and the choice of an event venue. Simulation thread.
#include "campaign/city_model.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "campaign/city_owner.h"

namespace campaign {

namespace {

struct TablePoint {
    double x;
    double y;
};

// Engine efficiency (%) by engine power (W), rising linearly from 0 at 0 W.
constexpr TablePoint kEfficiencyTable[] = {
    {0.0, 0.0},  {0.05, 0.53}, {0.1, 0.87}, {0.2, 1.32}, {0.4, 1.9},   {0.8, 2.4},   {1.5, 2.71},
    {2.5, 2.87}, {3.0, 2.95},  {3.5, 3.0},  {4.5, 2.92}, {5.0, 2.9},   {5.5, 2.9},   {6.5, 2.82},
    {7.5, 2.73}, {8.5, 2.75},  {9.5, 2.68}, {10.5, 2.6}, {11.5, 2.65}, {12.5, 2.52},
};
// Light-load price factor by engine power (W).
constexpr TablePoint kLoadTable[] = {{0.05, 10.19}, {0.1, 8.88}, {0.2, 7.33}, {0.4, 6.33}, {0.8, 5.22}};

constexpr double kFuelEnergyPerKg = 50300000.0;           // J/kg
constexpr double kBaseFuelPricePerKg = 11203300.37037037; // $/kg
constexpr double kTownWattScale = 1.7460132697008499e-9;
constexpr double kMinPriceTemperatureK = 200.0; // keeps the temperature divisor of the price positive
// Fewest residents the market price assumes at each grid radius 0..4.
constexpr double kRadiusPopulationFloor[5] = {0.0, 150.0, 800.0, 3000.0, 7000.0};

// Piecewise-linear table, held at its end values outside.
double LookUp(std::span<const TablePoint> table, double x) {
    // The negated test sends NaN to the first entry too. The table must not be empty and its x
    // values must rise strictly, or the division below could be by zero.
    if (!(x > table.front().x)) {
        return table.front().y;
    }
    for (size_t i = 1; i < table.size(); ++i) {
        if (x < table[i].x) {
            const TablePoint& a = table[i - 1];
            const TablePoint& b = table[i];
            // For 2.0 W the efficiency lies halfway between 2.71 at 1.5 W and 2.87 at 2.5 W, so
            // 2.79.
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    return table.back().y;
}

} // namespace

double CityModel::ScalePrice(double powerW) const {
    // Before the difficulty factor, 1 MW of town demand becomes about 0.70 engine watts.
    return powerW * DifficultyBlend(Difficulty(), 0.67, 1.5) * kTownWattScale * kGameSpeed;
}

double CityModel::FuelCostPerJoule(double powerW) const {
    if (!(powerW > 0.0) || !std::isfinite(powerW)) {
        return kMaxPricePerJoule;
    }
    const double engineW = ScalePrice(powerW);
    const double efficiencyPercent = LookUp(kEfficiencyTable, engineW);
    if (!(efficiencyPercent > 0.0)) {
        return kMaxPricePerJoule;
    }
    // Engine watts over efficiency give fuel watts, then kg/s, then $/s, and dividing by town
    // watts gives $/J. Dividing by kGameSpeed cancels the factor in ScalePrice. Power cancels as
    // well, so load affects the result only through the efficiency.
    return engineW / (efficiencyPercent / 100.0) / kFuelEnergyPerKg / kGameSpeed * kBaseFuelPricePerKg / powerW;
}

double CityModel::MarketPricePerJoule(double powerW, double temperatureK) const {
    const double population = state.population;
    // The margin falls from 0.40 $/kWh at 500 residents to 0.25 at 1500; 1000 residents give
    // 0.325.
    const double d = Clamp01((population - 500.0) / 1000.0);
    const double margin = ((1.0 - d) * 0.4 + d * 0.25) / kJoulesPerKwh;
    const double w = DifficultyWeight(Difficulty());
    const double premium = (1.0 - w) * margin + w * kMinPricePerJoule;
    const double floor = kRadiusPopulationFloor[std::min<uint64_t>(state.radius, CityState::kMaxRadius)];
    // Moves the price from the light-load formula at 100 residents to plain fuel cost at 8000. At
    // radius 2 a smaller town counts as 800, so g is at least 700 / 7900, about 0.089.
    const double g = Clamp01((std::max(floor, population) - 100.0) / 7900.0);
    const double fuel = FuelCostPerJoule(powerW);
    const double k = LookUp(kLoadTable, ScalePrice(powerW));
    // The divisor below reaches zero near 104 K; at 200 K it is still about 0.49. NaN fails the
    // comparison and becomes 200 K as well.
    const double t = temperatureK >= kMinPriceTemperatureK ? temperatureK : kMinPriceTemperatureK;
    return (1.0 - g) * k * fuel / (0.005131 * t - 0.533) + g * fuel + premium;
}

double CityModel::ForecastEnergy24h() const {
    double energy = 0.0;
    for (int32_t i = 0; i < 24; ++i) {
        const double t = state.clock + 3600.0 * i;
        // Demand at the start of each hour stands for the whole hour, with today's active
        // residents held constant.
        energy += state.EnergyDemand(t, state.activePopulation, state.AmbientTemperature(t)) * 3600.0;
    }
    return energy;
}

double CityModel::FairMarketPrice24h() const {
    double energy = 0.0;
    double cost = 0.0;
    for (int32_t i = 0; i < 24; ++i) {
        const double t = state.clock + 3600.0 * i;
        const double temperature = state.AmbientTemperature(t);
        const double power = state.EnergyDemand(t, state.population, temperature);
        const double hourEnergy = 3600.0 * power;
        energy += hourEnergy;
        // Weighting by energy makes busy hours count more than quiet ones. Unlike the forecast
        // above, this uses all residents, not just the active ones.
        cost += MarketPricePerJoule(power, temperature) * hourEnergy;
    }
    if (!(energy > 0.0)) {
        return kMaxPricePerJoule;
    }
    const double price = cost / energy;
    return price >= kMinPricePerJoule ? std::min(price, kMaxPricePerJoule) : kMinPricePerJoule;
}

PlotCoordinate CityModel::PickEventVenue() {
    const std::vector<PlotCoordinate>& developed = state.developed;
    if (developed.empty()) {
        return kInvalidCoordinate;
    }
    const auto size = static_cast<int64_t>(developed.size());
    const int64_t first = UniformInteger(&eventRandom, 0, size - 1);
    for (int64_t n = 0; n < size; ++n) {
        // Starts at a random plot and wraps around, so every plot is checked once: with 5 plots
        // and first = 3 the order is 3, 4, 0, 1, 2.
        const PlotCoordinate c = developed[(first + n) % size];
        if (state.PlotAt(c).kind == kSportsCourtKind) {
            return c;
        }
    }
    // No court was found, so a second draw picks any developed plot.
    return developed[UniformInteger(&eventRandom, 0, size - 1)];
}

} // namespace campaign
