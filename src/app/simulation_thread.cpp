// The simulation thread's body and the window's close handler.
#include "app/simulation_thread.h"

#include "app/game_application.h"
#include "simulation/denormal_flush.h"
#include "simulation/simulation_host.h"

void SimulationThreadMain(std::stop_token stop, GameApplication* app) {
    EnableDenormalFlush();
    SimulationHost& host = *app->host;
    host.ResetClock();
    while (app->runState.running.load(std::memory_order_acquire) != 0 && !stop.stop_requested()) {
        host.ApplyPendingGameMode();
        host.pausedByApplication = app->runState.paused.load(std::memory_order_acquire);
        host.RunIteration();
        host.WaitForNextPass();
    }
    // No mode change is applied from here on: the fade-out only runs the paused host until it is silent.
    host.FadeOutForShutdown(kCloseFadeLimitNs);
    app->audioOutput.StopPlayback();
    app->runState.MarkEnded();
}

void RunState::MarkEnded() {
    {
        const std::lock_guard<std::mutex> lock(endMutex);
        ended = true;
    }
    endSignal.notify_all();
}

bool RunState::WaitForEnd(std::chrono::nanoseconds limit) {
    std::unique_lock<std::mutex> lock(endMutex);
    return endSignal.wait_for(lock, limit, [this] { return ended; });
}

void WindowCloseEventHandler::OnCloseWindow() {
    app->RequestClose();
}
