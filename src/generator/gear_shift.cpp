// The gear stick object: set-up, gear readings, mouse and keys, the fixed-rate private physics and the shift
// sounds.
#include "generator/gear_shift.h"

#include "app/game_application.h"
#include "app/math_constants.h"
#include "app/sound_effect_player.h"
#include "kos_key_codes.h"
#include "scene/static_object.h"
#include "ui/slider_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSolverIterations = 32;
constexpr double kBaseFriction = 0.02;           // N
constexpr double kGateFrictionBase = 10.0;       // N
constexpr double kGateFrictionSlipMax = 20.0;    // N added by a slipping coupling at most
constexpr double kSeatDepthShare = 0.49;         // of H
constexpr double kGateHalfWidth = 0.001;         // m
constexpr double kCentringGain = 100000.0;       // N/m once fully in the gate's second half
constexpr double kDragStiffness = 800.0;         // N/m
constexpr float kKeyForceTimeConstant = 0.05f;   // s
constexpr float kHorizontalKeyLimit = 2.0f;      // N
constexpr float kVerticalKeyLimit = 20.0f;       // N
constexpr float kKeyRate = 10.0f;                // N/s of the horizontal key force; the vertical one takes half
constexpr double kNeutralEngagement = 0.25;      // PlaceStick puts the stick in neutral at or below it
constexpr double kHitMargin = 1.25;              // of the half pattern
constexpr double kHitSlack = 0.003;              // m
constexpr double kGrindRateMax = 10.0;           // Hz
constexpr double kGrindAmplitude = 0.015 * 0.01; // m
constexpr double kGrindEngagementSpan = 0.2;
constexpr double kSoundSpeedScale = 0.1; // m/s of vertical speed for full loudness
constexpr float kSoundBaseVolume = 0.1f;
constexpr float kSoundVolumeRange = 0.4f;
constexpr float kStickShade = 0.65f;

} // namespace

GearShift::GearShift() {
    DisableWhenPaused = true; // a press while the game is paused answers GAME PAUSED
    stick.mass = 1.0;
    stick.inertia = 1.0;
    horizontalKeyForce.Init(0.0f, kKeyForceTimeConstant, -kHorizontalKeyLimit, kHorizontalKeyLimit);
    verticalKeyForce.Init(0.0f, kKeyForceTimeConstant, -kVerticalKeyLimit, kVerticalKeyLimit);
}

GearShift::~GearShift() {
    system.Reset();
}

void GearShift::SetUp(int newPattern) {
    patternType = (newPattern == kSplitter) ? kSplitter : kHPattern;
    patternWidth = (patternType == kSplitter) ? kSplitterWidth : kHPatternWidth;
    patternHeight = kPatternHeight;
    filletRadius = kFilletRadius;

    // The gate picture below the knob; the knob's fill below its outline lines.
    // Pattern and knob share one shade: the pattern is only lines, so the knob never vanishes into it.
    const char* picture = patternType == kSplitter ? "ShifterSplitterPattern" : "ShifterPattern";
    pattern = AddStaticObject(this, {picture, kStickShade, drawLayer});
    ball = AddStaticObject(this, {"GearStickBall", kStickShade, drawLayer + 2});
    outline = AddStaticObject(ball, {"GearStickOutline", 0.0f, drawLayer + 3});

    friction.baseFriction = kBaseFriction;
    friction.seatDepth = kSeatDepthShare * patternHeight;
    patternConstraint.filletRadius = filletRadius;
    patternConstraint.gateHalfWidth = kGateHalfWidth;
    patternConstraint.width = patternWidth;
    patternConstraint.height = patternHeight;
    patternConstraint.patternType = patternType;

    friction.bodies[0] = &stick;
    patternConstraint.bodies[0] = &stick;
    returnSpring.body = &stick;
    returnSpring.stiffnessX = 100.0;
    returnSpring.stiffnessY = 50.0;
    returnSpring.damping = 5.0;
    dragSpring.body = &stick;
    dragSpring.stiffnessX = kDragStiffness;
    dragSpring.stiffnessY = kDragStiffness;
    dragSpring.damping = 2.0 * std::sqrt(kDragStiffness);
    dragSpring.scale = 0.0;
    centringForce.body = &stick;
    keyForce.body = &stick;

    solver.maxIterations = kSolverIterations;
    system.Reset();
    system.Initialize(&solver);
    system.AddRigidBody(&stick);
    system.AddConstraint(&patternConstraint);
    system.AddConstraint(&friction);
    system.AddForceGenerator(&returnSpring);
    system.AddForceGenerator(&dragSpring);
    system.AddForceGenerator(&centringForce);
    system.AddForceGenerator(&keyForce);
}

