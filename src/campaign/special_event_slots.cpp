// Special-event slots. Simulation thread; no allocation.
#include "campaign/special_event_slots.h"

namespace campaign {

namespace {

// Holds a fixed set of events and turns them into two effects on the town's electricity demand: a
// factor on the residents' base demand and an extra load in watts. Add claims a free slot, Update
// ages the events and frees finished ones, and the demand queries read the slots without changing
// them. Both effects are weighted by Envelope, so they come and go smoothly. A slot is free
// exactly when its kind is kEventNone.
constexpr double kFadeInSeconds = 14400.0;              // four game hours
constexpr double kFadeTimeConstant = 4583.662361046284; // game s
constexpr double kFreeBelowIntensity = 0.001;

// Q(v) = (1 - (2v - 1)^2)^2: a bump over [0, 1].
double Bump(double v) {
    // Q(0) and Q(1) are 0, Q(0.5) is 1 and Q(0.25) is 0.5625.
    const double u = 2.0 * v - 1.0;
    const double b = 1.0 - u * u;
    return b * b;
}

// Progress through the event, 0..1; an event without a positive duration is complete once started.
double Progress(const SpecialEventSlot& e, double t) {
    if (!(e.duration > 0.0)) {
        return t >= e.start ? 1.0 : 0.0;
    }
    return Clamp01((t - e.start) / e.duration);
}

// Residents' demand factor at full envelope.
double ResidentFactor(const SpecialEventSlot& e) {
    switch (e.kind) {
    case kEventConcert:
        return 0.9;
    case kEventSport:
        return 0.75;
    case kEventAttack:
        return 0.25;
    case kEventDevice:
        return 1.0 - 0.75 * e.scale;
    default:
        return 1.0;
    }
}

} // namespace

int32_t SpecialEventSlots::Add(int32_t kind, double start, double duration, double scale, PlotCoordinate venue) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        SpecialEventSlot& e = slots[i];
        if (e.kind != kEventNone) {
            continue;
        }
        // Intensity starts at full and age at zero. The event keeps this index until Update frees
        // the slot; when none is free, Add returns -1 and stores nothing.
        e = SpecialEventSlot{kind, venue, start, duration, scale, 0.0, 1.0, false};
        return i;
    }
    return -1;
}

void SpecialEventSlots::Update(double dt, double clock) {
    // This form keeps the weight between 0 and 1 for any positive dt, so a long step can't
    // overshoot; dt equal to the time constant gives 0.5.
    const double a = dt / (dt + kFadeTimeConstant);
    for (SpecialEventSlot& e : slots) {
        if (e.kind == kEventNone) {
            continue;
        }
        e.age += dt;
        e.intensity = (1.0 - a) * e.intensity + a * (e.cancelled ? 0.0 : 1.0);
        // A cancelled event is kept while it fades; with small steps it falls below 0.001 after
        // about 8.8 game hours, unless its end comes first.
        if (clock > e.start + e.duration || e.intensity < kFreeBelowIntensity) {
            e.kind = kEventNone;
        }
    }
}

double SpecialEventSlots::Envelope(int32_t slot, double t) const {
    const SpecialEventSlot& e = slots[slot];
    if (!(e.duration > 0.0)) {
        return 0.0;
    }
    const double quarter = 0.25 * e.duration;
    // For a duration of 40000 s the first ramp rises over 0 to 10000 s and the second takes it
    // away over 30000 to 40000 s. The age term on the next line also softens an event added when
    // it should already be running.
    const double ramps = SmoothStep((t - e.start) / quarter) - SmoothStep((t - e.start - 0.75 * e.duration) / quarter);
    return SmoothStep(e.age / kFadeInSeconds) * ramps * e.intensity;
}

double SpecialEventSlots::EventDemand(int32_t slot, double t) const {
    const SpecialEventSlot& e = slots[slot];
    const double p = Progress(e, t);
    switch (e.kind) {
    case kEventConcert:
    case kEventNewYear:
    case kEventSport: {
        // Bump kinds: ramp R, tail c (share kept after the middle), power P (kW).
        struct Shape {
            double ramp, tail, powerKw;
        };
        // Indexed by the event kind itself, so the three bump kinds must keep values 1 to 3; row 0
        // is never used here.
        constexpr Shape kShapes[4] = {{0, 0, 0}, {0.25, 0.5, 2500.0}, {0.1, 0.1, 2000.0}, {0.15, 1.1, 2200.0}};
        const Shape& s = kShapes[e.kind];
        // Stays at 0 through the first half, then moves the load toward its tail share. With power
        // 2500, tail 0.5 and scale 1, the result is 3.75 MW at p = 0.5 and 0.9375 MW at p = 1,
        // before the envelope.
        const double late = SmoothStep((p - 0.5) * 2.0);
        return e.scale * 0.75 * s.powerKw * 1000.0 * (Bump(p) + 1.0) * SmoothStep(p / s.ramp) *
               (1.0 - late + s.tail * late);
    }
    case kEventDevice:
        // The factor p makes the load grow with progress until the fall over the second half wins;
        // at p = 0.5 and scale 1 it is 4.5 MW.
        return SmoothStep(p / 0.15) * SmoothStep((1.0 - p) / 0.5) * e.scale * 0.75 * 12000.0 * 1000.0 * p;
    case kEventAttack: {
        // The surge is timed in game seconds, not by progress: it peaks at 16 MW three hours after
        // the start and is gone after six, leaving the 1.8 MW plateau.
        const double firstHours = Clamp01((t - e.start) / 21600.0);
        return (Bump(firstHours) * 16000000.0 + SmoothStep(p / 0.1) * 1800000.0 * SmoothStep((1.0 - p) / 0.05)) *
               e.scale;
    }
    default:
        return 0.0;
    }
}

double SpecialEventSlots::BaseDemandFactor(double t) const {
    double factor = 1.0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const SpecialEventSlot& e = slots[i];
        if (e.kind == kEventConcert || e.kind == kEventSport || e.kind == kEventAttack || e.kind == kEventDevice) {
            const double envelope = Envelope(i, t);
            // Blends from 1 to the event's factor: 0.9 at half envelope gives 0.95. Overlapping
            // events multiply, so 0.9 and 0.75 at full envelope give 0.675.
            factor *= 1.0 - envelope + ResidentFactor(e) * envelope;
        }
    }
    return factor;
}

double SpecialEventSlots::TotalEventDemand(double t) const {
    double total = 0.0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].kind != kEventNone) {
            total += EventDemand(i, t) * Envelope(i, t);
        }
    }
    return total;
}

} // namespace campaign
