// Interpolation of the campaign's state record.
#include "campaign/generator_dlc_snapshot.h"

#include <algorithm>
#include <iterator>

namespace campaign {

// Builds the record for a moment between two recorded states, with a at x = 0 and b at x = 1.
// Three rules apply: plain quantities blend linearly, the crank pose, city and generator go
// through their own interpolators, and the remaining values are taken whole from one of the two
// records. x is not clamped, so x = 1.2 would extrapolate the blended values while the whole ones
// still come from b. A field added to the record needs its own line here, or `out` keeps whatever
// it held before.
void GeneratorDlcSnapshot::Interpolate(double x, const GeneratorDlcSnapshot& a, const GeneratorDlcSnapshot& b,
                                       GeneratorDlcSnapshot* out) {
    // Field by field, each read before it is written, so `out` may be a or b.
    const auto blend = [x](double from, double to) { return (1.0 - x) * from + x * to; };
    // The tie goes to b: x = 0.49 picks a, x = 0.5 picks b. n is a reference, not a copy, so when
    // `out` is the picked record the plain assignments below write a field onto itself.
    const GeneratorDlcSnapshot& n = x >= 0.5 ? b : a;

    out->appliedPrice = n.appliedPrice;
    out->marketPrice = n.marketPrice;
    out->averageCostPerJoule = n.averageCostPerJoule;
    out->currentCostPerJoule = n.currentCostPerJoule;
    out->profit24h = n.profit24h;
    out->profitChange = n.profitChange;
    out->generatorSpeed = blend(a.generatorSpeed, b.generatorSpeed);
    out->fuelCostRate = blend(a.fuelCostRate, b.fuelCostRate);
    out->gridVoltage = n.gridVoltage;
    out->fuelPricePerKg = blend(a.fuelPricePerKg, b.fuelPricePerKg);
    out->billTimer = blend(a.billTimer, b.billTimer);
    out->fuelSinceBill = blend(a.fuelSinceBill, b.fuelSinceBill);
    out->runningCostPerJoule = blend(a.runningCostPerJoule, b.runningCostPerJoule);
    out->deliveredPower = n.deliveredPower;
    out->gridConnected = n.gridConnected;
    out->tripped = n.tripped;
    out->outage = n.outage;
    out->difficulty = n.difficulty;
    out->gearAccess = n.gearAccess;
    out->cableAccess = n.cableAccess;
    out->priceAccess = n.priceAccess;
    out->storyAccess = n.storyAccess;
    // The outage flags and their countdowns come from the same record, so a countdown always
    // belongs to the flag shown with it.
    out->canScheduleOutage = n.canScheduleOutage;
    out->outagePlanned = n.outagePlanned;
    out->outageInProgress = n.outageInProgress;
    out->outageEndsIn = n.outageEndsIn;
    out->outageStartsIn = n.outageStartsIn;
    out->outageCooldown = n.outageCooldown;
    out->storyFlag = n.storyFlag;
    // Blended, unlike the outage times: 3600 s in a and 7200 s in b give 4500 s at x = 0.25.
    out->runOutForecast = blend(a.runOutForecast, b.runOutForecast);
    out->statistics = n.statistics;
    out->finalStatistics = n.finalStatistics;
    BodyPose::Lerp(x, a.crankPose, b.crankPose, &out->crankPose);
    CitySnapshot::Interpolate(x, a.city, b.city, out->city);
    GeneratorSnapshot::Interpolate(x, a.generator, b.generator, &out->generator);

    // The converter's first five values blend; its power and flags come from the nearer record.
    FrequencyChangerSnapshot& c = out->converter;
    // c may be the converter of a or b itself. Each line reads and writes one field only, so an
    // earlier write cannot disturb a later blend.
    c.limitFrequency = blend(a.converter.limitFrequency, b.converter.limitFrequency);
    c.generatorVoltage = blend(a.converter.generatorVoltage, b.converter.generatorVoltage);
    c.outputVoltage = blend(a.converter.outputVoltage, b.converter.outputVoltage);
    c.generatorFrequency = blend(a.converter.generatorFrequency, b.converter.generatorFrequency);
    c.outputFrequency = blend(a.converter.outputFrequency, b.converter.outputFrequency);
    c.generatorPower = n.converter.generatorPower;
    c.outputPower = n.converter.outputPower;
    std::copy(std::begin(n.converter.reserved), std::end(n.converter.reserved), std::begin(c.reserved));
    c.converting = n.converter.converting;
    c.overLimit = n.converter.overLimit;
    c.outOfRange = n.converter.outOfRange;

    // The lists can differ in length between the records, so they are taken whole and never mixed
    // entry by entry. When `out` is the picked record it already holds them, and the copy is
    // skipped.
    if (out != &n) {
        out->letters = n.letters;
        out->tasks = n.tasks;
    }
    out->parts = n.parts;
    out->mailboxAttention = n.mailboxAttention;
    out->storyFlagB = n.storyFlagB;
    out->storyFlagC = n.storyFlagC;
    out->marketplaceAttention = n.marketplaceAttention;
    for (int32_t i = 0; i < kCableCount; ++i) {
        // A cable is either connected or not, so the flag switches at x = 0.5 while its
        // temperature glides: 300 K and 310 K give 302.5 K at x = 0.25, still with a's flag.
        out->cables[i].connected = n.cables[i].connected;
        out->cables[i].temperature = blend(a.cables[i].temperature, b.cables[i].temperature);
        out->cables[i].health = blend(a.cables[i].health, b.cables[i].health);
    }
}

} // namespace campaign
