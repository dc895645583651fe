// The generated weather of one game day: eight seasonal temperature points and two cloud points. Plain values
// owned by the town model on the simulation thread.
#pragma once

#include <array>

class RandomGenerator;
class Serializer;

namespace campaign {

struct WeatherPoint {
    double time = 0.0;  // game s
    double value = 0.0; // K, or cloud level 0/1
};

struct DayWeather {
    static constexpr double kDaySeconds = 86400.0;
    static constexpr double kNightTime = 19800.0; // 05:30 into the day
    static constexpr double kDayTime = 54000.0;   // 15:00 into the day

    // Seasons in point order: 0 summer, 1 fall, 2 winter, 3 spring; each has a night and a day point.
    const WeatherPoint& Night(int season) const { return temperaturePoints[2 * season]; }
    const WeatherPoint& Day(int season) const { return temperaturePoints[2 * season + 1]; }

    // Draws the day's points from `random` for the span [start, end).
    void Generate(double startTime, double endTime, RandomGenerator* random);
    // Start and end, the temperature points as time then kelvin, then (files of version 75 on) the cloud points.
    void Serialize(Serializer* archive);

    // Summer night, summer day, fall night, fall day, winter night, winter day, spring night, spring day.
    std::array<WeatherPoint, 8> temperaturePoints{};
    std::array<WeatherPoint, 2> cloudPoints{};
    double start = 0.0; // game s
    double end = 0.0;   // game s
};

} // namespace campaign
