// The transmission: its case with the two pulley bearings, the plate framing both gear sticks, each stick's gate
// pattern and the stick's knob. A pattern is drawn in its stick's frame: the neutral slot's centre at the origin,
// gates up and down from it. Its slot is exactly the region the stick's constraint keeps the stick's centre in
// (gates, neutral slot and the filleted corners between them), widened by the stick's shaft and drawn as its edge
// line, so the knob moves along the drawn slot. The stick draws pattern and knob in one shade: only lines, so the
// knob never vanishes into a filled plate of its own colour, and the knob's outline lies outside the knob, so it
// shows whichever of the two is drawn on top.
//
// Sections: gate patterns | knob | case and border
#include "generator_art.h"
#include "vector_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

namespace {

// ---- Gate patterns ----

// The gear stick's gate dimensions (m): pattern widths, gate length, gate half-width and fillet radius.
constexpr double kRangeWidth = 0.0217;
constexpr double kSplitterWidth = 0.0109;
constexpr double kGateHeight = 0.0182281993329525;
constexpr double kGateHalfWidth = 0.001;
constexpr double kFilletRadius = 0.004;

constexpr double kShaftRadius = 0.0010; // the stick's shaft, seen from above
constexpr double kSlotLine = 0.0005;    // width of the slot's edge line
constexpr double kNumberGap = 0.0028;   // from a gate's end to its number's centre
constexpr double kKnobRadius = 0.0026;
constexpr double kNumberHeight = 0.0020;

// A filleted corner between a gate and the neutral slot: the square on the centre's side of the sector
// [start, start + pi/2] less the fillet's disc.
Shape Fillet(Point centre, double start) {
    const double r = kFilletRadius;
    const double sx = std::cos(start + 0.25 * kPi) < 0.0 ? -1.0 : 1.0;
    const double sy = std::sin(start + 0.25 * kPi) < 0.0 ? -1.0 : 1.0;
    const Contour square = Rectangle(std::min(centre.x, centre.x + sx * r), std::min(centre.y, centre.y + sy * r),
                                     std::max(centre.x, centre.x + sx * r), std::max(centre.y, centre.y + sy * r));
    return Difference({square}, {Disc(centre, r, 96)});
}

// Where the stick's centre may go: the neutral slot, the gates and the fillets of the pattern (six gears with the
// centre gate, or the splitter's four without it).
Shape StickRegion(bool sixGears) {
    const double w = sixGears ? kRangeWidth : kSplitterWidth;
    const double o = kGateHalfWidth;
    const double r = kFilletRadius;
    const double h = 0.5 * kGateHeight;
    Shape region = {Rectangle(-0.5 * w, -o, 0.5 * w, o), Rectangle(0.5 * w - 2.0 * o, -h, 0.5 * w, h),
                    Rectangle(-0.5 * w, -h, -0.5 * w + 2.0 * o, h)};
    if (sixGears) {
        region.push_back(Rectangle(-o, -h, o, h));
    }
    const struct {
        Point centre;
        double start;
        bool besideCentreGate;
    } fillets[] = {
        {{o - 0.5 * w + r, o + r}, kPi, false},
        {{-o - r, o + r}, 1.5 * kPi, true},
        {{o + r, o + r}, kPi, true},
        {{0.5 * w - o - r, o + r}, 1.5 * kPi, false},
        {{o - 0.5 * w + r, -o - r}, 0.5 * kPi, false},
        {{-o - r, -o - r}, 0.0, true},
        {{o + r, -o - r}, 0.5 * kPi, true},
        {{0.5 * w - o - r, -o - r}, 0.0, false},
    };
    for (const auto& fillet : fillets) {
        if (sixGears || !fillet.besideCentreGate) {
            const Shape piece = Fillet(fillet.centre, fillet.start);
            region.insert(region.end(), piece.begin(), piece.end());
        }
    }
    return Union(region);
}

// A gate's label centred at (x, y).
Shape Label(const TrueTypeFont& font, const std::string& text, double x, double y) {
    double width = 0.0;
    const Shape glyphs = TextShape(font, text, kNumberHeight, &width);
    return Moved(glyphs, x - 0.5 * width, y - 0.5 * kNumberHeight);
}

// What a gate is called: the range gears by number; the splitter's positions D (direct), then S1 to S3, the
// names the trainer's letters use.
std::string GateName(bool sixGears, int gear) {
    static const char* const kSplitterNames[4] = {"D", "S1", "S2", "S3"};
    return sixGears ? std::to_string(gear) : kSplitterNames[gear - 1];
}

// The slot's edge line and the gate labels past the gates' ends: odd gears up, even ones down, columns from the
// left.
Shape Pattern(const TrueTypeFont& font, bool sixGears) {
    Shape pattern = EdgeBand(Offset(StickRegion(sixGears), kShaftRadius), kSlotLine);
    const double w = sixGears ? kRangeWidth : kSplitterWidth;
    const std::vector<double> columns =
        sixGears ? std::vector<double>{kGateHalfWidth - 0.5 * w, 0.0, 0.5 * w - kGateHalfWidth}
                 : std::vector<double>{kGateHalfWidth - 0.5 * w, 0.5 * w - kGateHalfWidth};
    const double y = 0.5 * kGateHeight + kShaftRadius + kNumberGap;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int gear = 2 * static_cast<int>(i) + 1;
        const Shape up = Label(font, GateName(sixGears, gear), columns[i], y);
        const Shape down = Label(font, GateName(sixGears, gear + 1), columns[i], -y);
        pattern.insert(pattern.end(), up.begin(), up.end());
        pattern.insert(pattern.end(), down.begin(), down.end());
    }
    return pattern;
}

