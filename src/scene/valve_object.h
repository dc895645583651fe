// A gate valve: a fixed handle body, a gate sliding inside it and grips that spin as it opens, all following the
// valve's opening through a bouncing follower. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/transform.h"
#include "kos_math.h"
#include "simulation/followers.h"

#include <string_view>

namespace obasic {
class SceneObjectAsset;
}

struct ValveStyle {
    double rotation = 0.0; // rad, the valve's own rotation
    std::string_view gateModel;
    float openHeight = -0.0018027018f;   // m, gate position when open
    float closedHeight = -0.0043165013f; // m
};

class ValveObject : public GameObject {
public:
    void OnInitialize() override;
    void Update(float dt) override;
    void Render() override;

    void SetStyle(const ValveStyle& style);
    float GetGateHeight() const; // m, between the closed and open heights by the drawn opening
    // The owner writes the opening (0 closed .. 1 open) into the follower's target.
    void SetOpeningTarget(double opening) { openingFollower.target = opening; }

    const obasic::SceneObjectAsset* gateModel = nullptr;
    const obasic::SceneObjectAsset* handleModel = nullptr;
    const obasic::SceneObjectAsset* gripsModel = nullptr;
    Transform gateTransform;
    koMath::Matrix gripsMatrix = koMath::LoadIdentity();
    DampedFollower openingFollower;
    float openHeight = -0.0018027018f;
    float closedHeight = -0.0043165013f;
};
