// The gear stick the player drags (or nudges with W, A, S, D) through an H pattern of six gears or a splitter
// pattern of four. It carries its own small rigid-body system, one stick body kept inside the gates by a
// pattern constraint, with friction, springs and forces, stepped at 1000 Hz during Process. The owner reads the
// gear and engagement every frame and writes the coupling's slippage and grind rate back. Main thread only.
//
// Local coordinates in metres: x right, y up, (0, 0) the centre of the neutral slot.
#pragma once

#include "generator/spring2d.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "scs/constraint.h"
#include "scs/gauss_seidel_sle_solver.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "scs/rigid_body.h"
#include "scs/static_force_generator.h"

#include <cstdint>

class StaticObject;
namespace obasic {
class AudioAsset;
}

class GearShift : public GameObject {
public:
    static constexpr int kHPattern = 6;                          // six gears: upper gates 1, 3, 5, lower 2, 4, 6
    static constexpr int kSplitter = 4;                          // four positions: upper 1, 3, lower 2, 4
    static constexpr double kStepRate = 1000.0;                  // Hz of the private physics
    static constexpr double kPatternHeight = 0.0182281993329525; // m
    static constexpr double kHPatternWidth = 0.0217;             // m
    static constexpr double kSplitterWidth = 0.0109;             // m
    static constexpr double kFilletRadius = 0.004;               // m
    static constexpr double kShiftThreshold = 0.9;               // engagement at which the shift sounds play

    // Two rows of Coulomb friction on the stick's velocity, stiffer inside the gates.
    class ShifterFriction : public qor_scs::Constraint {
    public:
        ShifterFriction();
        void Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) override;
        // N: the most the y row resists the stick moving deeper into the gate it sits in at height y (m).
        double DeeperLimit(double y) const;
        // N: the most the y row resists the stick moving back toward neutral from height y (m).
        double ShallowerLimit(double y) const;

        double baseFriction = 0.01; // N
        double gateFriction = 0.0;  // N, set every frame from the slippage
        double gateStart = 0.002;   // m
        double seatDepth = 0.0;     // m, |y| from which the seated bonus applies
    };

    // One row that keeps the stick inside the union of the gate rectangles and the fillets at their junctions.
    class ShifterPatternConstraint : public qor_scs::Constraint {
    public:
        ShifterPatternConstraint();
        // The region point nearest to (x, y) and the unit direction from the stick to it (0 inside); returns the
        // squared distance. Candidates tried in a fixed order; a later one wins only when strictly nearer.
        double NearestPoint(double x, double y, double* nearestX, double* nearestY, double* nx, double* ny) const;
        void Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) override;

        double spare[2] = {0.0, 0.0};
        double filletRadius = 0.004;   // m
        double gateHalfWidth = 0.0015; // m
        double width = 0.025;          // m
        double height = 0.02;          // m
        int32_t patternType = kHPattern;
    };

    GearShift();
    ~GearShift() override; // takes the stick's parts out of the private system

    // Creates the ball, its outline and the pattern picture, sets the dimensions and builds the private system.
    // pattern: kHPattern or kSplitter (anything else counts as kHPattern). Call once.
    void SetUp(int pattern);
    // 1..6 (H pattern) or 1..4 (splitter); never 0: neutral shows as an engagement near 0.
    int GetGear() const;
    // How deep the stick sits in its gate: clamp(|y| / (H/2), 0, 1).
    double GetEngagement() const;
    // Restores a saved gear: the stick goes into the gate at that depth, or to neutral for gear 0 or an
    // engagement of at most 0.25. Gears are clamped to the pattern's and engagements to 0..1. Position only.
    void PlaceStick(int gear, double engagement);
    // Column centre x (m) of a gear's gate.
    double GateCenter(int gear) const;

    bool HitTest() override;
    bool Press() override;
    bool Release(bool cancelled) override;
    void Process(float dt) override;
    void Update(float dt) override;

    // Written by the owner every frame.
    double slippage = 0.0;  // rad/s, magnitude of the coupling's relative speed
    double grindRate = 0.0; // Hz

    StaticObject* ball = nullptr;    // child sprite "GearStickBall"
    StaticObject* outline = nullptr; // the ball's child "GearStickOutline"
    StaticObject* pattern = nullptr; // "ShifterPattern" or "ShifterSplitterPattern"
    qor_scs::GaussSeidelSleSolver solver;
    qor_scs::OptimizedNsvRigidBodySystem system;
    qor_scs::RigidBody stick;
    qor_scs::StaticForceGenerator centringForce;
    ShifterFriction friction;
    Spring2d returnSpring;
    Spring2d dragSpring;
    ShifterPatternConstraint patternConstraint;
    qor_scs::StaticForceGenerator keyForce;
    SmoothedValue horizontalKeyForce; // N
    SmoothedValue verticalKeyForce;   // N
    double cursorX = 0.0;             // m, cursor relative to the object
    double cursorY = 0.0;
    double stepRate = kStepRate;
    double timeAccumulator = 0.0; // s
    double grindPhase = 0.0;      // rad
    uint8_t dragging = 0;         // the mouse holds the stick
    uint8_t keyboardActive = 0;   // a key control was held this frame
    double filletRadius = kFilletRadius;
    double patternWidth = kHPatternWidth;
    double patternHeight = kPatternHeight;
    int32_t patternType = kHPattern;
    // Layer of the pattern picture, set by the owner before SetUp so that the gates show in front of whatever
    // plate they sit on; the knob is drawn two layers and its outline three layers above it.
    int32_t drawLayer = 0;

private:
    // The drag spring's anchor for the cursor: the cursor (the gate's end when it lies within a pixel of it), led
    // deeper into its gate by what the friction and the return spring resist there while it lies deeper than the
    // stick.
    void AimDragSpring();
    // m: the height of one screen pixel in the stick's frame.
    double PixelSize();
    void StepPhysics(double* largestVerticalSpeed);
    void ReadKeys(float dt);
    // At 0.1 to 0.5 of full volume as the stick moved fast (up to 0.1 m/s) during the frame.
    void PlayShiftSound(obasic::AudioAsset* sound, double largestVerticalSpeed);
    // A locked stick lets go of the mouse and the keys.
    void DropInput();
};