// ---- Knob ----

// The knob seen from above: a ball with a crescent of shine cut out towards the upper left.
Shape Knob() {
    const Point o = {0.0, 0.0};
    return Difference({Disc(o, kKnobRadius)}, {ArcBand(o, 0.0013, 0.0018, 0.55 * kPi, 0.95 * kPi)});
}

// ---- Case and border ----

constexpr double kPulleyOffset = 0.0123; // m, the case's two pulleys either side of its centre

// The case along x with a bearing boss under each pulley, ribs between them and bolted corners.
Shape Case() {
    Shape body = {RoundedRectangle(-0.0190, -0.0105, 0.0190, 0.0105, 0.0030, 6)};
    for (const double x : {-kPulleyOffset, kPulleyOffset}) {
        body.push_back(Disc({x, 0.0}, kSmallPulleyRadius + 0.0022));
    }
    Shape cuts;
    for (const double y : {-0.0060, 0.0, 0.0060}) {
        cuts.push_back(Rectangle(-0.0012, y - 0.0018, 0.0012, y + 0.0018));
    }
    for (const double x : {-0.0165, 0.0165}) {
        for (const double y : {-0.0080, 0.0080}) {
            cuts.push_back(Disc({x, y}, 0.0006));
        }
    }
    return Difference(Union(body), cuts);
}

// The plate round both patterns: a frame with a divider between the splitter (left, centred at x = -0.0165) and
// the range gears (right, at x = 0.011), where the panel puts the two sticks.
Shape Border() {
    const double x = 0.0285;
    const double y = 0.0172;
    const Shape outer = {RoundedRectangle(-x, -y, x, y, 0.0030, 6)};
    const Shape inner = {RoundedRectangle(-x + 0.0009, -y + 0.0009, x - 0.0009, y - 0.0009, 0.0021, 6)};
    return Union(Difference(outer, inner), {Rectangle(-0.0059, -y, -0.0051, y)});
}

} // namespace

void AddTransmissionArt(const TrueTypeFont& font, AssetPack* pack) {
    AddFill(pack, "ShifterPattern", Pattern(font, true));
    AddFill(pack, "ShifterSplitterPattern", Pattern(font, false));
    AddFill(pack, "GearStickBall", Knob());
    AddFill(pack, "GearStickOutline", Ring({0.0, 0.0}, kKnobRadius - 0.00005, kKnobRadius + 0.0004));
    AddFill(pack, "TransmissionCase", Case());
    AddFill(pack, "ShifterPatternBorder", Border());
}

} // namespace assetgen
