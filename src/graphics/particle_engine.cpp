// Money transfers, floating amounts and fireworks. Main thread only.
#include "graphics/particle_engine.h"

#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "app/ui_sounds.h"
#include "graphics/campaign_visualization.h"
#include "graphics/geometry_generator.h"
#include "graphics/instanced_particle_system.h"
#include "graphics/shaders.h"
#include "model_asset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>

namespace {

// Simulates four lists of spring-driven particles and draws them. Transfer splits money into
// packets and starts the floating digits, while AddFireworks only raises counters that Process
// later turns into rockets and then bursts. Process steps each list and drops finished particles,
// delivering money on the way; Render only reads the lists. Packets are handed to the child
// particle systems, sparks go into one generated shape and digits are drawn as models.
// OnInitialize has to run first, as it creates those systems and looks up the models and sounds.
constexpr float kArrivalAge = 5.0f;                // s
constexpr float kArrivalDistanceSquared = 0.0004f; // within 0.02 of the target
constexpr float kNegativeDeliveryDistance = 0.02f; // a deduction is made this far from the start
constexpr float kDamping = 0.6f;
constexpr float kParticleSize = 0.003f;
constexpr float kSparkRadius = 0.001f;
constexpr float kSparkSag = 0.005f; // world units per second of burst age
constexpr float kDigitSpacing = 0.0035f;
constexpr float kDigitScale = 0.4f;
constexpr float kDigitRise = 0.04f;
constexpr int32_t kShapeLayer = 72;
constexpr int32_t kDigitLayer = 99;
constexpr int32_t kSystemLayers[2] = {100, 110};
constexpr int32_t kMoneySoundGroup = 7;
constexpr int kPositiveColor = 11; // palette entries
constexpr int kNegativeColor = 7;

float Random(float range) {
    return koMath::UniformRandom(range);
}

float DistanceSquared3(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// 0 farther than 0.04 from the target, 1 closer than 0.02.
float ArrivalFade(const ParticleEngine::Particle& p) {
    const float distance = std::sqrt(DistanceSquared3(p.motion.position, p.motion.target));
    // At a distance of 0.03 this gives (0.03 - 0.04) / -0.02 = 0.5. It reaches 1 at the distance
    // where HasArrived turns true, so a particle that arrives by distance is already invisible
    // when it is removed.
    return std::clamp((distance - 0.04f) / -0.02f, 0.0f, 1.0f);
}

koMath::Vector PositionOf(const ParticleEngine::Particle& p) {
    return {p.motion.position[0], p.motion.position[1], p.motion.position[2], p.motion.position[3]};
}

// Motion from point with the given velocity toward target, at a random frequency of 0.2 to 0.5 Hz.
SpringFollower2d::Settings Motion(koMath::Vector point, float vx, float vy, float frequency) {
    // The frequency is the caller's: amounts pass a fixed 0.2, the others add a random part. The
    // target is not set here, so each caller follows Configure with SetTarget.
    SpringFollower2d::Settings settings;
    settings.position[0] = point.x;
    settings.position[1] = point.y;
    settings.position[2] = point.z;
    settings.position[3] = point.w;
    settings.velocity[0] = vx;
    settings.velocity[1] = vy;
    settings.frequency = frequency;
    settings.damping = kDamping;
    return settings;
}

void SetTarget(SpringFollower2d* motion, koMath::Vector target) {
    motion->target[0] = target.x;
    motion->target[1] = target.y;
    motion->target[2] = target.z;
    motion->target[3] = target.w;
}

void AddCircle(GeometryGenerator& geometry, float x, float y, koMath::Vector color) {
    geometry.GenerateCircle({x, y, kSparkRadius, 0.0005f, 0.03141593f, 0.7853982f, color});
}

koMath::Vector Times(koMath::Vector a, const koMath::Vector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

} // namespace

// ---- Particles ----

bool ParticleEngine::Particle::HasArrived() const {
    // The age limit ends a flight that never settles near its target, so a packet's money is
    // delivered after five seconds at the latest.
    return age >= kArrivalAge || DistanceSquared3(motion.position, motion.target) < kArrivalDistanceSquared;
}

void ParticleEngine::Particle::Step(float dt) {
    motion.Update(dt);
    age += dt;
}

// Rings j = 0..8 at polar angle (j + 0.5) pi / 9, each with as many points as its circumference holds at a
// spacing of sqrt(pi) / 5: 104 points in all.
const std::vector<koMath::Vector>& ParticleEngine::GetSparkDirections() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<koMath::Vector> directions = [] {
        std::vector<koMath::Vector> table;
        const double pi = std::numbers::pi;
        const int rings = static_cast<int>(std::round(5.0 * std::sqrt(pi)));
        for (int j = 0; j < rings; ++j) {
            const double theta = (j + 0.5) * pi / rings;
            // The middle ring (j = 4) has sin = 1 and gets round(17.72) = 18 points; the first, at
            // 10 degrees, gets round(3.08) = 3.
            const int n = static_cast<int>(std::round(std::sin(theta) * 2.0 * pi / 0.3544908));
            for (int k = 0; k < n; ++k) {
                const double phi = 2.0 * pi * k / n;
                // The depth component, cos(theta), is left out. Rings near the poles therefore
                // appear as small circles, and rings j and 8 - j fall on the same radius.
                table.push_back({static_cast<float>(std::cos(phi) * std::sin(theta)),
                                 static_cast<float>(std::sin(phi) * std::sin(theta)), 0.0f, 0.0f});
            }
        }
        return table;
    }();
    return directions;
}

std::vector<int32_t> ParticleEngine::AmountDigits(double amount) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // NaN is handled before the cast, which would be undefined for it. The 64-bit type lets the
    // most negative int32 value be negated below without overflow.
    const int64_t value = std::isnan(amount) ? 0 : static_cast<int64_t>(std::clamp(std::trunc(amount), kLow, kHigh));
    std::vector<int32_t> digits;
    int64_t rest = (value < 0) ? -value : value;
    // Runs at least once so that 0 yields one digit. For -305.7 the value is -305 and the result
    // is 5, 0, 3, kMinusSign.
    do {
        digits.push_back(static_cast<int32_t>(rest % 10));
        rest /= 10;
    } while (rest > 0);
    if (value < 0) {
        digits.push_back(kMinusSign);
    }
    return digits;
}

