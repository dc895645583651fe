// Timed tasks: keeping the town powered through an event (concert, New Year, sporting event, the antagonist's
// device and attack) and blowing the whistle inside a time window. The scripts that create them set their times
// before adding the mission. Simulation thread only.
#pragma once

#include <array>
#include <cstdint>

#include "campaign/plot.h"
#include "campaign/task.h"

namespace campaign {

// Keep the town powered from start to start + duration: fails in the first step inside that span (ends
// included) without power, completes once the span is over.
class MaintainElectricityForEventTask : public Task {
public:
    MaintainElectricityForEventTask(int32_t type, const char* text) : Task(type, text) {}
    bool IsComplete() const override;
    bool IsFailed() const override;
    // start, duration.
    void Serialize(Serializer* archive) override;

    double start = 0.0;    // campaign clock, game s
    double duration = 0.0; // game s
};

class KeepConcertPoweredTask : public MaintainElectricityForEventTask { // type 18
public:
    KeepConcertPoweredTask();
};

class KeepNewYearsPoweredTask : public MaintainElectricityForEventTask { // type 21
public:
    KeepNewYearsPoweredTask();
};

class KeepSportingEventPoweredTask : public MaintainElectricityForEventTask { // type 30
public:
    KeepSportingEventPoweredTask();
};

// Type 31: the antagonist's device; schedules its demand event six hours ahead and cancels it on failure.
class KeepTheDevicePoweredTask : public MaintainElectricityForEventTask {
public:
    KeepTheDevicePoweredTask();
    void Update(double gameDt) override;
    void OnFailed() override;
    // start and duration (from file version 86), then the event slot (from 81).
    void Serialize(Serializer* archive) override;

    int32_t eventSlot = -1; // special-event slot of the demand event, -1 before it is scheduled
};

// Type 32: the attack; six overlapping demand events six hours apart at six different buildings.
class KeepTheAttackPoweredTask : public MaintainElectricityForEventTask {
public:
    static constexpr int32_t kWaveCount = 6;
    static constexpr double kWaveSpacing = 21600.0; // game s

    KeepTheAttackPoweredTask();
    // Draws the venues once, then schedules each wave six hours before it is due.
    void Update(double gameDt) override;
    void OnFailed() override;
    // start, duration, then per wave its event slot and venue (from file version 81).
    void Serialize(Serializer* archive) override;

    std::array<int32_t, kWaveCount> eventSlots{-1, -1, -1, -1, -1, -1};
    std::array<PlotCoordinate, kWaveCount> venues{kInvalidCoordinate, kInvalidCoordinate, kInvalidCoordinate,
                                                  kInvalidCoordinate, kInvalidCoordinate, kInvalidCoordinate};
    // The venues have been drawn. A town with fewer than six buildings leaves the rest kInvalidCoordinate, and
    // those waves are not scheduled. Not saved: a loaded task counts as drawn when it holds any venue.
    bool venuesDrawn = false;

private:
    void DrawVenues();
};

// Blow the whistle with more than 10 psi of boiler pressure for `required` game s in total inside the window:
// completes as soon as that is reached, and at the end of the window; fails at the end of the window when it was
// not reached.
class BlowWhistleTask : public Task {
public:
    BlowWhistleTask(int32_t type, const char* text) : Task(type, text) {}
    void OnStart() override;
    void Update(double gameDt) override;
    bool IsComplete() const override;
    bool IsFailed() const override;
    // timer, started, windowStart, windowLength, required.
    void Serialize(Serializer* archive) override;

    bool Reached() const { return started && timer == 0.0; }
    double WindowEnd() const { return windowStart + windowLength; }

    double timer = 0.0;        // game s of whistling still needed
    bool started = false;      // the countdown is set
    double windowStart = 0.0;  // campaign clock, game s
    double windowLength = 0.0; // game s
    double required = 300.0;   // game s
};

// Type 19.
class WakeUpObericTask : public BlowWhistleTask {
public:
    WakeUpObericTask();
};

// Type 20: posts a reminder 90 minutes before the window opens (once, also across a reload) and starts the
// fireworks when it succeeds.
class SignalNewYearsFireworksTask : public BlowWhistleTask {
public:
    SignalNewYearsFireworksTask();
    void Update(double gameDt) override;
    void OnFinished() override;
    // The whistle fields, then reminderPosted (from file version 80).
    void Serialize(Serializer* archive) override;

    bool reminderPosted = false;
};

} // namespace campaign
