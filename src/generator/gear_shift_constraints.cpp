// The gear stick's two constraints: the friction that makes the gates stiff and the pattern that keeps the stick
// inside the gates.
#include "generator/gear_shift.h"

#include "app/math_constants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrictionStiffness = 10.0;
constexpr double kFrictionDamping = 1.0;
constexpr double kSeatedBonus = 0.1;              // share of the gate friction added once the stick is seated
constexpr double kPatternMaximumForce = 500000.0; // N
constexpr double kPatternBiasFactor = 0.1;

double Sign(double v) {
    return v > 0.0 ? 1.0 : -1.0;
}

struct Candidate {
    double x = 0.0; // nearest point of the region
    double y = 0.0;
    double nx = 0.0; // unit direction from the stick toward it (0 inside)
    double ny = 0.0;
    double distanceSquared = 0.0;
};

// An axis-aligned rectangle of centre (cx, cy) and size w x h.
Candidate NearestOnRectangle(double x, double y, double cx, double cy, double w, double h) {
    Candidate c{x, y, 0.0, 0.0, 0.0};
    const double dx = x - cx, dy = y - cy;
    const bool insideX = std::abs(dx) <= w / 2.0;
    const bool insideY = std::abs(dy) <= h / 2.0;
    if (insideX && insideY) {
        return c;
    }
    if (std::abs(dy) < h / 2.0) {
        c.x = cx + Sign(dx) * w / 2.0;
        c.nx = -Sign(dx);
    } else if (std::abs(dx) < w / 2.0) {
        c.y = cy + Sign(dy) * h / 2.0;
        c.ny = -Sign(dy);
    } else {
        c.x = cx + Sign(dx) * w / 2.0;
        c.y = cy + Sign(dy) * h / 2.0;
        const double length = std::hypot(c.x - x, c.y - y);
        c.nx = (c.x - x) / length;
        c.ny = (c.y - y) / length;
    }
    c.distanceSquared = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
    return c;
}

// The corner piece between a circle of radius r around (cx, cy) and the square corner of its quarter sector
// [start, start + pi/2]: the stick is inside when it lies in the sector, within r of the centre on both axes and
// not inside the circle.
Candidate NearestOnFillet(double x, double y, double cx, double cy, double r, double start) {
    Candidate c{x, y, 0.0, 0.0, 0.0};
    const double dx = x - cx, dy = y - cy;
    double theta = std::atan2(dy, dx);
    if (theta < 0.0) {
        theta += kTwoPi;
    }
    const double end = start + std::numbers::pi / 2.0;
    const bool inSector = theta >= start && theta <= end;
    if (inSector && std::abs(dx) <= r && std::abs(dy) <= r && dx * dx + dy * dy >= r * r) {
        return c;
    }
    theta = std::clamp(theta, start, end);
    c.nx = std::cos(theta);
    c.ny = std::sin(theta);
    c.x = cx + r * c.nx;
    c.y = cy + r * c.ny;
    c.distanceSquared = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
    return c;
}

} // namespace

// ---- Friction ----

GearShift::ShifterFriction::ShifterFriction() : Constraint(2, 1) {}

// With the stick's depth into its gate d (c in an upper gate, e in a lower one, 0..1) and the seated bonus z:
// moving deeper meets f0 + fg d + z, moving back toward neutral only f0 + z.
double GearShift::ShifterFriction::DeeperLimit(double y) const {
    const double depth = std::clamp((std::abs(y) - gateStart) / (2.0 * gateStart), 0.0, 1.0);
    return ShallowerLimit(y) + gateFriction * depth;
}

double GearShift::ShifterFriction::ShallowerLimit(double y) const {
    const double z = (std::abs(y) >= seatDepth) ? kSeatedBonus * gateFriction : 0.0;
    return baseFriction + z;
}