// ---- Set-up ----

void ParticleEngine::OnInitialize() {
    obasic::AssetManager& assets = app->GetAssets();
    for (int32_t digit = 0; digit < 10; ++digit) {
        digitModels[digit] = assets.GetModelAsset("TextNum" + std::to_string(digit));
    }
    // The dash sits at index kMinusSign, so RenderDigits can use each digit entry directly as an
    // index.
    digitModels[kMinusSign] = assets.GetModelAsset("TextNumDash");
    showTimer = 0.0f;
    const obasic::ModelAsset* coin = assets.GetModelAsset("Coin");
    const obasic::ModelAsset* bill = assets.GetModelAsset("Bill");
    // A set is a pair of systems on the same layer; the set passed to Transfer thus picks layer
    // 100 or 110.
    for (int set = 0; set < 2; ++set) {
        coinSystems[set] = AddChild<vnh::InstancedParticleSystem>();
        coinSystems[set]->SetBuffers(&app->instanceBuffer, coin);
        coinSystems[set]->ParticleLayer = kSystemLayers[set];
        billSystems[set] = AddChild<vnh::InstancedParticleSystem>();
        billSystems[set]->SetBuffers(&app->instanceBuffer, bill);
        billSystems[set]->ParticleLayer = kSystemLayers[set];
    }
    const char* bangs[3] = {"Fireworks_01", "Fireworks_02", "Fireworks_03"};
    for (int i = 0; i < 3; ++i) {
        bangSounds[i] = assets.GetAudioAsset(bangs[i]);
    }
}

// ---- Transfers ----

void ParticleEngine::Transfer(koMath::Vector from, koMath::Vector to, double amount, int32_t set, bool sound) {
    // An infinite amount would leave an infinite excess on the first packet, which would carry it
    // into the balance.
    if (!std::isfinite(amount)) {
        return;
    }
    // Too small for a packet: the fraction goes straight to the balance, without digits or sound.
    if (std::fabs(amount) < 1.0) {
        DeliverFunds(amount);
        return;
    }
    SpawnAmount(from, amount, sound);
    const double sign = (amount < 0.0) ? -1.0 : 1.0;
    const koMath::Vector start = (amount < 0.0) ? to : from;
    const koMath::Vector destination = (amount < 0.0) ? from : to;
    set = std::clamp(set, 0, 1);
    // The cap limits the number of packets, not the money. For 5030, shown is 5000 and excess 30:
    // the first bill carries 80, the next 98 carry 50 each, and five coins carry the last 50,
    // which makes 104 packets.
    double shown = std::min(std::fabs(amount), kLargestShownAmount);
    double excess = std::fabs(amount) - shown;
    // The strict comparison leaves up to 50 for coins. 125.5 becomes two bills and then coins of
    // 10, 10 and 5.5.
    while (shown > kBillValue) {
        SpawnTransfer(start, destination, sign * (kBillValue + excess), 0, set);
        shown -= kBillValue;
        excess = 0.0;
    }
    while (shown > 0.0) {
        SpawnTransfer(start, destination, sign * (std::min(shown, kCoinValue) + excess), 1, set);
        shown = (shown <= kCoinValue) ? 0.0 : shown - kCoinValue;
        excess = 0.0;
    }
}

