// The statistics and achievements: what each reads and when it counts as earned. Main thread only.
#include "app/achievements.h"

#include "app/steam_wrapper.h"
#include "simulation/common_controls_state.h"

namespace {

constexpr double kCubicMetresPerLitre = 0.0010000000000000002;
// Dividing by this turns rad/s into rpm: 100 rad/s gives about 954.9 rpm.
constexpr double kRadPerSecondPerRpm = 0.104719755;
constexpr double kAtmospherePa = 101325.0;

} // namespace

void RevolutionsStat::Update() {
    CommonControlsState* controls = owner.context->GetAchievementControls();
    if (controls == nullptr) {
        return;
    }
    // The record holds only what has built up since the last read; without the reset the same
    // revolutions would be added again next frame.
    owner.steam->AddStat(index, controls->revolutions);
    controls->revolutions = 0;
}

void WaterBoiledStat::Update() {
    CommonControlsState* controls = owner.context->GetAchievementControls();
    if (controls == nullptr) {
        return;
    }
    // The record counts cubic metres, so 0.002 becomes 2 litres before narrowing to float.
    owner.steam->AddStat(index, static_cast<float>(controls->waterBoiled / kCubicMetresPerLitre));
    controls->waterBoiled = 0.0;
}

void MaxSpeedStat::Update() {
    CommonControlsState* controls = owner.context->GetAchievementControls();
    if (controls == nullptr) {
        return;
    }
    // Unlike the two counters, the maximum is not reset, so it is offered again on every frame
    // that has controls.
    owner.steam->OfferStatMaximum(index, static_cast<float>(controls->maximumSpeed / kRadPerSecondPerRpm));
}

bool StatBasedAchievement::Check() {
    // Reaching the limit exactly is enough in either mode.
    if (floatMode) {
        return owner.steam->GetStatFloat(statIndex) >= floatThreshold;
    }
    return owner.steam->GetStatInt(statIndex) >= intThreshold;
}

bool UseWhistleAchievement::Check() {
    const CommonControlsState* controls = owner.context->GetAchievementControls();
    return controls != nullptr && controls->whistleFlag != 0;
}

bool LinkClickingAchievement::Check() {
    // Exactly the three lowest bits must be set: a mask of 3 fails, and so would 15.
    return owner.context->GetLinkMask() == 7;
}

bool HiddenMessageAchievement::Check() {
    return owner.context->IsHiddenMessageFound();
}

bool AnnoyQorAchievement::Check() {
    return owner.context->HasEnteredDemonMode();
}

bool ApologizeToQorAchievement::Check() {
    return owner.context->HasLeftDemonMode();
}

bool VacuumAchievement::Check() {
    const CommonControlsState* controls = owner.context->GetAchievementControls();
    // The null test must come first. The comparison is strict: with a limit of 50795.83, a minimum
    // of 50000 Pa gives 51325 and passes, while 51000 Pa gives 50325 and does not.
    return controls != nullptr && kAtmospherePa - controls->minimumPressure > vacuumPa;
}
