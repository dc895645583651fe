// The particle engine without a window: how transfers split into bills and coins and deliver exactly their amount,
// cancelled transfers, the floating digits and their cap, the fireworks' timing and launch point, and a long
// show's use of the shape tessellator and the instance buffer.
#include "instanced_drawing_fixture.h"

#include "graphics/campaign_visualization.h"
#include "graphics/geometry_generator.h"
#include "graphics/instanced_particle_system.h"
#include "graphics/particle_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives a ParticleEngine step by step and reads back its particle lists, its draws and the money
// it pays out. The fixture loads a small model pack, makes an engine on it and swaps in a fake
// balance that logs each delivery. A test then queues transfers or fireworks, advances time with
// Process or Run, and compares the lists with the log. Drawing is a separate step that does not
// advance time, so the tests that check it render explicitly.
constexpr float kFrame = 1.0f / 60.0f;

// Records the money delivered to the displayed balance.
class FakeVisualization : public CampaignVisualization {
public:
    // Each delivery is logged by itself instead of being added to a sum, so a test can tell a
    // packet that paid twice from two packets that paid once.
    void AddDisplayedFunds(double amount) override { deliveries.push_back(amount); }
    koMath::Vector GetCityViewOrigin() override { return cityOrigin; }

    double Total() const {
        double sum = 0.0;
        for (const double d : deliveries) {
            sum += d;
        }
        return sum;
    }

    std::vector<double> deliveries;
    // Lies away from the world origin, so rockets launched from the origin would fail the position
    // check in the fireworks test.
    koMath::Vector cityOrigin = {2.0f, -1.0f, 0.0f, 1.0f};
};

// GCC 12 takes the builder's vector insert, once inlined here, for a copy past a four-byte array (a false alarm).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
// A pack with the engine's models: coin, bill and the digit models, leaving out the digits in `missing`.
std::vector<uint8_t> MoneyPack(const std::string& missing = "") {
    scene_fixtures::CompiledSceneBuilder builder;
    builder.AddMesh("Coin", 4, 40, {0, 1, 2, 0, 2, 3});
    builder.AddMesh("Bill", 4, 40, {0, 1, 2, 0, 2, 3});
    for (char digit = '0'; digit <= '9'; ++digit) {
        // `missing` is a set of characters: "3" drops TextNum3, and "37" would drop two models.
        // The dash is added outside the loop and is always there.
        if (missing.find(digit) == std::string::npos) {
            builder.AddMesh((std::string("TextNum") + digit).c_str(), 3, 40, {0, 1, 2});
        }
    }
    builder.AddMesh("TextNumDash", 3, 40, {0, 1, 2});
    return builder.Bytes();
}
#pragma GCC diagnostic pop

// Needs only begin and end, so it also serves a list type without a size member.
template <class List> size_t CountOf(const List& list) {
    return static_cast<size_t>(std::distance(list.begin(), list.end()));
}

class ParticleEngineTest : public instanced_fixtures::InstancedDrawingTest {
protected:
    void SetUp() override {
        InstancedDrawingTest::SetUp();
        geometry.Allocate(60000, 180000);
    }

    // Loads the models and makes an engine delivering to the fake visualisation.
    void Start(const std::string& missingDigits = "") {
        // The pack goes in before the engine is made, so the models are there when Initialize
        // runs. A digit left out of the pack ends up as a null entry in digitModels.
        LoadPack(MoneyPack(missingDigits));
        NewEngine();
    }
    // Can be called again on models already loaded. The earlier engine stays with the application,
    // but Run steps only the newest one, so packets left in the old one pay nothing more. The fake
    // is set after Initialize, so nothing done there can replace it.
    void NewEngine() {
        engine = new ParticleEngine();
        app.AddObject(engine);
        engine->Initialize(&app);
        engine->visualization = &visualization;
    }

    void Run(float seconds) {
        // The time starts from zero on each call and moves in whole frames, so a run may overshoot
        // by up to a frame: 6 s is about 360 steps.
        for (float t = 0.0f; t < seconds; t += kFrame) {
            engine->Process(kFrame);
        }
    }

    // One frame's drawing: the engine's shapes and digits, then its four systems' instances.
    void RenderFrame() {
        // Both stores are emptied first, so the counts read afterwards belong to this frame alone.
        geometry.Reset();
        app.engine.ClearDrawQueue();
        engine->Render();
        // The set number is the one given as Transfer's fourth argument: 1 selects billSystems[1]
        // and coinSystems[1].
        for (int set = 0; set < 2; ++set) {
            engine->coinSystems[set]->LateRender();
            engine->billSystems[set]->LateRender();
        }
    }

