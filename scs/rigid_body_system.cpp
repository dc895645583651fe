// Registration lists and timing rings of a rigid-body system (thread that steps the system).
#include "scs/rigid_body_system.h"

namespace qor_scs {

namespace {

// The index is only a hint, since an object registered with another system can carry one that is
// in range here. The slot must also point back at the object, which settles membership without a
// search.
template <typename T> bool IsRegistered(const std::vector<T*>& list, const T* object) {
    return object != nullptr && object->index >= 0 && object->index < static_cast<int>(list.size()) &&
           list[object->index] == object;
}

template <typename T> bool Append(std::vector<T*>* list, T* object) {
    if (object == nullptr || IsRegistered(*list, object)) {
        return false;
    }
    object->index = static_cast<int32_t>(list->size());
    list->push_back(object);
    return true;
}

template <typename T> bool SwapRemove(std::vector<T*>* list, T* object) {
    if (!IsRegistered(*list, object)) {
        return false;
    }
    // Removing A from [A, B, C] leaves [C, B] with C at index 0, so list order is not kept. When
    // the object is itself the last one, it is written over itself and popped; its index becomes
    // -1 only after its last use.
    T* last = list->back();
    (*list)[object->index] = last;
    last->index = object->index;
    list->pop_back();
    object->index = -1;
    return true;
}

template <typename T> void Unregister(std::vector<T*>* list) {
    // Writes through every pointer, so registered objects must still be alive here.
    for (T* object : *list) {
        object->index = -1;
    }
    list->clear();
}

} // namespace

RigidBodySystem::RigidBodySystem() {
    for (auto& ring : timings_) {
        // The array has no initialiser of its own, so its entries would be indeterminate without
        // this.
        ring.fill(-1);
    }
}

RigidBodySystem::~RigidBodySystem() = default;

void RigidBodySystem::Reset() {
    Unregister(&bodies_);
    Unregister(&constraints_);
    Unregister(&forceGenerators_);
}

void RigidBodySystem::Process(double, int) {}

bool RigidBodySystem::AddRigidBody(RigidBody* body) {
    // At most 255 bodies take indices 0 to 254, which keeps byte 255 free for
    // SparseMatrix::kEmptyBlock.
    if (GetRigidBodyCount() >= kMaxBodies) {
        return false;
    }
    return Append(&bodies_, body);
}

bool RigidBodySystem::AddConstraint(Constraint* constraint) {
    if (constraint == nullptr || constraint->rowCount < 1 || constraint->rowCount > 3 || constraint->bodyCount < 1 ||
        constraint->bodyCount > 2) {
        return false;
    }
    return Append(&constraints_, constraint);
}

bool RigidBodySystem::AddForceGenerator(ForceGenerator* generator) {
    return Append(&forceGenerators_, generator);
}

bool RigidBodySystem::RemoveRigidBody(RigidBody* body) {
    return SwapRemove(&bodies_, body);
}

bool RigidBodySystem::RemoveConstraint(Constraint* constraint) {
    return SwapRemove(&constraints_, constraint);
}

bool RigidBodySystem::RemoveForceGenerator(ForceGenerator* generator) {
    return SwapRemove(&forceGenerators_, generator);
}

bool RigidBodySystem::HasRigidBody(const RigidBody* body) const {
    return IsRegistered(bodies_, body);
}

void RigidBodySystem::RecordTimings(const int64_t nanoseconds[kTimingRings]) {
    for (int ring = 0; ring < kTimingRings; ++ring) {
        // Integer division drops the remainder: 1999 ns is stored as 1.
        timings_[ring][timingPosition_] = nanoseconds[ring] / 1000;
    }
    // The position names the next slot to write, so the newest entry lies just before it; after
    // 599 it wraps to 0 and the oldest entries are overwritten.
    timingPosition_ = (timingPosition_ + 1) % kTimingEntries;
}

} // namespace qor_scs
