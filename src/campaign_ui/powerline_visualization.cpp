// The power-line view's scene, its life cycle, the per-frame mirror of the snapshot and the campaign's cable
// events.
#include "campaign_ui/powerline_visualization.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "scene/static_object.h"
#include "ui/tutorial_arrow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace campaign {

namespace {

constexpr int32_t kSolverIterations = 32;
constexpr double kGravity = 1.0;          // m/s^2: light, slow-swinging cables
constexpr double kVelocityDamping = 0.99; // per physics step
constexpr float kGustTimeConstant = 10.0f;
constexpr float kGustStrength = 0.001f; // N at most
constexpr float kPowerlineBodyShade = 0.85f;
constexpr float kRingShade = 0.9f;
constexpr float kArrowScale = 0.01f;
constexpr float kArrowBobOffset = 0.001f;
constexpr float kArrowBobAmplitude = 0.0005f;
constexpr float kTowerX = 0.028f;
constexpr float kTowerY = -0.035f;
constexpr uint32_t kRandomSeed = 0x5eed;

// One row of kEndpointLayout. x and y are relative to the owner, whose number indexes the owners
// array in OnInitialize; both orders must change together.
struct EndpointLayout {
    int32_t owner; // 0 left endpoint sprite, 1 tower 1, 2 tower 2, 3 right endpoint sprite
    float x, y;
    float cableLength;
    float arrowAngle; // rad
};

constexpr float kPostX = 0.0142279f;
constexpr float kUpperY = 0.0433077f;
constexpr float kLowerY = 0.030088f;
// The position in this table is the endpoint index used by kSlotEndpoints. A slot takes its cable
// length from its endpoint A: 0.0315 for the spans between the towers, 0.033 for the outer ones.
// The tower posts are about 0.0275 apart, so a middle cable has slack to hang.
constexpr EndpointLayout kEndpointLayout[PowerlineVisualization::kEndpointCount] = {
    {0, 0.0f, 0.0f, 0.033f, -20.0f},       {1, -kPostX, kUpperY, 0.033f, 20.0f},  {1, kPostX, kUpperY, 0.0315f, -20.0f},
    {2, -kPostX, kUpperY, 0.0315f, 20.0f}, {2, kPostX, kUpperY, 0.033f, -20.0f},  {3, 0.0f, 0.0f, 0.033f, 20.0f},
    {1, -kPostX, kLowerY, 0.033f, 20.0f},  {1, kPostX, kLowerY, 0.0315f, -20.0f}, {2, -kPostX, kLowerY, 0.0315f, 20.0f},
    {2, kPostX, kLowerY, 0.033f, -20.0f},
};

// Endpoints A and B of each slot; slots 0..2 form the upper row, 3..5 the lower.
constexpr int32_t kSlotEndpoints[PowerlineVisualization::kSlotCount][2] = {{0, 1}, {2, 3}, {4, 5},
                                                                           {0, 6}, {7, 8}, {9, 5}};

} // namespace

PowerlineVisualization::PowerlineVisualization() {
    DisableWhenPaused = true;
    // The fixed seed makes noise tables, gusts and sound choices repeat for the same sequence of
    // calls.
    random.Seed(kRandomSeed);
}

PowerlineVisualization::~PowerlineVisualization() {
    // RemoveCable takes springs and nodes out of the system, so this runs before the system is
    // reset.
    while (!cables.empty()) {
        RemoveCable(cables.back().get());
    }
    system.Reset();
}

