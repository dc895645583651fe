// The town view's reaction to power and town life: how window lights burn at a grid voltage, the searchlight
// pairs of the special events, which event a plot shows, and the ambient sound bed of forest and town. Main
// thread only.
#pragma once

#include <array>
#include <cstdint>

#include "campaign/special_event_slots.h"
#include "simulation/followers.h"

class GameApplication;
class RandomGenerator;
struct SoundPlayback;

namespace campaign {

// A phase reduced to 0..2 pi.
float WrapPhase(float phase);

// How window lights behave at one grid voltage.
struct LightRegime {
    float peak = 0.0f;     // level a refreshed light jumps to (times its intensity)
    float decay = 0.0f;    // level lost per second
    float interval = 0.0f; // s between flickers; infinite for none
    float floor = 0.0f;    // level a light never falls below
    bool HasFlicker() const;
};

// Over-voltage flickers fast between the peak and 0.5, a brown-out dims and stutters, 10 V or less is a
// blackout, exactly 120 V burns steadily. Flickers are rationed by the developed share of the grid; with
// nothing developed there are none.
LightRegime ChooseLightRegime(double volts, int32_t developedCount);

// The event a plot shows: the last running matching slot wins over earlier ones, else the first match.
struct PlotEvent {
    int32_t kind = kEventNone;
    bool on = false;
};
PlotEvent FindPlotEvent(const SpecialEventSlots& events, double clock, PlotCoordinate plot);

// Two swinging searchlight beams lent to a plot while its event runs.
struct SpotlightPair {
    static constexpr float kFadeTimeConstant = 15.915495f; // s

    void Reset(RandomGenerator& random);
    void Update(float dt);
    bool IsFree() const { return level < 0.001f && !active; }

    std::array<SpringFollower, 2> beam; // rad
    std::array<float, 2> phase{};       // rad, 0..2 pi
    float speed = 0.5f;
    float level = 0.0f;
    bool active = false;
};

// Volumes of the four ambient loops.
struct AmbientVolumes {
    float forestDay = 0.0f;
    float cityDay = 0.0f;
    float forestNight = 0.0f;
    float cityNight = 0.0f;
};
struct AmbientInputs {
    float proximity = 0.0f; // 0..1, 0 while the view is hidden
    float population = 0.0f;
    float temperature = 273.15f; // K
    float summerBlend = 0.0f;
    float cloudLevel = 0.0f;
    float hour = 12.0f;
    float season = 0.0f;
};
AmbientVolumes ComputeAmbientVolumes(const AmbientInputs& in);
// 0.001 / d^2 clamped to 0..1 for the distance d (at least 0.01) between the view and the listener.
float ListeningProximity(float dx, float dy, float dz);

// The four ambient loops: started once, afterwards only their volume follows.
class AmbientSound {
public:
    static constexpr std::array<const char*, 4> kLoopNames = {"AmbientForestDayLoop_01", "AmbientCityDayLoop_01",
                                                              "AmbientForestNightLoop_01", "AmbientCityNightLoop_01"};

    void Update(GameApplication* app, const AmbientVolumes& volumes);
    // Stops every loop and forgets it.
    void Stop(GameApplication* app);
    const SoundPlayback* GetLoop(int32_t index) const { return loops[static_cast<size_t>(index)]; }

private:
    std::array<SoundPlayback*, 4> loops{};
    std::array<bool, 4> started{};
};

// A held looping sound: started with `name` and volume, or null when it could not start.
SoundPlayback* StartLoop(GameApplication* app, const char* name, float volume);
// The caller's volume times the sound's own; nothing for null.
void SetLoopVolume(SoundPlayback* loop, float volume);
// Stops and gives back a held loop; nothing for null.
void StopLoop(GameApplication* app, SoundPlayback*& loop);

} // namespace campaign