    GeometryGenerator& geometry = app.geometry;
    FakeVisualization visualization;
    ParticleEngine* engine = nullptr; // owned by the application
};

// The split is checked straight after Transfer, before any packet moves. Then 6 s of frames let
// every packet land, and the deliveries are checked by sum and by number.
TEST_F(ParticleEngineTest, TransfersSplitIntoPacketsThatDeliverExactlyTheAmount) {
    const koMath::Vector a = {3.0f, 3.0f, 0.0f, 1.0f};
    const koMath::Vector b = {3.5f, 3.2f, 0.0f, 1.0f};
    struct Case {
        double amount;
        std::vector<double> bills; // in spawning order
        std::vector<double> coins;
        // Least significant digit first, with the minus sign last: -20 gives 0, 2, minus.
        std::vector<int32_t> digits;
    };
    // For 12000: one bill of 7050, 98 bills of 50 (4900) and five coins of 10 (50) add up to the
    // full amount.
    const std::vector<double> fiftyBills(98, 50.0);
    std::vector<double> bigBills = {7050.0};
    bigBills.insert(bigBills.end(), fiftyBills.begin(), fiftyBills.end());
    const Case cases[] = {
        {0.5, {}, {}, {}},
        {137.0, {50, 50}, {10, 10, 10, 7}, {7, 3, 1}},
        {12000.0, bigBills, {10, 10, 10, 10, 10}, {0, 0, 0, 2, 1}},
        {-20.0, {}, {-10, -10}, {0, 2, ParticleEngine::kMinusSign}},
        {1.25, {}, {1.25}, {1}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        NewEngine();
        visualization.deliveries.clear();
        engine->Transfer(a, b, c.amount, 1, false);

        std::vector<double> bills;
        std::vector<double> coins;
        for (const ParticleEngine::TransferParticle& p : engine->transfers) {
            std::vector<double>& packets = (p.kind == 0) ? bills : coins;
            packets.insert(packets.begin(), p.amount); // the list holds the newest first
            EXPECT_EQ(p.system, p.kind == 0 ? engine->billSystems[1] : engine->coinSystems[1]);
            // Money flows from the payer: B for a negative amount.
            const koMath::Vector start = (c.amount < 0.0) ? b : a;
            const koMath::Vector end = (c.amount < 0.0) ? a : b;
            EXPECT_EQ(p.motion.position[0], start.x);
            EXPECT_EQ(p.motion.target[0], end.x);
        }
        EXPECT_EQ(bills, c.bills);
        EXPECT_EQ(coins, c.coins);
        // Only the 0.5 case gets here: too small for a packet or digits, it must have been paid
        // within Transfer itself, since no frame has run yet.
        if (c.digits.empty()) {
            EXPECT_TRUE(engine->amounts.empty());
            EXPECT_EQ(visualization.deliveries, std::vector<double>{c.amount});
        } else {
            ASSERT_EQ(CountOf(engine->amounts), 1u);
            EXPECT_EQ(engine->amounts.front().digits, c.digits);
        }

        Run(6.0f);
        EXPECT_TRUE(engine->transfers.empty());
        EXPECT_TRUE(engine->amounts.empty());
        EXPECT_DOUBLE_EQ(visualization.Total(), c.amount);
        // One delivery for each packet, so 99 + 5 = 104 for 12000. The lower bound of 1 covers
        // 0.5, which has no packets but is still paid once.
        EXPECT_EQ(visualization.deliveries.size(), std::max<size_t>(c.bills.size() + c.coins.size(), 1));
    }
}

TEST_F(ParticleEngineTest, ADeductionIsMadeOnceWhenItsPacketHasLeftItsStart) {
    Start();
    // Far from the world origin: a deduction measured from there would be made at once.
    engine->Transfer({3.0f, 3.0f, 0.0f, 1.0f}, {3.5f, 3.0f, 0.0f, 1.0f}, -20.0, 0, false);
    // After a single frame the coins are still within 0.02 of B, so nothing may be deducted yet.
    engine->Process(kFrame);
    EXPECT_TRUE(visualization.deliveries.empty());
    Run(1.0f); // both coins are well past 0.02 from B, and far from A
    EXPECT_EQ(visualization.deliveries, (std::vector<double>{-10.0, -10.0}));
    // A packet that has paid flies on with an amount of 0, which leaves nothing to pay a second
    // time when it lands.
    ASSERT_EQ(CountOf(engine->transfers), 2u);
    for (const ParticleEngine::TransferParticle& p : engine->transfers) {
        EXPECT_EQ(p.amount, 0.0);
    }
    Run(6.0f);
    EXPECT_TRUE(engine->transfers.empty());
    EXPECT_EQ(visualization.Total(), -20.0);

    // A packet that lands before it got 0.02 away still pays, once.
    visualization.deliveries.clear();
    // The whole trip is 0.001, a twentieth of the 0.02 threshold, so the payment has to come from
    // the landing.
    engine->Transfer({0.0f, 0.0f, 0.0f, 1.0f}, {0.001f, 0.0f, 0.0f, 1.0f}, -5.0, 0, false);
    Run(6.0f);
    EXPECT_EQ(visualization.deliveries, std::vector<double>{-5.0});
}

TEST_F(ParticleEngineTest, CancelledPacketsKeepFlyingAndDeliverNothing) {
    Start();
    engine->Transfer({0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, 137.0, 0, false);
    engine->Transfer({0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, -30.0, 0, false);
    // One frame starts the packets moving but leaves the deductions unpaid. Cancelling much later
    // would find money already delivered.
    engine->Process(kFrame);
    engine->CancelTransferAmounts();
    // Six packets from 137 (two bills, four coins) and three coins of -10 from -30: cancelling
    // removes none of them.
    EXPECT_EQ(CountOf(engine->transfers), 9u);
    Run(6.0f);
    EXPECT_TRUE(engine->transfers.empty());
    EXPECT_TRUE(visualization.deliveries.empty());
}

TEST_F(ParticleEngineTest, DigitsAreClampedToTheInt32RangeAndCappedAtTenAmounts) {
    using D = std::vector<int32_t>;
    constexpr int32_t kMinus = ParticleEngine::kMinusSign;
    struct Case {
        double amount;
        D digits;
    };
    // The fraction is cut off, not rounded: 137.9 shows 137. Values beyond the range stop at
    // 2147483647 or -2147483648, and the latter's magnitude does not fit an int32, so a plain
    // negation would overflow. NaN shows a single 0.
    const Case cases[] = {
        {137.9, {7, 3, 1}},
        {-137.9, {7, 3, 1, kMinus}},
        {0.4, {0}},
        {3e10, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
        {-3e10, {8, 4, 6, 3, 8, 4, 7, 4, 1, 2, kMinus}},
        {-std::numeric_limits<double>::infinity(), {8, 4, 6, 3, 8, 4, 7, 4, 1, 2, kMinus}},
        {std::numeric_limits<double>::quiet_NaN(), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(ParticleEngine::AmountDigits(c.amount), c.digits);
    }

    Start();
    const koMath::Vector a = {0.0f, 0.0f, 0.0f, 1.0f};
    const koMath::Vector b = {0.5f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < ParticleEngine::kMaxAmountParticles; ++i) {
        engine->Transfer(a, b, 5.0, 0, false);
    }
    engine->Transfer(a, b, 5.0, 0, false);
    // The eleventh transfer still sends its coin but leaves the number of floating amounts at ten.
    // The reported count and the list's own length must agree.
    EXPECT_EQ(engine->GetAmountParticleCount(), 10u);
    EXPECT_EQ(CountOf(engine->amounts), 10u);
    EXPECT_EQ(CountOf(engine->transfers), 11u);
    // A non-finite amount moves nothing.
    engine->Transfer(a, b, std::numeric_limits<double>::quiet_NaN(), 0, false);
    engine->Transfer(a, b, std::numeric_limits<double>::infinity(), 0, false);
    EXPECT_EQ(CountOf(engine->transfers), 11u);
    Run(6.0f);
    EXPECT_EQ(engine->GetAmountParticleCount(), 0u);
    // Eleven coins of 5: the cap limits the digits, not the money. Had the NaN or the infinity
    // been delivered, the sum could not equal 55.
    EXPECT_EQ(visualization.Total(), 55.0);
}

TEST_F(ParticleEngineTest, DigitsDrawMostSignificantLeftmostAndAMissingModelDrawsNothing) {
    Start("3");
    engine->Transfer({1.0f, 2.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, -137.0, 0, false);
    engine->Render();
    const std::vector<DrawCall> digits = Queued(99);
    // The 7, the 1 and the minus sign; no 3.
    const obasic::ModelAsset* expected[3] = {engine->digitModels[7], engine->digitModels[1],
                                             engine->digitModels[ParticleEngine::kMinusSign]};
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(engine->digitModels[3], nullptr);
    for (size_t i = 0; i < digits.size(); ++i) {
        ASSERT_NE(expected[i], nullptr);
        EXPECT_EQ(digits[i].baseVertex, static_cast<uint32_t>(expected[i]->baseVertex));
    }
    // The minus sign, entry 3 of 4, is drawn last and stands leftmost, at a scale of 0.4.
    const koMath::Matrix& last = shaders.objectData.transform;
    // Four entries centred on x = 1 with a pitch of 0.0035 put the last one 1.5 pitches to the
    // left, at 0.99475. The missing 3 keeps its place; closing the gap would give an offset of one
    // pitch. The centre is A, although a negative amount's packets start at B.
    EXPECT_NEAR(last.rows[0].w, 1.0f - 1.5f * 0.0035f, 1e-6f);
    EXPECT_NEAR(last.rows[1].w, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(last.rows[0].x, 0.4f);
}

TEST_F(ParticleEngineTest, ShowsStartAtOnceThenEveryThreeSecondsFromTheCity) {
    Start();
    engine->AddFireworks(1, 1);
    engine->AddFireworks(-4, 0); // adds nothing
    engine->Process(0.01f);
    // The small show starts in the first step and the large one waits for the next start.
    EXPECT_EQ(engine->pendingSmallShows, 0);
    EXPECT_EQ(engine->pendingLargeShows, 1);
    const size_t small = CountOf(engine->rockets);
    EXPECT_GE(small, 3u);
    EXPECT_LE(small, 5u);
    for (const ParticleEngine::FireworkStartParticle& rocket : engine->rockets) {
        EXPECT_NEAR(rocket.motion.position[0], 2.0f, 0.005f);
        EXPECT_NEAR(rocket.motion.position[1], -1.0f, 0.005f);
        EXPECT_GT(rocket.motion.target[1], -1.0f); // upward
    }
    // Begins at 0.01 to count the step already made, and is shared by both loops, so it follows
    // the engine's time up to and past the 3 s mark.
    float t = 0.01f;
    for (; t < 2.95f; t += 0.01f) {
        engine->Process(0.01f);
    }
    EXPECT_EQ(engine->pendingLargeShows, 1);
    EXPECT_TRUE(engine->rockets.empty()); // rockets fly at twice the pace: burst within 2.5 s
    EXPECT_EQ(CountOf(engine->bursts), small);
    for (; t < 3.05f; t += 0.01f) {
        engine->Process(0.01f);
    }
    EXPECT_EQ(engine->pendingLargeShows, 0);
    EXPECT_GE(CountOf(engine->rockets), 12u);
    EXPECT_LE(CountOf(engine->rockets), 14u);
    Run(6.0f);
    EXPECT_TRUE(engine->rockets.empty());
    EXPECT_TRUE(engine->bursts.empty()); // gone 3 s after bursting
}

TEST_F(ParticleEngineTest, ALongShowWithTransfersStaysWithinTheTessellatorAndInstanceBudgets) {
    Start();
    // Measures one spark on a generator of its own, so the expected index count follows the
    // tessellator. The circle must match the sparks the engine draws, or the equality in the loop
    // fails.
    GeometryGenerator one;
    one.Allocate(1000, 1000);
    one.StartShape();
    one.GenerateCircle({0.0f, 0.0f, 0.001f, 0.0005f, 0.03141593f, 0.7853982f, {1, 1, 1, 1}});
    const int32_t indicesPerSpark = one.EndShape().indexCount;
    const size_t sparksPerBurst = ParticleEngine::GetSparkDirections().size();
    ASSERT_EQ(sparksPerBurst, 104u);

    // Six shows three seconds apart start at about 0, 3, 6, 9, 12 and 15 s, all within the 20 s
    // loop.
    engine->AddFireworks(2, 4);
    for (int frame = 0; frame < 60 * 20; ++frame) {
        if (frame % 60 == 0) {
            engine->Transfer({0.0f, 0.0f, 0.0f, 1.0f}, {0.4f, 0.1f, 0.0f, 1.0f}, 12000.0, frame / 60 % 2, false);
        }
        engine->Process(kFrame);
        // A rocket draws one spark and a burst 104. The floating digits use the pack's models, so
        // they add nothing to the generator's indices.
        const size_t sparks = CountOf(engine->rockets) + CountOf(engine->bursts) * sparksPerBurst;
        RenderFrame();
        ASSERT_EQ(geometry.GetIndexCount(), static_cast<int32_t>(sparks) * indicesPerSpark) << frame;
        ASSERT_LE(geometry.GetVertexCount(), geometry.GetVertexCapacity());
        EXPECT_EQ(instances.GetUsed(), static_cast<int64_t>(CountOf(engine->transfers))) << frame;
        ASSERT_EQ(instances.Flush(&device), 0);
    }
    Run(10.0f);
    EXPECT_EQ(engine->pendingLargeShows, 0);
    EXPECT_TRUE(engine->bursts.empty());
    // One transfer every 60 frames over 1200 frames makes 20.
    EXPECT_DOUBLE_EQ(visualization.Total(), 20 * 12000.0);
}

} // namespace
