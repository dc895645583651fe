// The main thread's exchange with the simulation: the stage rule for messages from either side, the input publish
// with its settings and stamps, the pauses, and the close sequence with the simulation thread.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "app/save_message.h"
#include "mode_rig.h"

namespace {

// Records the sides it ran on, in order, and where it was freed.
struct TraceMessage : Message {
    // The trace belongs to the test and must outlive the message. The two results are only handed
    // back to the exchange, so a test can vary them and watch whether the route changes.
    TraceMessage(std::vector<std::string>* sharedTrace, bool simulationResult, bool mainResult)
        : trace(sharedTrace), simulationReturns(simulationResult), mainReturns(mainResult) {}
    // The flag is set after the last trace entry, so a loop that sees it set knows that the trace
    // is complete.
    ~TraceMessage() override {
        trace->push_back("freed");
        if (freedFlag != nullptr) {
            *freedFlag = true;
        }
    }
    bool ApplySimulationSide(SimulationHost*) override {
        trace->push_back("simulation");
        return simulationReturns;
    }
    bool ApplyMainSide(GameApplication*) override {
        trace->push_back("main");
        return mainReturns;
    }
    std::vector<std::string>* trace;
    bool simulationReturns;
    bool mainReturns;
    bool* freedFlag = nullptr; // set where the message is freed (the trace itself is written on both threads)
};

// The eight rows are both senders with all four pairs of results. The expected order depends on
// the sender alone: the other side runs first, then the maker's side, then the message is freed.
TEST(SimulationExchange, EveryMessageRunsOnceOnEachSideAndIsFreedByItsMaker) {
    struct Case {
        bool fromMain;
        bool simulationResult;
        bool mainResult;
    };
    const Case cases[] = {
        {true, true, true},  {true, false, true},  {true, true, false},  {true, false, false},
        {false, true, true}, {false, false, true}, {false, true, false}, {false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from main " << c.fromMain << ", results " << c.simulationResult << " "
                                        << c.mainResult);
        AppRig rig;
        std::vector<std::string> trace;
        // The exchange frees the message, so the test must neither delete it nor touch it once it
        // has been posted.
        auto* message = new TraceMessage(&trace, c.simulationResult, c.mainResult);
        if (c.fromMain) {
            rig.app.PostToSimulation(message);
        } else {
            // A message made by the simulation starts in the pending output, and Synchronize hands
            // that output over to the main side.
            rig.app.host->GetChannel().PendingOutput().messages.Push(message);
            rig.app.host->Synchronize();
        }
        // No simulation thread runs here. Each round sends input, steps the simulation and pumps
        // the results by hand, which makes every hop happen at a fixed point.
        for (int frame = 0; frame < 4; ++frame) {
            rig.app.SendInput(false);
            rig.Step();
            rig.Pump();
        }
        const std::vector<std::string> expected = c.fromMain ? std::vector<std::string>{"simulation", "main", "freed"}
                                                             : std::vector<std::string>{"main", "simulation", "freed"};
        EXPECT_EQ(trace, expected);
    }
}

TEST(SimulationExchange, InputCarriesClampedSettingsStampedAhead) {
    struct Case {
        float volume;
        float quality;
        double sentVolume;
        double sentQuality;
    };
    // The values sent must lie in 0 to 1: a volume of 1.5 becomes 1, a quality of -0.5 becomes 0,
    // and a NaN volume becomes 0, which is silence.
    const Case cases[] = {
        {1.5f, -0.5f, 1.0, 0.0},
        {0.25f, 0.75f, 0.25, 0.75},
        {NAN, 0.0f, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        AppRig rig;
        rig.app.ChangeGameMode(0, false);
        rig.Start();
        rig.Step(0.01);
        rig.app.SendInput(true);
        EXPECT_EQ(rig.Current()->publishedAt, rig.app.host->GetSimulatedTime()) << "immediate: no lead";
        rig.app.settings->simulationVolume = c.volume;
        rig.app.settings->audioQuality = c.quality;
        rig.app.SendInput(false);
        // Ordinary input is stamped 20 ms ahead of simulated time, which gives the simulation a
        // stretch to interpolate over.
        EXPECT_EQ(rig.Current()->publishedAt, rig.app.host->GetSimulatedTime() + 20'000'000);
        // The step of 0.03 s passes the 20 ms lead, so the interpolated input has arrived at the
        // sent values. Those are exact in binary, such as 0.25 and 0.75, so they can be compared
        // without a tolerance.
        rig.Step(0.03);
        EXPECT_EQ(rig.app.host->GetChannel().InterpolatedInput().volume, c.sentVolume);
        EXPECT_EQ(rig.app.host->GetChannel().InterpolatedInput().audioQuality, c.sentQuality);
    }
}

// There are two separate pauses. The mode's pause is recorded in its controls' input queue, while
// the program's pause is a flag in the run state.
TEST(SimulationExchange, PausesReachTheRunStateAndTheModesControls) {
    AppRig rig;
    EXPECT_FALSE(rig.app.IsModePaused());
    rig.app.SetModePaused(true); // nothing without a mode
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    rig.app.SetModePaused(true);
    EXPECT_TRUE(rig.app.IsModePaused());
    EXPECT_EQ(rig.Current()->controls->InputQueue().PendingRecord().paused, 1);
    rig.app.SetPaused(false);
    EXPECT_FALSE(rig.app.IsPaused());
    EXPECT_EQ(rig.app.runState.paused.load(), 0);
    rig.app.SetPaused(true);
    EXPECT_EQ(rig.app.runState.paused.load(), 1);
}

TEST(SimulationExchange, PeriodicSaveOfTheModeGoesThroughTheSimulationAndWithoutAModeIsDropped) {
    AppRig rig;
    // Posted before any mode exists. It still makes the round trip with the frames below, by which
    // time its file must not have appeared.
    auto* orphan = new SaveMessage(rig.dir.File("manual.dat"));
    rig.app.PostToSimulation(orphan); // no mode yet: nothing may be written to the path
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    rig.Current()->value = 123;
    rig.app.Save(true, true);
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 3u) << "program and settings files";
    // The mode's state is archived on the simulation side, so its save joins the queue only after
    // a message has gone there and come back.
    for (int frame = 0; frame < 4; ++frame) {
        rig.app.SendInput(false);
        rig.Step();
        rig.Pump();
    }
    EXPECT_FALSE(std::filesystem::exists(rig.dir.File("manual.dat")));
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 4u) << "the mode's archive joins the queue when it comes back";
}