void ParticleEngine::CancelTransferAmounts() {
    for (TransferParticle& p : transfers) {
        // DeliverFunds ignores zero, so the packets finish their flight without touching the
        // balance.
        p.amount = 0.0;
    }
}

void ParticleEngine::SpawnTransfer(koMath::Vector start, koMath::Vector destination, double amount, int32_t kind,
                                   int32_t set) {
    // A heading from the full circle and a speed of 0.05 to 0.07 scatter the packets of one
    // transfer before the spring pulls them to their common destination.
    const float theta = Random(2.0f * std::numbers::pi_v<float>);
    const float speed = (5.0f + Random(2.0f)) * 0.01f;
    TransferParticle& p = transfers.emplace_front();
    p.motion.Configure(Motion(start, speed * std::cos(theta), speed * std::sin(theta), 0.2f + Random(0.3f)));
    SetTarget(&p.motion, destination);
    // Read after Configure has placed the particle; ProcessTransfers measures a deduction's
    // departure from here.
    p.referencePoint = PositionOf(p);
    p.kind = kind;
    p.amount = amount;
    p.system = (kind == 1) ? coinSystems[set] : billSystems[set];
}

void ParticleEngine::SpawnAmount(koMath::Vector point, double amount, bool sound) {
    // Comes before the limit below, so the sound plays even when no further digits are shown.
    if (sound && interfaceSounds != nullptr && soundPlayer != nullptr) {
        interfaceSounds->Play(kMoneySoundGroup, 1.0f, false, *soundPlayer);
    }
    if (amountCount >= kMaxAmountParticles) {
        return;
    }
    AmountParticle& p = amounts.emplace_front();
    // forward_list has no size, so this count must change with every insertion and removal.
    ++amountCount;
    p.motion.Configure(Motion(point, 0.0f, 0.0f, 0.2f));
    // The target is 0.04 above the start and arrival counts from 0.02, so the digits climb about
    // half the way, fading as they go.
    SetTarget(&p.motion, {point.x, point.y + kDigitRise, point.z, point.w});
    p.digits = AmountDigits(amount);
}

void ParticleEngine::DeliverFunds(double amount) {
    // Without a visualization the amount is dropped, and the packet still counts as delivered.
    if (visualization != nullptr && amount != 0.0) {
        visualization->AddDisplayedFunds(amount);
    }
}

// A deduction is made once, as soon as its packet has left its start (the money is spent when it goes); a gain
// when its packet lands. A packet that lands before it got that far delivers on landing.
void ParticleEngine::ProcessTransfers(float dt) {
    // remove_if calls the predicate once per element, so stepping inside it advances each packet
    // exactly once.
    transfers.remove_if([&](TransferParticle& p) {
        p.Step(dt);
        if (p.amount < 0.0) {
            const koMath::Vector d = PositionOf(p) - p.referencePoint;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w) >= kNegativeDeliveryDistance) {
                DeliverFunds(p.amount);
                // Zeroed so that the delivery on landing adds nothing more.
                p.amount = 0.0;
            }
        }
        if (!p.HasArrived()) {
            return false;
        }
        DeliverFunds(p.amount);
        return true;
    });
}

// ---- Fireworks ----

void ParticleEngine::AddFireworks(int32_t smallShows, int32_t largeShows) {
    auto add = [](int32_t* pending, int32_t count) {
        // Summed in 64 bits and capped at the int32 maximum, so repeated calls cannot wrap the
        // counter to a negative value.
        const int64_t sum = static_cast<int64_t>(*pending) + std::max(count, 0);
        *pending = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    };
    add(&pendingSmallShows, smallShows);
    add(&pendingLargeShows, largeShows);
}

