// The campaign scene's grid layout.
#include "campaign_ui/generator_dlc_visualization_layout.h"

#include <algorithm>

namespace campaign {
namespace {

constexpr float kInset = 0.01f;
constexpr float kMinimumHalfSize = 0.005f; // the inner rectangle keeps this much from the opposite edge
constexpr float kPanelGap = 0.002f;        // between the control panel and the city map
constexpr int kColumns = 6;
constexpr int kLayoutRows = 3;

} // namespace

GeneratorDlcLayout ComputeGeneratorDlcLayout(const Bounds& viewRect, float crankX) {
    const float halfW = 0.5f * (viewRect.x1 - viewRect.x0);
    const float halfH = 0.5f * (viewRect.y1 - viewRect.y0);
    const float left = std::min(-halfW + kInset, halfW - kMinimumHalfSize);
    const float right = std::max(halfW - kInset, -halfW + kMinimumHalfSize);
    const float bottom = std::min(-halfH + kInset, halfH - kMinimumHalfSize);
    const float top = std::max(halfH - kInset, -halfH + kMinimumHalfSize);

    GeneratorDlcLayout out;
    const float c = (right - left) / kColumns;
    const float r = (top - bottom) / kLayoutRows;
    out.columnWidth = c;
    out.rowHeight = r;
    // Centres of column i and row j (rows counted from the top).
    const auto columnX = [&](int i) { return left + (static_cast<float>(i) + 0.5f) * c; };
    const auto rowY = [&](int j) { return top - (static_cast<float>(j) + 0.5f) * r; };

    const float xl = crankX - 0.5f * c;
    const float xr = crankX + 0.5f * c;
    out.cityCell = {xl, top - 3.0f * r, xr, top - 2.0f * r};

    out.generatorX = columnX(5);
    out.generatorY = rowY(1);
    out.gaugeX = columnX(5);
    out.gaugeY = rowY(0);

    // With the crankshaft right of the generator column there is no room for a span: it shrinks to nothing.
    const float xg = columnX(5);
    out.spanWidth = std::max(xg - xr, 0.0f);
    out.powerlineX = 0.5f * (xr + xg);
    out.powerlineY = rowY(2);
    out.transmissionX = 0.5f * (xr + xg);
    out.transmissionY = rowY(1);
    out.shifterY = rowY(0);

    out.panelRect = {left, bottom, std::max(xl - kPanelGap, left), std::max(bottom + r, bottom)};
    return out;
}

} // namespace campaign
