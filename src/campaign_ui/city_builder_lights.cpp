// The town view's window lights, special events, event music and ambient sound.
#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "campaign/city_snapshot.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_snapshot.h"
#include "campaign_ui/city_builder.h"

namespace campaign {
namespace {

// Null means the kind has no loop, and UpdateEventMusic then starts nothing. The three kinds named
// here are the same ones HasSpotlights accepts.
const char* EventMusicName(int32_t kind) {
    switch (kind) {
    case kEventConcert:
        return "ConcertMusic_01";
    case kEventNewYear:
        return "AuldLangSyne_01";
    case kEventSport:
        return "SportsEvent_01";
    default:
        return nullptr;
    }
}

bool HasSpotlights(int32_t kind) {
    return kind == kEventConcert || kind == kEventNewYear || kind == kEventSport;
}

} // namespace

// Processes events first, because the light level set in FlickerPlotLight depends on each plot's
// event value. With initial set, levels jump to their state and each developed plot on the grid is
// lit once; otherwise only randomly picked plots are relit and the rest decay.
void CityBuilder::UpdateLightsAndEvents(float dt, bool initial) {
    if (city == nullptr) {
        return;
    }
    const CityState& town = city->state;
    const double volts = state != nullptr ? state->gridVoltage : 0.0;
    const LightRegime regime = ChooseLightRegime(volts, static_cast<int32_t>(town.developed.size()));

    for (int32_t i = 0; i < kPlotCount; ++i) {
        PlotVisual& plot = plots[static_cast<size_t>(i)];
        const PlotEvent event = FindPlotEvent(town.events, town.clock, CoordinateOfIndex(i));
        plot.eventKind = event.kind;
        if (HasSpotlights(event.kind)) {
            if (plot.spotlights == nullptr) {
                auto free = std::find_if(spotlightPool.begin(), spotlightPool.end(),
                                         [](const std::unique_ptr<SpotlightPair>& p) { return p->IsFree(); });
                if (free == spotlightPool.end()) {
                    // The pool holds its pairs by pointer, so the addresses borrowed by plots stay
                    // valid when the vector grows.
                    spotlightPool.push_back(std::make_unique<SpotlightPair>());
                    spotlightPool.back()->Reset(random);
                    free = spotlightPool.end() - 1;
                }
                plot.spotlights = free->get();
                plot.spotlights->level = 1.0f;
            }
            plot.spotlights->active = true;
        } else if (plot.spotlights != nullptr) {
            plot.spotlights->active = false;
            // The plot keeps its pair after the event until the level has dropped below 0.001, so
            // the lights can fade; an event returning before that takes up the same pair.
            if (plot.spotlights->level < 0.001f) {
                plot.spotlights = nullptr;
            }
        }
        const float target = event.on ? 1.0f : 0.0f;
        if (initial) {
            plot.event.value = target;
        }
        plot.event.Update(dt, target);
    }

    if (regime.HasFlicker() && dt > 0.0f) {
        lightAccumulator += dt;
    }
    if (initial) {
        for (PlotCoordinate c : town.developed) {
            if (IsOnGrid(c)) {
                FlickerPlotLight(PlotIndex(c), regime, true);
            }
        }
    } else if (regime.HasFlicker()) {
        // Runs one round per elapsed interval, which makes the flicker independent of the frame
        // rate. With an interval of 0.05 and 0.12 saved up, two rounds run and 0.02 is carried
        // over. Each round has an even chance of relighting one plot.
        while (lightAccumulator > regime.interval) {
            lightAccumulator -= regime.interval;
            // The empty check must stay first, since the next line takes a remainder by the list's
            // size.
            if (!town.developed.empty() && random.Next() % 2 == 0) {
                const PlotCoordinate c = town.developed[random.Next() % town.developed.size()];
                if (IsOnGrid(c)) {
                    FlickerPlotLight(PlotIndex(c), regime, false);
                }
            }
        }
    }
    for (PlotCoordinate c : town.developed) {
        if (!IsOnGrid(c)) {
            continue;
        }
        const Plot& record = town.PlotAt(c);
        PlotVisual& plot = plots[static_cast<size_t>(PlotIndex(c))];
        plot.supply = static_cast<float>(record.intensity);
        // Inactive plots lose 0.5 per second whatever the regime, so 0.8 falls to 0.3 in a second
        // unless the floor is higher.
        plot.light -= (record.active ? regime.decay : 0.5f) * dt;
        plot.light = std::max(plot.light, regime.floor);
    }
}

// Needs a bound city and an index on the grid, both checked by the caller. An inactive plot is
// never relit here and simply fades out.
void CityBuilder::FlickerPlotLight(int32_t index, const LightRegime& regime, bool randomise) {
    const Plot& record = city->state.plots[static_cast<size_t>(index)];
    if (!record.active) {
        return;
    }
    PlotVisual& plot = plots[static_cast<size_t>(index)];
    const float ev = plot.event.value;
    const float share = static_cast<float>(city->baseDemandFactor);
    // The town dims while a special event draws its power; the venue itself stays lit.
    plot.light =
        ((1.0f - ev) * share + ev) * regime.peak * std::clamp(static_cast<float>(record.intensity), 0.0f, 1.0f);
    // Spreads the starting levels so that the windows do not all begin equally bright. Without
    // decay the full level is kept.
    if (randomise && regime.decay != 0.0f) {
        plot.light *= static_cast<float>(random.Uniform());
    }
}

float CityBuilder::ListenerProximity() {
    // Zero mutes the event music while the view is hidden, although its loops keep running and can
    // come back in place.
    if (mode == nullptr || IsHidden()) {
        return 0.0f;
    }
    const std::array<double, 4> listener = mode->GetListenerView();
    const koMath::Vector here = transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    return ListeningProximity(here.x - static_cast<float>(listener[0]), here.y - static_cast<float>(listener[1]),
                              static_cast<float>(listener[2]));
}

void CityBuilder::UpdateAmbientSound() {
    if (city == nullptr) {
        return;
    }
    const float proximity = ListenerProximity();
    AmbientInputs in;
    in.proximity = proximity;
    in.population = static_cast<float>(city->population);
    in.temperature = static_cast<float>(city->ambientTemperature);
    in.summerBlend = static_cast<float>(city->summerBlend);
    in.cloudLevel = static_cast<float>(city->cloudLevel);
    in.hour = static_cast<float>(city->hour);
    in.season = static_cast<float>(city->season);
    ambient.Update(app, ComputeAmbientVolumes(in));
    UpdateEventMusic(proximity);
}

void CityBuilder::UpdateEventMusic(float proximity) {
    for (PlotVisual& plot : plots) {
        const float ev = plot.event.value;
        // The factor 20 brings the volume to full well before the product reaches 1: light 0.5, a
        // full event and proximity 0.05 give 0.5, which the sport loop's factor lowers to 0.125.
        const float v = std::clamp(plot.light * ev * proximity * 20.0f, 0.0f, 1.0f);
        const float factor = plot.eventKind == kEventSport ? 0.25f : 1.0f;
        if (plot.eventMusic == nullptr) {
            const char* music = EventMusicName(plot.eventKind);
            // A loop starts only while the event is on, so one that is fading out does not start
            // its music again.
            if (music != nullptr && plot.event.target == 1.0f) {
                plot.eventMusic = StartLoop(app, music, factor * v);
            }
            continue;
        }
        SetLoopVolume(plot.eventMusic, factor * v);
        // Both conditions are needed: the value is also near 0 when an event has just begun, and
        // stopping on the target alone would cut the fade short.
        if (std::fabs(ev) <= 0.001f && plot.event.target == 0.0f) {
            StopLoop(app, plot.eventMusic);
        }
    }
}

} // namespace campaign