TEST(SimulationExchange, ThreadedMessageCrossesToTheRunningSimulationAndBack) {
    AppRig rig;
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    // Gives the fake clock a tick so that time moves for the simulation thread; otherwise it
    // stands still.
    rig.clock.tick = 100'000;
    rig.app.StartSimulationThread();
    std::vector<std::string> trace;
    bool freed = false;
    auto* message = new TraceMessage(&trace, true, true);
    message->freedFlag = &freed;
    rig.app.PostToSimulation(message);
    // The limit keeps a lost message from hanging the test: 20,000 rounds of at least 200
    // microseconds give it four seconds or more.
    for (int frame = 0; frame < 20'000 && !freed; ++frame) {
        rig.app.renderTime = rig.app.host->GetSimulatedTime();
        rig.app.PumpMessages();
        rig.app.SendInput(false);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Ends the simulation thread before the trace is compared, since that thread wrote the first
    // entry.
    rig.app.Close();
    EXPECT_EQ(trace, (std::vector<std::string>{"simulation", "main", "freed"}));
}

TEST(SimulationExchange, ThreadedCloseIsBoundedSavesAndLeavesAPendingModeChangeUnapplied) {
    NeverSilentOutput output; // the fade-out drain can only end at its time limit
    AppRig rig(&output);
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    // Set before the simulation thread starts, so the write cannot collide with a step. The value
    // is looked for in the saved archive at the end.
    rig.Current()->value = 321;
    rig.app.host->StartAudioRenderingThread();
    rig.app.StartSimulationThread();

    // The host's clock stands still, so the change is taken in only during the drain, where it must stay pending.
    rig.app.ChangeGameMode(1, false);
    rig.app.SendInput(true);
    WindowCloseEventHandler closeHandler(&rig.app);
    // Closing the window only records a request; the work is done by Close below.
    closeHandler.OnCloseWindow();
    EXPECT_TRUE(rig.app.IsCloseRequested());
    EXPECT_FALSE(rig.app.IsClosed()) << "the frame in progress finishes first";
    const int64_t closeStart = rig.clock.now.load();
    // The clock starts to move only now, so the time measured from closeStart belongs to the
    // close.
    rig.clock.tick = 1'000'000;
    rig.app.Close();

    EXPECT_GE(rig.clock.now.load() - closeStart, kCloseFadeLimitNs) << "the drain ended at its limit";
    EXPECT_EQ(rig.Current()->GetId(), 0);
    EXPECT_EQ(rig.app.host->GetCurrentMode(), rig.Current()) << "the pending change was not applied";
    EXPECT_EQ(rig.app.saveManager->WorkerCount(), 0u);
    Serializer saved;
    // An assertion that stops the test, because the reads below make no sense without the archive.
    ASSERT_TRUE(rig.app.saveManager->Load("test_mode_0.dat", saved, false));
    saved.BeginRead();
    ASSERT_TRUE(saved.IsValid());
    // A separate mode object reads the archive, so the 321 can only have come from the file and
    // not from the running mode.
    TestMode reader(0, &rig.log);
    reader.Serialize(saved);
    EXPECT_EQ(reader.value, 321);
    EXPECT_TRUE(std::filesystem::exists(rig.CloudFile(GameModeManager::kProgramFileName)));
    EXPECT_TRUE(std::filesystem::exists(rig.dir.File(Settings::kLocalFileName)));

    // Nothing restarts once closed.
    rig.app.Save(true, true);
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 0u);
    rig.app.StartSimulationThread();
    EXPECT_FALSE(rig.app.simulationThread.joinable());
    // Closing twice must also return normally.
    rig.app.Close();
}

} // namespace