// Builds the physics system first, then the sprites, then the endpoints and slots that point at
// them, and last the arrows, which need the endpoints' owners. No cable is made here;
// RebuildFromState does that.
void PowerlineVisualization::OnInitialize() {
    solver.maxIterations = kSolverIterations;
    system.Reset();
    system.Initialize(&solver);
    gravity.g = kGravity;
    // Gravity and wind are registered once, for the life of the view. Springs come and go with
    // their cables.
    system.AddForceGenerator(&gravity);
    system.AddForceGenerator(&wind);
    gust.Init(0.0f, kGustTimeConstant, -FLT_MAX, FLT_MAX);

    constexpr float pi = std::numbers::pi_v<float>;
    LeftEndpointSprite =
        AddStaticObject(this, {"PowerlineEndpoint", kPowerlineBodyShade, 50, {0.0f, 0.0f, 0.0f, 1.0f}, pi});
    AddStaticObject(LeftEndpointSprite, {"PowerlineEndpointOutline", 0.0f, 103});
    RightEndpointSprite = AddStaticObject(this, {"PowerlineEndpointRight", kPowerlineBodyShade, 50});
    AddStaticObject(RightEndpointSprite, {"PowerlineEndpointOutline", 0.0f, 103});
    FrequencyChangerSprite = AddStaticObject(RightEndpointSprite, {"FrequencyChanger", kPowerlineBodyShade, 0});
    RatingSprite = AddStaticObject(FrequencyChangerSprite, {"FrequencyChangerRating_0", kPowerlineBodyShade, 0});
    light.Init(0.0f, 0.1f, 0.0f, 1.0f);
    overLimit.Init(0.0f, 1.0f, 0.0f, 1.0f);
    LightSprite = AddStaticObject(RightEndpointSprite, {"FrequencyChangerLight", kPowerlineBodyShade, 100});
    LightSprite->TintWeight = 1.0f;
    StaticObject* towers[2] = {};
    for (int i = 0; i < 2; ++i) {
        const float x = (i == 0) ? -kTowerX : kTowerX;
        towers[i] = AddStaticObject(this, {"TransmissionTower", kPowerlineBodyShade, 50, {x, kTowerY, 0.0f, 1.0f}});
        AddStaticObject(towers[i], {"PowerlineConnectionPoints", kPowerlineBodyShade, 102});
        AddStaticObject(towers[i], {"PowerlineConnectionPointsOutline", 0.0f, 102});
    }
    Tower1 = towers[0];
    Tower2 = towers[1];
    OverUnityCircle = AddStaticObject(RightEndpointSprite,
                                      {"OverUnityCircle", kRingShade, 102, {0.0070538f, 0.0175303f, 0.0f, 1.0f}});
    OverUnityCircle->Opacity = 0.9f;
    // Each ring becomes the parent of the next, so the turning and scaling in UpdateOverUnityRings
    // accumulate from ring to ring.
    GameObject* ringParent = OverUnityCircle;
    const char* ringNames[3] = {"OverUnityRing0", "OverUnityRing1", "OverUnityRing2"};
    const float ringOpacities[3] = {0.8f, 0.6f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        OverUnityRings[i] = AddStaticObject(ringParent, {ringNames[i], kRingShade, 102});
        OverUnityRings[i]->Opacity = ringOpacities[i];
        ringParent = OverUnityRings[i];
    }

    // The order matches the owner numbers in EndpointLayout.
    GameObject* owners[4] = {LeftEndpointSprite, Tower1, Tower2, RightEndpointSprite};
    for (int32_t i = 0; i < kEndpointCount; ++i) {
        const EndpointLayout& layout = kEndpointLayout[i];
        PowerlineEndpoint& endpoint = endpoints[i];
        endpoint.owner = owners[layout.owner];
        endpoint.position = {layout.x, layout.y, 0.0f, 1.0f};
        endpoint.cableLength = layout.cableLength;
    }
    for (int32_t i = 0; i < kSlotCount; ++i) {
        PowerlineSlot& slot = slots[i];
        // Slots point into the endpoints array, and SlotJoining compares these addresses. An
        // endpoint is identified by where it is stored, not by its contents.
        slot.a = &endpoints[kSlotEndpoints[i][0]];
        slot.b = &endpoints[kSlotEndpoints[i][1]];
        slot.id = i;
        slot.warningIcon = AddStaticObject(this, {"IconWarning", kPowerlineBodyShade, 2});
        slot.warningIcon->TintWeight = 1.0f;
    }

    obasic::AssetManager& assets = app->GetAssets();
    installSounds = {assets.GetAudioAsset("PowerlineInstall_01"), assets.GetAudioAsset("PowerlineInstall_02"),
                     assets.GetAudioAsset("PowerlineInstall_03")};
    rowConnectSound = assets.GetAudioAsset("CableRowConnect_01");
    obasic::AudioAsset* breakSound = assets.GetAudioAsset("PowerlineBreak_01");
    breakSounds = {breakSound, breakSound, breakSound};
    snipSound = assets.GetAudioAsset("PowerlineSnip_01");

    for (int32_t i = 0; i < kEndpointCount; ++i) {
        PowerlineEndpoint& endpoint = endpoints[i];
        // The arrow is a child of the endpoint's owner, so the endpoint's local position serves it
        // unchanged and it moves with the sprite.
        TutorialArrow* arrow = endpoint.owner->AddChild<TutorialArrow>();
        arrow->SetScale(kArrowScale);
        arrow->BaseOffset = kArrowBobOffset;
        arrow->BobAmplitude = kArrowBobAmplitude;
        arrow->transform.SetPosition(endpoint.position);
        arrow->transform.angleZ = kEndpointLayout[i].arrowAngle;
        arrow->transform.dirty = true;
        endpoint.hintArrow = arrow;
    }
}

