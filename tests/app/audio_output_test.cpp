// The engine sound's output stream with a scripted device, host and clock: conversions, the start at the latency
// target, the latency controller, gap bridging, empty updates and device changes.
#include "app/audio_output.h"

#include <gtest/gtest.h>

#include "audio_test_doubles.h"
#include "kos_null_audio_device.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The reference results are computed in 128 bits because the plain product can overflow 64 bits,
// as UINT64_MAX * 44100 does. Both conversions round down: 441 samples are exactly 10,000,000 ns,
// while 440 give 9,977,324 and drop the fraction.
TEST(AudioOutputTime, SampleAndNanosecondConversionsAreExact) {
    const uint64_t counts[] = {0, 1, 440, 441, 44100, 44101, (1ull << 33) + 17, UINT64_MAX / 10'000'000};
    for (uint64_t samples : counts) {
        const unsigned __int128 ns = static_cast<unsigned __int128>(samples) * 1'000'000'000u / 44100u;
        EXPECT_EQ(NanosecondsFromSamples(samples), static_cast<uint64_t>(ns)) << samples;
    }
    // 22,675 and 22,676 ns straddle the length of one sample: times 44100 / 1e9 they give 0.99997
    // and 1.00001, so the results must be 0 and 1.
    const uint64_t times[] = {0, 22'675, 22'676, 10'000'000, 999'999'999, 1'000'000'000, UINT64_MAX};
    for (uint64_t ns : times) {
        const unsigned __int128 samples = static_cast<unsigned __int128>(ns) * 44100u / 1'000'000'000u;
        EXPECT_EQ(SamplesFromNanoseconds(ns), static_cast<uint64_t>(samples)) << ns;
    }
}

// Runs the output on one thread, with the test playing the simulation's part through Pass(). The
// output is declared last, so it is destroyed first, while the clock, host and device it was given
// still exist.
class AudioOutputTest : public ::testing::Test {
protected:
    void Start(double latencySeconds, koAudioDevice* withDevice) {
        output.SetLatencyTarget(latencySeconds);
        output.Initialize(&host, withDevice, &clock);
    }
    // One simulation pass: n new samples, clock and update.
    int32_t Pass(int32_t n, bool lagging = false) {
        // Samples add up in the host until Update() reads them. A pending source is taken before
        // the clock and the update, so both already work with the new one; the threaded test below
        // keeps the same order.
        host.available += n;
        output.ApplyPendingSource();
        output.UpdateClock();
        return output.Update(lagging);
    }
    // The clock stands still here, so only the amount written decides when playback starts. With a
    // target of 0.1 s, or 4410 samples, that takes 17 passes and leaves 4590 written.
    void FillUntilPlaying() {
        while (!output.IsPlaying()) {
            Pass(270);
        }
    }

    HandClock clock;
    ScriptedHost host;
    ScriptedDevice device;
    AudioOutput output;
};

TEST_F(AudioOutputTest, PlaybackStartsOnceTheLatencyTargetIsCommitted) {
    Start(0.2, &device);
    ScriptedSource* source = device.Latest();
    ASSERT_NE(source, nullptr);
    // 0.2 s are 8820 samples. After 32 passes 8640 are written and the source must still be
    // stopped; the 33rd pass crosses the target with 8910.
    while (output.GetWrittenSamples() + 270 < 8820) {
        Pass(270);
        ASSERT_FALSE(output.IsPlaying()) << output.GetWrittenSamples();
        ASSERT_EQ(source->mode, koAudioSource::kModeStopped);
    }
    Pass(270);
    EXPECT_TRUE(output.IsPlaying());
    EXPECT_EQ(output.GetWrittenSamples(), 8910u);
    EXPECT_EQ(source->mode, koAudioSource::kModeLoop);
    // The ring holds one second, so a stream position maps to a device position modulo 44100.
    EXPECT_EQ(source->seekedTo, static_cast<int32_t>(SamplesFromNanoseconds(output.GetAudioClockNs()) % 44100));
    // The 4096 samples after the device's write cursor are the stream as written.
    for (int32_t i = 0; i < AudioOutput::kDeviceWriteSamples; ++i) {
        // Seeking the scripted source moves only its play cursor, so the write cursor is still at
        // 512. The range compared ends at 4608, well inside the 8910 samples written, and needs no
        // wrap.
        ASSERT_EQ(source->buffer[static_cast<size_t>(source->write + i)], Sine(source->write + i)) << i;
    }
}

// Each case gets its own output and host, so no controller state carries over. The host reports a
// sample time at a fixed distance from the output's audio clock, which holds the latency error
// constant whatever speed is set.
TEST_F(AudioOutputTest, LatencyErrorSetsTheSpeedFactor) {
    struct Case {
        double errorSeconds; // target minus queued sound
        double speed;
    };
    // The expected speeds follow 1 + 4 * error, limited to 0 to 2: an error of 0.125 s gives 1.5,
    // and 1.0 s would give 5 but stops at 2.
    const Case cases[] = {{0.25, 2.0}, {-0.25, 0.0}, {0.0, 1.0}, {0.125, 1.5}, {1.0, 2.0}};
    for (const Case& c : cases) {
        AudioOutput fresh;
        ScriptedHost scripted;
        scripted.followed = &fresh;
        scripted.latencyNs = std::llround((0.2 - c.errorSeconds) * 1e9);
        fresh.SetLatencyTarget(0.2);
        fresh.Initialize(&scripted, nullptr, &clock); // no device: the stream runs on the clock
        while (!fresh.IsPlaying()) {
            scripted.available += 270;
            fresh.Update(false);
        }
        // Two seconds pass in 1 ms steps with clock updates alone, so the speed is read after the
        // controller has settled to within the tolerance.
        for (int32_t ms = 0; ms < 2000; ++ms) {
            clock.now += 1'000'000;
            fresh.UpdateClock();
        }
        EXPECT_NEAR(scripted.speed, c.speed, 1e-6) << "latency error " << c.errorSeconds << " s";
    }
}

TEST_F(AudioOutputTest, StalledDeviceKeepsTheBridgingTailAndCountsOneFault) {
    Start(0.1, &device);
    FillUntilPlaying();
    ScriptedSource* source = device.Latest();
    const SampleRing& ring = output.GetRing();
    // The 540 samples from the write position on are the predicted tail: they are in the ring but
    // not yet counted as written.
    const int32_t end = ring.writePosition;
    std::vector<int16_t> tail(540);
    ring.Read(tail.data(), end, 540);
    int32_t nonZero = 0;
    for (int16_t s : tail) {
        nonZero += s != 0;
    }
    EXPECT_GT(nonZero, 400) << "the tail continues the sine";

    // The device has caught up with the writer: it is playing the tail.
    source->play = (end + 44100 - 10) % 44100;
    // With the write position at 4590 the play cursor is at 4580 and the write cursor at 5092,
    // already past the end of the committed stream.
    source->write = (source->play + 512) % 44100;
    const int64_t firstNew = host.next;
    // The return value counts the bridging samples, not the 270 new ones. The new sound goes
    // behind the tail, so the write position moves by 540 + 270 = 810.
    EXPECT_EQ(Pass(270), 540) << "the tail joins the stream and moves the simulated clock";
    EXPECT_EQ(output.GetFaults(), 1);
    for (int32_t i = 0; i < 540; ++i) {
        ASSERT_EQ(ring[end + i], tail[static_cast<size_t>(i)]) << i;
    }
    for (int32_t i = 0; i < 270; ++i) {
        ASSERT_EQ(ring[end + 540 + i], Sine(firstNew + i)) << i;
    }
    EXPECT_EQ(ring.writePosition, (end + 810) % 44100);

    source->play = (ring.writePosition + 44100 - 5) % 44100; // still starved
    source->write = (source->play + 512) % 44100;
    Pass(270);
    EXPECT_EQ(output.GetFaults(), 1) << "one stall, one fault";
    Pass(270, true);
    EXPECT_EQ(output.GetFaults(), 2) << "every lagging pass counts";
}

TEST_F(AudioOutputTest, UpdateWithoutSamplesCommitsNothing) {
    Start(0.1, &device);
    FillUntilPlaying();
    ScriptedSource* source = device.Latest();
    const int32_t position = output.GetRing().writePosition;
    const uint64_t written = output.GetWrittenSamples();
    // The scripted source counts only locks that succeed, so an unchanged count shows that nothing
    // was written to the device.
    const int32_t locks = source->locks;
    EXPECT_EQ(Pass(0), 0);
    EXPECT_EQ(output.GetQueuedThisUpdate(), 0);
    EXPECT_EQ(output.GetRing().writePosition, position);
    EXPECT_EQ(output.GetWrittenSamples(), written);
    EXPECT_EQ(source->locks, locks) << "the device is left alone";

    source->lockFails = true; // a failed lock still advances the ring
    Pass(270);
    EXPECT_EQ(output.GetLockErrors(), 1);
    EXPECT_EQ(output.GetRing().writePosition, (position + 270) % 44100);
}

// A device change has two steps: SetDevice() requests deletion of the old source, and
// ApplyPendingSource() on the simulation's side stops and acknowledges it. The scripted devices
// own their sources for the whole test, so the old ones can still be inspected.
TEST_F(AudioOutputTest, DeviceChangeCarriesTheStreamAndLossReleasesTheSource) {
    Start(0.1, &device);
    FillUntilPlaying();
    for (int32_t i = 0; i < 10; ++i) {
        // 270 samples last about 6.12 ms, so steps of 6 ms keep the clock just behind the writer.
        clock.now += 6'000'000;
        Pass(270);
    }
    ScriptedSource* first = device.Latest();
    ScriptedDevice second;
    EXPECT_EQ(output.SetDevice(&second), 0);
    EXPECT_TRUE(first->IsDeletionRequested());
    EXPECT_FALSE(first->IsReleaseAcknowledged()) << "still in use until the simulation thread takes the change";
    output.ApplyPendingSource();
    EXPECT_TRUE(first->IsReleaseAcknowledged());
    EXPECT_EQ(first->mode, koAudioSource::kModeStopped);
    ScriptedSource* next = second.Latest();
    EXPECT_EQ(output.GetSource(), next);
    EXPECT_EQ(next->mode, koAudioSource::kModeLoop);
    EXPECT_EQ(next->seekedTo, static_cast<int32_t>(SamplesFromNanoseconds(output.GetAudioClockNs()) % 44100));
    std::vector<int16_t> whole(44100);
    output.GetRing().Read(whole.data(), 0, 44100);
    EXPECT_EQ(next->buffer, whole) << "the new source starts with the whole ring";

    EXPECT_EQ(output.SetDevice(nullptr), 0); // the device is lost
    EXPECT_TRUE(next->IsDeletionRequested());
    EXPECT_FALSE(next->IsReleaseAcknowledged());
    // This also detaches the output from the second device, which goes out of scope before the
    // fixture's output does.
    output.ApplyPendingSource();
    EXPECT_TRUE(next->IsReleaseAcknowledged());
    EXPECT_EQ(output.GetSource(), nullptr);
    const uint64_t written = output.GetWrittenSamples();
    clock.now += 6'000'000;
    Pass(270);
    EXPECT_EQ(output.GetWrittenSamples(), written + 270) << "the stream runs on without a device";
}

// With the platform's own device list the lost device frees the source only after the simulation thread let go.
TEST(AudioOutputDevice, LostDeviceFreesTheSourceOnlyAfterTheHandOver) {
    koNullAudioSystem system{1};
    koAudioDevice* device = nullptr;
    ASSERT_EQ(system.EnumerateDevices(), 0);
    ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &device), 0);
    HandClock clock;
    ScriptedHost host;
    AudioOutput output;
    output.Initialize(&host, device, &clock);
    // Initialize() creates the source at once, without waiting for a simulation pass.
    ASSERT_EQ(device->GetSourceCount(), 1);
    output.SetDevice(nullptr);
    // Update() frees only sources whose release has been acknowledged, so this first call must
    // leave the count at 1.
    system.Update();
    EXPECT_EQ(device->GetSourceCount(), 1) << "the simulation thread may still be writing to it";
    output.ApplyPendingSource();
    system.Update();
    EXPECT_EQ(device->GetSourceCount(), 0);
    EXPECT_EQ(output.SetDevice(device), 0); // it comes back
    output.ApplyPendingSource();
    // Release() lets go of the source itself, with no further pass needed; the next Update() can
    // then free it.
    output.Release();
    system.Update();
    EXPECT_EQ(device->GetSourceCount(), 0) << "released at shutdown";
}

} // namespace

