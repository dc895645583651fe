// Plot grid operations of the town: lists, neighbourhood, growth, occupancy and billing. Simulation thread;
// the lists hold at most 121 entries, reserved at construction.
#include "campaign/city_state.h"

#include <algorithm>
#include <cmath>

#include "app/random_generator.h"
#include "campaign/city_owner.h"

namespace campaign {

namespace {

// Keeps the town's plots in one fixed array and files the open ones, by kind, in two coordinate
// lists; growth, occupancy and billing walk only the developed list. UpdatePlots collects due
// bills and sets each plot's target residents and intensity, UpdateOccupancy moves the actual
// values toward those targets and sums them, and BillPlots shares the demand out over these sums
// and advances the timers that UpdatePlots waits on. Neighbour scores are derived from the levels
// of developed plots and decide which plots may rise. FinishLoading first bounds the loaded
// values, then rebuilds lists and scores from them.
constexpr double kPriceStep = 5.555555555555556e-9; // $/J, 0.02 $/kWh

// Removes `c` from `list` (the last entry takes its place); false when absent.
bool RemoveFromList(std::vector<PlotCoordinate>& list, PlotCoordinate c) {
    const auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) {
        return false;
    }
    *it = list.back();
    // The swap makes removal cheap but changes the list order, so nothing may hold a position in
    // the list across a removal.
    list.pop_back();
    return true;
}

bool Contains(const std::vector<PlotCoordinate>& list, PlotCoordinate c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

double WeightOf(const CityOwner* owner) {
    return DifficultyWeight(owner ? owner->Difficulty() : kDifficultyNotChosen);
}

// Chance factor of a level rise from the share of open neighbours above this plot's level.
double RiseChance(double ratio) {
    // With 2 of 8 open neighbours higher the ratio is 0.25 and the factor 0.2. A ratio of 0 still
    // gives 0.1, so a town of equal levels can start to rise.
    if (ratio >= 0.9) {
        return 1.0;
    }
    if (ratio >= 0.75) {
        return 0.5;
    }
    if (ratio >= 0.25) {
        return 0.2;
    }
    return ratio > 0.0 ? 0.15 : 0.1;
}

} // namespace

CityState::CityState() {
    for (int32_t i = 0; i < kPlotCount; ++i) {
        plots[i].coordinate = CoordinateOfIndex(i);
    }
    // Both lists start empty although the plots already exist; RebuildPlotLists is what files the
    // untouched plots as vacant.
    developed.reserve(kPlotCount);
    vacant.reserve(kPlotCount);
}

bool CityState::IsOpen(PlotCoordinate c) const {
    if (!IsOnGrid(c)) {
        return false;
    }
    // Grid size 3 gives h = 1, so x and y run from -1 to 1 and 9 plots are open. The size is
    // capped before the cast so that a huge value cannot turn into a wrong int32_t.
    const int32_t h = static_cast<int32_t>(std::min<uint64_t>(gridSize, kGridWidth) / 2);
    return std::abs(CoordinateX(c)) <= h && std::abs(CoordinateY(c)) <= h;
}

PlotCoordinate CityState::FindPlotOfKind(int32_t kind) const {
    // First means first in list order, which removals change, not nearest or lowest on the grid.
    for (PlotCoordinate c : developed) {
        if (PlotAt(c).kind == kind) {
            return c;
        }
    }
    return kInvalidCoordinate;
}

bool CityState::SetPlotLevel(PlotCoordinate c, int32_t level) {
    if (!IsOnGrid(c) || level < 0 || level > kTopLevel) {
        return false;
    }
    // Neighbour scores keep their old values here, unlike in RaisePlotLevel; they follow the new
    // level at the next RecountNeighbourScores.
    PlotAt(c).level = static_cast<int16_t>(level);
    return true;
}

double CityState::AveragePlotPrice() const {
    if (developed.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (PlotCoordinate c : developed) {
        sum += PlotAt(c).acceptedPrice;
    }
    return sum / static_cast<double>(developed.size());
}

double CityState::Capacity() const {
    double sum = 0.0;
    for (PlotCoordinate c : developed) {
        sum += PlotCapacity(PlotAt(c).level);
    }
    return sum;
}

bool CityState::SetPlot(PlotCoordinate c, int32_t kind, int32_t level, CityOwner* owner) {
    if (!IsOpen(c) || !IsKnownKind(kind) || level < 0 || level > kTopLevel) {
        return false;
    }
    // The lists change only when the plot crosses between developed and vacant kinds; swapping one
    // building for another keeps its entry. This edits the developed list, so it must not be
    // called from a loop over that list.
    const bool inDeveloped = Contains(developed, c);
    const bool joins = !inDeveloped && IsDevelopedKind(kind);
    const bool leaves = inDeveloped && !IsDevelopedKind(kind);
    if (leaves) {
        RemoveFromList(developed, c);
        vacant.push_back(c);
    } else if (joins) {
        developed.push_back(c);
        RemoveFromList(vacant, c);
    }
    Plot& plot = PlotAt(c);
    plot.level = static_cast<int16_t>(level);
    plot.kind = kind;
    plot.coordinate = c;
    // Every build and demolition refreshes the neighbourhood scores: left stale, a town whose last refresh came
    // before its neighbourhoods filled could never raise a plot's level (and never pass its first milestone).
    if (joins || leaves) {
        RecountNeighbourScores();
    }
    if (owner) {
        owner->PostHighlightPlot(c);
    }
    return true;
}

void CityState::RecountNeighbourScores() {
    for (Plot& plot : plots) {
        plot.neighbourScore = 0;
    }
    for (PlotCoordinate c : developed) {
        // Each developed plot gives level + 1 to the open plots within two steps, up to 24 of
        // them, and nothing to itself. In a 3 by 3 town fully built at level 0 each plot scores 8.
        const int32_t gain = PlotAt(c).level + 1;
        for (int32_t dy = -2; dy <= 2; ++dy) {
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const PlotCoordinate n = PackCoordinate(CoordinateX(c) + dx, CoordinateY(c) + dy);
                if ((dx != 0 || dy != 0) && IsOpen(n)) {
                    PlotAt(n).neighbourScore = static_cast<int16_t>(PlotAt(n).neighbourScore + gain);
                }
            }
        }
    }
}

void CityState::RebuildPlotLists() {
    developed.clear();
    vacant.clear();
    // Uses the same half width as IsOpen, so plots outside the open square land in neither list.
    // Run it again whenever gridSize or a kind is changed directly.
    const int32_t h = static_cast<int32_t>(std::min<uint64_t>(gridSize, kGridWidth) / 2);
    for (int32_t x = -h; x <= h; ++x) {
        for (int32_t y = -h; y <= h; ++y) {
            const PlotCoordinate c = PackCoordinate(x, y);
            Plot& plot = PlotAt(c);
            plot.coordinate = c;
            (IsDevelopedKind(plot.kind) ? developed : vacant).push_back(c);
        }
    }
    RecountNeighbourScores();
}

void CityState::RaisePlotLevel(PlotCoordinate c, CityOwner* owner) {
    if (!IsOnGrid(c) || PlotAt(c).level >= kTopLevel) {
        return;
    }
    Plot& plot = PlotAt(c);
    plot.level = static_cast<int16_t>(plot.level + 1);
    RecountNeighbourScores();
    if (owner) {
        owner->PostHighlightPlot(c);
    }
}

void CityState::UpdatePlots(double marketPrice, RandomGenerator* random, CityOwner* owner) {
    const double w = WeightOf(owner);
    const bool training = owner && owner->TrainingActive();
    // Runs from 0 at 200 residents to 1 at 5000, which takes spread from 0.0001 to 0.5. At 2600
    // residents it is 0.5 and spread is about 0.25.
    const double growthPopulation = Clamp01((population - 200.0) / 4800.0);
    const double spread = (1.0 - growthPopulation) * 0.0001 + growthPopulation * 0.5;
    for (PlotCoordinate c : developed) {
        Plot& plot = PlotAt(c);
        if (!(plot.paymentTimer > kPaymentPeriod)) {
            continue;
        }
        // Takes off one period and keeps the rest, so late payments catch up one per call: a timer
        // of 30000 drops to 15600, then to 1200.
        plot.paymentTimer -= kPaymentPeriod;
        if (plot.bill != 0.0) {
            const double bill = plot.bill;
            if (owner) {
                owner->PostResidentBillPayment(bill, c);
                owner->AddMoneyStatistic(bill, kLedgerResidentBills);
            }
            // todayNet is left alone because BillPlots already added this amount when it was
            // billed; adding it here would count it twice.
            todayIncome += bill;
            balance += bill;
            plot.bill = 0.0;
        }

        // The accepted price follows a cut at once and a rise in 0.02 $/kWh steps (at once up to the market).
        double q = appliedPrice;
        // In $/kWh, with 0.12 accepted, a market price of 0.10 and 0.20 applied, the plot accepts
        // 0.14 now and needs further payments to reach 0.20. If 0.08 is applied, it accepts 0.08
        // at once.
        if (!(plot.acceptedPrice > appliedPrice)) {
            q = std::min(std::max(marketPrice, plot.acceptedPrice + kPriceStep), appliedPrice);
        }
        const double excess = std::max(0.0, q - marketPrice);
        // The chance of switching off is 0 up to 0.09 $/kWh above market and reaches 1 at 0.15; an
        // excess of 0.12 gives 0.5.
        const double leave = Clamp01((excess - 2.5e-8) / 1.6666666666666664e-8);
        // As excess is never negative, h starts at 0.5 and reaches 1 at 0.01 $/kWh above market;
        // from there the target intensity comes from a alone.
        const double h = Clamp01((excess + 2.777777777777778e-9) / 5.555555555555556e-9);
        const double l = Clamp01(excess / 2.777777777777778e-8);
        const double a = SampleBeta(random, 1.0 - l + 0.45 * l, 3.0 * spread);
        const double b = SampleBetaInRange(random, 1.0, 0.5, 2.0, spread);
        plot.targetIntensity = b * (1.0 - h) + h * a;

        double opinion = mood.approval;
        plot.active = true;
        // Testing for 0 first avoids a random draw when nobody can leave, so the number of draws
        // depends on the price. The choice is made afresh at each payment: a plot that left can
        // return at the next one.
        if (leave != 0.0 && leave >= random->Uniform()) {
            plot.active = false;
            opinion = -1.0;
        }
        plot.acceptedPrice = q;

        const double cap = PlotCapacity(plot.level);
        if (!training) {
            // The weight shapes how fast targets move. Full approval adds 4.5 residents per
            // payment at weight 0 and 3 at weight 1; an opinion of -1 removes 0.3 and 3.
            const double declineWeight = 0.1 + 0.9 * w;
            const double growthWeight = (1.0 - w) * 1.5 + w;
            const double change = 3.0 * opinion * (opinion < 0.0 ? declineWeight : growthWeight);
            const double x = plot.targetPopulation + change;
            if (change > 0.0) {
                plot.targetPopulation = x > plot.minPopulation ? std::min(cap, x) : plot.minPopulation;
            } else {
                // Decline stops at 70 % of capacity, and a target already below that stays put.
                // With capacity 10, no minimum and a change of -3, a target of 8 falls to 7 and a
                // target of 4 remains 4.
                const double keep = std::max(std::min(0.7 * cap, plot.targetPopulation), plot.minPopulation);
                plot.targetPopulation = x > keep ? std::min(cap, x) : keep;
            }
        }

        if (plot.targetPopulation > 0.75 * cap) {
            int32_t n = 0;
            int32_t k = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const PlotCoordinate nc = PackCoordinate(CoordinateX(c) + dx, CoordinateY(c) + dy);
                    if ((dx != 0 || dy != 0) && IsOpen(nc)) {
                        // Dividing by the open neighbours rather than by 8 keeps plots at the
                        // town's edge from being held back by closed land.
                        ++n;
                        k += PlotAt(nc).level > plot.level ? 1 : 0;
                    }
                }
            }
            const double ratio = n > 0 ? static_cast<double>(k) / n : 0.0;
            const double u = random->Uniform();
            if (u <= 0.3 * RiseChance(ratio) && plot.kind != kCompoundKind) {
                // A rise from level 1 needs a score of 26, while 24 neighbours at level 0 give
                // only 24, so some of them must have risen first.
                const bool fromZero = plot.level == 0 && plot.neighbourScore >= 10 && gridSize >= 5;
                const bool fromOne = plot.level == 1 && plot.neighbourScore >= 26 && gridSize >= 7;
                if (fromZero || fromOne) {
                    // Changes the level and scores but not the developed list, so the loop stays
                    // valid; plots later in this pass already see the new scores.
                    RaisePlotLevel(c, owner);
                }
            }
        }
    }
}