int GearShift::GetGear() const {
    const double x = stick.positionX;
    const int lower = (stick.positionY <= 0.0) ? 1 : 0;
    const double quarter = patternWidth / 4.0;
    if (patternType == kSplitter) {
        if (x < -quarter) {
            return 1 + lower;
        }
        return (x > quarter) ? 3 + lower : 1;
    }
    const int column = (x < -quarter) ? 1 : (x > quarter) ? 5 : 3;
    return column + lower;
}

double GearShift::GetEngagement() const {
    return std::clamp(std::abs(stick.positionY) / (patternHeight / 2.0), 0.0, 1.0);
}

double GearShift::GateCenter(int gear) const {
    const int column = (gear - 1) / 2;
    const double spacing = (patternType == kSplitter) ? patternWidth : patternWidth / 2.0;
    return column * spacing - patternWidth / 2.0;
}

void GearShift::PlaceStick(int gear, double engagement) {
    // A save may hold anything: the stick never leaves its gates.
    const int gearCount = (patternType == kSplitter) ? 4 : 6;
    const int g = std::clamp(gear, 0, gearCount);
    const double e = std::isnan(engagement) ? 0.0 : std::clamp(engagement, 0.0, 1.0);
    if (g == 0 || e <= kNeutralEngagement) {
        stick.positionX = 0.0;
        stick.positionY = 0.0;
        return;
    }
    const bool upper = (g % 2) == 1;
    stick.positionX = GateCenter(g);
    stick.positionY = patternHeight / 2.0 * e * (upper ? 1.0 : -1.0);
}

bool GearShift::HitTest() {
    const koMath::Vector local = GetLocalMousePosition();
    return std::abs(local.x) <= patternWidth / 2.0 * kHitMargin + kHitSlack &&
           std::abs(local.y) <= patternHeight / 2.0 * kHitMargin + kHitSlack;
}

bool GearShift::Press() {
    if (!SliderInput::AcceptOrNotify(*this)) {
        return false;
    }
    if (HitTest()) {
        dragging = 1;
        return true;
    }
    return false;
}

bool GearShift::Release(bool cancelled) {
    dragging = 0;
    return false;
}

void GearShift::DropInput() {
    dragging = 0;
    keyboardActive = 0;
    dragSpring.scale = 0.0;
    horizontalKeyForce.Init(0.0f, kKeyForceTimeConstant, -kHorizontalKeyLimit, kHorizontalKeyLimit);
    verticalKeyForce.Init(0.0f, kKeyForceTimeConstant, -kVerticalKeyLimit, kVerticalKeyLimit);
    keyForce.SetForce(0.0, 0.0);
}

void GearShift::ReadKeys(float dt) {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    if (HitTest()) {
        keyboardActive = 0;
        OstraEngine& engine = app->engine;
        const float c = kKeyRate * dt;
        const bool right = engine.IsKeyDown(koKey::kD), left = engine.IsKeyDown(koKey::kA);
        const bool up = engine.IsKeyDown(koKey::kW), down = engine.IsKeyDown(koKey::kS);
        if (right || left) {
            horizontal = horizontalKeyForce.target + (right ? c : 0.0f) - (left ? c : 0.0f);
        }
        if (up || down) {
            vertical = verticalKeyForce.target + (up ? c / 2.0f : 0.0f) - (down ? c / 2.0f : 0.0f);
        }
        keyboardActive = (right || left || up || down) ? 1 : 0;
    }
    horizontalKeyForce.Update(dt, horizontal); // the targets are clamped to the key force limits
    verticalKeyForce.Update(dt, vertical);
    keyForce.SetForce(horizontalKeyForce.value, verticalKeyForce.value);
}

