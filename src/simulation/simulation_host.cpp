// Simulation host: pacing, stepping, sound rendering, state ticks and mode swaps (simulation thread).
#include "simulation/simulation_host.h"

#include <algorithm>
#include <cmath>

#include "app/game_mode.h"
#include "app/game_mode_attached_message.h"
#include "app/game_mode_detached_message.h"
#include "scs/gauss_seidel_sle_solver.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/host_audio_output.h"
#include "simulation/model_math.h"
#include "simulation/simulation_extension.h"
#include "simulation/synthesizer.h"

namespace {

// Longest wait between passes, the simulated time of one full pass: 270 samples give 270 *
// 10,000,000 / 441 = 6,122,448 ns. It is worked out with the same integer formula as the simulated
// clock.
constexpr double kSampleSeconds = 1.0 / SimulationHost::kSampleRate;
constexpr double kPauseFadeStep = 1.0 / 441.0;   // per sample: out in 10 ms
constexpr double kResumeFadeStep = 1.0 / 4410.0; // per sample: in over 0.1 s
// The mode fade moves once per physics step while the run fade moves once per sample, so the two
// step sizes differ by the factor of nine samples per step.
constexpr double kModeFadeOutStep = 1.0 / 49.0;  // per step: out in 10 ms
constexpr double kModeFadeInStep = 1.0 / 490.0;  // per step: in over 0.1 s
constexpr uint64_t kMinimumPacingNs = 1'000'000;
constexpr int64_t kMaxPassWaitNs = static_cast<int64_t>(SimulationHost::SimulatedTimeNs(SimulationHost::kFullThreshold));
// The host counts as behind only when it lags the target by more than 100 ms and the target has
// already passed 5 s, so slow first seconds do not count.
constexpr uint64_t kBehindThresholdNs = 100'000'000;
constexpr uint64_t kBehindGraceNs = 5'000'000'000;

} // namespace

SimulationHost::SimulationHost() {
    extensions.reserve(16);
}

SimulationHost::~SimulationHost() {
    Destroy();
}

// A synthesiser exists only when there is an audio output, so the rest of the code tests it for
// null before use. The solver is created first because the rigid-body system is handed a plain
// pointer to it.
void SimulationHost::Initialize(HostAudioOutput* output) {
    rigidBodySystem = std::make_unique<qor_scs::OptimizedNsvRigidBodySystem>();
    sleSolver = std::make_unique<qor_scs::GaussSeidelSleSolver>();
    sleSolver->maxIterations = 128;
    sleSolver->tolerance = 0.01;
    rigidBodySystem->Initialize(sleSolver.get());
    rigidBodySystem->stabilisationFactor = 0.25;
    if (output != nullptr) {
        synthesizer = std::make_unique<Synthesizer>();
        synthesizer->SetVolume(1.0f);
        synthesizer->levelerTarget = 0.15f;
        synthesizer->levelerMaximumGain = 1.0f;
        synthesizer->levelerMinimumGain = 0.0001f;
        synthesizer->Initialize(Synthesizer::kChannelCount, kSampleRate, kSampleRate, kSampleRate);
    }
    stepTimeStart = 0;
    stepTimeCount = 0;
    audioOutput = output;
}

// The rigid-body system goes before the solver, whose address it was given. A second call finds
// empty pointers and does nothing, so calling this before the destructor is fine.
void SimulationHost::Destroy() {
    rigidBodySystem.reset();
    sleSolver.reset();
    synthesizer.reset();
}

void SimulationHost::SetClock(MonotonicClock* monotonicClock) {
    clock = monotonicClock != nullptr ? monotonicClock : &steadyClock;
}

// The extension is in the list before its Attach runs, and list order is stepping order. There is
// no check for duplicates: an extension added twice would be stepped twice.
void SimulationHost::AddExtension(SimulationExtension* extension) {
    extensions.push_back(extension);
    extension->Attach(this);
}

void SimulationHost::RemoveExtension(SimulationExtension* extension) {
    const auto found = std::find(extensions.begin(), extensions.end(), extension);
    if (found == extensions.end()) {
        return;
    }
    // The entry is gone before Detach runs, so the extension no longer appears in the list while
    // it removes its parts.
    extensions.erase(found);
    extension->Detach(this);
}