// With c and e how far the stick sits in an upper or lower gate (0..1) and z the seated bonus, row 0 holds the
// x velocity within +-(f0 + fg (c + e) + z) and row 1 the y velocity within -(fg c + f0 + z) .. fg e + f0 + z:
// sideways motion stiffens inside a gate, and pushing deeper into a gate meets the gate friction while moving
// back toward neutral meets only the base friction.
void GearShift::ShifterFriction::Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) {
    const double y = state->positionY[bodies[0]->index];
    const double deeper = DeeperLimit(y);
    const double shallower = ShallowerLimit(y);
    // In an upper gate deeper is +y, so the row's negative force resists it; in a lower gate the other way round.
    const double down = (y > 0.0) ? deeper : shallower;
    const double up = (y > 0.0) ? shallower : deeper;
    BeginRow(output, 0, 0.0, -deeper, deeper, kFrictionStiffness, kFrictionDamping);
    output->J[0][0][0] = 1.0;
    BeginRow(output, 1, 0.0, -down, up, kFrictionStiffness, kFrictionDamping);
    output->J[1][0][1] = 1.0;
}

// ---- Pattern ----

GearShift::ShifterPatternConstraint::ShifterPatternConstraint() : Constraint(1, 1) {}

double GearShift::ShifterPatternConstraint::NearestPoint(double x, double y, double* nearestX, double* nearestY,
                                                         double* nx, double* ny) const {
    const double o = gateHalfWidth, r = filletRadius, w = width, h = height;
    const bool hPattern = patternType != kSplitter;
    Candidate best = NearestOnRectangle(x, y, 0.0, 0.0, w, 2.0 * o); // neutral slot
    auto consider = [&best](const Candidate& candidate) {
        if (candidate.distanceSquared < best.distanceSquared) {
            best = candidate;
        }
    };
    consider(NearestOnRectangle(x, y, w / 2.0 - o, 0.0, 2.0 * o, h)); // right gate
    if (hPattern) {
        consider(NearestOnRectangle(x, y, 0.0, 0.0, 2.0 * o, h)); // centre gate
    }
    consider(NearestOnRectangle(x, y, o - w / 2.0, 0.0, 2.0 * o, h)); // left gate

    struct Fillet {
        double cx, cy, start;
        bool besideCentreGate;
    };
    const double pi = std::numbers::pi;
    const Fillet fillets[8] = {
        {o - w / 2.0 + r, o + r, pi, false},
        {-o - r, o + r, 1.5 * pi, true},
        {o + r, o + r, pi, true},
        {w / 2.0 - o - r, o + r, 1.5 * pi, false},
        {o - w / 2.0 + r, -o - r, 0.5 * pi, false},
        {-o - r, -o - r, 0.0, true},
        {o + r, -o - r, 0.5 * pi, true},
        {w / 2.0 - o - r, -o - r, 0.0, false},
    };
    for (const Fillet& f : fillets) {
        if (hPattern || !f.besideCentreGate) {
            consider(NearestOnFillet(x, y, f.cx, f.cy, r, f.start));
        }
    }
    *nearestX = best.x;
    *nearestY = best.y;
    *nx = best.nx;
    *ny = best.ny;
    return best.distanceSquared;
}

// One row along n, the direction from the stick to the nearest allowed point: it may only push the stick back
// toward the pattern, and only while the stick is outside it.
void GearShift::ShifterPatternConstraint::Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) {
    const int i = bodies[0]->index;
    const double x = state->positionX[i], y = state->positionY[i];
    const double vx = state->velocityX[i], vy = state->velocityY[i];
    double px = 0.0, py = 0.0, nx = 0.0, ny = 0.0;
    const double distanceSquared = NearestPoint(x, y, &px, &py, &nx, &ny);
    const bool outside = distanceSquared > 0.0;
    BeginRow(output, 0, 0.0, 0.0, outside ? kPatternMaximumForce : 0.0, kFrictionStiffness, kFrictionDamping);
    output->J[0][0][0] = nx;
    output->J[0][0][1] = ny;
    output->velocityBias[0] = outside ? std::max(0.0, kPatternBiasFactor * (vx * nx + vy * ny)) : 0.0;
}
