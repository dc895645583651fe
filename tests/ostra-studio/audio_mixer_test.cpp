// What the mixer plays: levels, lengths, wrapping writes, shared buffers and other formats, pumped by the test
// through the null backend.
#include "audio_test_support.h"

#include "kos_audio_gain.h"

#include <cmath>

namespace {

using AudioMixerTest = NullAudioFixture;

// The buffer has 1000 frames and 1500 are pumped, so the last 500 must be silent and the source
// must have stopped by itself.
TEST_F(AudioMixerTest, OnceSourcePlaysItsBufferAtTheSetLevelThenStops) {
    koAudioBuffer* buffer = nullptr;
    ASSERT_EQ(system.CreateAudioBuffer(kStreamAudioParameters, 1000, &buffer), 0);
    const std::vector<int16_t> tone = Ramp(1000, -20000, 40);
    ASSERT_EQ(buffer->EditBuffer(tone.data()), 0);
    koAudioSource* source = nullptr;
    ASSERT_EQ(device->CreateSource(buffer, &source), 0);
    ASSERT_EQ(source->SetVolume(0.5f), 0);
    ASSERT_EQ(source->SetPan(0.0f), 0);
    ASSERT_EQ(source->SetMode(koAudioSource::kModeOnce), 0);

    // Read after both setters because volume and pan each contribute to the attenuation. Taking
    // the gain from the stored hundredths of a decibel gives the test the same rounded level as
    // the mixer, which allows an exact comparison per sample.
    const float gain = koAudioGain::AttenuationToLinear(source->GetAttenuation());
    const std::vector<int16_t> out = Pump(1500);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const long expected = (i < tone.size()) ? std::lrint(tone[i] * gain) : 0;
        ASSERT_EQ(out[i], expected) << i;
    }
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeStopped);
}

TEST_F(AudioMixerTest, WrappedWritesPlayInOrderAndLoop) {
    koAudioSource* source = NewStream(300);
    Write(source, 250, Ramp(100, 1, 1));      // 250..299 then 0..49
    // Playback starts where the write began, so output 0..99 is the ramp across the ring's end.
    // The 200 frames never written follow as silence, and after 300 frames the ramp comes round
    // again.
    ASSERT_TRUE(source->Seek(250));
    ASSERT_EQ(source->SetMode(koAudioSource::kModeLoop), 0);
    const std::vector<int16_t> out = Pump(400);
    for (int32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(out[static_cast<std::size_t>(i)], i + 1);
        ASSERT_EQ(out[static_cast<std::size_t>(i + 300)], i + 1);
    }
    for (int32_t i = 100; i < 300; ++i) {
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0);
    }
}

TEST_F(AudioMixerTest, VoicesShareABufferAndSumWithClipping) {
    koAudioBuffer* buffer = nullptr;
    ASSERT_EQ(system.CreateAudioBuffer(kStreamAudioParameters, 4, &buffer), 0);
    const int16_t values[4] = {100, -100, 20000, -20000};
    ASSERT_EQ(buffer->EditBuffer(values), 0);
    koAudioSource* first = nullptr;
    koAudioSource* second = nullptr;
    ASSERT_EQ(device->CreateSourceFromBuffer(buffer, &first), 0);
    ASSERT_EQ(device->CreateSourceFromBuffer(buffer, &second), 0);
    ASSERT_EQ(first->SetMode(1), 0);
    ASSERT_EQ(second->SetMode(1), 0);
    // Both voices play at full level: 100 + 100 = 200, while 20000 + 20000 = 40000 is limited to
    // 32767 and its negative to -32768. The fifth frame is past the end of both.
    EXPECT_EQ(Pump(5), (std::vector<int16_t>{200, -200, 32767, -32768, 0}));

    // A write into one voice gives it a ring of its own; the buffer and the other voice keep theirs.
    Write(first, 0, {7});
    ASSERT_EQ(first->SetMode(1), 0);
    ASSERT_EQ(second->SetMode(1), 0);
    // The first frame is 7 + 100. The second is still -100 - 100, so the voice's own ring began as
    // a copy of the shared samples and not as silence.
    EXPECT_EQ(Pump(2), (std::vector<int16_t>{107, -200}));
    EXPECT_EQ(reinterpret_cast<const int16_t*>(buffer->GetSamples())[0], 100);
}

TEST_F(AudioMixerTest, OtherFormatsAreDownmixedAndStretched) {
    // 8-bit stereo at half the output rate: each frame is the mean of its channels, played twice.
    koAudioBuffer* buffer = nullptr;
    ASSERT_EQ(system.CreateAudioBuffer({2, 8, 22050}, 2, &buffer), 0);
    // Unsigned 8-bit samples are centred on 128. The first frame averages 10 and 20 to 15, and 15
    // * 256 = 3840; the second averages -40 and 0 to -20, giving -5120.
    const uint8_t frames[4] = {128 + 10, 128 + 20, 128 - 40, 128};
    ASSERT_EQ(buffer->EditBuffer(frames), 0);
    koAudioSource* source = nullptr;
    ASSERT_EQ(device->CreateSourceFromBuffer(buffer, &source), 0);
    ASSERT_EQ(source->SetMode(0), 0);
    EXPECT_EQ(Pump(5), (std::vector<int16_t>{3840, 3840, -5120, -5120, 0}));
}

TEST_F(AudioMixerTest, PanAndSilenceLevels) {
    struct Case {
        float pan;
        float volume;
        float level;
    };
    // At either end the pan gain is 1 but the mono output halves it, giving 0.5. At the centre the
    // pan gain of about 0.7071 applies with no halving. Zero volume must give silence whatever the
    // pan.
    const Case cases[] = {
        {-1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.70715f}, {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        koAudioSource* source = NewStream(8);
        Write(source, 0, std::vector<int16_t>(8, 20000));
        ASSERT_EQ(source->SetPan(c.pan), 0);
        ASSERT_EQ(source->SetVolume(c.volume), 0);
        ASSERT_EQ(source->SetMode(0), 0);
        EXPECT_NEAR(Pump(1)[0], 20000 * c.level, 2.0f) << c.pan << " " << c.volume;
        // One of the eight frames has been played. Without this the voice would go on and add to
        // the next case's output.
        source->Destroy();
    }
}

} // namespace
