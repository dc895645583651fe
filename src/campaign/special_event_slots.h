// The town's eight special-event slots (concerts, the sporting event, the New Year's celebration, the
// antagonist's device and attacks) and the load each adds. Plain values owned by the town model on the
// simulation thread.
#pragma once

#include <array>
#include <cstdint>

#include "campaign/plot.h"

namespace campaign {

// Event kinds; 0 marks a free slot.
enum SpecialEventKind : int32_t {
    kEventNone = 0,
    kEventConcert = 1,
    kEventNewYear = 2,
    kEventSport = 3,
    kEventDevice = 4,
    kEventAttack = 5,
};

struct SpecialEventSlot {
    int32_t kind = kEventNone;
    PlotCoordinate venue = kInvalidCoordinate;
    double start = 0.0;     // game s on the town clock
    double duration = 0.0;  // game s
    double scale = 0.0;     // size factor
    double age = 0.0;       // game s since the event was scheduled
    double intensity = 0.0; // 0..1: 1 while on, fades to 0 after cancellation
    bool cancelled = false;
};

struct SpecialEventSlots {
    static constexpr int32_t kSlotCount = 8;

    // Fills the first free slot and returns its index; -1 when all are in use (the event is dropped).
    int32_t Add(int32_t kind, double start, double duration, double scale, PlotCoordinate venue);
    // Ages every event by dt game seconds, fades cancelled ones and frees those that are over at `clock`.
    void Update(double dt, double clock);
    // 0..1: ramps over the first and last quarter of the event and fades in over four hours after scheduling.
    // An event without a positive duration has no envelope.
    double Envelope(int32_t slot, double t) const;
    // Watts the event draws at t by itself.
    double EventDemand(int32_t slot, double t) const;
    // Product of every event's factor on the residents' own demand at t.
    double BaseDemandFactor(double t) const;
    // Sum of every event's own load at t, weighted by its envelope (W).
    double TotalEventDemand(double t) const;

    std::array<SpecialEventSlot, kSlotCount> slots{};
};

} // namespace campaign
