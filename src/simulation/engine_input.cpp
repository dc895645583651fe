// Engine input record: control-slot table, interpolation and archive form. Lerp runs on the simulation
// thread (channel reads); Serialize on whichever thread saves or loads the model.
#include "simulation/engine_input.h"

#include <limits>

#include "app/serializer.h"

// Rows are found by position, so they must stay in ControlSlot order; the array size catches an
// extra row but not two swapped ones. Rows with SlotClamp::None carry zeros as placeholder bounds,
// not as a range of 0 to 0. The brake row's lower bound of 0 is likewise not the effective one,
// since BrakeRange starts at the current brake stop. whistleVoicing has no row, which is why
// seventeen fields give sixteen slots.
const ControlSlotInfo kControlSlots[kControlSlotCount] = {
    {"HEAT", &EngineControls::heat, SlotClamp::Range, 0.0, 1.0},
    {"HEAT OFFSET", &EngineControls::heatOffset, SlotClamp::None, 0.0, 0.0},
    {"DRAIN", &EngineControls::drain, SlotClamp::Range, 0.0, 1.0},
    {"WATER", &EngineControls::waterInlet, SlotClamp::Range, 0.0, 1.0},
    {"THROTTLE", &EngineControls::throttle, SlotClamp::Range, 0.0, 1.0},
    {"WHISTLE", &EngineControls::whistle, SlotClamp::Range, 0.0, 1.0},
    {"PRV SET POINT", &EngineControls::reliefSetting, SlotClamp::Range, 0.0, 1.0},
    {"STARTER", &EngineControls::starter, SlotClamp::Range, -1.0, 1.0},
    {"BRAKE", &EngineControls::brake, SlotClamp::BrakeRange, 0.0, 1.0},
    {"BOILER PRESSURE", &EngineControls::pressureTarget, SlotClamp::None, 0.0, 0.0},
    {"WATER TEMPERATURE", &EngineControls::waterTemperatureTarget, SlotClamp::None, 0.0, 0.0},
    {"WATER LEVEL", &EngineControls::waterLevelTarget, SlotClamp::None, 0.0, 0.0},
    {"REVERSER", &EngineControls::reverser, SlotClamp::Range, -1.0, 1.0},
    {"BRAKE STOP", &EngineControls::brakeStop, SlotClamp::Range, 0.0, 1.0},
    {"WATER INLET FLOW RATE", &EngineControls::inflowTarget, SlotClamp::None, 0.0, 0.0},
    {"ENGINE SPEED", &EngineControls::speedTarget, SlotClamp::None, 0.0, 0.0},
};

namespace {

// Archive default and range of each double, in field order.
struct ArchivedDouble {
    double EngineControls::*field;
    double fallback;
    double lower;
    double upper;
};

// Serialize walks this table from top to bottom, so the row order is the order of the doubles in
// the archive, and moving a row would make existing archives load values into the wrong fields.
// Lerp uses the same table but does not depend on its order.
constexpr ArchivedDouble kArchivedDoubles[] = {
    {&EngineControls::heat, 0.0, 0.0, 1.0},
    {&EngineControls::brake, 0.0, 0.0, 1.0},
    {&EngineControls::brakeStop, 0.0, 0.0, 1.0},
    {&EngineControls::waterInlet, 0.0, 0.0, 1.0},
    {&EngineControls::throttle, 0.0, 0.0, 1.0},
    {&EngineControls::whistle, 0.0, 0.0, 1.0},
    {&EngineControls::whistleVoicing, 0.0, 0.0, 1.0},
    {&EngineControls::starter, 0.0, -1.0, 1.0},
    {&EngineControls::drain, 0.0, 0.0, 1.0},
    {&EngineControls::reverser, 0.0, -1.0, 1.0},
    {&EngineControls::heatOffset, 0.0, 0.0, 0.05},
    {&EngineControls::reliefSetting, 0.0, 0.0, 1.0},
    // Gauge pressure, as the scene writes it and the model stores it: a marker below one atmosphere stays there.
    {&EngineControls::pressureTarget, 689475.4789509579, 0.0, 2413164.1763283527},
    {&EngineControls::waterTemperatureTarget, 373.15, 0.0, 1273.15},
    {&EngineControls::waterLevelTarget, 1e-5, 0.0, 0.0001},
    {&EngineControls::inflowTarget, 0.0, 0.0, 1.6666666666666669e-6},
    {&EngineControls::speedTarget, 15.70796325, 0.0, 733.038285},
};
// Only the number of rows is checked: a field listed twice in place of another would still pass,
// and the missing one would be neither blended nor saved.
static_assert(sizeof(kArchivedDoubles) / sizeof(kArchivedDoubles[0]) == 17, "every double is archived");

// Archive versions from which the last three pinned read-out flags are stored.
constexpr int32_t kFlag9Version = 78;
constexpr int32_t kFlag10Version = 94;
constexpr int32_t kFlag11Version = 95;

} // namespace

void EngineInput::Lerp(double t, const EngineInput& a, const EngineInput& b, EngineInput* out) {
    for (const ArchivedDouble& d : kArchivedDoubles) {
        out->*(d.field) = (1.0 - t) * (a.*(d.field)) + t * (b.*(d.field));
    }
    // One record supplies both the flags and the control states, so the two stay consistent with
    // each other. At exactly t = 0.5 the newer choice, b, wins.
    const EngineInput& nearer = t >= 0.5 ? b : a;
    for (int i = 0; i < kEngineInputFlagCount; ++i) {
        out->flags[i] = nearer.flags[i];
    }
    for (int i = 0; i < kControlSlotCount; ++i) {
        out->controlStates[i] = nearer.controlStates[i];
    }
}

void EngineInput::Serialize(EngineInput* input, Serializer* archive) {
    for (const ArchivedDouble& d : kArchivedDoubles) {
        archive->SerializeDouble(&(input->*(d.field)), d.fallback, d.lower, d.upper);
    }
    for (int i = 0; i <= 8; ++i) {
        archive->SerializeBool(&input->flags[i]);
    }
    // Indexed by flag number minus 9, so flag 9 uses version 78, flag 10 uses 94 and flag 11 uses
    // 95. A further flag needs its own entry here, or the loop below would read past the end.
    constexpr int32_t kGates[] = {kFlag9Version, kFlag10Version, kFlag11Version};
    for (int i = 9; i < kEngineInputFlagCount; ++i) {
        // The gate lives for one pass of the loop, so each version condition covers just the one
        // flag that follows it.
        Serializer::VersionGate gate(archive, kGates[i - 9]);
        archive->SerializeBool(&input->flags[i]);
    }
    for (int32_t& state : input->controlStates) {
        // Widening through int64_t keeps the sign: -1 becomes all one bits, and the cast back to
        // 32 bits gives -1 again. The limits passed below span the whole unsigned range, so such
        // large values are still within bounds.
        uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(state));
        archive->SerializeUInt64(&wide, 0, 0, std::numeric_limits<uint64_t>::max());
        state = static_cast<int32_t>(wide);
    }
}
