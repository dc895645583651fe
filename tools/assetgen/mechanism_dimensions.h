// Where the mechanism's joints lie in each body's own frame (m), as the engine model joins its rigid bodies, and
// where the scene hangs the parts that only the drawing has (coupling rods, reverser, brake, starter). The art
// puts every pin on these points so the drawn linkage moves with the simulation; the mechanism art test checks
// them against the running model. One thread.
#pragma once

#include "simulation/varnholt_constants.h"

#include "shapes.h"

namespace assetgen::mechanism {

// Crank: the bearing at the origin, the crank pin half a stroke out along x.
constexpr Point kCrankPin = {varnholt::kStroke / 2.0, 0.0};
constexpr Point kCrankCentre = {varnholt::kCrankCentreX, varnholt::kCrankCentreY}; // scene frame

// Connecting rod: centred on its origin along x, the crank pin at +x.
constexpr double kRodLength = 0.0408074;
constexpr Point kRodCrankEnd = {kRodLength / 2.0, 0.0};
constexpr Point kRodPistonEnd = {-kRodLength / 2.0, 0.0};

// Piston: the pin at the origin, the crown kPistonTopAbovePin above it, the bore kBoreRadius either side.
constexpr double kPistonTop = varnholt::kPistonTopAbovePin;
constexpr double kBoreRadius = varnholt::kBoreRadius;

// Sheave (valve-shaft eccentric): turns with the crank 0.05 to its right; the eccentric pin 0.0025 above the
// shaft.
constexpr double kSheaveOffset = 0.05;
constexpr Point kEccentricPin = {0.0, 0.0025};

// Eccentric rod (valve arm): the sheave end, the radius-link joint and the valve-rod end along x.
constexpr double kEccentricRodHalf = 0.03125;
constexpr Point kArmSheaveEnd = {-kEccentricRodHalf, 0.0};
constexpr Point kArmRadiusJoint = {kEccentricRodHalf - 0.4 * 0.0625, 0.0};
constexpr Point kArmValveEnd = {kEccentricRodHalf, 0.0};

// Radius link (lower valve linkage): the eccentric-rod joint at -x, the reverser's pin at +x.
constexpr double kRadiusLinkHalf = 0.01;

// Valve rod (valve linkage) and slide valve: the rod's ends along x; the valve's joint on its face line.
constexpr double kValveRodHalf = 0.01765;
constexpr Point kValveJoint = {varnholt::kValveAnchor, 0.0};
constexpr double kValveFaceHeight = 0.027521; // scene frame, the slide valve's guide line

// Reverser: its pivot sits at the crank plus (0.05, 0.0375); the arm carries the radius link's pin 0.02 out
// along its x axis and the nut along its y axis, where it crosses the screw's line 0.00934253 above the pivot.
constexpr Point kReverserPivotOffset = {0.05, 0.0375};
constexpr Point kReverserPin = {0.02, 0.0};
constexpr double kReverserScrewHeight = 0.00934253;

// Coupling rods: the crank's two eccentrics and the sheave carry pins 0.0035 from their axes, a quarter turn
// apart; each rod is as long as the crank and sheave are apart and keeps its own orientation.
constexpr double kCouplingThrow = 0.0035;
constexpr double kCouplingRodHalf = kSheaveOffset / 2.0;

// Flywheel and starter: the flywheel's teeth and the starter gear mesh on pitch circles whose radii are in the
// ratio 18 that the scene turns the gear by, and whose sum is the distance from the crank to the starter.
constexpr Point kStarterGearCentre = {0.100379, -0.0627533}; // scene frame
constexpr double kStarterRatio = 18.0;
constexpr int kStarterGearTeeth = 8;
constexpr double kFlywheelRadius = 0.0425; // the rim the brake pads press on

// Brake: the body's origin and the bracket's pivot in the scene frame.
constexpr Point kBrakeBracketPivot = {0.177366, -0.0636738};
constexpr Point kBrakeBodyOffset = {-0.011837, -0.0065157}; // body in the bracket's frame
constexpr Point kBrakeLeverPivot = {0.179927, -0.0701895};
constexpr Point kLeverRetainer = {-0.00025234, -0.00647414}; // second spring retainer on the lever
constexpr Point kLeverStopPosition = {0.181994, -0.0701895};
constexpr Point kHoldScrewPosition = {0.1693, -0.07898};
constexpr double kHoldScrewKnob = 0.01875; // along the screw, where the BRAKE STOP knob sits

} // namespace assetgen::mechanism
