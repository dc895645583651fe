// Synthesiser: response windowing and quality, input rings, rendering and clamping, output ring, worker.
#include "simulation/synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "simulation/engine_room_impulse_response.h"

namespace {

// Feeds a five-channel synthesiser frame by frame, renders it and checks the 16-bit samples that
// come out. A test builds a synthesiser around a chosen impulse response, writes frames, runs a
// pass and drains the output ring in one read. The pass runs either inline on the calling thread
// or on the worker, where BeginPass hands over what was written so far and EndPass waits for the
// result. The input holds 44100 frames, one second, and one pass renders at most 270 of them; the
// expected counts follow from these two numbers.
std::unique_ptr<Synthesizer> MakeSynthesizer(const std::vector<int16_t>& response) {
    auto synth = std::make_unique<Synthesizer>();
    synth->levelerTarget = 0.15f;
    synth->levelerMaximumGain = 1.0f;
    synth->levelerMinimumGain = 0.0001f;
    synth->Initialize(5, 44100, 44100, 44100);
    synth->LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
    return synth;
}

// Writes one sample to each of the five channels, so that all input rings advance together.
// Channel 2 is the fade that scales the frame, and channel 3 is held at 0 in these tests.
void WriteFrame(Synthesizer* synth, double c0, double c1, double fade, double c4) {
    synth->WriteInput(c0, 0);
    synth->WriteInput(c1, 1);
    synth->WriteInput(fade, 2);
    synth->WriteInput(0.0, 3);
    synth->WriteInput(c4, 4);
}

std::vector<int16_t> Drain(Synthesizer* synth) {
    // Room for the whole ring, so one read takes everything waiting; the resize then trims the
    // vector to the count actually read.
    std::vector<int16_t> out(Synthesizer::kOutputRingSize);
    // Starts at 1 so that the check for 0 shows that ReadOutput wrote the flag.
    uint8_t flag = 1;
    out.resize(synth->ReadOutput(static_cast<int32_t>(out.size()), out.data(), &flag));
    EXPECT_EQ(flag, 0);
    return out;
}

TEST(EngineRoomImpulseResponse, HasItsEnergyEarlyAndADirectTap) {
    const auto h = EngineRoomImpulseResponse();
    ASSERT_EQ(h.size(), static_cast<size_t>(kEngineRoomImpulseResponseLength));
    double total = 0.0, first4000 = 0.0, first10000 = 0.0;
    for (size_t n = 0; n < h.size(); ++n) {
        const double e = static_cast<double>(h[n]) * h[n];
        total += e;
        first4000 += n < 4000 ? e : 0.0;
        first10000 += n < 10000 ? e : 0.0;
    }
    EXPECT_NE(h[0], 0);
    // The first 4000 samples must hold between 88 and 92 percent of the energy, so a shortened
    // convolution still keeps most of the room's sound.
    EXPECT_NEAR(first4000 / total, 0.90, 0.02);
    EXPECT_GE(first10000 / total, 0.99);
    // A second call must give the same response as the first.
    EXPECT_EQ(EngineRoomImpulseResponse()[12345], h[12345]);
}

// The length is the quality's share of 44444 taps, held between 1 and the full length: 0.25 gives
// 11111, while 1e-5 would give 0.44 of a tap and is raised to 1. NaN also ends at 1 and 7.0 at the
// full length.
TEST(Synthesizer, QualityChoosesTheConvolutionLength) {
    const auto table = EngineRoomImpulseResponse();
    auto synth = MakeSynthesizer(std::vector<int16_t>(table.begin(), table.end()));
    struct Case {
        double quality;
        int32_t length;
    };
    for (const Case c : {Case{1.0, 44444}, Case{0.5, 22222}, Case{0.25, 11111}, Case{0.0, 1}, Case{1e-5, 1},
                         Case{-3.0, 1}, Case{NAN, 1}, Case{7.0, 44444}}) {
        synth->SetAudioQuality(c.quality);
        EXPECT_EQ(synth->ConvolutionLength(), c.length) << c.quality;
    }
}

TEST(Synthesizer, ResponsesWithoutEnergyOrSamplesStayFinite) {
    // Silent response, an empty one, and a one-tap convolution of a response whose first sample is 0.
    const std::vector<std::vector<int16_t>> responses = {std::vector<int16_t>(500, 0), {}, {0, 1000, -1000}};
    for (const auto& response : responses) {
        auto synth = MakeSynthesizer(response);
        // Quality 0 leaves a single tap, so the third response is reduced to its leading 0 and has
        // no energy left to scale by.
        synth->SetAudioQuality(0.0);
        for (int32_t n = 0; n < 270; ++n) {
            WriteFrame(synth.get(), 0.01 * std::sin(n * 0.1), 0.0, 1.0, 0.0);
        }
        synth->RenderPassInline();
        const std::vector<int16_t> out = Drain(synth.get());
        ASSERT_EQ(out.size(), 270u);
        // The last output is input 206, since channel 0 comes out 63 samples late. That input is
        // 0.01 * sin(20.6), near a crest, so a zero here cannot be a zero crossing of the sine.
        EXPECT_NE(out.back(), 0) << "a unit tap passes the sound instead of NaN or silence";
    }
}

TEST(Synthesizer, FullInputRingDropsItsOldestSample) {
    auto synth = MakeSynthesizer({32767});
    // Fills the ring exactly. The loud sample goes in first, on channel 4, which is not held back
    // by the leveler's 63 samples and would therefore show at out[0] if it were still there.
    for (int32_t n = 0; n < 44100; ++n) {
        WriteFrame(synth.get(), 0.0, 0.0, 1.0, n == 0 ? 0.9 : 0.0);
    }
    EXPECT_EQ(synth->FreeInput(), 0);
    EXPECT_NEAR(synth->BufferedInputSeconds(), 1.0, 1e-12);
    // One frame more than the ring holds: the write succeeds by giving up the oldest frame.
    WriteFrame(synth.get(), 0.0, 0.0, 1.0, 0.0);
    synth->RenderPassInline();
    const std::vector<int16_t> out = Drain(synth.get());
    // A pass stops at 270 samples although 44100 are waiting.
    ASSERT_EQ(out.size(), 270u);
    EXPECT_EQ(out[0], 0) << "the loud first sample was dropped";
}

TEST(Synthesizer, RendersFadeSilenceClampAndSymmetricRounding) {
    auto synth = MakeSynthesizer({32767});
    // With the mix at 0 the room's response stays out of the result, so each output depends on its
    // own input alone and can be computed by hand.
    synth->SetConvolutionMix(0.0f);
    const double levels[] = {0.0004, 0.01, 0.03};
    WriteFrame(synth.get(), 0.0, 0.0, 0.0, 0.5); // fade 0: silent
    for (double level : levels) {
        WriteFrame(synth.get(), 0.0, 0.0, 1.0, level);
        WriteFrame(synth.get(), 0.0, 0.0, 1.0, -level);
    }
    WriteFrame(synth.get(), 0.0, 0.0, 1.0, 100.0);  // tanh saturates to 32767: kept clear of the marker
    WriteFrame(synth.get(), 0.0, 0.0, 1.0, -100.0); // -32767, never -32768
    synth->RenderPassInline();
    const std::vector<int16_t> out = Drain(synth.get());
    // One faded frame, three pairs of opposite levels and two extremes.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(out[1 + 2 * i], 0);
        EXPECT_EQ(out[1 + 2 * i], -out[2 + 2 * i]) << "halves round away from zero on both sides";
        // The expected curve is tanh(5 * level) * 32767. For 0.0004 that is 65.53, which becomes
        // 66, and -66 for the negative twin; the tolerance is the half step lost in rounding.
        EXPECT_NEAR(out[1 + 2 * i], std::tanh(levels[i] * 5.0) * 32767.0, 0.5 + 1e-3);
    }
    EXPECT_EQ(out[7], 32766);
    EXPECT_EQ(out[8], -32767);
    // A single frame with fade 0 among nine does not make the pass silent.
    EXPECT_FALSE(synth->IsSilent());
}

