// Town construction, per-sample step, purchases, demolition and the grid's growth. Simulation thread; the step
// does constant work apart from the plot update every 60 game seconds.
#include "campaign/city_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "campaign/city_owner.h"

namespace campaign {

namespace {

constexpr double kBuildingBaseCost = 300.0;    // $
constexpr double kBuildingCostPerPlot = 100.0; // $ per developed plot
constexpr double kDemolitionCost = 1000.0;     // $
constexpr double kPlotUpdateSeconds = 60.0;    // game s
constexpr double kStartingResidents = 100.0;
constexpr double kRegrowthChance = 0.0005;                // per cleared lot and plot update
// Time for deviceLevel to cover about 63 % of the way to its target; the summer blend takes
// exactly twice as long.
constexpr double kDeviceTimeConstant = 3437.746770784713; // game s
constexpr double kSummerTimeConstant = 6875.493541569426; // game s
constexpr double kKindDrawFloor = 0.000001;

// Nature kinds 0..13 and building kinds 256..282, before normalising by their sums.
constexpr double kNatureWeights[14] = {5, 0.5, 0.6, 3, 5, 10, 10, 3, 0.5, 0.5, 1, 0.5, 3, 5};
// Index 0 stands for kind 256. The weights add up to 75.75, so the first kind comes up in 8 /
// 75.75, or about 10.6 %, of draws.
constexpr double kBuildingWeights[27] = {8, 7, 10, 2, 2,   2, 1.5, 1.5, 0.5,  1,    5, 5, 5,   2,
                                         5, 3, 2,  4, 2.5, 2, 1,   0.5, 0.25, 0.75, 1, 1, 0.25};

// The high-resolution clock in nanoseconds, truncated to 32 bits.
uint32_t ClockSeed() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

} // namespace

CityModel::CityModel() {
    Build(ClockSeed());
}

CityModel::CityModel(uint32_t seed) {
    Build(seed);
}

// Runs from the constructors, while owner is still null. The order of the random draws is part of
// the result: moving, adding or dropping one gives a different town for the same seed.
void CityModel::Build(uint32_t seed) {
    double natureSum = 0.0;
    for (double w : kNatureWeights) {
        natureSum += w;
    }
    double buildingSum = 0.0;
    for (double w : kBuildingWeights) {
        buildingSum += w;
    }
    // The table is indexed by kind itself, so the slots between the nature and building ranges
    // stay zero.
    for (int32_t k = 0; k <= kLastNatureKind; ++k) {
        kindWeights[k] = kNatureWeights[k] / natureSum;
    }
    for (int32_t k = kFirstBuildingKind; k <= kLastBuildingKind; ++k) {
        kindWeights[k] = kBuildingWeights[k - kFirstBuildingKind] / buildingSum;
    }

    layoutRandom.Seed(seed);
    // The event stream takes its seed from the first layout draw, so one seed fixes both streams.
    eventRandom.Seed(layoutRandom.Next());

    // The first day lies before time 0, and each later one starts where its predecessor ends,
    // which leaves no gap between them.
    state.days[0].Generate(-DayWeather::kDaySeconds, 0.0, &eventRandom);
    for (int32_t i = 1; i < 5; ++i) {
        const double start = state.days[i - 1].end;
        state.days[i].Generate(start, start + DayWeather::kDaySeconds, &eventRandom);
    }

    state.radius = 0;
    state.gridSize = 3;
    state.RebuildPlotLists();
    for (Plot& plot : state.plots) {
        plot.kind = RandomNatureKind(1);
    }

    state.SetPlot(PackCoordinate(0, 0), RandomBuildingKind(), 0, owner);
    for (int32_t i = 0; i < 5; ++i) {
        if (state.vacant.empty()) {
            break;
        }
        // Drawn against the current size on each pass, because SetPlot may have changed the vacant
        // list.
        const auto index = UniformInteger(&eventRandom, 0, static_cast<int64_t>(state.vacant.size()) - 1);
        const PlotCoordinate c = state.vacant[index];
        if (c != kInvalidCoordinate) {
            state.SetPlot(c, RandomBuildingKind(), 0, owner);
        }
    }
    state.PlaceSportsCourt(&eventRandom, owner);
    PlaceStartingResidents();
    for (Plot& plot : state.plots) {
        // A random phase for each plot keeps the payments from all falling due together.
        plot.paymentTimer = layoutRandom.Uniform() * CityState::kPaymentPeriod;
    }
    state.UpdateOccupancy(0.0, false);

    const double temperature = state.AmbientTemperature(state.clock);
    const float demand = static_cast<float>(state.EnergyDemand(state.clock, state.activePopulation, temperature));
    // Filling the whole history with the present demand keeps made-up zeros out of a new town's
    // record.
    state.demandHistory.fill(demand);
    state.ambientTemperature = temperature;

    // Game seconds per audio sample at speed 1: 400 / 44100, about 0.00907. The trend limit of s /
    // 86.4 residents per sample amounts to 1000 residents per game day.
    const double s = kGameSpeed / 44100.0;
    state.smootherStep = s;
    state.smootherAlpha = s / 1800.0;
    state.smootherBeta = s / 172800.0;
    state.smootherLevelMin = 100.0;
    state.smootherLevelMax = 12100.0;
    state.smootherTrendMin = -s / 86.4;
    state.smootherTrendMax = s / 86.4;
}

// Random floors on every building, then the shortfall or excess spread in random order so they add up to 100.
void CityModel::PlaceStartingResidents() {
    double sum = 0.0;
    for (PlotCoordinate c : state.developed) {
        Plot& plot = state.PlotAt(c);
        plot.minPopulation = layoutRandom.Uniform() * PlotCapacity(plot.level);
        sum += plot.minPopulation;
    }
    double remainder = kStartingResidents - sum;
    std::vector<PlotCoordinate> order = state.developed;
    const auto last = static_cast<int64_t>(order.size()) - 1;
    for (size_t i = 0; i < order.size(); ++i) {
        std::swap(order[i], order[UniformInteger(&layoutRandom, 0, last)]);
    }
    for (PlotCoordinate c : order) {
        Plot& plot = state.PlotAt(c);
        const double before = plot.minPopulation;
        // Each plot takes as much of the remainder as its range 0..capacity allows. With floors
        // adding up to 130 the remainder is -30: a plot at 20 drops to 0 and leaves -10, the next
        // at 25 drops to 15 and leaves 0, and the rest keep their draw. If all capacities together
        // are below 100, the town starts with fewer residents.
        const double after = std::clamp(before + remainder, 0.0, PlotCapacity(plot.level));
        remainder -= after - before;
        plot.minPopulation = after;
    }
    for (PlotCoordinate c : state.developed) {
        Plot& plot = state.PlotAt(c);
        plot.population = plot.minPopulation;
        plot.targetPopulation = plot.minPopulation;
    }
}

int32_t CityModel::Difficulty() const {
    return owner ? std::clamp(owner->Difficulty(), 0, kDifficultyNotChosen) : kDifficultyNotChosen;
}

void CityModel::Update(double dt, bool powered, bool outagePlanned, double marketPrice, double townsfolkMood) {
    CityState& s = state;
    // Must be read before the clock moves, as the 09:00 test below compares the hours on both
    // sides of the step.
    const double hourBefore = std::floor(std::fmod(s.clock / 3600.0, 24.0));
    double step = kGameSpeed * s.speed * dt;
    // A NaN or infinite step would stay in the clock and every average for good, so it counts as
    // no time passing, as does a negative one.
    if (!std::isfinite(step) || step < 0.0) {
        step = 0.0;
    }
    s.clock += step;
    s.demandOverride = 0.0;
    s.temperatureOverride = 0.0;
    s.appliedPrice = s.requestedPrice;

    const double hour = std::fmod(s.clock / 3600.0, 24.0);
    const double w = DifficultyWeight(Difficulty());
    s.mood.Update(CityMoodInput{step, powered, s.moodSuspended, outagePlanned, hour, marketPrice, s.appliedPrice,
                                townsfolkMood, w});

    // Population level and trend (double exponential smoothing).
    const double level =
        (s.smoothedPopulation + s.populationTrend) * (1.0 - s.smootherAlpha) + s.smootherAlpha * s.population;
    // Needs the old smoothedPopulation to measure the rise, so that field is overwritten only
    // afterwards.
    const double trend = (level - s.smoothedPopulation) * s.smootherBeta + (1.0 - s.smootherBeta) * s.populationTrend;
    s.smoothedPopulation = std::clamp(level, s.smootherLevelMin, s.smootherLevelMax);
    s.populationTrend = std::clamp(trend, s.smootherTrendMin, s.smootherTrendMax);

    s.billedThisStep = 0.0;
    // True only on the step that enters the hour; on the next one hourBefore is already 9.
    if (hourBefore != 9.0 && std::floor(hour) == 9.0) {
        // The business day turns at 09:00.
        s.todayNet = 0.0;
        s.todayIncome = 0.0;
    }

    // The order matters from here: the temperature is read after the weather window is renewed,
    // demand uses that temperature, and the sample is recorded once demand is current.
    s.KeepWeatherWindow(&eventRandom);
    s.ambientTemperature = s.AmbientTemperature(s.clock);
    s.demand = s.EnergyDemand(s.clock, s.activePopulation, s.ambientTemperature);
    s.RecordDemandSample(step);

    s.plotTimer += step;
    if (s.plotTimer >= kPlotUpdateSeconds) {
        // Subtracting instead of zeroing carries the overshoot into the next period. At speed 1
        // and 44100 steps per second an update comes every 6615 steps.
        s.plotTimer -= kPlotUpdateSeconds;
        s.UpdatePlots(marketPrice, &eventRandom, owner);
        s.UpdateOccupancy(kPlotUpdateSeconds, owner && owner->OccupancyFrozen());
        s.BillPlots(kPlotUpdateSeconds, powered);
        // At most one cleared lot grows wild per update.
        for (PlotCoordinate c : s.vacant) {
            if (s.PlotAt(c).kind != kKindCleared) {
                continue;
            }
            // At 0.0005 per update a lone cleared lot waits 2000 updates on average, about 33 game
            // hours. The break after a hit also keeps the loop from walking on through a list that
            // SetPlot may have changed.
            if (eventRandom.Uniform() <= kRegrowthChance) {
                s.SetPlot(c, RandomNatureKind(1), 0, owner);
                break;
            }
        }
    }

    s.events.Update(step, s.clock);

    const double perResident = s.activePopulation > 0.0 ? s.demand / s.activePopulation : 0.0;
    // The two weights add up to 1, giving a moving average over roughly 100,000 calls. It counts
    // calls, not game time, so it goes on settling while the step is 0.
    s.demandPerResident = perResident * 9.99999999995449e-6 + s.demandPerResident * 0.99999;

    // This form stays below 1 however long the step, so the level cannot overshoot its target; a
    // step equal to the time constant closes half the gap, a step of 0 none.
    const double a = step / (step + kDeviceTimeConstant);
    s.deviceLevel = (1.0 - a) * s.deviceLevel + a * s.deviceTarget;
    const double b = step / (step + kSummerTimeConstant);
    s.summerBlend = (1.0 - b) * s.summerBlend + b * (s.forcedSummer ? 1.0 : 0.0);
}

bool CityModel::BuyBuilding(PlotCoordinate c) {
    // IsOpen comes first so that PlotAt is not asked about a closed or unknown coordinate.
    if (!state.IsOpen(c) || IsDevelopedKind(state.PlotAt(c).kind)) {
        return false;
    }
    return Construct(c, BuildingCost(), true);
}

double CityModel::BuildingCost() const {
    // With six developed plots the next building costs 300 + 600 = 900 $.
    return kBuildingBaseCost + kBuildingCostPerPlot * static_cast<double>(state.developed.size());
}

bool CityModel::Demolish(PlotCoordinate c) {
    if (!state.IsOpen(c) || !IsDevelopedKind(state.PlotAt(c).kind)) {
        return false;
    }
    return Construct(c, kDemolitionCost, false);
}

bool CityModel::Construct(PlotCoordinate c, double cost, bool build) {
    // A balance equal to the cost is enough. The negated test also turns down a NaN balance or
    // cost.
    if (!(cost <= state.balance)) {
        if (owner) {
            owner->PostTransactionRejection(cost);
        }
        return false;
    }
    state.balance -= cost;
    if (owner) {
        owner->AddMoneyStatistic(-cost, kLedgerConstruction);
    }
    // Every purchase advances the layout stream by a draw. A demolished plot gets the kind that
    // the regrowth loop in Update looks for.
    state.SetPlot(c, build ? RandomBuildingKind() : kKindCleared, 0, owner);
    if (owner) {
        owner->PostConstructionTransaction(c, -cost);
    }
    return true;
}

void CityModel::SetGridRadius(uint64_t r) {
    r = std::min<uint64_t>(r, CityState::kMaxRadius);
    state.radius = r;
    // The grid reaches one ring beyond the radius: r = 2 gives 7 plots a side, coordinates -3..3.
    state.gridSize = 2 * r + 3;
    state.RebuildPlotLists();
    if (r == 2) {
        // The compound lands in the outermost column on either side, at any row of that grid.
        const int32_t x = eventRandom.Uniform() <= 0.5 ? -3 : 3;
        const auto y = static_cast<int32_t>(UniformInteger(&eventRandom, -3, 3));
        state.SetPlot(PackCoordinate(x, y), kCompoundKind, 0, owner);
    }
    if (owner) {
        owner->SendFireworks(r == 3 ? 1 : r == 4 ? 2 : 0);
    }
}

void CityModel::AddFunds(double amount, bool countsToday, int32_t category) {
    // A NaN added once would stay in the balance and make Construct refuse every later purchase.
    if (!std::isfinite(amount)) {
        return;
    }
    if (countsToday) {
        state.todayIncome += amount;
    }
    state.balance += amount;
    if (owner) {
        owner->AddMoneyStatistic(amount, category);
    }
}

double CityModel::ConsumptionRatio() const {
    return state.population > 0.0 ? Clamp01(state.activePopulation / state.population) : 0.0;
}

int32_t CityModel::RandomBuildingKind() {
    const double u = UniformReal(&layoutRandom, kKindDrawFloor, 1.0);
    double sum = 0.0;
    for (int32_t k = kFirstBuildingKind; k <= kLastBuildingKind; ++k) {
        // Walks the running sum until it reaches the draw. For u = 0.15 kind 256 brings it to
        // 0.106 and kind 257 to 0.198, so 257 is returned.
        sum += kindWeights[k];
        if (sum >= u) {
            return k;
        }
    }
    // Reached only if rounding leaves the full sum just short of a draw near 1.
    return 270;
}

int32_t CityModel::RandomNatureKind(int32_t first) {
    // Drawn before the range check, so the stream advances equally whatever `first` is.
    const double u = UniformReal(&layoutRandom, kKindDrawFloor, 1.0);
    if (first > kLastNatureKind) {
        return kLastNatureKind;
    }
    double sum = 0.0;
    for (int32_t k = std::max(first, 0); k <= kLastNatureKind; ++k) {
        sum += kindWeights[k];
        if (sum >= u) {
            return k;
        }
    }
    // Takes the share of the kinds skipped below `first`: with first = 1 the sum ends near 0.895,
    // and draws above that land here.
    return kLastNatureKind;
}

} // namespace campaign
