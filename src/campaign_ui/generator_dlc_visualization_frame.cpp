// The campaign scene's frame: the drive following the snapshot, the sticks and pins into the input record, the
// money transfers the simulation asked for, and the jump to the current state after an attach or a load.
//
// Sections: update | input | money transfers | sync
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/game_application.h"
#include "app/math_constants.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/city_builder.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "campaign_ui/generator_visualization.h"
#include "campaign_ui/powerline_visualization.h"
#include "generator/gear_shift.h"
#include "graphics/particle_engine.h"
#include "scene/belt.h"
#include "scene/onion_skin.h"
#include "scene/static_object.h"
#include "ui/readout.h"

namespace campaign {
namespace {

constexpr double kBigPulleyRadius = 0.0175;     // m, on the crankshaft
constexpr double kSmallPulleyRadius = 0.0085;   // m, on the transmission and the generator
constexpr double kGrindPerSlip = 50.0 / kTwoPi; // Hz of stick shiver per rad/s of coupling slip
constexpr int32_t kRangeGears = 6;
constexpr int32_t kSplitterGears = 4;

koMath::Vector Origin() {
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

double FiniteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// A child's point (in its own frame) in the frame of `frame`.
koMath::Vector PointIn(GameObject* frame, GameObject* child, koMath::Vector point) {
    return frame->transform.WorldToLocal(child->transform.LocalToWorld(point));
}

void SetBelt(Belt* belt, koMath::Vector first, double firstRadius, koMath::Vector second, double travel) {
    belt->FirstCentre = first;
    belt->SecondCentre = second;
    belt->FirstRadius = static_cast<float>(firstRadius);
    belt->SecondRadius = static_cast<float>(kSmallPulleyRadius);
    belt->PendingAdvance += travel - belt->Travelled;
    belt->Travelled = travel;
}

// What a stick reports, as the input record takes it: the gate (0 below 1, at most the pattern's count) and the
// depth within 0..1.
void ReadStick(const GearShift& stick, int32_t gears, int32_t* gear, double* engagement) {
    const int32_t reported = stick.GetGear();
    *gear = reported < 1 ? 0 : std::min(reported, gears);
    *engagement = std::clamp(FiniteOrZero(stick.GetEngagement()), 0.0, 1.0);
}

void FeelSlip(GearShift* stick, double slip) {
    const double magnitude = std::abs(FiniteOrZero(slip));
    stick->slippage = magnitude;
    stick->grindRate = magnitude * kGrindPerSlip;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Update
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::Update(float dt) {
    if (channel == nullptr) {
        return;
    }
    const GeneratorDlcSnapshot& s = State();
    UpdateDrive();

    generatorSpeed.Update(dt, static_cast<float>(FiniteOrZero(s.generatorSpeed) / kRadPerSecondPerRpm));
    generatorPicture->Speed = generatorSpeed.value;
    generatorPicture->RotorAngle = s.generator.rotorAngle;

    gearStick->InteractionState = s.gearAccess;
    splitterStick->InteractionState = s.gearAccess;
    powerlines->InteractionState = s.cableAccess;

    PlaceReadouts();
    UpdateLogo();
    TakeMoneyTransfers();
}

void GeneratorDlcVisualization::UpdateDrive() {
    const GeneratorDlcSnapshot& s = State();
    const double crankAngle = FiniteOrZero(s.crankPose.angle);
    const double rotorAngle = FiniteOrZero(s.generator.rotorAngle);

    const koMath::Vector crank = transform.WorldToLocal(
        {static_cast<float>(FiniteOrZero(s.crankPose.x)), static_cast<float>(FiniteOrZero(s.crankPose.y)), 0.0f, 1.0f});
    bigPulley->transform.SetPosition({crank.x, crank.y, 0.0f, 1.0f});
    SetRotation(&bigPulley->transform, std::fmod(crankAngle, kTwoPi));

    SetBelt(engineBelt, bigPulley->transform.position, kBigPulleyRadius, PointIn(this, inputPulley, Origin()),
            -kBigPulleyRadius * crankAngle);
    SetBelt(generatorBelt, PointIn(this, outputPulley, Origin()), kSmallPulleyRadius,
            PointIn(this, generatorPicture, Origin()), -kSmallPulleyRadius * rotorAngle);

    SetRotation(&inputPulley->transform, std::fmod(crankAngle * kBigPulleyRadius / kSmallPulleyRadius, kTwoPi));
    SetRotation(&outputPulley->transform, std::fmod(rotorAngle, kTwoPi));
}

// ---------------------------------------------------------------------------------------------------------------
// Input (only while the game runs: the framework skips Process while paused)
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::Process(float dt) {
    if (channel == nullptr) {
        return;
    }
    const GeneratorDlcSnapshot& s = State();
    GeneratorDlcInput& input = Input();
    ReadStick(*gearStick, kRangeGears, &input.rangeGear, &input.rangeEngagement);
    FeelSlip(gearStick, s.generator.rangeSlip);
    ReadStick(*splitterStick, kSplitterGears, &input.splitterGear, &input.splitterEngagement);
    FeelSlip(splitterStick, s.generator.splitterSlip);

    const std::array<Readout*, kPinnedReadouts> pinned = PinnedReadouts();
    for (int32_t i = 0; i < kPinnedReadouts; ++i) {
        input.pinnedReadouts[i] = pinned[i]->Pinned ? 1 : 0;
    }

    UpdateReadouts(dt, false);
    UpdatePartVisuals();
}

std::array<Readout*, GeneratorDlcVisualization::kPinnedReadouts> GeneratorDlcVisualization::PinnedReadouts() const {
    return {speedReadout, multiplierReadout, converterReadout};
}

// ---------------------------------------------------------------------------------------------------------------
// Money transfers
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::TakeMoneyTransfers() {
    if (mode == nullptr) {
        return;
    }
    auto& transfers = mode->GetSceneRequests().moneyTransfers;
    const koMath::Vector anchor = GetMoneyAnchor();
    for (const CampaignSceneRequests::MoneyTransfer& transfer : transfers) {
        particles->Transfer(TransferTarget(transfer), anchor, transfer.amount, transfer.style, transfer.sound);
    }
    transfers.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Sync
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::SyncFromState() {
    if (channel == nullptr) {
        return;
    }
    const GeneratorDlcSnapshot& s = State();
    const GeneratorDlcInput& input = Input();
    // A save may hold any number: each stick goes into one of its own gates.
    gearStick->PlaceStick(std::clamp(input.rangeGear, 1, kRangeGears), input.rangeEngagement);
    splitterStick->PlaceStick(std::clamp(input.splitterGear, 1, kSplitterGears), input.splitterEngagement);
    cityMap->SyncFromSnapshot(true);
    powerlines->RebuildFromState();

    // Money in flight belongs to the state before the load: none of it may land on the restored balance.
    particles->CancelTransferAmounts();
    if (mode != nullptr) {
        mode->GetSceneRequests().moneyTransfers.clear();
    }
    SetDisplayedFunds(s.city.balance);
    controlPanel->Refresh();

    const std::array<Readout*, kPinnedReadouts> pinned = PinnedReadouts();
    for (int32_t i = 0; i < kPinnedReadouts; ++i) {
        pinned[i]->SetPinned(input.pinnedReadouts[i] != 0);
    }

    const float rpm = static_cast<float>(FiniteOrZero(s.generatorSpeed) / kRadPerSecondPerRpm);
    generatorSpeed.value = rpm;
    generatorSpeed.target = rpm;
    generatorPicture->Speed = rpm;
    generatorPicture->RotorAngle = s.generator.rotorAngle;

    UpdateReadouts(0.0f, true);
    UpdatePartVisuals();
}

} // namespace campaign
