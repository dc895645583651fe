// Followers that chase a target with a mass-spring-damper law stepped at a fixed internal rate. Plain values
// owned by one user and stepped on that user's thread (simulation thread for the engine model, main thread for
// gauges, widgets and particles).
#pragma once

class Serializer;

// Double-precision follower with limits, restitution and a speed limit. Accumulated time is clamped to 1 s, so
// a long stall costs at most one second of substeps.
struct SpringFollower {
    struct Settings {
        double position = 0.0;
        double velocity = 0.0;
        double frequency = 0.0; // Hz
        double damping = 0.5;   // 0.5 is critical
        double lowerLimit = 0.0;
        double upperLimit = 0.0;
        double bounce = 0.0;    // restitution at the limits: 0 stops, 1 reflects fully
        double speedLimit = 0.0;
    };

    // Settings without a speed limit, between lower and upper (pass +-DBL_MAX for none), starting at position.
    static Settings Bounded(double frequencyHz, double damping, double lower, double upper, double position = 0.0);
    // Target and position become settings.position; leftover time, force and step rate are kept.
    void Configure(const Settings& settings);
    void SetFrequency(double frequencyHz);
    void SetDamping(double newDamping);
    // Runs as many substeps of 1/stepRate as the accumulated time allows. A negative or non-finite dt adds no
    // time.
    void Update(double dt);
    // One substep, leaving the accumulated time alone.
    void Step();
    // Velocity, position, leftover time.
    void Serialize(Serializer* archive);

    double velocity = 0.0;
    double position = 0.0;     // the output
    double leftoverTime = 0.0; // s not yet stepped
    double force = 0.0;        // extra acceleration every substep
    double target = 0.0;
    double damping = 0.5;
    double stiffness = 0.0;          // (2 pi f)^2
    double dampingCoefficient = 0.0; // sqrt(stiffness) / damping
    double stepRate = 500.0;         // substeps per second
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    double bounce = 0.0;
    double speedLimit = 0.0;
};

// Four independent single-precision lanes without limits (the particle engine uses it).
struct SpringFollower2d {
    struct Settings {
        float position[4] = {};
        float velocity[4] = {};
        float frequency = 0.0f; // Hz
        float damping = 0.5f;
    };

    void Configure(const Settings& settings);
    // Runs the substeps the accumulated time allows; at most about one second of them per call.
    void Update(float dt);

    alignas(16) float velocity[4] = {};
    alignas(16) float position[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    alignas(16) float target[4] = {};
    float leftoverTime = 0.0f;
    float stiffness = 0.0f;
    float dampingCoefficient = 0.0f;
    float stepRate = 500.0f;
};

// Double-precision follower with hard end stops that reflect the velocity fully.
struct DampedFollower {
    struct Settings {
        double response = 0.0; // r; stiffness = r^2 / pi
        double damping = 0.0;
        double stepRate = 0.0; // substeps per second
        double speedLimit = 0.0;
        double lowerStop = 0.0;
        double upperStop = 0.0;
    };

    void Configure(const Settings& settings);
    // Target, velocity and position become 0.
    void Reset();
    // Steps while the accumulated time exceeds one substep (strictly); returns the position.
    double Update(double dt);

    double damping = 0.0;
    double stiffness = 0.0;
    double stepRate = 0.0;
    double speedLimit = 0.0;
    double lowerStop = 0.0;
    double upperStop = 0.0;
    double target = 0.0;
    double velocity = 0.0;
    double position = 0.0;
    double leftoverTime = 0.0;
};

// Two consecutive doubles, default 0, unbounded (two-value states of the generator drivetrain).
void SerializeDoublePair(double* pair, Serializer* archive);