// Asking again for the mode already pending changes nothing. With A pending, a request for B sends
// A back in a message and leaves B pending; a null request sends A back and cancels the swap,
// after which the mode fade rises again.
void SimulationHost::RequestGameMode(GameMode* mode) {
    if (pendingMode != nullptr && pendingMode != mode) {
        channel.PendingOutput().messages.Push(new GameModeDetachedMessage(pendingMode));
    }
    pendingMode = mode;
}

// Does nothing until RunIteration has brought the mode fade down, so it has to be called again
// between passes while a mode is pending. On a new host the fade starts at 0 and the first mode
// goes in at once.
bool SimulationHost::ApplyPendingGameMode() {
    if (pendingMode == nullptr || modeFade != 0.0) {
        return false;
    }
    if (currentMode != nullptr) {
        currentMode->Detach(this);
        channel.PendingOutput().messages.Push(new GameModeDetachedMessage(currentMode));
    }
    currentMode = pendingMode;
    // Cleared before ProcessInput, because a message applied there receives this host and may
    // request another mode; clearing it later would lose that request.
    pendingMode = nullptr;
    ProcessInput();
    currentMode->Attach(this);
    channel.PendingOutput().messages.Push(new GameModeAttachedMessage(currentMode, currentMode->IsUnstepped()));
    // Publishes at once, so the detached and attached messages leave with the new mode's first
    // state and do not wait for the next state tick.
    ProcessOutput();
    return true;
}

// Without this the first pass would measure elapsed time from 0 and could add the full 100 ms to
// the target.
void SimulationHost::ResetClock() {
    lastRealTime = clock->NowNanoseconds();
}

void SimulationHost::RunIteration() {
    const bool full = synthesizer != nullptr && synthesizer->FreeInput() <= kFullThreshold;

    // Pacing: real time since the last update, scaled by the speed factor, at most 100 ms per update. While
    // the synthesiser is full the real time that passes is dropped, not owed.
    const int64_t now = clock->NowNanoseconds();
    const int64_t elapsed = std::max<int64_t>(now - lastRealTime, 0);
    // Intervals under 1 ms leave lastRealTime alone, so they add up: of two calls 0.6 ms apart,
    // the first adds nothing and the second adds 1.2 ms.
    if (elapsed >= static_cast<int64_t>(kMinimumPacingNs) || full) {
        // A speed factor that is negative or not a number adds nothing.
        const double scaled = GetSpeedFactor() * static_cast<double>(elapsed);
        // The negated test also catches a value that is not a number, and the cap is compared
        // before rounding so an infinite or huge product is never converted. At speed 1.5, 20 ms
        // adds 30 ms, while 80 ms would give 120 ms and is cut to 100 ms.
        const uint64_t add = !(scaled > 0.0) ? 0
                             : scaled >= static_cast<double>(kMaxRealTimePerUpdateNs)
                                 ? kMaxRealTimePerUpdateNs
                                 : static_cast<uint64_t>(std::llround(scaled));
        if (!full) {
            targetClock.fetch_add(add, std::memory_order_acq_rel);
        }
        lastRealTime = now;
    }
    if (audioOutput != nullptr) {
        audioOutput->ApplyPendingSource();
        audioOutput->UpdateClock();
    }
    if (full) {
        // A reader that stalled has left the synthesiser's rings full. Keep the worker taking input and the output
        // reading, so the backlog drains and the stall only slows the simulation instead of stopping it for good.
        if (synthesizer != nullptr) {
            synthesizer->BeginPass();
            synthesizer->EndPass();
        }
        UpdateAudioOutput(false);
        return;
    }
    // The target is tested only here. Once begun, a pass runs all 30 steps and may end up to about
    // 6.1 ms ahead, which NanosecondsToNextPass then waits out.
    if (GetSimulatedTime() >= GetTargetClock()) {
        return;
    }

    if (synthesizer != nullptr) {
        synthesizer->SetAudioQuality(channel.InterpolatedInput().audioQuality);
        synthesizer->BeginPass();
    }
    double passMeanSeconds = 0.0;
    for (int32_t i = 0; i < kStepsPerPass; ++i) {
        const int64_t t0 = clock->NowNanoseconds();
        // A state period is 8 1/6 steps. The remainder stays in the timer, so ticks come eight or
        // sometimes nine steps apart and average 600 per simulated second. The timer starts at 0,
        // so the first step ticks.
        if (stateTimer >= 0.0) {
            stateTimer -= kStepSeconds;
        }
        // The counter moves before the step runs, so a state tick below is stamped with a time
        // that already includes this step's nine samples.
        sampleCounter.fetch_add(kSamplesPerStep, std::memory_order_acq_rel);
        modeFade = Clamp01(modeFade + (pendingMode != nullptr ? -kModeFadeOutStep : kModeFadeInStep));
        if (stateTimer <= 0.0) {
            stateTimer += kStatePeriodSeconds;
            // Statistics come first so that ProcessOutput publishes fresh figures, and input comes
            // before output so that the published state reflects the messages just applied.
            UpdateStepTimeStatistics();
            ProcessInput();
            ProcessOutput();
        }
        Step();
        // The measured time covers the state tick as well as the step itself.
        const double seconds = static_cast<double>(clock->NowNanoseconds() - t0) * 1e-9;
        RecordStepTime(seconds);
        passMeanSeconds += seconds / kStepsPerPass;
    }
    if (synthesizer != nullptr) {
        synthesizer->EndPass();
    }

    // Both clocks are read again, since the pass has moved the simulated time by 270 samples. A
    // target of 6 s with 5.85 s simulated is behind; a target of 4 s never is.
    const uint64_t simulated = GetSimulatedTime();
    const uint64_t target = GetTargetClock();
    const bool behind = simulated + kBehindThresholdNs < target && target > kBehindGraceNs;
    if (audioOutput != nullptr) {
        UpdateAudioOutput(behind);
        const AudioOutputFigures figures = audioOutput->GetFigures();
        // The record waits in the pending output until the next state tick publishes it. Its
        // second figure is real time per step over simulated time per step, so 1.0 means the steps
        // alone use up all real time.
        channel.PendingOutput().AddPacing(
            PacingRecord{GetSpeedFactor(), passMeanSeconds / kStepSeconds,
                         synthesizer != nullptr ? synthesizer->SmoothedWorkerLoad() : 0.0, figures.clockOffsetSeconds,
                         static_cast<double>(figures.eventCount), static_cast<double>(figures.playPosition),
                         static_cast<double>(figures.writePosition), static_cast<double>(figures.samplesCopied)});
    }
}

