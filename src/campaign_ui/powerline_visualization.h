// The six power-line cables between the generator side and the town, drawn as small mass-spring chains in a
// rigid-body system of the view's own: they sag with temperature, swing in the wind, fall when they snap and
// retract when dropped. The campaign simulation owns the truth about which cables hang and how healthy and warm
// they are; this view mirrors the interpolated snapshot, lets the player drag a new cable between two endpoints
// (the request goes to the simulation as a message) and turns the campaign's cable events into visible ones.
// The frequency changer with its rating plate, light and over-unity rings sits on the right endpoint. The
// campaign scene places the view, gives it its span width and sets its interaction state from cableAccess.
// Main thread only.
#pragma once

#include "app/random_generator.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "scs/force_generator.h"
#include "scs/gauss_seidel_sle_solver.h"
#include "scs/gravity_force_generator.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "scs/rigid_body.h"
#include "scs/spring.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class HostChannel;
class StaticObject;
class TutorialArrow;
namespace obasic {
class AudioAsset;
}

namespace campaign {

class GeneratorDlcSimulation;
struct CampaignSceneRequests;
struct GeneratorDlcChannel;
struct GeneratorDlcSnapshot;

// One end of a possible cable: a point on a sprite (or in the world when there is no owner).
struct PowerlineEndpoint {
    koMath::Vector position{0.0f, 0.0f, 0.0f, 1.0f}; // in the owner's frame, else world
    GameObject* owner = nullptr;                     // not owned
    TutorialArrow* hintArrow = nullptr;              // child of the owner; not owned
    float cableLength = 0.01f;                       // natural length of a cable that starts here
};

// A chain of n springs between n + 1 nodes, in the view's frame.
struct PowerlineCable {
    static constexpr int32_t kNoiseSize = 1024;

    std::unique_ptr<qor_scs::Spring[]> springs;
    std::unique_ptr<qor_scs::RigidBody[]> nodes;
    int32_t n = 0;
    double baseRestLength = 0.0;        // per spring
    double temperature = 0.0;           // K
    float health = 1.0f;                // below 0.5 counts as damaged
    PowerlineEndpoint* start = nullptr; // null: loose at that end
    PowerlineEndpoint* end = nullptr;
    float drawnFrom = 0.0f; // fraction of the chain that is drawn
    float drawnTo = 1.0f;
    float lengthFactor = 1.0f;
    std::unique_ptr<float[]> noise; // kNoiseSize entries
    bool cut = false;               // a piece of a cut cable
    int32_t pulseState = 1;         // 0 widening after a row connected, 1 resting
    float pulseTimer = 0.0f;        // s
    SmoothedValue width;            // 1, up to 2 during the connect pulse
};

// One of the six places a cable can hang.
struct PowerlineSlot {
    PowerlineEndpoint* a = nullptr;
    PowerlineEndpoint* b = nullptr;
    StaticObject* warningIcon = nullptr;
    bool connected = false;
    PowerlineCable* installed = nullptr;
    PowerlineCable* pending = nullptr; // dragged here, waiting for the campaign's answer
    int64_t id = 0;                    // 0..5, the campaign's cable index
};

class PowerlineVisualization : public GameObject {
public:
    static constexpr int32_t kEndpointCount = 10;
    static constexpr int32_t kSlotCount = 6;
    static constexpr int32_t kSlotSprings = 6;
    static constexpr double kStepRate = 500.0;    // physics steps per second of frame time
    static constexpr int32_t kSettleSteps = 1500; // steps of the rebuild
    static constexpr float kPickRadiusSquared = 2.5e-5f;
    static constexpr float kEndpointInset = 0.0141076f;       // span width minus the distance between the endpoints
    static constexpr double kComfortableTemperature = 294.15; // K: a cable of this temperature keeps its length
    static constexpr float kPulseDuration = 0.3f;             // s a row's connect pulse widens the cables
    static constexpr float kMinimumFraction = 0.01f;          // a cable drawn or grown less than this is removed

    // The last sound the view played, for the debug overlay and tests.
    struct PlayedSound {
        const char* name = nullptr;
        float volume = 0.0f;
        int32_t count = 0; // sounds played so far
    };

    // Wind plus quadratic air drag on every body, per axis.
    class Wind : public qor_scs::ForceGenerator {
    public:
        void Apply(qor_scs::SystemState* state) override;

        double horizontal = 0.0; // N
        double vertical = 0.0;
    };

    PowerlineVisualization();
    ~PowerlineVisualization() override;

    // ---- Slots ----

    void OnInitialize() override;
    bool HitTest() override;
    bool Press() override;
    bool Release(bool cancelled) override;
    void Process(float dt) override;
    // Takes the campaign's cable requests of the current mode and places the warning icons.
    void Update(float dt) override;
    void Render() override;
    void OnDestroy() override;

    // ---- Campaign ----

    void Bind(HostChannel* hostChannel, GeneratorDlcSimulation* simulation, GeneratorDlcChannel* channel);
    // Distance between the city map's right edge and the generator's column; takes effect at the next rebuild.
    void SetSpanWidth(float width) { spanWidth = width; }
    float GetSpanWidth() const { return spanWidth; }
    // Everything from the snapshot at once: endpoints placed, cables hung and settled, hints and light set.
    void RebuildFromState();
    // Applies and clears the cable bits of the requests: snaps, then replacements, then row pulses.
    void ApplySceneRequests(CampaignSceneRequests& requests);
    // The answer to a cable replacement: any installed cable is snipped, the pending one hangs instead. Returns
    // whether the slot is now connected.
    bool ReplaceSlotCable(int32_t slot);
    // The answer to a snap: the installed cable is cut in the middle; nothing for an empty slot.
    void SnapSlotCable(int32_t slot);
    // The connect pulse along the three cables of a row (0 upper, 1 lower) and its sound.
    void RestartRowAnimation(int32_t row);