void PowerlineVisualization::Bind(HostChannel* newHostChannel, GeneratorDlcSimulation* newSimulation,
                                  GeneratorDlcChannel* newChannel) {
    hostChannel = newHostChannel;
    simulation = newSimulation;
    channel = newChannel;
}

// Null as long as no channel is bound. Callers then use neutral values or do nothing.
const GeneratorDlcSnapshot* PowerlineVisualization::Snapshot() const {
    return channel != nullptr ? &channel->CurrentState() : nullptr;
}

double PowerlineVisualization::AmbientTemperature() const {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    // The comfortable temperature is the neutral fallback: it gives a sag factor of exp(0) = 1.
    return snapshot != nullptr ? snapshot->city.ambientTemperature : kComfortableTemperature;
}

// Cables go first, while slots and endpoints are still intact. Resetting these afterwards drops
// their pointers to sprites, icons and arrows.
void PowerlineVisualization::OnDestroy() {
    while (!cables.empty()) {
        RemoveCable(cables.front().get());
    }
    for (PowerlineSlot& slot : slots) {
        slot = PowerlineSlot{};
    }
    for (PowerlineEndpoint& endpoint : endpoints) {
        endpoint = PowerlineEndpoint{};
    }
}

// Scene requests are taken only while the campaign's mode is the current one; otherwise they stay
// where they are.
void PowerlineVisualization::Update(float) {
    if (auto* mode = dynamic_cast<GeneratorDlc*>(app->GetCurrentMode())) {
        ApplySceneRequests(mode->GetSceneRequests());
    }
    UpdateWarningIcons(false);
}

// Bit i stands for slot i, so a value of 5 (binary 101) means slots 0 and 2. Snaps run before
// replacements: in the other order, a slot with both requests would lose its new cable. Row pulses
// run last so that they reach cables hung in the same batch.
void PowerlineVisualization::ApplySceneRequests(CampaignSceneRequests& requests) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if ((requests.snappedCables >> i) & 1) {
            SnapSlotCable(i);
        }
    }
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if ((requests.replacedCables >> i) & 1) {
            ReplaceSlotCable(i);
        }
    }
    for (int32_t row = 0; row < 2; ++row) {
        if ((requests.restartedRows >> row) & 1) {
            RestartRowAnimation(row);
        }
    }
    // Clearing the mode's own record makes each request take effect once.
    requests.snappedCables = 0;
    requests.replacedCables = 0;
    requests.restartedRows = 0;
}