void ParticleEngine::ProcessShows(float dt) {
    // The timer stands still while nothing is queued. After the last show it is left at zero or
    // below, so a show queued later starts on the next call.
    if (pendingSmallShows <= 0 && pendingLargeShows <= 0) {
        return;
    }
    showTimer -= dt;
    if (showTimer > 0.0f) {
        return;
    }
    // Small shows go first. With two small and one large queued, they start about 0, 3 and 6
    // seconds after the first.
    if (pendingSmallShows >= 1) {
        --pendingSmallShows;
        LaunchShow(std::rand() % 3 + 3);
    } else {
        // The early return guarantees that a large show is pending when no small one is.
        --pendingLargeShows;
        LaunchShow(std::rand() % 3 + 12);
    }
    if (pendingSmallShows > 0 || pendingLargeShows > 0) {
        showTimer = kShowInterval;
    }
}

void ParticleEngine::LaunchShow(int32_t rocketCount) {
    const koMath::Vector point =
        (visualization != nullptr) ? visualization->GetCityViewOrigin() : koMath::Vector{0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < rocketCount; ++i) {
        LaunchRocket(point);
    }
}

void ParticleEngine::LaunchRocket(koMath::Vector point) {
    // Between 45 and 135 degrees, so rockets always climb.
    const float angle = std::numbers::pi_v<float> / 4.0f + Random(std::numbers::pi_v<float> / 2.0f);
    const float speed = (5.0f + Random(2.0f)) * 0.01f;
    const float vx = speed * std::cos(angle);
    const float vy = speed * std::sin(angle);
    FireworkStartParticle& p = rockets.emplace_front();
    p.motion.Configure(Motion(point, vx, vy, 0.2f + Random(0.3f)));
    // The target lies two seconds of launch velocity ahead, 0.10 to 0.14 units away.
    SetTarget(&p.motion, {point.x + 2.0f * vx, point.y + 2.0f * vy, point.z, point.w});
    const int c = std::rand() % 7;
    // The bits of c + 1, from 1 to 7, choose the bright channels: bit 0 red, bit 1 green, bit 2
    // blue. It is never 0, so at least one channel is bright. For c = 4 the bits are 101, giving
    // red and blue of 0.7 to 0.9 and green of 0.1 to 0.3.
    p.color.x = Random(0.2f) + ((c % 2 == 1) ? 0.1f : 0.7f);
    p.color.y = Random(0.2f) + (((c + 1) & 2) != 0 ? 0.7f : 0.1f);
    p.color.z = Random(0.2f) + (((c + 1) & 4) != 0 ? 0.7f : 0.1f);
    // RenderShapes adds the fading opacity to this, for the rocket and for the burst that inherits
    // the colour.
    p.color.w = 0.0f;
}

// Rockets fly at twice the frame's pace; one that has arrived bursts with a bang.
void ParticleEngine::ProcessRockets(float dt) {
    rockets.remove_if([&](FireworkStartParticle& rocket) {
        rocket.Step(dt);
        // A second step of dt unless the first one arrived. The age advances twice as well, so the
        // five-second limit is reached after 2.5 seconds of frame time.
        if (!rocket.HasArrived()) {
            rocket.Step(dt);
        }
        if (!rocket.HasArrived()) {
            return false;
        }
        const float radius = (1.0f + Random(4.0f)) * 0.01f;
        FireworkParticle& burst = bursts.emplace_front();
        burst.color = rocket.color;
        burst.centre = PositionOf(rocket);
        // Here the spring moves a radius, not a point: lane x grows from 0 toward 0.01 to 0.05,
        // while centre holds the place of the burst.
        burst.motion.Configure(Motion({0.0f, 0.0f, 0.0f, 0.0f}, radius, 0.0f, 0.2f + Random(0.3f)));
        SetTarget(&burst.motion, {radius, 0.0f, 0.0f, 0.0f});
        obasic::AudioAsset* bang = bangSounds[std::rand() % 3];
        if (soundPlayer != nullptr) {
            soundPlayer->Play(bang, 1.0f, false);
        }
        return true;
    });
}

void ParticleEngine::Process(float dt) {
    // Shows come before rockets and rockets before bursts, so whatever one stage spawns is already
    // stepped by the next in the same call.
    ProcessTransfers(dt);
    amounts.remove_if([&](AmountParticle& p) {
        p.Step(dt);
        // Tested once, so that the count and the removal cannot disagree.
        const bool arrived = p.HasArrived();
        amountCount -= arrived ? 1 : 0;
        return arrived;
    });
    ProcessShows(dt);
    ProcessRockets(dt);
    bursts.remove_if([&](FireworkParticle& p) {
        // Age decides here, not HasArrived: a ring with a target radius below 0.02 would count as
        // arrived from the start.
        if (p.age > kBurstLifetime) {
            return true;
        }
        p.Step(dt);
        return false;
    });
}