    // ---- Cables ----

    PowerlineCable* CreateCable(double length, PowerlineEndpoint* start, PowerlineEndpoint* end, int32_t n,
                                bool fixedEnds);
    // A new cable from springs a..b of the cable (nodes a..b + 1 copied).
    PowerlineCable* SplitCable(PowerlineCable* cable, int32_t a, int32_t b);
    // Two pieces, springs 0..k and k + 1..n - 1, replace the cable; its slot is cleared.
    void CutCable(PowerlineCable* cable, int32_t k, bool snip);
    // Frees the cable; every reference to it (slot, drag) is cleared.
    void RemoveCable(PowerlineCable* cable);
    void UpdateCableLengths(PowerlineCable* cable, double dt);

    // ---- Interaction and drawing ----

    // The last endpoint within the pick radius of the mouse that may take part in the current drag; null.
    PowerlineEndpoint* PickEndpoint();
    void RenderCable(const PowerlineCable& cable, float width, koMath::Vector color);
    void SetFrequencyChangerRating(int32_t level); // 0..3, clamped
    void SetFrequencyChangerHighlight(bool on);
    void UpdateOverUnityRings();
    koMath::Vector GetOverUnityPosition();            // world
    koMath::Vector GetFrequencyChangerReadoutPoint(); // world
    void PlayInstallSound();
    void PlayBreakSound();
    void PlaySnipSound();

    // ---- Queries ----

    // Where the endpoint is, in the view's frame.
    koMath::Vector EndpointPosition(const PowerlineEndpoint& endpoint);
    // The first slot that joins the two endpoints (either order) and waits for no answer; null.
    PowerlineSlot* FreeSlotJoining(const PowerlineEndpoint* p, const PowerlineEndpoint* q);
    // The first slot whose endpoints are the two (either order); null.
    PowerlineSlot* SlotJoining(const PowerlineEndpoint* p, const PowerlineEndpoint* q);

    const std::vector<std::unique_ptr<PowerlineCable>>& GetCables() const { return cables; }
    std::array<PowerlineEndpoint, kEndpointCount>& GetEndpoints() { return endpoints; }
    std::array<PowerlineSlot, kSlotCount>& GetSlots() { return slots; }
    PowerlineCable* GetDragCable() const { return dragCable; }
    PowerlineEndpoint& GetCursorEndpoint() { return cursor; }
    int32_t GetRatingLevel() const { return ratingLevel; }
    float GetLightValue() const { return light.value; }
    float GetOverLimitValue() const { return overLimit.value; }
    // The view's own random numbers (sound choices, volumes, gusts, noise tables).
    RandomGenerator& GetRandom() { return random; }
    const PlayedSound& GetLastSound() const { return lastSound; }

    // Sprites, created by OnInitialize; not owned.
    StaticObject* LeftEndpointSprite = nullptr;
    StaticObject* RightEndpointSprite = nullptr;
    StaticObject* FrequencyChangerSprite = nullptr;
    StaticObject* RatingSprite = nullptr;
    StaticObject* LightSprite = nullptr;
    StaticObject* Tower1 = nullptr;
    StaticObject* Tower2 = nullptr;
    StaticObject* OverUnityCircle = nullptr;
    std::array<StaticObject*, 3> OverUnityRings{};

private:
    const GeneratorDlcSnapshot* Snapshot() const; // null before Bind
    double AmbientTemperature() const;
    // A chain of n springs with its noise table and resting width; nothing linked or listed yet.
    std::unique_ptr<PowerlineCable> NewCable(int32_t n);
    // Joins consecutive nodes with the springs, registers the springs and lists the cable last.
    PowerlineCable* AddCable(std::unique_ptr<PowerlineCable> cable);
    void StepPhysics(double dt);
    static void DampCable(PowerlineCable* cable);
    void UpdateHints(bool immediate);
    void UpdateWarningIcons(bool immediate);
    void UpdateLight(float dt, bool immediate);
    koMath::Vector LightColor() const;
    void MirrorSnapshot();
    void GenerateNoiseTable(float* table);
    // Plays through the sound effect player with the simulation volume; recorded even without sound output.
    void PlayEffect(obasic::AudioAsset* asset, const char* name, float volume);

    qor_scs::GravityForceGenerator gravity;
    qor_scs::GaussSeidelSleSolver solver;
    qor_scs::OptimizedNsvRigidBodySystem system;
    std::vector<std::unique_ptr<PowerlineCable>> cables; // creation order
    PowerlineEndpoint cursor;
    std::array<PowerlineEndpoint, kEndpointCount> endpoints{};
    std::array<PowerlineSlot, kSlotCount> slots{};
    PowerlineCable* dragCable = nullptr;
    PowerlineEndpoint* dragStart = nullptr;
    double accumulator = 0.0; // s
    Wind wind;
    float gustTarget = 0.0f;
    SmoothedValue gust;
    HostChannel* hostChannel = nullptr;
    GeneratorDlcSimulation* simulation = nullptr;
    GeneratorDlcChannel* channel = nullptr;
    std::array<obasic::AudioAsset*, 3> installSounds{};
    std::array<obasic::AudioAsset*, 3> breakSounds{};
    obasic::AudioAsset* rowConnectSound = nullptr;
    obasic::AudioAsset* snipSound = nullptr;
    int32_t ratingLevel = -1;
    SmoothedValue light;
    SmoothedValue overLimit;
    float spanWidth = 0.0f;
    RandomGenerator random;
    PlayedSound lastSound;
};

} // namespace campaign