// Hangs the waiting cable in the slot, or a fresh one. False means the index was out of range or
// no cable resulted.
bool PowerlineVisualization::ReplaceSlotCable(int32_t index) {
    if (index < 0 || index >= kSlotCount) {
        return false;
    }
    PowerlineSlot& slot = slots[index];
    if (slot.connected && slot.installed != nullptr) {
        // The old cable is snipped near its middle. This clears the slot's installed entry but not
        // the pending one, which is a different cable and is taken up below.
        CutCable(slot.installed, slot.installed->n / 2, true);
    }
    // Without a dragged cable waiting here (a rebuild came between the drag and the answer) the campaign still
    // hangs a cable in this slot: show a fresh one rather than a gap the town is fed through.
    PowerlineCable* cable = slot.pending;
    if (cable == nullptr) {
        cable = CreateCable(slot.a->cableLength, slot.a, slot.b, kSlotSprings, true);
    }
    slot.installed = cable;
    slot.pending = nullptr;
    slot.connected = slot.installed != nullptr;
    return slot.connected;
}

void PowerlineVisualization::SnapSlotCable(int32_t index) {
    if (index < 0 || index >= kSlotCount) {
        return;
    }
    PowerlineSlot& slot = slots[index];
    if (slot.connected && slot.installed != nullptr) {
        // CutCable also marks the slot as disconnected, so nothing is left to reset here.
        CutCable(slot.installed, slot.installed->n / 2, false);
    }
}

// Row 0 covers slots 0..2 and row 1 slots 3..5. Setting pulseState to 0 makes Process widen the
// cables for kPulseDuration. The sound plays once per row, even if it has no cables.
void PowerlineVisualization::RestartRowAnimation(int32_t row) {
    if (row < 0 || row > 1) {
        return;
    }
    for (int32_t i = 3 * row; i < 3 * row + 3; ++i) {
        if (PowerlineCable* cable = slots[i].installed) {
            cable->pulseState = 0;
            cable->pulseTimer = 0.0f;
        }
    }
    PlayEffect(rowConnectSound, "CableRowConnect_01", 0.1f);
}

// Throws away all cables and recreates them from the snapshot, so it may be called at any time to
// bring the view in line with the campaign.
void PowerlineVisualization::RebuildFromState() {
    // A width below the inset, or one that is not finite, puts both endpoint sprites at the
    // centre. They are placed before any cable is created because the nodes are laid out from
    // their positions.
    const float half = std::isfinite(spanWidth) ? std::max(spanWidth - kEndpointInset, 0.0f) / 2.0f : 0.0f;
    if (LeftEndpointSprite != nullptr) {
        LeftEndpointSprite->transform.SetPosition({-half, 0.0f, 0.0f, 1.0f});
        RightEndpointSprite->transform.SetPosition({half, 0.0f, 0.0f, 1.0f});
    }
    // Every cable goes, the pending and the dragged ones too, and with them every reference to them.
    for (PowerlineSlot& slot : slots) {
        slot.connected = false;
        slot.installed = nullptr;
        slot.pending = nullptr;
    }
    dragCable = nullptr;
    dragStart = nullptr;
    while (!cables.empty()) {
        RemoveCable(cables.back().get());
    }
    if (const GeneratorDlcSnapshot* snapshot = Snapshot()) {
        for (int32_t i = 0; i < kSlotCount; ++i) {
            const SnapshotCable& record = snapshot->cables[i];
            if (!record.connected || slots[i].a == nullptr) {
                continue;
            }
            PowerlineCable* cable = CreateCable(slots[i].a->cableLength, slots[i].a, slots[i].b, kSlotSprings, true);
            // Replaces the ambient temperature set by CreateCable, so the cable settles at the
            // length it will really have.
            cable->temperature = record.temperature;
            cable->health = static_cast<float>(record.health);
            slots[i].installed = cable;
            slots[i].connected = true;
        }
    }
    UpdateLight(0.0f, true);
    UpdateOverUnityRings();
    UpdateHints(true);
    UpdateWarningIcons(true);
    // Let the cables come to rest before they are first shown.
    const double step = 1.0 / kStepRate;
    // Rest lengths and held ends are set before each step, so even the first one uses the right
    // values. Nothing is removed here, because these cables are held at both ends and don't
    // shrink.
    for (int32_t i = 0; i < kSettleSteps; ++i) {
        for (const auto& cable : cables) {
            DampCable(cable.get());
            UpdateCableLengths(cable.get(), step);
        }
        system.Process(step, 1);
    }
}