TEST(Synthesizer, OneSampleBeyondTheFloatRangeLeavesTheStreamAudible) {
    // A value no float can hold, one that is not a number, and two that are finite floats but overflow in the
    // room's sums: the signal after them must still be heard.
    struct Case {
        double first, second;
    };
    for (const Case c : {Case{1e39, 0.0}, Case{NAN, 0.0}, Case{3e38, 3e38}}) {
        const auto table = EngineRoomImpulseResponse();
        // The response is longer than the 270 samples rendered, so a bad first sample kept in the
        // convolution's history would spoil every later output of the pass.
        auto synth = MakeSynthesizer(std::vector<int16_t>(table.begin(), table.begin() + 2000));
        WriteFrame(synth.get(), c.first, c.second, 1.0, 0.0);
        for (int32_t n = 1; n < 270; ++n) {
            WriteFrame(synth.get(), 0.01 * std::sin(n * 0.1), 0.0, 1.0, 0.0);
        }
        synth->RenderPassInline();
        const std::vector<int16_t> out = Drain(synth.get());
        ASSERT_EQ(out.size(), 270u);
        int32_t peak = 0;
        // Looks well past the 63-sample delay, where the ordinary sine must be back.
        for (size_t n = 200; n < out.size(); ++n) {
            peak = std::max(peak, std::abs(static_cast<int32_t>(out[n])));
        }
        // Zeros in place of the sine would also be finite, so the test asks for a real level.
        EXPECT_GT(peak, 100) << c.first << ", " << c.second;
    }
}