// ---- Drawing ----

void ParticleEngine::Render() {
    if (app->GetGeometryGenerator() == nullptr) {
        return;
    }
    RenderShapes();
    RenderDigits();
}

// Coins and bills go to their systems; rockets and sparks are small circles in one shape.
void ParticleEngine::RenderShapes() {
    GeometryGenerator& geometry = *app->GetGeometryGenerator();
    geometry.StartShape();
    for (const TransferParticle& p : transfers) {
        if (p.system == nullptr) {
            continue;
        }
        // Zero takes the negative colour, so a deduction keeps its colour after its amount has
        // been delivered and cleared.
        const koMath::Vector tint = app->GetColor(p.amount > 0.0 ? kPositiveColor : kNegativeColor);
        const koMath::Vector color = Times({1.0f, 1.0f, 1.0f, 0.5f * (1.0f - ArrivalFade(p))}, tint);
        const koMath::Vector position = PositionOf(p);
        // The system applies its world matrix when it draws, so the world position is first taken
        // into its local space; w = 1 makes it a point.
        p.system->AddParticle(p.system->transform.WorldToLocal({position.x, position.y, position.z, 1.0f}),
                              kParticleSize, color);
    }
    for (const FireworkStartParticle& p : rockets) {
        AddCircle(geometry, p.motion.position[0], p.motion.position[1],
                  {p.color.x, p.color.y, p.color.z, p.color.w + 0.9f * (1.0f - ArrivalFade(p))});
    }
    for (const FireworkParticle& p : bursts) {
        const float radius = p.motion.position[0];
        // Falls linearly from 0.9 to 0, for example 0.45 at 1.5 s. The clamp covers a burst that
        // has just passed its lifetime and is removed on the next Process.
        const float alpha = 0.9f * (1.0f - std::clamp(p.age / kBurstLifetime, 0.0f, 1.0f));
        const koMath::Vector color = {p.color.x, p.color.y, p.color.z, p.color.w + alpha};
        for (const koMath::Vector& d : GetSparkDirections()) {
            // All sparks sink together by the same amount, which reaches 0.015 after 3 s.
            AddCircle(geometry, p.centre.x + radius * d.x, p.centre.y + radius * d.y - kSparkSag * p.age, color);
        }
    }
    const ShapeRange range = geometry.EndShape();
    if (range.indexCount > 0) {
        app->shaders.SetModeC(1.0f);
        app->DrawModel(range.firstIndex, range.baseVertex, range.indexCount, kShapeLayer);
        // Put back so that the digits drawn next do not inherit the mode.
        app->shaders.SetModeC(0.0f);
    }
}

// Each digit is a model, the most significant leftmost, centred on the particle.
void ParticleEngine::RenderDigits() {
    Shaders& shaders = app->shaders;
    for (const AmountParticle& p : amounts) {
        // AmountDigits puts the sign last, so looking at the final entry is enough.
        const bool negative = !p.digits.empty() && p.digits.back() == kMinusSign;
        const koMath::Vector tint = app->GetColor(negative ? kNegativeColor : kPositiveColor);
        const koMath::Vector color = Times({1.0f, 1.0f, 1.0f, 0.5f * (1.0f - ArrivalFade(p))}, tint);
        shaders.SetBaseColor(color.x, color.y, color.z, color.w);
        const float n = static_cast<float>(p.digits.size());
        for (size_t i = 0; i < p.digits.size(); ++i) {
            const obasic::ModelAsset* model = digitModels[static_cast<size_t>(p.digits[i])];
            // Offsets depend on the index alone, so a missing model leaves a gap and the other
            // digits stay in place.
            if (model == nullptr) {
                continue;
            }
            // With three entries the offsets are +0.0035, 0 and -0.0035 for i = 0, 1, 2, which
            // puts the units on the right. A minus sign counts as an entry and ends up leftmost.
            const float offset = ((n - 1.0f) / 2.0f - static_cast<float>(i)) * kDigitSpacing;
            const koMath::Matrix placement =
                koMath::MatMult(koMath::TranslationTransform(
                                    {p.motion.position[0] + offset, p.motion.position[1], p.motion.position[2], 0.0f}),
                                koMath::ScaleTransform({kDigitScale, kDigitScale, kDigitScale, 1.0f}));
            shaders.SetObjectTransform(placement);
            app->engine.DrawModel(app->shaders.GetMainStageFlags(), model, kDigitLayer);
        }
    }
}
