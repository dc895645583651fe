// Noise channels stepped side by side: the same samples as single noise channels, and the same saved bytes.
#include "simulation/noise_channel_bank.h"

#include <gtest/gtest.h>

#include "tests/generator/serializer_round_trip.h"

// Five channels with targets that rise, fall, rest at zero (the filter then holds) and jump, fed different noise
// each; every stage of every channel matches a NoiseChannel fed the same, bit for bit.
TEST(NoiseChannelBank, StepsEveryChannelExactlyAsANoiseChannel) {
    constexpr int kChannels = 5;
    NoiseChannelBank<kChannels> bank;
    NoiseChannel single[kChannels];
    for (int i = 0; i < 3000; ++i) {
        double white[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            const double target[kChannels] = {10.0 + 0.5 * i, 4000.0 - i, i < 1500 ? 0.0 : 200.0,
                                              (i / 100) % 2 == 0 ? 15000.0 : 12.0, 300.0 + 7.0 * (i % 50)};
            bank.target[c] = target[c];
            single[c].SetTarget(target[c]);
            white[c] = ((i * (37 + c)) % 11) / 5.5 - 1.0;
        }
        bank.Step(white);
        for (int c = 0; c < kChannels; ++c) {
            single[c].ProcessWithoutGain(white[c]);
            for (int s = 0; s < 4; ++s) {
                ASSERT_EQ(bank.smootherStage[s][c], single[c].smoother.stage[s]) << i << " " << c << " " << s;
                ASSERT_EQ(bank.noiseStage[s][c], single[c].noiseFilter.stage[s]) << i << " " << c << " " << s;
            }
        }
    }
}

// A channel saves and loads in NoiseChannel's format: a bank's bytes load into a noise channel and back.
TEST(NoiseChannelBank, SavesAChannelInTheNoiseChannelFormat) {
    NoiseChannelBank<2> bank;
    bank.target[0] = 123.0;
    bank.target[1] = 400.0;
    for (int i = 0; i < 200; ++i) {
        const double white[2] = {i % 3 == 0 ? 1.0 : -0.5, i % 5 == 0 ? -1.0 : 0.25};
        bank.Step(white);
    }
    NoiseChannel channel;
    ASSERT_TRUE(gentest::RoundTrip(
        102, [&](Serializer& out) { bank.Serialize(1, &out); }, [&](Serializer& in) { channel.Serialize(&in); }));
    EXPECT_EQ(channel.target, 400.0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(channel.smoother.stage[s], bank.smootherStage[s][1]);
        EXPECT_EQ(channel.noiseFilter.stage[s], bank.noiseStage[s][1]);
    }

    NoiseChannelBank<2> loaded;
    ASSERT_TRUE(gentest::RoundTrip(
        102, [&](Serializer& out) { channel.Serialize(&out); }, [&](Serializer& in) { loaded.Serialize(1, &in); }));
    EXPECT_EQ(loaded.target[1], 400.0);
    EXPECT_EQ(loaded.target[0], 0.0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(loaded.smootherStage[s][1], bank.smootherStage[s][1]);
        EXPECT_EQ(loaded.noiseStage[s][1], bank.noiseStage[s][1]);
    }
}