TEST(Synthesizer, SilentFlagFollowsTheFadeChannel) {
    auto synth = MakeSynthesizer({32767});
    WriteFrame(synth.get(), 0.3, 0.3, 0.0, 0.0);
    synth->RenderPassInline();
    EXPECT_TRUE(synth->IsSilent());
    // A silent frame still yields a sample: the braces make a vector of one element with value 0,
    // not an empty one.
    EXPECT_EQ(Drain(synth.get()), std::vector<int16_t>{0});
}

TEST(Synthesizer, FirstSamplesAreHeldByTheLevelerDelay) {
    auto synth = MakeSynthesizer({32767});
    for (int32_t n = 0; n < 100; ++n) {
        WriteFrame(synth.get(), 0.5, 0.0, 1.0, 0.0);
    }
    synth->RenderPassInline();
    const std::vector<int16_t> out = Drain(synth.get());
    ASSERT_EQ(out.size(), 100u);
    // Channel 0 passes through the leveler, so input 0 appears at output 63 and the outputs before
    // it are zeros.
    for (int32_t n = 0; n < 63; ++n) {
        EXPECT_EQ(out[n], 0) << n;
    }
    EXPECT_NE(out[63], 0);
}

TEST(Synthesizer, OutputSlotMappingIsABijection) {
    std::set<uint32_t> slots;
    for (uint32_t n = 0; n < Synthesizer::kOutputRingSize; ++n) {
        slots.insert(SynthesizerOutputSlot(n));
    }
    // As many different slots as numbers means that no two samples in the ring share a slot.
    EXPECT_EQ(slots.size(), Synthesizer::kOutputRingSize);
    // Only the low 16 bits choose the slot. The ring's 65536 slots divide the range of a 32-bit
    // counter evenly, so the counter can wrap to 0 without a jump in the sequence.
    EXPECT_EQ(SynthesizerOutputSlot(0xFFFFFFFFu), SynthesizerOutputSlot(0xFFFFu));
}

TEST(Synthesizer, StopsRenderingWhileTheOutputRingIsFull) {
    auto synth = MakeSynthesizer({32767});
    // 65536 / 256 = 256 passes fill the ring; the loop runs one more, whose 256 samples find no
    // room and stay in the input.
    const int32_t passes = Synthesizer::kOutputRingSize / 256;
    for (int32_t pass = 0; pass < passes + 1; ++pass) {
        for (int32_t n = 0; n < 256; ++n) {
            WriteFrame(synth.get(), 0.0, 0.0, 1.0, 0.001);
        }
        synth->RenderPassInline();
    }
    EXPECT_NEAR(synth->BufferedOutputSeconds(), 65536.0 / 44100.0, 1e-12);
    int16_t one[1];
    EXPECT_EQ(synth->ReadOutput(1, one, nullptr), 1);
    synth->RenderPassInline(); // the 256 held back are still waiting: one slot frees, one sample renders
    EXPECT_NEAR(synth->BufferedOutputSeconds(), 65536.0 / 44100.0, 1e-12);
}