int64_t SimulationHost::NanosecondsToNextPass() {
    const bool full = synthesizer != nullptr && synthesizer->FreeInput() <= kFullThreshold;
    const uint64_t simulated = GetSimulatedTime();
    const uint64_t target = GetTargetClock();
    if (!full && simulated < target) {
        return 0;
    }
    // Nothing is taken in before the pacing interval has passed since the last update. Ahead of the target, the
    // next pass is due once the scaled real time since that update carries the target past the simulated time:
    // speed factor * elapsed > simulated - target. A speed factor of 0 (or not a number) never gets there, so the
    // wait is capped and the latency controller, which runs on each pass, can raise it again.
    const int64_t sinceUpdate = clock->NowNanoseconds() - lastRealTime;
    // Negative once more than 1 ms has passed since the last update; the clamp at the end turns
    // that into no wait.
    int64_t wait = static_cast<int64_t>(kMinimumPacingNs) - sinceUpdate;
    if (!full) {
        const double speed = GetSpeedFactor();
        // Not full means simulated >= target here, so the unsigned difference cannot wrap. The
        // added 1 is needed because RunIteration does nothing when the clocks are equal. Being 3
        // ms ahead at speed 0.5 makes the pass due 6,000,002 ns after the last update.
        const double dueNs = static_cast<double>(simulated - target + 1) / speed;
        // The limit is compared as a double before the cast, so the infinity from a speed of 0 is
        // never converted to an integer.
        wait = speed > 0.0 && dueNs < static_cast<double>(kMaxPassWaitNs)
                   ? std::max(wait, static_cast<int64_t>(std::ceil(dueNs)) - sinceUpdate)
                   : kMaxPassWaitNs;
    }
    return std::clamp<int64_t>(wait, 0, kMaxPassWaitNs);
}

void SimulationHost::WaitForNextPass() {
    const int64_t wait = NanosecondsToNextPass();
    if (wait > 0) {
        clock->WaitNanoseconds(wait);
    }
}

void SimulationHost::UpdateAudioOutput(bool behind) {
    if (audioOutput == nullptr) {
        return;
    }
    // A correction back in time never takes the unsigned counter below zero.
    const int64_t correction = audioOutput->Update(behind);
    const uint64_t count = sampleCounter.load(std::memory_order_relaxed);
    if (correction < 0 && static_cast<uint64_t>(-correction) > count) {
        sampleCounter.store(0, std::memory_order_release);
    } else {
        // A negative correction becomes a large unsigned number and the addition wraps, which
        // subtracts: 1000 with a correction of -5 gives 995. A positive one moves simulated time
        // on without stepping.
        sampleCounter.fetch_add(static_cast<uint64_t>(correction), std::memory_order_acq_rel);
    }
}

