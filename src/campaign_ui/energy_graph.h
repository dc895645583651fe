// The control panel's chart of the town's electricity demand over 48 game hours: the recorded demand of the past
// 24 hours on the left half, the forecast of the present consumers on the right half and, fainter, the forecast if
// every resident drew power. A header shows the demand now, a bracket from "NOW" how long the generator's stored
// rotation could carry the town ("INERTIA"), and the vertical axis eases through a fixed ladder of grid steps.
// Reads only the interpolated campaign snapshot. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <vector>

class Graph;
class TextLabel;

namespace campaign {

struct GeneratorDlcChannel;
struct GeneratorDlcSnapshot;

class EnergyGraph : public GameObject {
public:
    static constexpr int32_t kHalfSamples = 50;      // per 24 hours
    static constexpr double kForecastSpan = 86400.0; // game s
    static constexpr double kMaxInertia = 86400.0;   // game s
    static constexpr double kAxisMargin = 5000.0;    // W beyond the lowest and highest value
    static constexpr double kFinestStep = 10000.0;   // W
    static constexpr std::array<double, 10> kStepLadder = {10000.0,  20000.0,   50000.0,   100000.0,  200000.0,
                                                           500000.0, 1000000.0, 2000000.0, 5000000.0, 10000000.0};
    static constexpr int32_t kNoStepChange = -1;

    EnergyGraph();
    void OnInitialize() override;
    void Process(float dt) override; // RefreshData(dt, no snap)
    void Update(float dt) override;  // layout
    void Render() override;

    // The channel whose interpolated snapshot is charted; null shows nothing new.
    void SetChannel(const GeneratorDlcChannel* newChannel) { channel = newChannel; }
    // Width and height of the chart, centred on the object's origin; negative sizes count as 0.
    void SetSize(float width, float height);
    // Jumps every scale and value to its target at once (when first shown or refreshed).
    void Snap() { RefreshData(0.0f, true); }
    void RefreshData(float dt, bool snap);

    // The ladder index the axis should move to for a value range, given the present index; kNoStepChange keeps
    // it. Snapping may move either way, otherwise only towards fewer (too many lines) or more lines (too few).
    static int32_t ChooseStep(double range, int32_t presentIndex, bool snap);
    // Axis bounds (W) around lo..hi for a grid step: the margin, whole steps, then half a step more each side.
    static void AxisBounds(double lo, double hi, double step, double* low, double* high);
    // How clearly the grid line at v (a multiple of the finest step) shows for a fractional ladder index: 1 at
    // an index whose step divides v, fading to 0 one index away.
    static float GridVisibility(int64_t v, float stepIndex);

    // ---- State, for the panel and the tests ----
    Graph* GetDemandLine() const { return demandLine; }
    Graph* GetPotentialLine() const { return potentialLine; }
    TextLabel* GetInertiaLabel() const { return inertiaLabel; }
    const SmoothedValue& GetStepIndex() const { return stepIndex; }
    const SmoothedValue& GetAxisMin() const { return axisMin; }
    const SmoothedValue& GetAxisMax() const { return axisMax; }
    const SmoothedValue& GetInertiaTime() const { return inertiaTime; }
    const Bounds& GetPlotRect() const { return plotRect; }
    double GetShownDemand() const { return shownDemand; }

private:
    const GeneratorDlcSnapshot* Snapshot() const;
    void Layout();
    float NowX() const { return plotRect.CenterX(); }

    const GeneratorDlcChannel* channel = nullptr;
    Graph* demandLine = nullptr;
    Graph* potentialLine = nullptr;
    TextLabel* inertiaLabel = nullptr;
    SmoothedValue inertiaTime;
    SmoothedValue stepIndex;
    SmoothedValue axisMin;
    SmoothedValue axisMax;
    Bounds headerRect;
    Bounds labelColumn;
    Bounds labelRow;
    Bounds plotRect;
    float width = 0.0f;
    float height = 0.0f;
    double shownDemand = 0.0;      // W, the header's figure
    std::vector<double> values;    // scratch: 50 past then 50 forecast samples
    std::vector<double> potential; // scratch: 50 forecast samples with every resident
};

} // namespace campaign