// Per-frame update: lights, hints and icons first, then the cursor, the cables' animation and the
// snapshot's values, then physics with all of these in place.
void PowerlineVisualization::Process(float dt) {
    if (app->IsModePaused()) {
        return;
    }
    UpdateLight(dt, false);
    UpdateOverUnityRings();
    UpdateHints(false);
    UpdateWarningIcons(false);
    const koMath::Vector mouse = app->GetMouseWorldPosition(1.0f);
    // Set before StepPhysics so that a dragged end follows this frame's mouse.
    cursor.position = {mouse.x, mouse.y, 0.0f, 1.0f};

    const double ambient = AmbientTemperature();
    for (const auto& cable : cables) {
        cable->width.Update(dt, cable->width.target);
        // State 0 is the pulse: the cable swells until the timer reaches kPulseDuration, then
        // state 1 lets it return to width 1. The width moves toward a target set in the previous
        // frame.
        if (cable->pulseState == 0) {
            cable->width.target = cable->width.ClampTarget(4.0f);
            cable->pulseTimer += dt;
            if (cable->pulseTimer >= kPulseDuration) {
                cable->pulseState = 1;
                cable->pulseTimer = 0.0f;
            }
        } else {
            cable->width.target = cable->width.ClampTarget(1.0f);
        }
        // A default for every cable. MirrorSnapshot then overwrites it for installed cables, so
        // loose, waiting and dragged ones keep the ambient value.
        cable->temperature = ambient;
    }
    MirrorSnapshot();
    StepPhysics(dt);

    // On average one call in a hundred picks a new target between -kGustStrength and
    // +kGustStrength. The gust drifts toward it slowly, and the wind set here acts from the next
    // frame's physics on.
    if (random.Next() % 100 == 0) {
        gustTarget = static_cast<float>((1.0 - 2.0 * random.Uniform()) * kGustStrength);
    }
    gust.Update(dt, gustTarget);
    wind.horizontal = gust.value;
}

void PowerlineVisualization::MirrorSnapshot() {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    if (snapshot == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const PowerlineSlot& slot = slots[i];
        if (!slot.connected || slot.installed == nullptr) {
            continue;
        }
        slot.installed->temperature = snapshot->cables[i].temperature;
        // When the snapshot already reports the cable as gone but the view has not yet cut it, the
        // last health is kept, so the pieces inherit that look.
        if (snapshot->cables[i].connected) {
            slot.installed->health = static_cast<float>(snapshot->cables[i].health);
        }
    }
}

// Takes 1% of the speed per step; after 100 steps about 37% is left. The rate therefore depends on
// kStepRate.
void PowerlineVisualization::DampCable(PowerlineCable* cable) {
    for (int32_t i = 0; i <= cable->n; ++i) {
        cable->nodes[i].velocityX *= kVelocityDamping;
        cable->nodes[i].velocityY *= kVelocityDamping;
    }
}

// Runs physics in fixed steps whatever the frame time and carries the remainder over: a frame
// worth 2.5 steps runs two and leaves half a step for the next.
void PowerlineVisualization::StepPhysics(double dt) {
    const double step = 1.0 / kStepRate;
    accumulator += dt;
    while (step < accumulator) {
        system.Process(step, 1);
        for (const auto& cable : cables) {
            DampCable(cable.get());
            // Runs after each step, so the held ends are back in place before anything is drawn.
            UpdateCableLengths(cable.get(), step);
        }
        // Goes backwards because RemoveCable erases from this vector; the indices still to be
        // visited don't shift.
        for (size_t i = cables.size(); i-- > 0;) {
            PowerlineCable* cable = cables[i].get();
            // A cable goes once its visible part or its length factor falls below
            // kMinimumFraction, the same limit at which UpdateCableLengths stops shortening it.
            if (cable->drawnTo - cable->drawnFrom < kMinimumFraction || cable->lengthFactor < kMinimumFraction) {
                RemoveCable(cable);
            }
        }
        accumulator -= step;
    }
}

} // namespace campaign
