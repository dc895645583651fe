// Frame-breakdown profiler on a fake clock: channel rings, frame order and the log that stays off.
#include "fake_clock.h"
#include "kos_breakdown_timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Times named channels on a clock that moves only when the test advances it, so the expected
// durations are known exactly. A start and an end with the same name put one sample into that
// channel's ring, while the timer separately notes the order in which channels were used in the
// frame. The log writes one row per finished frame, with a column for each channel.
TEST(BreakdownTimer, ChannelRingWrapsAndKeepsTheLastSample) {
    FakeClock clock;
    koTimingSystem timing(clock);
    koBreakdownTimer timer(timing);
    koBreakdownTimerChannel* scene = timer.CreateChannel("Scene", 4);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLastSample(), 0.0);
    // Five samples of 1 to 5 ms go into a ring of four: the fill count stops at 4, the total goes
    // on to 5, and the last sample is the 5 ms one that wrapped round.
    for (int i = 1; i <= 5; ++i) {
        timer.StartMeasurement("Scene");
        clock.AdvanceSeconds(0.001 * i);
        timer.EndMeasurement("Scene");
    }
    EXPECT_DOUBLE_EQ(scene->GetLastSample(), 0.005);
    EXPECT_EQ(scene->GetFilled(), 4);
    EXPECT_EQ(scene->GetTotal(), 5u);
    EXPECT_FALSE(scene->IsRunning());
}

TEST(BreakdownTimer, FrameOrderAndUnknownNames) {
    FakeClock clock;
    koTimingSystem timing(clock);
    koBreakdownTimer timer(timing);
    koBreakdownTimerChannel* full = timer.CreateChannel("Frame Full", 1024);
    koBreakdownTimerChannel* scene = timer.CreateChannel("Scene", 1024);
    EXPECT_EQ(timer.FindChannel("Scene"), scene);
    EXPECT_EQ(timer.FindChannel("Scen"), nullptr);
    timer.StartFrame();
    timer.StartMeasurement("Frame Full");
    // Skipping still counts: it stores a sample of 0 and gives the channel its place in the frame
    // order.
    timer.SkipMeasurement("Scene");
    timer.EndMeasurement("Nothing"); // never created: ignored
    timer.EndMeasurement("Scene");   // not running: no second sample
    clock.AdvanceSeconds(0.02);
    timer.EndMeasurement("Frame Full");
    // Frame Full ended after Scene was skipped yet is listed first, so a channel's place is taken
    // when it starts, not when it ends.
    EXPECT_EQ(timer.GetFrameOrder(), (std::vector<std::string>{"Frame Full", "Scene"}));
    EXPECT_DOUBLE_EQ(full->GetLastSample(), 0.02);
    EXPECT_EQ(scene->GetTotal(), 1u);
    EXPECT_EQ(scene->GetLastSample(), 0.0);
    timer.ClearFrameOrder();
    EXPECT_TRUE(timer.GetFrameOrder().empty());
}

TEST(BreakdownTimer, LogFormatAndLoggingOff) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "kos_breakdown_test";
    std::filesystem::create_directories(directory);
    const std::string enabledPath = (directory / "on.csv").string();
    const std::string disabledPath = (directory / "frame_breakdown_log.csv").string();
    FakeClock clock;
    koTimingSystem timing(clock);
    {
        koBreakdownTimer timer(timing);
        timer.CreateChannel("Frame Full", 8);
        timer.CreateChannel("Scene", 8);
        timer.OpenLogFile(enabledPath);
        timer.WriteLastFrame(); // frame 0: nothing
        timer.StartFrame();
        timer.StartMeasurement("Frame Full");
        clock.AdvanceSeconds(0.025);
        timer.EndMeasurement("Frame Full");
        // Scene was not measured in this frame, so its column gets 0 and the row keeps its width.
        timer.WriteLastFrame();

        koBreakdownTimer engineTimer(timing); // as the engine runs it: logging switched off first
        engineTimer.CreateChannel("Frame Full", 8);
        engineTimer.SetLoggingEnabled(false);
        engineTimer.OpenLogFile(disabledPath);
        engineTimer.StartFrame();
        engineTimer.WriteLastFrame();
    }
    // Both timers went out of scope above, so the log is complete and closed before it is read and
    // its directory removed.
    std::stringstream text;
    text << std::ifstream(enabledPath).rdbuf();
    EXPECT_EQ(text.str(), "Frame, Frame Full, Scene\n1, 0.025, 0\n");
    EXPECT_FALSE(std::filesystem::exists(disabledPath));
    std::filesystem::remove_all(directory);
}

} // namespace