namespace {

// The main thread follows devices coming and going and frees released sources while the simulation thread
// streams: every source is freed only after the simulation thread let it go (ASan and TSan watch this).
TEST(AudioOutputDevice, ThreadedDeviceChangesWhileStreaming) {
    koNullAudioSystem system{2};
    ASSERT_EQ(system.EnumerateDevices(), 0);
    koAudioDevice* devices[2] = {system.GetAudioDevice(0), system.GetAudioDevice(1)};
    for (koAudioDevice* device : devices) {
        ASSERT_EQ(system.ConnectDevice(device, nullptr), 0);
    }
    ScriptedHost host;
    AudioOutput output;
    // 0.02 s are 882 samples, reached in the fourth pass, so the device changes soon meet a stream
    // that is playing.
    output.SetLatencyTarget(0.02);
    output.Initialize(&host, devices[0]);

    std::atomic<bool> running{true};
    std::atomic<int32_t> passes{0};
    std::thread simulation([&] {
        while (running.load(std::memory_order_relaxed)) {
            host.available += 270;
            output.ApplyPendingSource();
            output.UpdateClock();
            output.Update(false);
            passes.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    std::vector<int16_t> out(512);
    // The list covers a switch, a loss and a return, and its wrap-around sets devices[1] twice
    // running. The 60 rounds end on devices[1], which leaves a source for Release() to give up.
    koAudioDevice* const sequence[] = {devices[1], nullptr, devices[0], devices[1], nullptr, devices[1]};
    for (int32_t round = 0; round < 60; ++round) {
        EXPECT_EQ(output.SetDevice(sequence[round % 6]), 0);
        const int32_t seen = passes.load();
        // One more pass is not enough: it may have been past ApplyPendingSource() when the change
        // was made. The second pass must have begun after it.
        while (passes.load() < seen + 2) {
            std::this_thread::yield(); // the simulation thread takes the change at its next pass
        }
        for (koAudioDevice* device : devices) {
            static_cast<koNullAudioDevice*>(device)->Pump(out.data(), 512);
        }
        system.Update();
    }
    // The thread is joined before Release(), so no pass can be using the source when it is let go.
    running.store(false);
    simulation.join();
    output.Release();
    system.Update();
    EXPECT_EQ(devices[0]->GetSourceCount() + devices[1]->GetSourceCount(), 0) << "every source freed in the end";
}

} // namespace
