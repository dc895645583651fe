// Frame cost over a run of frames: wall time, and CPU time of the whole process and of the measuring thread (its
// own CPU clock), printed as one line the frame-cost benchmark reads. The thread that draws the frames, between
// Start and Stop.
#pragma once

#include <cstdio>
#include <ctime>

class FrameCostMeter {
public:
    void Start() {
        wall0 = Now(CLOCK_MONOTONIC);
        process0 = Now(CLOCK_PROCESS_CPUTIME_ID);
        thread0 = Now(CLOCK_THREAD_CPUTIME_ID);
    }
    // Ends the run; `frames` were drawn since Start.
    void Stop(long frames) {
        count = frames;
        wallSeconds = Now(CLOCK_MONOTONIC) - wall0;
        processSeconds = Now(CLOCK_PROCESS_CPUTIME_ID) - process0;
        threadSeconds = Now(CLOCK_THREAD_CPUTIME_ID) - thread0;
    }
    // "frame-cost: frames N wall S process S thread S" (seconds over the whole run).
    void Print(std::FILE* out) const {
        std::fprintf(out, "frame-cost: frames %ld wall %.6f process %.6f thread %.6f\n", count, wallSeconds,
                     processSeconds, threadSeconds);
        std::fflush(out);
    }

private:
    static double Now(clockid_t id) {
        timespec t{};
        clock_gettime(id, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    double wall0 = 0.0, process0 = 0.0, thread0 = 0.0; // s
    long count = 0;
    double wallSeconds = 0.0, processSeconds = 0.0, threadSeconds = 0.0; // s
};
