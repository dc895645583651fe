// The panel across the top of the city view while its map is open. With a plot under the pointer it describes the
// plot (name, type, address, occupancy, rate) and what building on it or demolishing it would cost; with none it
// describes the whole city and lets the player plan a power outage a day ahead or cancel the planned one. A child
// of the city view, which gives it its rectangle and the shown plot every frame. Main thread only.
#pragma once

#include <cstdint>

#include "campaign/plot.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/bounds.h"

class LabelButton;
class TextLabel;

namespace campaign {

class GeneratorDlc;
struct CitySnapshot;
struct GeneratorDlcChannel;
struct GeneratorDlcSnapshot;

class PlotInformation : public GameObject {
public:
    static constexpr double kRefreshPeriod = 0.5; // s between text rebuilds

    // The record the city view gives the panel when no plot is under the pointer: every field 0 or false but the
    // invalid coordinate and the highest accepted price.
    static Plot NoPlot();

    // Titles, cost column, hint, body, outage line and outage button.
    void OnInitialize() override;
    // The plot fade, the half-second text refresh, the outage button and line, and the outage request on a click.
    void Process(float dt) override;
    // Layout inside the bounds.
    void Update(float dt) override;
    // The frame and the divider above the outage row.
    void Render() override;

    // Where the panel reads the town and the campaign, and the mode its request is for; both must outlive the
    // panel. The campaign state comes from the mode's channel.
    void Attach(const CitySnapshot* citySnapshot, GeneratorDlc* campaignMode);
    // The same with the channel given (tests, or a mode not yet bound); a null channel shows no outage state.
    void Attach(const CitySnapshot* citySnapshot, GeneratorDlc* campaignMode, const GeneratorDlcChannel* stateChannel);

    // The panel's local rectangle, set by the city view every frame.
    void SetBounds(const Bounds& rect) { bounds = rect; }
    const Bounds& GetBounds() const { return bounds; }

    // The plot to describe, copied whole; NoPlot() (an off-grid coordinate) shows the city. The texts follow at
    // the next BuildText: the city view calls it when the shown plot changes.
    void SetPlot(const Plot& shown) { plot = shown; }
    const Plot& GetPlot() const { return plot; }
    bool IsShowingPlot() const { return plot.coordinate != kInvalidCoordinate; }

    // Rebuilds the body and cost texts from the shown plot, or from the city when none is shown.
    void BuildText();

    // ---- Children, created by OnInitialize (owned by the application's lists) ----

    TextLabel* cityTitle = nullptr;
    TextLabel* plotTitle = nullptr;
    TextLabel* costValue = nullptr;
    TextLabel* costCaption = nullptr;
    TextLabel* hint = nullptr;
    TextLabel* body = nullptr;
    TextLabel* outageStatus = nullptr;
    LabelButton* outageButton = nullptr;

    SmoothedValue plotFade; // 1 while a plot is shown

private:
    const GeneratorDlcSnapshot* State() const; // null without a channel
    // The button's caption and state every frame; the status line when statusDue.
    void RefreshOutage(bool statusDue);
    void SendOutageRequest();

    Bounds bounds;
    Bounds innerBounds; // bounds with the bottom edge lowered by half a title height
    Plot plot = NoPlot();
    const CitySnapshot* city = nullptr;
    GeneratorDlc* mode = nullptr;
    const GeneratorDlcChannel* channel = nullptr;
    double refreshTimer = 0.0; // s
    bool refreshArmed = false;
};

} // namespace campaign
