// Day weather generation and saving. Simulation thread.
#include "campaign/day_weather.h"

#include <cfloat>

#include "app/serializer.h"
#include "campaign/campaign_math.h"

namespace campaign {

namespace {

// A temperature point: base B plus or minus spread D x m^3 (minus when the sign draw is below 0.5), times the
// season's factor of a warm or cold day.
double PointValue(double baseK, double spreadK, double signDraw, double magnitudeDraw, double factor) {
    // Cubing keeps most offsets small: a magnitude draw of 0.5 gives an eighth of the spread. Base
    // 285.75, spread 8.6 and a low sign draw give 284.675 K. The factor scales kelvin, so 1.03
    // then adds about 8.5 K.
    const double offset = spreadK * magnitudeDraw * magnitudeDraw * magnitudeDraw;
    return (signDraw < 0.5 ? baseK - offset : baseK + offset) * factor;
}

} // namespace

void DayWeather::Generate(double startTime, double endTime, RandomGenerator* random) {
    // Nine draws serve eight points because neighbouring recipes share one: q[1] is the magnitude
    // of the first point and the sign of the second.
    double q[9];
    for (double& draw : q) {
        draw = random->Uniform();
    }
    // Warm and cold are drawn separately, so a day can be both; warm touches summer, spring and
    // fall, cold only winter.
    const bool warm = random->Uniform() <= 0.5;
    const bool cold = random->Uniform() <= 0.5;
    const double summerFactor = warm ? 1.03 : 1.0;
    const double midFactor = warm ? 1.015 : 1.0; // spring and fall
    const double winterFactor = cold ? 0.95 : 1.0;

    struct PointRecipe {
        int index; // in temperaturePoints
        double baseK;
        double spreadK;
        int draw; // uses q[draw] and q[draw + 1]
        double factor;
        bool day;
    };
    // Even indices are night points and odd ones day points. Every season is filled on every day,
    // because AmbientTemperature blends two seasons at the same moment.
    const PointRecipe recipes[8] = {
        {0, 285.75, 8.6, 0, summerFactor, false},  {2, 273.75, 12.6, 1, midFactor, false},
        {4, 255.85, 17.7, 2, winterFactor, false}, {6, 273.75, 12.6, 3, midFactor, false},
        {1, 296.05, 10.1, 4, summerFactor, true},  {3, 289.45, 11.7, 5, midFactor, true},
        {5, 265.75, 20.2, 6, winterFactor, true},  {7, 289.45, 11.7, 7, midFactor, true},
    };
    for (const PointRecipe& r : recipes) {
        temperaturePoints[r.index].time = startTime + (r.day ? kDayTime : kNightTime);
        temperaturePoints[r.index].value = PointValue(r.baseK, r.spreadK, q[r.draw], q[r.draw + 1], r.factor);
    }

    // One point falls in each half of the day, which keeps them in the time order CloudLevel
    // interpolates through.
    const double half = kDaySeconds / 2.0;
    cloudPoints[0].time = UniformReal(random, startTime, startTime + half);
    cloudPoints[0].value = random->Uniform() <= 0.25 ? 1.0 : 0.0;
    cloudPoints[1].time = UniformReal(random, startTime + half, startTime + kDaySeconds);
    cloudPoints[1].value = random->Uniform() <= 0.25 ? 1.0 : 0.0;
    start = startTime;
    end = endTime;
}

void DayWeather::Serialize(Serializer* archive) {
    constexpr int32_t kCloudPointsVersion = 75;
    const auto serializePoint = [archive](WeatherPoint& point) {
        archive->SerializeDouble(point.time, 0.0, -DBL_MAX, DBL_MAX);
        archive->SerializeDouble(point.value, 0.0, -DBL_MAX, DBL_MAX);
    };
    archive->SerializeDouble(start, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(end, 0.0, -DBL_MAX, DBL_MAX);
    for (WeatherPoint& point : temperaturePoints) {
        serializePoint(point);
    }
    // The gate lives until the function returns, so whatever is serialized after it falls under it
    // too, while the temperature points above stay outside.
    Serializer::VersionGate gate(archive, kCloudPointsVersion);
    for (WeatherPoint& point : cloudPoints) {
        serializePoint(point);
    }
}

} // namespace campaign
