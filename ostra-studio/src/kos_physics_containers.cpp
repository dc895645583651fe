// The older physics containers: built with their initial reservations and left empty. Main thread only.
#include "kos_physics_containers.h"

ophysics::RigidBodySystem::RigidBodySystem() : koObject("RigidBodySystem"), scratch(kScratchEntries, 0) {
    links.reserve(kLinkCapacity);
    secondList.reserve(4);
}