// Leaves pausedByApplication set. From full level the run fade needs 441 samples, or 49 steps, so
// at least two passes do the stepping.
bool SimulationHost::FadeOutForShutdown(int64_t timeoutNs) {
    pausedByApplication = 1;
    const int64_t start = clock->NowNanoseconds();
    for (;;) {
        RunIteration();
        if (runFade == 0.0 && (audioOutput == nullptr || audioOutput->HasPlayedOut())) {
            return true;
        }
        // Tested after the pass and after the success check, so even a timeout of 0 runs one pass,
        // and a fade that ends in the last pass still counts.
        if (clock->NowNanoseconds() - start >= timeoutNs) {
            return false;
        }
        WaitForNextPass();
    }
}

// Steps are whole, so the clock may pass the target, and the surplus counts towards the next call:
// from 0, two calls of 1 ms take five steps each, the first ending at 1,020,408 ns. A value that
// is not positive and finite adds nothing, but the state tick still runs. The mode fade is left
// alone.
void SimulationHost::Advance(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) {
        targetClock.fetch_add(static_cast<uint64_t>(std::llround(seconds * 1e9)), std::memory_order_acq_rel);
    }
    while (GetSimulatedTime() < GetTargetClock()) {
        sampleCounter.fetch_add(kSamplesPerStep, std::memory_order_acq_rel);
        Step();
    }
    ProcessInput();
    ProcessOutput();
}

void SimulationHost::Synchronize() {
    ProcessInput();
    ProcessOutput();
}

// The run fade is tested once for the physics and again for each sample. On resuming from 0, the
// first step therefore skips the physics, while its samples already run as the fade leaves 0.
void SimulationHost::Step() {
    if (synthesizer != nullptr) {
        synthesizer->SetInputRate(kSampleRate);
    }
    if (runFade != 0.0) {
        for (SimulationExtension* extension : extensions) {
            extension->BeforePhysicsStep(kStepSeconds);
        }
        if (rigidBodySystem != nullptr) {
            rigidBodySystem->Process(kStepSeconds, 1);
        }
    }
    for (SimulationExtension* extension : extensions) {
        extension->AfterPhysicsStep();
    }
    for (int32_t i = 0; i < kSamplesPerStep; ++i) {
        runFade = Clamp01(runFade + (IsPaused() ? -kPauseFadeStep : kResumeFadeStep));
        if (runFade != 0.0) {
            for (SimulationExtension* extension : extensions) {
                extension->sampleRate = kSampleRate;
                extension->AudioSampleStep(kSampleSeconds, static_cast<double>(i) / kSamplesPerStep);
            }
        }
        // The synthesiser gets its nine samples per step even while paused, so its input keeps
        // pace with the sample counter.
        if (synthesizer != nullptr) {
            RenderAudioSample();
        }
    }
}

// Needs a synthesiser; Step checks for it. Extensions add into channels that start at zero, and
// are skipped when either fade is 0.
void SimulationHost::RenderAudioSample() {
    double channels[Synthesizer::kChannelCount] = {};
    if (modeFade != 0.0 && runFade != 0.0) {
        for (SimulationExtension* extension : extensions) {
            extension->RenderAudio(channels, listener.data());
        }
        const double m = modeFade * modeFade * modeFade;
        const double r = runFade * runFade * runFade;
        // Set after the extensions have run, so this replaces whatever they added to channel 2.
        // With both fades at one half it is 1/8 * 1/8 = 1/64.
        channels[2] = m * r;
    } else {
        channels[2] = 0.0;
    }
    // Distance attenuation: a far listener hears the signals darker and more of the convolved room.
    const double d = std::sqrt(listener[0] * listener[0] + listener[1] * listener[1] + listener[2] * listener[2] +
                               listener[3] * listener[3]);
    // Within distance 1 nothing changes: cutoff 88,200 Hz, mix 0.3. At d = 4, g is 0.25 and e is
    // 0.5, giving a cutoff of 22,050 Hz and a mix of 0.15 + 0.95 = 1.1; far away the mix nears
    // 1.9.
    const double g = 1.0 / std::max(1.0, d);
    const double e = std::sqrt(g);
    for (int32_t k = 0; k < 2; ++k) {
        listenerFilters[k].SetCutoff(88200.0 * g, kSampleSeconds);
        channels[k] = listenerFilters[k].Process(channels[k]);
    }
    synthesizer->SetConvolutionMix(static_cast<float>(0.3 * e + 1.9 * (1.0 - e)));
    // Each channel gets exactly one value per sample, zeros included, which keeps the channels in
    // step with each other.
    for (int32_t k = 0; k < Synthesizer::kChannelCount; ++k) {
        synthesizer->WriteInput(channels[k], k);
    }
}

