// The campaign's money and fireworks: coins and bills that fly from one screen point to another and deliver their
// amount to the displayed balance when they land, the amount floating up as digits at the source, and firework
// rockets launched from the city that burst into rings of sparks with a bang. Particle positions are world
// coordinates; the engine's own transform is not used. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "simulation/followers.h"

#include <array>
#include <cstdint>
#include <forward_list>
#include <vector>

class CampaignVisualization;
class SoundEffectPlayer;
struct UiSounds;
namespace obasic {
class AudioAsset;
class ModelAsset;
} // namespace obasic
namespace vnh {
class InstancedParticleSystem;
}

class ParticleEngine : public GameObject {
public:
    static constexpr int32_t kMinusSign = 10; // digit entry of a negative amount
    static constexpr int32_t kMaxAmountParticles = 10;
    static constexpr double kLargestShownAmount = 5000.0; // the rest rides on the first packet
    static constexpr double kBillValue = 50.0;
    static constexpr double kCoinValue = 10.0;
    static constexpr float kShowInterval = 3.0f;  // s between two shows
    static constexpr float kBurstLifetime = 3.0f; // s

    // Position, velocity and target of a particle, with its age.
    struct Particle {
        // Five seconds old, or within 0.02 of the target.
        bool HasArrived() const;
        void Step(float dt);

        SpringFollower2d motion;
        koMath::Vector referencePoint = {0.0f, 0.0f, 0.0f, 1.0f}; // where a transfer started
        float age = 0.0f;                                         // s
    };
    struct TransferParticle : Particle {
        vnh::InstancedParticleSystem* system = nullptr; // the coin or bill system drawing it
        int32_t kind = 0;                               // 0 bill, 1 coin
        double amount = 0.0;                            // money still to deliver
    };
    struct AmountParticle : Particle {
        std::vector<int32_t> digits; // least significant first, then kMinusSign for a negative amount
    };
    struct FireworkStartParticle : Particle {
        koMath::Vector color;
    };
    struct FireworkParticle : Particle {
        koMath::Vector color;
        koMath::Vector centre; // motion lane x is the ring radius
    };

    // The spark directions of a burst: rings spread evenly over a sphere seen from the front (x, y).
    static const std::vector<koMath::Vector>& GetSparkDirections();
    // The decimal digits of the integer part of amount, clamped to the int32 range, least significant first,
    // followed by kMinusSign when it is negative.
    static std::vector<int32_t> AmountDigits(double amount);

    // Flies amount from `from` to `to` (from `to` to `from` when negative) as bills and coins of set 0 or 1 and
    // shows the amount as digits at `from`; each packet adds its part to the displayed funds once. Less than 1 in
    // size is added at once. A non-finite amount is ignored.
    void Transfer(koMath::Vector from, koMath::Vector to, double amount, int32_t set, bool sound);
    // The packets in flight keep flying but deliver nothing.
    void CancelTransferAmounts();
    // Queues shows of 3 to 5 and of 12 to 14 rockets; negative counts add nothing.
    void AddFireworks(int32_t smallShows, int32_t largeShows);

    void OnInitialize() override;
    void Process(float dt) override;
    void Render() override;

    size_t GetAmountParticleCount() const { return amountCount; }

    std::array<const obasic::ModelAsset*, 11> digitModels = {}; // "TextNum0".."TextNum9", "TextNumDash"
    int32_t pendingSmallShows = 0;
    int32_t pendingLargeShows = 0;
    float showTimer = 0.0f;                                        // s until the next show may start
    std::array<vnh::InstancedParticleSystem*, 2> coinSystems = {}; // layers 100 and 110
    std::array<vnh::InstancedParticleSystem*, 2> billSystems = {};
    std::array<obasic::AudioAsset*, 3> bangSounds = {};
    std::forward_list<TransferParticle> transfers; // newest first
    std::forward_list<AmountParticle> amounts;
    std::forward_list<FireworkParticle> bursts;
    std::forward_list<FireworkStartParticle> rockets;
    CampaignVisualization* visualization = nullptr; // set by the creator; receives the delivered money
    // Where the sounds go; set by the creator, silent while null.
    SoundEffectPlayer* soundPlayer = nullptr;
    UiSounds* interfaceSounds = nullptr;

private:
    void SpawnTransfer(koMath::Vector start, koMath::Vector destination, double amount, int32_t kind, int32_t set);
    void SpawnAmount(koMath::Vector point, double amount, bool sound);
    void LaunchShow(int32_t rocketCount);
    void LaunchRocket(koMath::Vector point);
    void DeliverFunds(double amount);
    void ProcessTransfers(float dt);
    void ProcessShows(float dt);
    void ProcessRockets(float dt);
    void RenderShapes();
    void RenderDigits();

    size_t amountCount = 0;
};
