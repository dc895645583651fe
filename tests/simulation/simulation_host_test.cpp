// Simulation host with a fake clock: pacing, stalls, simulated time, pause and mode fades, mode swaps, the
// fade channel handed to the synthesiser, the audio output's clock correction and the pacing records a stalled
// main side leaves waiting.
#include "simulation/simulation_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/game_mode.h"
#include "app/game_mode_attached_message.h"
#include "app/game_mode_detached_message.h"
#include "simulation/host_audio_output.h"
#include "simulation/simulation_extension.h"
#include "simulation/synthesizer.h"

namespace {

struct FakeClock : MonotonicClock {
    int64_t NowNanoseconds() override { return now += tick; }
    void WaitNanoseconds(int64_t ns) override {
        now += ns;
        waited += ns;
    }
    int64_t now = 1'000'000'000;
    int64_t tick = 0;   // ns added by every reading
    int64_t waited = 0; // ns the host has waited in all
};

struct FakeAudioOutput : HostAudioOutput {
    void ApplyPendingSource() override {}
    void UpdateClock() override {}
    int32_t Update(bool allow) override {
        updates += 1;
        if (host != nullptr && reading) {
            int16_t samples[270];
            played += host->ReadAudio(270, samples, nullptr);
        }
        return correction;
    }
    AudioOutputFigures GetFigures() const override { return {0.25, 3, 4, 5, 6}; }
    bool HasPlayedOut() const override { return playedOut; }
    SimulationHost* host = nullptr; // reads the synthesiser like the real output when set
    int32_t correction = 0;
    int32_t updates = 0;
    int64_t played = 0;
    bool playedOut = true;
    bool reading = true; // false: a stalled device that takes nothing
};

// Counts the host's calls and writes a fixed value into channels 2 and 4.
struct ProbeExtension : SimulationExtension {
    void BeforePhysicsStep(double dt) override { before += 1; }
    void AfterPhysicsStep() override { after += 1; }
    void RenderAudio(double* channels, const double*) override {
        channels[2] = 7.0; // overwritten by the host's envelope
        channels[4] = level;
    }
    int32_t before = 0;
    int32_t after = 0;
    double level = 0.0;
};

struct ProbeMode : GameMode {
    ProbeMode() : GameMode(0, true) {}
    void Attach(SimulationHost* host) override {
        fadeAtAttach = host->GetModeFade();
        host->AddExtension(&extension);
    }
    void Detach(SimulationHost* host) override { host->RemoveExtension(&extension); }
    ProbeExtension extension;
    double fadeAtAttach = -1.0;
};

class SimulationHostTest : public ::testing::Test {
protected:
    void Build(bool withSound) {
        host = std::make_unique<SimulationHost>();
        host->Initialize(withSound ? &output : nullptr);
        host->SetClock(&clock);
        host->ResetClock();
    }
    void Iterate(int64_t realNs) {
        clock.now += realNs;
        host->RunIteration();
    }
    // The main side: every message the host sent back, in order (the test owns and frees them).
    std::vector<Message*> TakeMessages() {
        host->GetChannel().ConsumeOutput(UINT64_MAX / 2);
        std::vector<Message*> messages;
        while (Message* message = host->GetChannel().InterpolatedOutput().messages.Pop()) {
            messages.push_back(message);
        }
        return messages;
    }
    // Renders the synthesiser's pending input and returns the samples.
    std::vector<int16_t> Render() {
        host->GetSynthesizer()->RenderPassInline();
        std::vector<int16_t> out(1000);
        out.resize(host->ReadAudio(1000, out.data(), nullptr));
        return out;
    }