TEST(Synthesizer, ThreadedWorkerMatchesInlineRenderingAndStopsCleanly) {
    const auto table = EngineRoomImpulseResponse();
    const std::vector<int16_t> response(table.begin(), table.begin() + 3000);
    auto threaded = MakeSynthesizer(response);
    auto inlined = MakeSynthesizer(response);
    threaded->StartWorker();
    std::vector<int16_t> a, b;
    for (int32_t pass = 0; pass < 20; ++pass) {
        threaded->BeginPass(); // hands over the previous pass's samples while the next ones are written
        // 270 frames are as many as one pass takes, so neither synthesiser builds up a backlog.
        for (int32_t n = 0; n < 270; ++n) {
            const double t = (pass * 270 + n) / 44100.0;
            for (Synthesizer* synth : {threaded.get(), inlined.get()}) {
                WriteFrame(synth, 0.2 * std::sin(2 * M_PI * 220 * t), 0.1 * std::sin(2 * M_PI * 97 * t), 1.0, 0.0);
            }
        }
        // The drain must come after EndPass; before it the worker may still be rendering.
        threaded->EndPass();
        for (int16_t s : Drain(threaded.get())) {
            a.push_back(s);
        }
        inlined->RenderPassInline();
    }
    // The worker runs one pass behind, as each BeginPass comes before the writing. This extra pass
    // fetches the last 270 samples, without which a would hold 5130 instead of 5400.
    threaded->BeginPass();
    threaded->EndPass();
    for (int16_t s : Drain(threaded.get())) {
        a.push_back(s);
    }
    // The inline samples were left to collect, since 5400 fit easily in the ring.
    b = Drain(inlined.get());
    EXPECT_EQ(a.size(), 20u * 270u);
    // Compared sample for sample: where a pass runs must not change a single bit of the output.
    EXPECT_EQ(a, b);
    EXPECT_GT(threaded->SmoothedWorkerLoad(), 0.0);

    threaded->StopWorker();
    WriteFrame(threaded.get(), 0.0, 0.0, 1.0, 0.0);
    threaded->BeginPass(); // both return at once once the worker has stopped
    threaded->EndPass();
    EXPECT_EQ(threaded->BufferedInputSeconds(), 1.0 / 44100.0) << "nothing was handed to a stopped worker";
}

// A stop posted while the worker is just taking a pass request must not be lost (the join would never return).
TEST(Synthesizer, ThreadedStopRightAfterAPassRequestAlwaysEnds) {
    auto synth = MakeSynthesizer({32767});
    for (int32_t round = 0; round < 300; ++round) {
        synth->StartWorker();
        WriteFrame(synth.get(), 0.1, 0.0, 1.0, 0.0);
        // No EndPass follows, so the stop may arrive before, during or after the worker's pass.
        // Many rounds vary that timing.
        synth->BeginPass();
        synth->StopWorker();
    }
    // An upper bound, because a stop may overtake the pass that was asked for.
    EXPECT_LE(Drain(synth.get()).size(), 300u);
}

// Thousands of back-to-back hand-offs, each a wake-up the other thread may be just about to sleep through, with
// stops at every phase of a pass: a lost wake-up leaves a pass end or the join waiting for ever.
TEST(Synthesizer, ThreadedHandOffsNeverLoseAWakeUp) {
    auto synth = MakeSynthesizer({32767});
    uint64_t written = 0;
    for (int32_t round = 0; round < 10; ++round) {
        synth->StartWorker();
        for (int32_t pass = 0; pass < 200; ++pass) {
            // Written before BeginPass, so this frame belongs to the pass that starts now.
            WriteFrame(synth.get(), 0.1, 0.0, 1.0, 0.0);
            ++written;
            synth->BeginPass();
            synth->EndPass();
            Drain(synth.get());
        }
        synth->BeginPass(); // a pass asked for and never waited on: the stop must still end the worker
        synth->StopWorker();
        synth->EndPass(); // returns at once: the worker is gone
    }
    EXPECT_EQ(synth->BufferedInputSeconds(), 0.0) << written << " samples all handed over";
}

} // namespace