void SimulationHost::ProcessInput() {
    const uint64_t t = GetSimulatedTime();
    channel.ConsumeInput(t);
    HostInputEntry& input = channel.InterpolatedInput();
    if (synthesizer != nullptr) {
        synthesizer->SetVolume(static_cast<float>(input.volume));
    }
    // Messages are applied before the loop over the extensions, so an extension added by a message
    // takes its input in this same tick, and the list does not change under the loop.
    while (Message* message = input.messages.Pop()) {
        RouteMessage(message, message->ApplySimulationSide(this), &channel.PendingOutput().messages);
    }
    for (SimulationExtension* extension : extensions) {
        extension->ConsumeInput(t);
    }
}

// The step times are those of the last UpdateStepTimeStatistics, which only RunIteration calls;
// ticks from Advance or Synchronize repeat them. Extensions publish with the same stamp as the
// host's own record.
void SimulationHost::ProcessOutput() {
    const uint64_t t = GetSimulatedTime();
    HostOutputEntry& output = channel.PendingOutput();
    output.loadMean = stepTimeMean / kStepSeconds;
    output.loadMinimum = stepTimeMinimum / kStepSeconds;
    output.loadMaximum = stepTimeMaximum / kStepSeconds;
    output.stepTimeMean = stepTimeMean;
    output.stepTimeMinimum = stepTimeMinimum;
    output.stepTimeMaximum = stepTimeMaximum;
    output.synthesizerBufferedInput = synthesizer != nullptr ? synthesizer->BufferedInputSeconds() : 0.0;
    output.synthesizerBufferedOutput = synthesizer != nullptr ? synthesizer->BufferedOutputSeconds() : 0.0;
    for (SimulationExtension* extension : extensions) {
        extension->PublishState(t);
    }
    channel.PublishOutput(t);
}

void SimulationHost::RecordStepTime(double seconds) {
    // When the ring is full the oldest entry is dropped and its slot reused: start 0 with 1024
    // entries becomes start 1 with 1023, and the write goes to (1 + 1023) % 1024 = 0.
    if (stepTimeCount == kStepTimeRingSize) {
        stepTimeStart = (stepTimeStart + 1) % kStepTimeRingSize;
        stepTimeCount -= 1;
    }
    stepTimes[(stepTimeStart + stepTimeCount) % kStepTimeRingSize] = seconds;
    stepTimeCount += 1;
}

void SimulationHost::UpdateStepTimeStatistics() {
    // The first state tick comes before any step has been recorded, so the empty ring must give
    // zeros instead of a division by zero.
    if (stepTimeCount == 0) {
        stepTimeMean = stepTimeMinimum = stepTimeMaximum = 0.0;
        return;
    }
    double sum = 0.0, lowest = stepTimes[stepTimeStart], highest = lowest;
    for (int32_t i = 0; i < stepTimeCount; ++i) {
        const double t = stepTimes[(stepTimeStart + i) % kStepTimeRingSize];
        sum += t;
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
    }
    stepTimeMean = sum / stepTimeCount;
    stepTimeMinimum = lowest;
    stepTimeMaximum = highest;
}

// Without a synthesiser the flag is cleared, if there is one, and the sample buffer is left
// untouched.
int32_t SimulationHost::ReadAudio(int32_t count, int16_t* samples, uint8_t* flag) {
    if (synthesizer == nullptr) {
        if (flag != nullptr) {
            *flag = 0;
        }
        return 0;
    }
    return synthesizer->ReadOutput(count, samples, flag);
}

// On a silent host this and EndAudioRenderingThread do nothing, so callers need not check for a
// synthesiser.
void SimulationHost::StartAudioRenderingThread() {
    if (synthesizer != nullptr) {
        synthesizer->StartWorker();
    }
}

void SimulationHost::EndAudioRenderingThread() {
    if (synthesizer != nullptr) {
        synthesizer->StopWorker();
    }
}
