// The drawn mechanism of the steam engine: crank and flywheel, rod, piston, valve gear, reverser, brake and
// starter as sprites posed every frame from the engine model's interpolated state, with the brake, brake stop
// and starter lever animated from the main-side input. Draws nothing itself. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/transform.h"
#include "scene/engine_io.h"
#include "simulation/followers.h"

#include <cstdint>

class StaticObject;
class SpringObject;

class CylinderVisualization : public GameObject {
public:
    static constexpr int32_t kFlywheelVariants = 4;

    // Constructs, queues and initialises a mechanism; the caller makes it its child and then calls Build.
    static CylinderVisualization* Create(GameApplication* app);
    // Binds the engine's records for the object's life, creates every sprite, configures the followers and poses
    // the sprites once. Once, after initialisation.
    void Build(const EngineIo& engineIo);
    // World position (x, y, 0, 1) of the crankshaft's origin.
    koMath::Vector GetCrankshaftPosition();
    // Flywheel art 0..3 (an index from a save is clamped); nothing when it equals the stored one.
    void SetFlywheelVariant(int32_t index);
    // Poses every sprite from the state; at the end of Build and at the start of every Update.
    void ApplyPoses();

    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    int32_t GetFlywheelVariant() const { return flywheelVariant; }

    Transform reverserPivot;
    StaticObject* cylinderWall = nullptr;
    StaticObject* crankshaft = nullptr;
    StaticObject* connectingRod = nullptr;
    StaticObject* piston = nullptr;
    StaticObject* pistonLines = nullptr;
    StaticObject* pistonRing = nullptr;
    StaticObject* valveLowerLinkage = nullptr;
    StaticObject* valveArm = nullptr;
    StaticObject* valveLinkage = nullptr;
    StaticObject* valve = nullptr;
    StaticObject* couplingRods[2] = {};
    StaticObject* valveShaftEccentric = nullptr;
    StaticObject* exhaust = nullptr;
    StaticObject* flywheelInside = nullptr;
    StaticObject* flywheelOutline = nullptr;
    StaticObject* flywheelTeeth = nullptr;
    StaticObject* flywheelTeethOutline = nullptr;
    StaticObject* flywheelTeethBlur = nullptr;
    StaticObject* starterMotorGear = nullptr;
    StaticObject* reverserArm = nullptr;
    StaticObject* reverserArmScrew = nullptr;
    StaticObject* reverserNut = nullptr;
    Transform crankEccentric;
    DampedFollower starterFollower;
    StaticObject* starterControlLever = nullptr;
    EngineIo io;
    bool pistonWithGrooves = false;
    StaticObject* brakeLever = nullptr;
    StaticObject* brakeBracket = nullptr;
    StaticObject* brakeBody = nullptr;
    StaticObject* springRetainers[2] = {};
    StaticObject* brakeHoldScrew = nullptr;
    StaticObject* brakeNut = nullptr;
    Transform leverStop;
    SpringFollower brakeFollower;
    SpringObject* spring = nullptr;
    int32_t flywheelVariant = -1;
    int32_t pistonRingVariant = -1;
    int32_t exhaustVariant = -1;

private:
    void BuildCrankAndValveGear();
    void BuildBrake();
    void PoseReverser(double armAngle);
    void PoseSpringRetainers();
    void PoseBrakeHoldScrew();
};
