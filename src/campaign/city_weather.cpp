// Town weather and demand: temperature and cloud curves over the five-day window, the residents' demand and
// the 24-hour demand history. Simulation thread; every function here is a closed formula without allocation
// (the samplers append to the caller's vector).
#include "campaign/city_state.h"

#include <cmath>
#include <limits>

#include "app/random_generator.h"

namespace campaign {

namespace {

constexpr double kComfortK = 294.15; // 21 C: neither heating nor cooling

// Smooth run from P to Q while P.time <= t < Q.time, else 0.
double Interpolate(const WeatherPoint& p, double t, const WeatherPoint& q) {
    if (!(t >= p.time && t < q.time)) {
        return 0.0;
    }
    const double s = SmoothStep((t - p.time) / (q.time - p.time));
    return s * q.value + (1.0 - s) * p.value;
}

// Temperature of season k (0 spring, 1 summer, 2 fall, 3 winter) at t: yesterday's 15:00 through today's 05:30
// and 15:00 to tomorrow's 05:30, from the day records 1..3 that contain t.
double SeasonValue(const std::array<DayWeather, 5>& days, int32_t k, double t) {
    const int32_t pointSeason = (k + 3) % 4; // the points run summer, fall, winter, spring
    double sum = 0.0;
    for (int32_t r = 1; r <= 3; ++r) {
        if (!(days[r].start <= t && t < days[r].end)) {
            continue;
        }
        sum += Interpolate(days[r - 1].Day(pointSeason), t, days[r].Night(pointSeason)) +
               Interpolate(days[r].Night(pointSeason), t, days[r].Day(pointSeason)) +
               Interpolate(days[r].Day(pointSeason), t, days[r + 1].Night(pointSeason));
    }
    return sum;
}

} // namespace

void CityState::KeepWeatherWindow(RandomGenerator* random) {
    if (clock >= days[1].start && clock < days[1].end) {
        return;
    }
    for (int32_t i = 0; i < 4; ++i) {
        days[i] = days[i + 1];
    }
    days[4].Generate(days[3].end, days[3].end + DayWeather::kDaySeconds, random);
}

double CityState::AmbientTemperature(double t) const {
    // Outside the window the curve has no data: use the nearest moment it covers.
    const double first = days[1].start;
    const double last = std::nextafter(days[3].end, -std::numeric_limits<double>::infinity());
    if (!(t >= first)) {
        t = first;
    } else if (t > last) {
        t = last;
    }
    const double m = summerBlend;
    const double x = SeasonPosition(t) * (1.0 - m) + m;
    const double i = std::floor(x);
    const double f = SmoothStep((x - i - 0.25) * 2.0);
    const int32_t season = static_cast<int32_t>(i) & 3;
    const double blended = (1.0 - f) * SeasonValue(days, season, t) + f * SeasonValue(days, (season + 1) & 3, t);
    return blended * (1.05 * m + (1.0 - m));
}

double CityState::CloudLevel(double t) const {
    double sum = 0.0;
    for (int32_t r = 1; r <= 3; ++r) {
        if (!(days[r].start <= t && t < days[r].end)) {
            continue;
        }
        sum += Interpolate(days[r - 1].cloudPoints[1], t, days[r].cloudPoints[0]) +
               Interpolate(days[r].cloudPoints[0], t, days[r].cloudPoints[1]) +
               Interpolate(days[r].cloudPoints[1], t, days[r + 1].cloudPoints[0]);
    }
    return sum;
}

double CityState::EnergyDemand(double t, double residents, double temperatureK) const {
    const double warm = Clamp01(std::max(0.0, temperatureK - kComfortK) / 29.0);
    const double f = 1.1 * SmoothStep(warm);
    const double g = SmoothStep((f - 0.5) * 2.0);
    const double cooling = (1.0 - g + 0.5 * g) * 0.9 * f * f * 5000.0;
    const double cold = Clamp01(std::max(0.0, kComfortK - temperatureK) / 71.0);
    const double heating = (1.3 * cold) * (1.3 * cold) * 3000.0;
    // Activity: 0 until 03:00, rising to 1 at 13:00, 1 until 17:00, falling to 0 at 23:00.
    const double m = HourOfDay(t) * 3600.0;
    const double activity =
        m > 61200.0 ? 1.0 - SmoothStep((m - 61200.0) / 21600.0) : SmoothStep((m - 10800.0) / 36000.0);
    const double perResident = (heating + cooling + 750.0 + 1350.0 * activity) / 3.0;
    return perResident * events.BaseDemandFactor(t) * residents + events.TotalEventDemand(t);
}

void CityState::SampleDemandHistory(int32_t n, std::vector<double>& out) const {
    constexpr int32_t kLast = kHistorySize - 1;
    if (n == 1) {
        out.push_back(demandHistory[(historyHead + kLast) % kHistorySize]);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) / (n - 1) * kLast;
        const double lo = std::floor(a);
        const double hi = std::min(std::ceil(a), static_cast<double>(kLast));
        const double frac = a - lo;
        const double older = demandHistory[(historyHead + static_cast<uint64_t>(lo)) % kHistorySize];
        const double newer = demandHistory[(historyHead + static_cast<uint64_t>(hi)) % kHistorySize];
        out.push_back(older * (1.0 - frac) + newer * frac);
    }
}

void CityState::SampleDemandForecast(int32_t n, double span, std::vector<double>& out, bool useActive) const {
    const double residents = useActive ? activePopulation : population;
    for (int32_t i = 0; i < n; ++i) {
        const double t = n > 1 ? clock + i * span / (n - 1) : clock;
        out.push_back(EnergyDemand(t, residents, AmbientTemperature(t)));
    }
}

void CityState::RecordDemandSample(double step) {
    sampleTimer += step;
    if (sampleTimer >= kHistorySampleSeconds) {
        sampleTimer -= kHistorySampleSeconds;
        demandHistory[historyHead % kHistorySize] = static_cast<float>(demand);
        historyHead = (historyHead + 1) % kHistorySize;
    }
}

} // namespace campaign