void CityState::UpdateOccupancy(double seconds, bool frozen) {
    // Residents move by at most one per 480 game s, 30 in a payment period, and intensity needs
    // 7200 s to go from 0 to 1. A negative step would give clamp reversed bounds, which is
    // undefined.
    const double move = seconds / 480.0;
    const double intensityMove = seconds / 7200.0;
    double sum = 0.0;
    double active = 0.0;
    for (PlotCoordinate c : developed) {
        Plot& plot = PlotAt(c);
        // Freezing stops the residents only; intensity still follows its goal and both sums are
        // still renewed.
        if (!frozen) {
            plot.population += std::clamp(plot.targetPopulation - plot.population, -move, move);
            plot.population = std::max(plot.population, plot.minPopulation);
        }
        const double goal = plot.active ? plot.targetIntensity : 0.0;
        plot.intensity += std::clamp(goal - plot.intensity, -intensityMove, intensityMove);
        sum += plot.population;
        active += plot.population * plot.intensity;
    }
    population = sum;
    activePopulation = active;
}

void CityState::BillPlots(double seconds, bool powered) {
    if (powered) {
        // Shares add up to the demand only if activePopulation matches the plots, so
        // UpdateOccupancy comes first. At 3000 W and 100 active residents each draws 30 W; a plot
        // of 20 residents at intensity 0.5 is billed for 300 W.
        const double perResident = activePopulation > 0.0 ? demand / activePopulation : 0.0;
        for (PlotCoordinate c : developed) {
            Plot& plot = PlotAt(c);
            const double amount = plot.acceptedPrice * perResident * seconds * plot.population * plot.intensity;
            plot.bill += amount;
            billedThisStep += amount;
            todayNet += amount;
        }
    }
    // Timers also run without power, so earlier bills still fall due and targets keep changing
    // during an outage.
    for (PlotCoordinate c : developed) {
        PlotAt(c).paymentTimer += seconds;
    }
}