// The drag spring (800 N/m) alone stalls where its pull equals the gate friction (10 to 30 N) and the return
// spring's pull: some 12 to 37 mm short of the cursor, while a gate is 9 mm deep, so a cursor at the gate's end
// would leave the stick half in and the return spring would take it back to neutral on release. Leading the anchor
// by (F(a) + R(a)) / k, with F what the friction resists moving deeper and R what the return spring pulls back at
// the aimed depth a, makes the spring's rest point k (a - y) = F(y) + R(y) the aimed point itself: the stick still
// lags while it moves and meets the gate as before, but it comes to rest where the cursor is. Moving back toward
// neutral meets only the base friction and needs no lead.
//
// The seat begins 0.18 mm short of a gate's end, less than a pixel at the sizes the sticks are drawn (about
// 0.22 mm a pixel in a 1280 px wide window), so the pixel the player sees at the end may lie just short of the
// seat. The pointer only tells which pixel it is on, and a pixel is read at its corner: one within a pixel of the
// end is on the end, and aims at it.
void GearShift::AimDragSpring() {
    const double end = patternHeight / 2.0;
    double aimY = cursorY;
    if (std::abs(cursorY) < end && std::abs(cursorY) + PixelSize() >= end) {
        aimY = std::copysign(end, cursorY);
    }
    double lead = 0.0;
    const bool deeper = (aimY > 0.0) ? aimY > stick.positionY : aimY < stick.positionY;
    if (deeper) {
        const double returnPull = returnSpring.stiffnessY * std::abs(aimY - returnSpring.anchorY);
        lead = std::copysign((friction.DeeperLimit(aimY) + returnPull) / dragSpring.stiffnessY, aimY);
    }
    dragSpring.anchorX = cursorX;
    dragSpring.anchorY = aimY + lead;
    dragSpring.scale = 1.0;
}

double GearShift::PixelSize() {
    const float pixel = IsScreenSpace() ? 1.0f : app->cameraScale;
    const koMath::Vector origin = transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    const koMath::Vector above = transform.WorldToLocal({origin.x, origin.y + pixel, 0.0f, 1.0f});
    return std::hypot(above.x, above.y);
}

void GearShift::StepPhysics(double* largestVerticalSpeed) {
    const double step = 1.0 / stepRate;
    while (timeAccumulator > step) {
        system.Process(step, 1);
        // More than halfway into a gate the stick is pulled onto the gate's centre line.
        const double pull = std::clamp((GetEngagement() - 0.5) * 2.0, 0.0, 1.0);
        centringForce.SetForce(pull * kCentringGain * (GateCenter(GetGear()) - stick.positionX), 0.0);
        grindPhase += std::min(grindRate, kGrindRateMax) * kTwoPi / stepRate;
        if (grindPhase >= kTwoPi) {
            grindPhase = std::fmod(grindPhase, kTwoPi);
        }
        *largestVerticalSpeed = std::max(*largestVerticalSpeed, std::abs(stick.velocityY));
        timeAccumulator -= step;
    }
}

void GearShift::PlayShiftSound(obasic::AudioAsset* sound, double largestVerticalSpeed) {
    if (app->soundEffects == nullptr) {
        return;
    }
    const double q = std::clamp(largestVerticalSpeed / kSoundSpeedScale, 0.0, 1.0);
    app->soundEffects->Play(sound, kSoundBaseVolume + kSoundVolumeRange * static_cast<float>(q), true);
}

void GearShift::Process(float dt) {
    if (app->IsModePaused()) {
        return;
    }
    if (InteractionStates::IsInteractive(GetInteractionState())) {
        const koMath::Vector cursor = GetLocalMousePosition();
        cursorX = cursor.x;
        cursorY = cursor.y;
        friction.gateFriction = std::min(slippage, kGateFrictionSlipMax) + kGateFrictionBase;
        if (dragging != 0 && keyboardActive == 0) {
            AimDragSpring();
        } else {
            dragSpring.scale = 0.0;
        }
        ReadKeys(dt);
    } else {
        DropInput();
    }

    const double before = GetEngagement();
    double largestVerticalSpeed = 0.0;
    timeAccumulator += dt;
    StepPhysics(&largestVerticalSpeed);
    const double after = GetEngagement();
    if (before <= kShiftThreshold && after > kShiftThreshold) {
        PlayShiftSound(app->GetAssets().GetAudioAsset("Shift_01"), largestVerticalSpeed);
    } else if (before > kShiftThreshold && after <= kShiftThreshold) {
        PlayShiftSound(app->GetAssets().GetAudioAsset("ShiftOut_01"), largestVerticalSpeed);
    }
}

void GearShift::Update(float dt) {
    if (ball == nullptr) {
        return;
    }
    const double a = std::clamp(GetEngagement() / kGrindEngagementSpan, 0.0, 1.0);
    const double b = std::clamp(grindRate / kGrindRateMax, 0.0, 1.0);
    const double shiver = std::sin(grindPhase) * std::pow(a * b, 3.0) * kGrindAmplitude;
    ball->transform.SetPosition(
        {static_cast<float>(stick.positionX + shiver), static_cast<float>(stick.positionY), 0.0f, 1.0f});
}
