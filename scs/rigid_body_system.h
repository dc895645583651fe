// Base of the rigid-body systems: the registration lists of bodies, constraints and force generators, the
// working state and the step-timing rings. A system is used by one thread at a time (the one that steps it)
// and takes no locks; it does not own the registered objects, which must stay alive while registered.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scs/constraint.h"
#include "scs/force_generator.h"
#include "scs/rigid_body.h"
#include "scs/system_state.h"

namespace qor_scs {

class RigidBodySystem {
public:
    static constexpr int kMaxBodies = 255; // the Jacobian names bodies by a byte; 255 marks an empty block
    static constexpr int kTimingRings = 4;
    static constexpr int kTimingEntries = 600;

    RigidBodySystem();
    virtual ~RigidBodySystem();
    RigidBodySystem(const RigidBodySystem&) = delete;
    RigidBodySystem& operator=(const RigidBodySystem&) = delete;

    // Empties the three lists; every object that was registered gets index -1.
    virtual void Reset();
    // Advances the mechanism by dt seconds in `substeps` equal steps; nothing in the base.
    virtual void Process(double dt, int substeps);

    // Append the object and store its list position in its index. Refused (false, object untouched): a null
    // pointer, an object already registered here, a body beyond kMaxBodies, a constraint whose row count is
    // not 1 to 3 or whose body count is not 1 or 2.
    bool AddRigidBody(RigidBody* body);
    bool AddConstraint(Constraint* constraint);
    bool AddForceGenerator(ForceGenerator* generator);
    // The last object of the list moves into the removed one's slot and takes its index; the removed object's
    // index becomes -1. False (nothing changes) for an object not registered here.
    bool RemoveRigidBody(RigidBody* body);
    bool RemoveConstraint(Constraint* constraint);
    bool RemoveForceGenerator(ForceGenerator* generator);

    int GetRigidBodyCount() const { return static_cast<int>(bodies_.size()); }
    int GetConstraintCount() const { return static_cast<int>(constraints_.size()); }
    int GetForceGeneratorCount() const { return static_cast<int>(forceGenerators_.size()); }
    RigidBody* GetRigidBody(int i) const { return bodies_[i]; }
    Constraint* GetConstraint(int i) const { return constraints_[i]; }
    ForceGenerator* GetForceGenerator(int i) const { return forceGenerators_[i]; }
    // True when the body is registered with this system (its index names its own slot).
    bool HasRigidBody(const RigidBody* body) const;

    // Diagnostics, microseconds per Process call: ring 0 the integrator, ring 1 the linear solve, ring 2
    // zeroing forces and applying the force generators, ring 3 the rest of the constraint work. -1 = unused.
    // Recorded only while timingEnabled is set: the phase times take eight clock reads per integration step,
    // a noticeable share of a small mechanism's step.
    int64_t GetTiming(int ring, int entry) const { return timings_[ring][entry]; }
    int GetTimingPosition() const { return timingPosition_; }
    const SystemState& GetState() const { return state_; }

    bool timingEnabled = false;

protected:
    // Records one Process call's phase times (ns) at the ring position and advances it.
    void RecordTimings(const int64_t nanoseconds[kTimingRings]);

    std::vector<RigidBody*> bodies_;
    std::vector<Constraint*> constraints_;
    std::vector<ForceGenerator*> forceGenerators_;
    SystemState state_;

private:
    std::array<std::array<int64_t, kTimingEntries>, kTimingRings> timings_;
    int timingPosition_ = 0;
};

} // namespace qor_scs
