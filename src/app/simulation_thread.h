// The simulation thread's body, the flags it shares with the main thread, and the window's close handler that ends
// it. The run state is written by the main thread with atomic exchanges and read by the simulation thread once
// per pass.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "window_handler.h"

class GameApplication;

struct RunState {
    std::atomic<uint8_t> running{1}; // cleared once, by the close sequence
    std::atomic<uint8_t> paused{1};  // the application's pause; the application starts paused

    // Simulation thread, as its last act.
    void MarkEnded();
    // Main thread: true once the simulation thread has marked its end, false after `limit` without it.
    bool WaitForEnd(std::chrono::nanoseconds limit);

private:
    std::mutex endMutex;
    std::condition_variable endSignal;
    bool ended = false;
};

// The drain at close ends after this much host clock time even when the device never reports played-out.
constexpr int64_t kCloseFadeLimitNs = 2'000'000'000;
// The close sequence waits this long for the simulation thread's end before it stops the synthesiser's worker,
// which releases a pass hand-off the thread may still be waiting in; then it joins the thread.
constexpr std::chrono::nanoseconds kCloseWaitLimit{kCloseFadeLimitNs + 3'000'000'000};

// Simulation thread: flush-to-zero and denormals-are-zero, the host's clock from now, then passes (pending mode
// change, the application's pause, one host iteration, a timed wait while the host has nothing to do) while
// running; then the fade-out drain, bounded by kCloseFadeLimitNs, and playback stops; then it marks its end in the
// run state. A stop request ends the passes like a cleared running flag.
void SimulationThreadMain(std::stop_token stop, GameApplication* app);

// The engine calls it on the main thread from its event pump, at the start of a frame, when the window is being
// closed. It only asks for the close: the frame loop finishes the frame and then runs GameApplication::Close, so
// nothing of the frame (object passes, periodic saving, the save queue) runs after the final save.
class WindowCloseEventHandler final : public obasic::WindowHandlerAttachment {
public:
    explicit WindowCloseEventHandler(GameApplication* application) : app(application) {}
    void OnCloseWindow() override;

    GameApplication* app;
};
