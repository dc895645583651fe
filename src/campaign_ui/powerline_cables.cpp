// The power-line view's cables as mass-spring chains: creating, splitting, cutting and removing them, their rest
// lengths and held ends, and the wind on their nodes.
#include "campaign_ui/powerline_visualization.h"

#include <algorithm>
#include <cmath>

namespace campaign {

namespace {

constexpr double kSpringStiffness = 50.0; // N/m
constexpr double kSpringDamping = 0.05;   // N s/m
constexpr double kNodeMass = 0.001;       // kg
constexpr double kNodeInertia = 1.0;
// Rest length is scaled by exp(kSagPerKelvin * degrees above kComfortableTemperature): 10 degrees
// above gives about 1.037, and kMaximumSag is reached near 111 degrees above.
constexpr double kSagPerKelvin = 0.00365381;
constexpr double kMaximumSag = 1.5;
constexpr double kCutRetraction = 0.1; // a cut piece draws itself in ten times slower than a dropped cable
constexpr double kAirDrag = 0.005;

// Current and previous state are set alike and the velocity is zeroed, so the node is at rest
// wherever it is put. UpdateCableLengths relies on this to pin held ends, discarding any motion
// the solver gave them.
void PlaceNode(qor_scs::RigidBody* node, double x, double y) {
    node->positionX = node->previousPositionX = x;
    node->positionY = node->previousPositionY = y;
    node->velocityX = node->previousVelocityX = 0.0;
    node->velocityY = node->previousVelocityY = 0.0;
}

} // namespace

// Forces are added, not assigned, so the other force generators' shares survive. The drag uses |v|
// * v to keep the sign: a velocity of -2 gives a drag force of +0.02, against the motion.
void PowerlineVisualization::Wind::Apply(qor_scs::SystemState* state) {
    for (int i = 0; i < state->activeBodyCount; ++i) {
        const double vx = state->velocityX[i];
        const double vy = state->velocityY[i];
        state->forceX[i] += horizontal - kAirDrag * std::abs(vx) * vx;
        state->forceY[i] += vertical - kAirDrag * std::abs(vy) * vy;
    }
}

koMath::Vector PowerlineVisualization::EndpointPosition(const PowerlineEndpoint& endpoint) {
    // An endpoint without an owner already holds a world position. Both kinds end up in this
    // view's local space, the space in which the nodes are simulated and drawn.
    const koMath::Vector world =
        endpoint.owner != nullptr ? endpoint.owner->transform.LocalToWorld(endpoint.position) : endpoint.position;
    return transform.WorldToLocal(world);
}

// Lays n + 1 nodes evenly from start to end and joins them with n springs. With one endpoint null
// the whole chain starts on the other, and with both null at the origin. The returned pointer is
// owned by the cables list and dies in RemoveCable.
PowerlineCable* PowerlineVisualization::CreateCable(double length, PowerlineEndpoint* start, PowerlineEndpoint* end,
                                                    int32_t n, bool fixedEnds) {
    n = std::max(n, 1);
    std::unique_ptr<PowerlineCable> cable = NewCable(n);
    cable->baseRestLength = length / n;
    cable->temperature = AmbientTemperature();
    cable->start = start;
    cable->end = end;

    const PowerlineEndpoint* first = start != nullptr ? start : end;
    const PowerlineEndpoint* last = end != nullptr ? end : start;
    const koMath::Vector s = first != nullptr ? EndpointPosition(*first) : koMath::Vector{0.0f, 0.0f, 0.0f, 1.0f};
    const koMath::Vector e = last != nullptr ? EndpointPosition(*last) : s;
    for (int32_t i = 0; i <= n; ++i) {
        qor_scs::RigidBody& node = cable->nodes[i];
        const double f = static_cast<double>(i) / n;
        PlaceNode(&node, (1.0 - f) * s.x + f * e.x, (1.0 - f) * s.y + f * e.y);
        node.mass = kNodeMass;
        node.inertia = kNodeInertia;
        // With fixedEnds the two outermost nodes stay out of the system, so the solver can't move
        // them; UpdateCableLengths places them from their endpoints instead.
        if (!fixedEnds || (i != 0 && i != n)) {
            system.AddRigidBody(&node);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        cable->springs[i].restLength = cable->baseRestLength;
        cable->springs[i].ks = kSpringStiffness;
        cable->springs[i].kd = kSpringDamping;
    }
    return AddCable(std::move(cable));
}

// Copies springs a..b and nodes a..b+1 into a new cable and leaves the source untouched. Springs
// 0..2, for example, give n = 3 and nodes 0..3.
PowerlineCable* PowerlineVisualization::SplitCable(PowerlineCable* source, int32_t a, int32_t b) {
    a = std::clamp(a, 0, source->n - 1);
    // The lower bound is the already clamped a, so the piece has at least one spring.
    b = std::clamp(b, a, source->n - 1);
    const int32_t n = b - a + 1;
    std::unique_ptr<PowerlineCable> cable = NewCable(n);
    cable->baseRestLength = source->baseRestLength;
    cable->temperature = source->temperature;
    // A piece keeps one endpoint at most. The other stays null, which is what makes
    // UpdateCableLengths draw the piece in.
    if (a == 0) {
        cable->start = source->start;
    } else {
        cable->end = source->end;
    }

    for (int32_t i = 0; i <= n; ++i) {
        const int32_t from = a + i;
        const qor_scs::RigidBody& original = source->nodes[from];
        qor_scs::RigidBody& node = cable->nodes[i];
        // Velocities are copied too, so a piece goes on swinging where the old cable was;
        // PlaceNode would stop it dead.
        node.positionX = node.previousPositionX = original.positionX;
        node.positionY = node.previousPositionY = original.positionY;
        node.velocityX = node.previousVelocityX = original.velocityX;
        node.velocityY = node.previousVelocityY = original.velocityY;
        node.mass = original.mass;
        node.inertia = original.inertia;
        // Only the source's outermost nodes are held. The node at the new cut is inside the source
        // chain, so it joins the system and falls freely.
        if (from != 0 && from != source->n) {
            system.AddRigidBody(&node);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const qor_scs::Spring& original = source->springs[a + i];
        cable->springs[i].restLength = original.restLength;
        cable->springs[i].ks = original.ks;
        cable->springs[i].kd = original.kd;
    }
    return AddCable(std::move(cable));
}

// The chain is not yet wired or registered: callers fill in nodes and springs, then hand it to
// AddCable.
std::unique_ptr<PowerlineCable> PowerlineVisualization::NewCable(int32_t n) {
    auto cable = std::make_unique<PowerlineCable>();
    cable->n = n;
    cable->springs = std::make_unique<qor_scs::Spring[]>(n);
    cable->nodes = std::make_unique<qor_scs::RigidBody[]>(n + 1);
    cable->noise = std::make_unique<float[]>(PowerlineCable::kNoiseSize);
    GenerateNoiseTable(cable->noise.get());
    cable->width.Init(1.0f, 0.25f, 0.0f, 2.0f);
    return cable;
}

// The springs and the system keep raw pointers into the cable's arrays. These stay valid when the
// cables vector grows, because only the owning pointers move; the arrays must not be reallocated
// while registered.
PowerlineCable* PowerlineVisualization::AddCable(std::unique_ptr<PowerlineCable> cable) {
    for (int32_t i = 0; i < cable->n; ++i) {
        cable->springs[i].body1 = &cable->nodes[i];
        cable->springs[i].body2 = &cable->nodes[i + 1];
        system.AddForceGenerator(&cable->springs[i]);
    }
    cables.push_back(std::move(cable));
    return cables.back().get();
}

// Parts the chain at node k + 1: with n = 10 and k = 5 the pieces have 6 and 4 springs. The cable
// passed in is destroyed, so callers must not use it afterwards.
void PowerlineVisualization::CutCable(PowerlineCable* cable, int32_t k, bool snip) {
    if (snip) {
        PlaySnipSound();
    } else {
        PlayBreakSound();
    }
    if (PowerlineSlot* slot = SlotJoining(cable->start, cable->end)) {
        slot->connected = false;
        slot->installed = nullptr;
    }
    // A chain of one spring has nothing to split: it simply goes.
    if (cable->n >= 2) {
        // The limit of n - 2 leaves at least one spring for the second piece.
        k = std::clamp(k, 0, cable->n - 2);
        PowerlineCable* pieces[2] = {SplitCable(cable, 0, k), SplitCable(cable, k + 1, cable->n - 1)};
        for (PowerlineCable* piece : pieces) {
            piece->cut = true;
            piece->health = cable->health;
        }
    }
    // Removal comes last because both pieces copy their state from this cable.
    RemoveCable(cable);
}

// Unregisters the springs, then the nodes they point to, then clears the slot and drag references,
// and only then frees the memory. A pointer that is not in the list is ignored.
void PowerlineVisualization::RemoveCable(PowerlineCable* cable) {
    const auto it = std::find_if(cables.begin(), cables.end(), [cable](const auto& c) { return c.get() == cable; });
    if (it == cables.end()) {
        return;
    }
    for (int32_t i = 0; i < cable->n; ++i) {
        system.RemoveForceGenerator(&cable->springs[i]);
    }
    for (int32_t i = 0; i <= cable->n; ++i) {
        // Held end nodes may never have been added to the system, hence the check.
        if (system.HasRigidBody(&cable->nodes[i])) {
            system.RemoveRigidBody(&cable->nodes[i]);
        }
    }
    for (PowerlineSlot& slot : slots) {
        if (slot.installed == cable) {
            slot.installed = nullptr;
            slot.connected = false;
        }
        if (slot.pending == cable) {
            slot.pending = nullptr;
        }
    }
    if (dragCable == cable) {
        dragCable = nullptr;
        dragStart = nullptr;
    }
    cables.erase(it);
}

void PowerlineVisualization::UpdateCableLengths(PowerlineCable* cable, double dt) {
    const double sag = std::exp((cable->temperature - kComfortableTemperature) * kSagPerKelvin);
    // An overflowing or NaN factor falls back to 1, the neutral length.
    const double c = std::isfinite(sag) ? std::clamp(sag, 0.0, kMaximumSag) : 1.0;
    if (cable->start == nullptr || cable->end == nullptr) {
        // Starting from 1, a dropped cable shrinks away in about one second and a cut piece in
        // about ten; StepPhysics then removes it.
        const double rate = cable->cut ? kCutRetraction : 1.0;
        cable->lengthFactor = static_cast<float>(std::clamp(cable->lengthFactor - rate * dt, 0.0, 1.0));
    }
    // The floor keeps the springs from collapsing to zero rest length before the cable is removed.
    const double restLength = c * cable->baseRestLength * std::max(cable->lengthFactor, kMinimumFraction);
    for (int32_t i = 0; i < cable->n; ++i) {
        cable->springs[i].restLength = restLength;
    }
    // Held ends are put back on every step, so they follow a moving sprite or the cursor.
    if (cable->start != nullptr) {
        const koMath::Vector p = EndpointPosition(*cable->start);
        PlaceNode(&cable->nodes[0], p.x, p.y);
    }
    if (cable->end != nullptr) {
        const koMath::Vector p = EndpointPosition(*cable->end);
        PlaceNode(&cable->nodes[cable->n], p.x, p.y);
    }
}

// The order of the two endpoints doesn't matter, since a drag may begin at either end of a span.
PowerlineSlot* PowerlineVisualization::SlotJoining(const PowerlineEndpoint* p, const PowerlineEndpoint* q) {
    if (p == nullptr || q == nullptr) {
        return nullptr;
    }
    for (PowerlineSlot& slot : slots) {
        if ((slot.a == p && slot.b == q) || (slot.a == q && slot.b == p)) {
            return &slot;
        }
    }
    return nullptr;
}

PowerlineSlot* PowerlineVisualization::FreeSlotJoining(const PowerlineEndpoint* p, const PowerlineEndpoint* q) {
    PowerlineSlot* slot = SlotJoining(p, q);
    return (slot != nullptr && slot->pending == nullptr) ? slot : nullptr;
}

} // namespace campaign