    FakeClock clock;
    FakeAudioOutput output;
    std::unique_ptr<SimulationHost> host;
};

TEST(SimulatedTime, IsExactInWholeNanoseconds) {
    static_assert(SimulationHost::SimulatedTimeNs(441) == 10'000'000);
    for (uint64_t c : std::vector<uint64_t>{0, 1, 440, 44100, (1ull << 32) + 5, (1ull << 40) + 439, UINT64_MAX}) {
        const unsigned __int128 exact = static_cast<unsigned __int128>(c) * 1'000'000'000u / 44100u;
        EXPECT_EQ(SimulationHost::SimulatedTimeNs(c), static_cast<uint64_t>(exact)) << c;
    }
}

TEST_F(SimulationHostTest, PacingAddsScaledRealTimeCappedAt100Milliseconds) {
    struct Case {
        int64_t elapsedNs;
        double speed;
        uint64_t addedNs;
    };
    const Case cases[] = {
        {999'999, 1.0, 0},                 // under 1 ms: nothing, and the time is not forgotten
        {1'000'000, 1.0, 1'999'999},       // together with the 999,999 ns before
        {2'000'000'000, 1.0, 100'000'000}, // a 2 s gap: only 100 ms
        {10'000'000, 0.5, 5'000'000},      // scaled by the speed factor
        {10'000'000, -1.0, 0},             // a negative or undefined speed factor adds nothing
        {10'000'000, NAN, 0},
    };
    Build(false);
    for (const Case& c : cases) {
        host->SetSpeedFactor(c.speed);
        const uint64_t before = host->GetTargetClock();
        Iterate(c.elapsedNs);
        EXPECT_EQ(host->GetTargetClock() - before, c.addedNs) << c.elapsedNs << " ns at speed " << c.speed;
        EXPECT_LE(host->GetSimulatedTime(), host->GetTargetClock() + SimulationHost::SimulatedTimeNs(270));
    }
}

TEST_F(SimulationHostTest, FullSynthesizerStopsSteppingAndDropsRealTime) {
    Build(true); // no worker: every pass stays in the synthesiser's input
    while (host->GetSynthesizer()->FreeInput() > SimulationHost::kFullThreshold) {
        Iterate(7'000'000);
    }
    const uint64_t target = host->GetTargetClock();
    const uint64_t samples = host->GetSampleCount();
    Iterate(2'000'000'000);
    EXPECT_EQ(host->GetTargetClock(), target);
    EXPECT_EQ(host->GetSampleCount(), samples);

    Render(); // the worker catches up
    host->GetSynthesizer()->RenderPassInline();
    EXPECT_GT(host->GetSynthesizer()->FreeInput(), SimulationHost::kFullThreshold);
    Iterate(2'000'000);
    EXPECT_EQ(host->GetTargetClock(), target + 2'000'000) << "the stalled 2 s are not owed";
}

TEST_F(SimulationHostTest, WaitsBetweenPassesUntilTheNextOneIsDue) {
    Build(true); // no worker: the passes fill the synthesiser's input
    host->SetSpeedFactor(1.0);
    Iterate(20'000'000);
    EXPECT_EQ(host->NanosecondsToNextPass(), 0) << "behind the target: the next pass is due at once";
    while (host->GetSimulatedTime() < host->GetTargetClock()) {
        host->RunIteration();
    }
    const int64_t ahead = static_cast<int64_t>(host->GetSimulatedTime() - host->GetTargetClock());
    ASSERT_GT(ahead, 1'000'000);
    struct Case {
        double speed;
        int64_t sinceUpdateNs;
        int64_t waitNs;
    };
    const int64_t pass = static_cast<int64_t>(SimulationHost::SimulatedTimeNs(270));
    const Case cases[] = {
        {1.0, 0, ahead + 1},               // until the target passes the simulated time
        {1.0, 400'000, ahead + 1 - 400'000}, // less what has passed since the last update
        {2.0, 0, (ahead + 2) / 2},         // a faster clock gets there sooner
        {1000.0, 0, 1'000'000},            // but never before the pacing interval
        {0.1, 0, pass},                    // and never longer than a pass
        {0.0, 0, pass},                    // a stopped clock is looked at again after a pass
    };
    const int64_t updated = clock.now;
    for (const Case& c : cases) {
        host->SetSpeedFactor(c.speed);
        clock.now = updated + c.sinceUpdateNs;
        EXPECT_EQ(host->NanosecondsToNextPass(), c.waitNs) << c.speed << " after " << c.sinceUpdateNs << " ns";
    }

    host->SetSpeedFactor(1.0);
    clock.now = updated;
    const uint64_t samples = host->GetSampleCount();
    host->WaitForNextPass();
    EXPECT_EQ(clock.waited, ahead + 1) << "a timed wait on the clock";
    host->RunIteration();
    EXPECT_EQ(host->GetSampleCount(), samples + 270) << "after which the pass runs";

    while (host->GetSynthesizer()->FreeInput() > SimulationHost::kFullThreshold) {
        Iterate(7'000'000);
    }
    Iterate(50'000'000);
    EXPECT_EQ(host->NanosecondsToNextPass(), 1'000'000) << "a full synthesiser is waited for, not polled";
}

TEST_F(SimulationHostTest, PauseFadesOutIn441SamplesThenOnlyAfterPhysicsStepRuns) {
    Build(false);
    ProbeExtension probe;
    host->AddExtension(&probe);
    host->pausedByApplication = 1;
    host->Advance(440.0 / 44100.0); // 49 steps, 441 samples
    EXPECT_EQ(host->GetSampleCount(), 441u);
    EXPECT_EQ(host->runFade, 0.0);
    EXPECT_EQ(probe.before, 49);
    host->Advance(90.0 / 44100.0); // 10 more steps
    EXPECT_EQ(probe.before, 49);
    EXPECT_EQ(probe.after, 59);
    host->pausedByApplication = 0;
    host->Advance(9.0 / 44100.0); // this step starts at fade 0; the fade rises over its samples
    EXPECT_EQ(probe.before, 49);
    EXPECT_NEAR(host->runFade, 9.0 / 4410.0, 1e-15);
    host->Advance(9.0 / 44100.0);
    EXPECT_EQ(probe.before, 50);
    host->RemoveExtension(&probe);
}

TEST_F(SimulationHostTest, ModeSwapWaitsForSilenceAndReturnsAReplacedPendingMode) {
    Build(false);
    ProbeMode first, second, third;
    host->RequestGameMode(&first);
    ASSERT_TRUE(host->ApplyPendingGameMode()) << "the fade starts at 0";
    for (int32_t i = 0; i < 10; ++i) {
        Iterate(7'000'000);
    }
    EXPECT_GT(host->GetModeFade(), 0.5);
    host->RequestGameMode(&second);
    host->RequestGameMode(&third);
    int32_t refused = 0;
    while (!host->ApplyPendingGameMode()) {
        refused += 1;
        ASSERT_LT(refused, 100);
        Iterate(1'000'000);
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(third.fadeAtAttach, 0.0);
    EXPECT_EQ(host->GetCurrentMode(), &third);
    const int32_t steppedWhileAttached = first.extension.before;
    Iterate(20'000'000);
    EXPECT_EQ(first.extension.before, steppedWhileAttached) << "detached: no longer stepped";
    EXPECT_GT(third.extension.before, 0);

    std::vector<Message*> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 4u);
    auto detachedMode = [](Message* m) { return dynamic_cast<GameModeDetachedMessage*>(m)->mode; };
    EXPECT_EQ(dynamic_cast<GameModeAttachedMessage*>(messages[0])->mode, &first);
    EXPECT_EQ(detachedMode(messages[1]), &second) << "the first pending mode comes back";
    EXPECT_EQ(detachedMode(messages[2]), &first);
    EXPECT_EQ(dynamic_cast<GameModeAttachedMessage*>(messages[3])->mode, &third);
    for (Message* message : messages) {
        delete message;
    }
    host->GetCurrentMode()->Detach(host.get());
}

TEST_F(SimulationHostTest, MessagesAreAppliedAtTheStateTickReachingTheirStamp) {
    struct Flag : Message {
        explicit Flag(int32_t* counter) : applied(counter) {}
        bool ApplySimulationSide(SimulationHost*) override {
            *applied += 1;
            return true;
        }
        int32_t* applied;
    };
    Build(false);
    int32_t applied = 0;
    host->GetChannel().PendingInput().messages.Push(new Flag(&applied));
    host->GetChannel().PublishInput(20'000'000);
    host->Advance(0.010);
    EXPECT_EQ(applied, 0);
    host->Advance(0.010);
    EXPECT_EQ(applied, 1);
    for (Message* message : TakeMessages()) {
        RouteMessage(message, message->ApplyMainSide(nullptr), &host->GetChannel().PendingInput().messages);
    }
    EXPECT_EQ(host->GetChannel().PendingInput().messages.Count(), 0) << "freed after its second side";
}

TEST_F(SimulationHostTest, FadeChannelReachesTheSynthesizerAsCubedFades) {
    // The probe writes level into channel 4 and 7 into channel 2. With no signal on channels 0 and 1 a
    // sample is round(tanh(level * c2 * 5) * 32767), so c2 can be read back from the output.
    Build(true);
    ProbeMode mode;
    host->RequestGameMode(&mode);
    ASSERT_TRUE(host->ApplyPendingGameMode());
    auto fadeChannel = [](int16_t s, double level) { return std::atanh(s / 32767.0) / (5.0 * level); };

    mode.extension.level = 200.0; // mode fade rising from 0 over the first pass, run fade 1
    Iterate(7'000'000);
    std::vector<int16_t> out = Render();
    ASSERT_EQ(out.size(), 270u);
    for (int32_t n = 0; n < 270; ++n) {
        const double m = (n / 9 + 1) / 490.0;
        EXPECT_NEAR(fadeChannel(out[n], 200.0), m * m * m, 3e-8) << n;
    }

    mode.extension.level = 0.1; // mode fade at 1, then a pause: run fade falling every sample
    while (host->GetModeFade() < 1.0) {
        Iterate(7'000'000);
        Render();
    }
    host->pausedByApplication = 1;
    Iterate(7'000'000);
    out = Render();
    for (int32_t n = 0; n < 270; ++n) {
        const double r = std::max(0.0, 1.0 - (n + 1) / 441.0);
        EXPECT_NEAR(fadeChannel(out[n], 0.1), r * r * r, 1e-4) << n;
    }
    host->GetCurrentMode()->Detach(host.get());
    for (Message* message : TakeMessages()) {
        delete message;
    }
}

TEST_F(SimulationHostTest, AudioOutputCorrectionNeverTakesTheSampleCounterBelowZero) {
    Build(true);
    output.correction = -1'000'000;
    Iterate(7'000'000);
    EXPECT_EQ(output.updates, 1);
    EXPECT_EQ(host->GetSampleCount(), 0u);
    output.correction = 100;
    Iterate(7'000'000);
    EXPECT_EQ(host->GetSampleCount(), 270u + 100u);
    host->GetChannel().PublishOutput(0);
    host->GetChannel().ConsumeOutput(UINT64_MAX / 2);
    const PacingRecordRing& pacing = host->GetChannel().InterpolatedOutput().pacing;
    ASSERT_EQ(pacing.Count(), 2);
    EXPECT_EQ(pacing.At(1).audioClockOffset, 0.25);
    EXPECT_EQ(pacing.At(1).audioSamplesCopied, 6.0);
}

// A main side that takes nothing (a frame stalled on a loaded machine, a blocking dialog) makes every publish fail
// once 512 records wait; the pacing records then wait in the pending entry, and only the newest 1024, all the
// main side keeps, may stay there.
TEST_F(SimulationHostTest, AStalledMainSideLeavesOnlyTheNewestPacingRecordsWaiting) {
    Build(true);
    const PacingRecordRing& waiting = host->GetChannel().PendingOutput().pacing;
    for (int32_t pass = 0; pass < 3000; ++pass) {
        Iterate(7'000'000);
        Render(); // the worker keeps up, so every pass runs and adds its record
    }
    EXPECT_EQ(waiting.Count(), HostOutputEntry::kMainSidePacingLimit);
    EXPECT_EQ(waiting.Capacity(), HostOutputEntry::kMainSidePacingLimit);

    host->GetChannel().ConsumeOutput(UINT64_MAX / 2); // the main side resumes
    Iterate(7'000'000);
    host->GetChannel().ConsumeOutput(UINT64_MAX / 2);
    EXPECT_EQ(waiting.Count(), 1) << "the waiting records went out with the first publish; the pass added one";
    EXPECT_EQ(host->GetChannel().InterpolatedOutput().pacing.Count(), HostOutputEntry::kMainSidePacingLimit);
}

TEST_F(SimulationHostTest, ThreadedSimulationWithWorkerAndMainThreadShutsDownInOrder) {
    Build(true);
    const auto table = std::vector<int16_t>(2000, 1000);
    host->GetSynthesizer()->LoadImpulseResponse(table.data(), 2000, 1.0f);
    output.host = host.get();
    ProbeMode mode;
    host->RequestGameMode(&mode);
    ASSERT_TRUE(host->ApplyPendingGameMode());
    mode.extension.level = 0.01;
    host->StartAudioRenderingThread();

    std::atomic<bool> running{true};
    std::thread simulation([&] {
        for (int32_t i = 0; i < 400; ++i) {
            clock.now += 6'200'000;
            host->RunIteration();
        }
        running.store(false);
    });
    // The main thread meanwhile publishes input and takes state, as the frame loop does.
    while (running.load()) {
        const uint64_t target = host->GetTargetClock();
        host->GetChannel().PendingInput().audioQuality = 0.25;
        host->GetChannel().PublishInput(target + 20'000'000);
        host->GetChannel().ConsumeOutput(target > 16'670'000 ? target - 16'670'000 : 0);
        std::this_thread::yield();
    }
    simulation.join();               // the simulation thread first ...
    host->EndAudioRenderingThread(); // ... then the worker
    EXPECT_GT(output.played, 100 * 270);
    EXPECT_GT(host->GetSampleCount(), 300u * 270u);
    host->GetCurrentMode()->Detach(host.get());
    for (Message* message : TakeMessages()) {
        delete message;
    }
}

TEST_F(SimulationHostTest, ThreadedStalledReaderOnlySlowsTheSimulation) {
    // The output reads for 3 s, reads nothing for 6 s, then reads again. The stall fills the synthesiser's
    // output and then its input; once reading resumes the simulation must run on at about real speed.
    Build(true);
    const auto table = std::vector<int16_t>(2000, 1000);
    host->GetSynthesizer()->LoadImpulseResponse(table.data(), 2000, 1.0f);
    output.host = host.get();
    host->StartAudioRenderingThread();
    const auto runFor = [&](int64_t realNs) {
        for (int64_t t = 0; t < realNs; t += 6'200'000) {
            Iterate(6'200'000);
        }
    };
    runFor(3'000'000'000);
    output.reading = false;
    runFor(6'000'000'000);
    const uint64_t stalledAt = host->GetSimulatedTime();
    EXPECT_LT(stalledAt, 7'000'000'000u) << "the stall holds the simulation back";
    output.reading = true;
    runFor(4'000'000'000);
    host->EndAudioRenderingThread();
    EXPECT_GT(host->GetSimulatedTime(), stalledAt + 3'500'000'000u) << "and only slows it";
}

TEST_F(SimulationHostTest, ShutdownFadeEndsWhenSilentOrAfterItsTimeout) {
    Build(true);
    clock.tick = 100'000;
    EXPECT_TRUE(host->FadeOutForShutdown(1'000'000'000));
    EXPECT_EQ(host->runFade, 0.0);

    Build(true); // the worker never runs: the synthesiser is full and the host can no longer step
    while (host->GetSynthesizer()->FreeInput() > SimulationHost::kFullThreshold) {
        Iterate(7'000'000);
    }
    clock.tick = 100'000;
    EXPECT_FALSE(host->FadeOutForShutdown(500'000'000));
    EXPECT_EQ(host->runFade, 1.0);

    Build(true); // faded out, but the device never reports that it has played out
    clock.tick = 100'000;
    output.playedOut = false;
    EXPECT_FALSE(host->FadeOutForShutdown(500'000'000));
}

} // namespace