void CityState::PlaceSportsCourt(RandomGenerator* random, CityOwner* owner) {
    if (vacant.empty()) {
        return;
    }
    // The upper bound is the last index, which exists only because the empty list was turned away
    // above.
    const PlotCoordinate c = vacant[UniformInteger(random, 0, static_cast<int64_t>(vacant.size()) - 1)];
    if (c != kInvalidCoordinate) {
        SetPlot(c, kSportsCourtKind, 0, owner);
    }
}

void CityState::FinishLoading() {
    clock = std::clamp(clock, 0.0, kLatestClock);
    speed = std::clamp(speed, 1.0, kFastestSpeed);
    balance = std::clamp(balance, -kLargestSum, kLargestSum);
    for (double* sum : {&todayNet, &todayIncome, &billedThisStep}) {
        *sum = std::clamp(*sum, -kLargestSum, kLargestSum);
    }
    // The town never holds more than every plot full at the top level, beside the residents it starts with.
    const double mostResidents = kPlotCount * PlotCapacity(kTopLevel) + CityState{}.population;
    for (double* residents : {&population, &activePopulation, &smoothedPopulation}) {
        *residents = std::clamp(*residents, 0.0, mostResidents);
    }
    // The radius is bounded first because the grid size derives from it: radius 4 gives 11. Any
    // earlier gridSize is overwritten.
    radius = std::min<uint64_t>(radius, kMaxRadius);
    gridSize = 2 * radius + 3;
    historyHead %= kHistorySize;
    for (int32_t i = 0; i < kPlotCount; ++i) {
        Plot& plot = plots[i];
        plot.coordinate = CoordinateOfIndex(i);
        plot.level = static_cast<int16_t>(std::clamp<int32_t>(plot.level, 0, kTopLevel));
        if (!IsKnownKind(plot.kind)) {
            // Unknown kinds fall to the nearest known kind below them; nothing becomes the compound.
            plot.kind = plot.kind < kKindCleared         ? kKindCleared
                        : plot.kind < kFirstBuildingKind ? kLastNatureKind
                                                         : kLastBuildingKind;
        }
        // A plot holds at most what the top level houses; its bill and timer are sums of a few payment periods.
        for (double* residents : {&plot.population, &plot.targetPopulation, &plot.minPopulation}) {
            *residents = std::clamp(*residents, 0.0, PlotCapacity(kTopLevel));
        }
        plot.bill = std::clamp(plot.bill, -kLargestSum, kLargestSum);
        // Up to ten periods may be outstanding, which UpdatePlots works off one payment per call.
        plot.paymentTimer = std::clamp(plot.paymentTimer, 0.0, 10.0 * kPaymentPeriod);
    }
    for (SpecialEventSlot& event : events.slots) {
        // A kind the story cannot schedule would hold its slot without any effect: free the slot.
        if (event.kind < kEventNone || event.kind > kEventAttack) {
            event.kind = kEventNone;
        }
    }
    // Must come last, since it sorts by kind, scores by level and walks the square given by
    // gridSize, all settled above.
    RebuildPlotLists();
}

} // namespace campaign
