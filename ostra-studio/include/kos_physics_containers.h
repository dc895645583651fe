// The engine's older physics containers: a mass-spring system and a rigid-body system that the engine object
// holds but never fills, steps or reads (the game's mechanisms use the constraint solver). Main thread only.
#pragma once

#include "kos_dynamic_array.h"
#include "kos_object.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <vector>

namespace ophysics {

class MSSSpring : public koObject {
public:
    virtual ~MSSSpring() = default;
};

// A mass-spring node; its two blocks are released with it.
class MSSNode : public koObject {
public:
    std::vector<double> positions;
    std::vector<double> velocities;
};

class MassSpringSystem : public koObject {
public:
    koDynamicArray<MSSSpring> springs;
    koDynamicArray<MSSNode> nodes;
};

class RigidBodyLink : public koObject {
public:
    virtual ~RigidBodyLink() = default;
};

class RigidBodySystem : public koObject {
public:
    static constexpr int kRegistrySlots = 512;
    static constexpr int kLinkCapacity = 512;
    static constexpr int kScratchEntries = 8192; // eight bytes each

    RigidBodySystem();

    struct Registry : koObject {
        Registry() : koObject("Registry"), slots(kRegistrySlots, nullptr) {}
        std::vector<koObject*> slots;
    };
    struct GridPartition : koObject {
        GridPartition() : koObject("koGridPartitionSystem") {}
        std::map<int64_t, std::vector<koObject*>> cells;
        float cellSize = 5.0f;
        float range = 30.0f;
        int32_t capacity = 8192;
    };

    Registry registry;
    std::vector<RigidBodyLink*> links;
    std::vector<RigidBodyLink*> secondList;
    std::vector<uint64_t> scratch;
    std::vector<koObject*> firstGrowable;
    std::vector<koObject*> secondGrowable;
    float parameters[4] = {0.5f, 0.5f, 0.0f, 0.1f};
    GridPartition grid;
    std::ofstream output; // never opened
    std::fstream input;   // never opened
};

} // namespace ophysics
