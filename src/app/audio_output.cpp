// The engine sound's output stream (simulation thread; device changes from the main thread).
//
// Sections: host link | set-up and device changes | clock and latency control | update | statistics
#include "app/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kos_audio_device.h"
#include "kos_audio_source.h"
#include "simulation/simulation_host.h"

namespace {

constexpr int64_t kMaxClockStepNs = 1'000'000'000;
constexpr double kControlStep = 0.001; // s per latency-controller step
constexpr double kSpeedCutoffHz = 10.0;
constexpr double kFullCorrectionError = 0.25; // s of latency error that drives the speed to 0 or 2

int32_t RingDistance(int32_t to, int32_t from) {
    return ((to - from) % AudioOutput::kRingSamples + AudioOutput::kRingSamples) % AudioOutput::kRingSamples;
}

int16_t ToSample(double v) {
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

// ---- Host link ----

int32_t AudioOutput::SimulationHostLink::ReadAudio(int32_t count, int16_t* samples) {
    return host->ReadAudio(count, samples, nullptr);
}

uint64_t AudioOutput::SimulationHostLink::GetSampleTimeNs() const {
    return host->GetSimulatedTime();
}

uint64_t AudioOutput::SimulationHostLink::GetTargetClockNs() const {
    return host->GetTargetClock();
}

void AudioOutput::SimulationHostLink::SetSpeedFactor(double factor) {
    host->SetSpeedFactor(factor);
}

// ---- Set-up and device changes ----

AudioOutput::AudioOutput()
    : scratch(std::make_unique<int16_t[]>(kRingSamples)), history(std::make_unique<int16_t[]>(kHistorySamples)),
      records(std::make_unique<UpdateRecord[]>(kStatisticsRecords)) {
    clock = &steadyClock;
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::Initialize(SimulationHost* simulationHost, koAudioDevice* newDevice, MonotonicClock* newClock) {
    hostLink.host = simulationHost;
    Initialize(simulationHost != nullptr ? &hostLink : nullptr, newDevice, newClock);
}

void AudioOutput::Initialize(AudioStreamHost* streamHost, koAudioDevice* newDevice, MonotonicClock* newClock) {
    host = streamHost;
    clock = newClock != nullptr ? newClock : &steadyClock;
    ring.Initialize(kSampleRate, kRingSamples);
    std::fill(history.get(), history.get() + kHistorySamples, int16_t{0});
    recordStart = recordCount = 0;
    SetDevice(newDevice);
    ApplyPendingSource();
    predictor.Initialize(kHistorySamples, kPredictorOrder, kPredictionSamples);
    std::fill(std::begin(speedFilter.stage), std::end(speedFilter.stage), 1.0);
    lastClockTime = clock->NowNanoseconds();
}

void AudioOutput::Release() {
    // The simulation thread has ended: nobody uses the sources any more, so both halves of the handshake are
    // given here and the devices free them at their next sweep.
    for (koAudioSource* s : {source, pendingSourceReady.load(std::memory_order_acquire) ? pendingSource : nullptr}) {
        if (s != nullptr) {
            s->SetMode(koAudioSource::kModeStopped);
            s->RequestDeletion();
            s->SetReleaseAcknowledged();
        }
    }
    source = pendingSource = nullptr;
    pendingSourceReady.store(0, std::memory_order_release);
    device = nullptr;
    ring.Release();
}

int AudioOutput::SetDevice(koAudioDevice* newDevice) {
    if (newDevice == device || pendingSourceReady.load(std::memory_order_acquire) != 0) {
        return 0;
    }
    // No change is pending, so the simulation thread leaves `source` alone until the flag below is raised.
    // The old device frees its source only once the simulation thread has acknowledged the release, after it
    // stopped using it (ApplyPendingSource).
    if (device != nullptr && source != nullptr) {
        device->DestroySource(source);
    }
    device = newDevice;
    koAudioSource* created = nullptr;
    if (newDevice != nullptr) {
        const int code = newDevice->CreateSource(kStreamAudioParameters, kRingSamples, &created);
        if (code != 0) {
            // Without a new source the old one must still be given up: a null source is handed over.
            created = nullptr;
        } else {
            created->SetMode(koAudioSource::kModeStopped);
            created->SetPan(0.0f);
            created->SetVolume(1.0f);
        }
        pendingSource = created;
        pendingSourceReady.exchange(1, std::memory_order_acq_rel);
        return code;
    }
    // The device was lost: the simulation thread lets the old source go and runs on its own clock.
    pendingSource = nullptr;
    pendingSourceReady.exchange(1, std::memory_order_acq_rel);
    return 0;
}

void AudioOutput::ApplyPendingSource() {
    if (pendingSourceReady.load(std::memory_order_acquire) == 0) {
        return;
    }
    if (source != nullptr) {
        source->SetMode(koAudioSource::kModeStopped);
        source->SetReleaseAcknowledged();
    }
    source = pendingSource;
    if (source != nullptr) {
        void* data = nullptr;
        int32_t length = 0;
        if (source->LockEntireBuffer(&data, &length) == 0) {
            ring.Read(static_cast<int16_t*>(data), 0, std::min(length, ring.size));
            source->UnlockEntireBuffer(data, length);
        }
        if (playing) {
            StartPlayback();
        }
    }
    pendingSourceReady.exchange(0, std::memory_order_acq_rel);
}

void AudioOutput::StartPlayback() {
    playing = true;
    if (source != nullptr && source->GetMode() != koAudioSource::kModeLoop) {
        source->SetPlayPosition(static_cast<int32_t>(audioClockSamples % kRingSamples));
        source->SetMode(koAudioSource::kModeLoop);
    }
}

void AudioOutput::StopPlayback() {
    if (source != nullptr) {
        source->SetMode(koAudioSource::kModeStopped);
    }
}

// ---- Clock and latency control ----

uint32_t AudioOutput::TargetSamples() const {
    return static_cast<uint32_t>(static_cast<int64_t>(latencyTarget.load(std::memory_order_relaxed) * kSampleRate));
}

void AudioOutput::UpdateClock() {
    const int64_t now = clock->NowNanoseconds();
    const int64_t elapsed = std::max<int64_t>(now - lastClockTime, 0);
    const uint64_t step = static_cast<uint64_t>(std::min(elapsed, kMaxClockStepNs));

    int32_t p = 0;
    if (!(playing && source != nullptr && source->GetCurrentPosition(&p))) {
        p = static_cast<int32_t>(SamplesFromNanoseconds(audioClockNs + (playing ? step : 0)) % kRingSamples);
    }
    const int32_t advance = RingDistance(p, lastPlayPosition);
    playedSamples += static_cast<uint64_t>(advance);
    lastPlayPosition = p;

    if (playing) {
        if (advance != 0) {
            audioClockSamples = playedSamples;
            audioClockNs = NanosecondsFromSamples(playedSamples);
        } else {
            audioClockNs += step;
            audioClockSamples = SamplesFromNanoseconds(audioClockNs);
        }
        controllerTime += static_cast<double>(elapsed) / 1e9;
        while (controllerTime >= kControlStep) {
            StepLatencyControl(kControlStep);
            controllerTime -= kControlStep;
        }
    }
    lastClockTime = now;
}

// A proportional controller: full speed-up (2) while a quarter second less than the target is queued, a full
// stop while a quarter second more is, smoothed by a four-stage 10 Hz low-pass.
void AudioOutput::StepLatencyControl(double dt) {
    if (writtenSamples < TargetSamples() || host == nullptr) {
        return;
    }
    const double queued = (static_cast<double>(host->GetSampleTimeNs()) - static_cast<double>(audioClockNs)) / 1e9;
    const double error = std::clamp(latencyTarget.load(std::memory_order_relaxed) - queued, -2.0, 2.0);
    const double u = std::clamp(error / kFullCorrectionError, -1.0, 1.0);
    const double h = std::clamp((u + 1.0) * 0.5, 0.0, 1.0);
    speedFilter.SetCutoff(kSpeedCutoffHz, dt);
    host->SetSpeedFactor(speedFilter.Process(2.0 * h));
}

// ---- Update ----

int32_t AudioOutput::Update(bool lagging) {
    const int32_t n =
        host != nullptr ? std::clamp(host->ReadAudio(kMaxReadSamples, scratch.get()), 0, kMaxReadSamples) : 0;

    int32_t w = 0;
    int32_t p = 0;
    const bool deviceUsable =
        source != nullptr && source->GetCurrentWritePosition(&w) && source->GetCurrentPosition(&p);
    if (!deviceUsable) {
        p = static_cast<int32_t>(audioClockSamples % kRingSamples);
        w = static_cast<int32_t>((audioClockSamples + 1) % kRingSamples);
    }
    const int32_t queued = RingDistance(ring.writePosition, p);
    const int32_t lead = RingDistance(w, p);
    const bool underflow = (queued < lead || writtenSamples <= playedSamples) && writtenSamples >= TargetSamples();
    if ((underflow && !underflowing) || lagging) {
        faults.fetch_add(1, std::memory_order_relaxed);
    }
    underflowing = underflow;

    // With an underflow or a lagging simulation the bridging tail already in the ring stays in the stream.
    const int32_t tail = (underflow || lagging) ? static_cast<int32_t>(tailEnd - writtenSamples) : 0;
    WriteBlock(static_cast<int64_t>(ring.writePosition) + tail, n);
    tailEnd = writtenSamples + static_cast<uint64_t>(tail) + 3u * static_cast<uint64_t>(n);
    const int32_t committed = tail + n;
    if (committed > 0) {
        if (deviceUsable) {
            CopyToDevice(w);
        }
        ring.writePosition = ring.Wrap(static_cast<int64_t>(ring.writePosition) + committed);
    }
    writtenSamples += static_cast<uint64_t>(committed);
    if (writtenSamples >= TargetSamples()) {
        StartPlayback();
    }

    latency = host != nullptr ? (static_cast<double>(host->GetSampleTimeNs()) - static_cast<double>(audioClockNs)) / 1e9
                              : 0.0;
    readThisUpdate = n;
    RecordStatistics();
    playPosition = p;
    writeCursor = w;
    queuedThisUpdate = committed;
    return tail;
}

// The block at start: n real samples, n predicted ones continuing them, then n samples that cross-fade from the
// prediction back into the real block, reaching it halfway. If the device gets ahead of the writer before the
// next update, it plays this tail instead of stale samples.
void AudioOutput::WriteBlock(int64_t start, int32_t n) {
    if (n > 0) {
        std::memmove(history.get(), history.get() + std::min(n, kHistorySamples),
                     sizeof(int16_t) * static_cast<size_t>(kHistorySamples - std::min(n, kHistorySamples)));
        const int32_t kept = std::min(n, kHistorySamples);
        std::memcpy(history.get() + kHistorySamples - kept, scratch.get() + n - kept, sizeof(int16_t) * kept);
        predictor.ComputeCoefficients(history.get(), kHistorySamples);
    } else {
        predictor.ComputeCoefficients(nullptr, 0);
    }
    predictor.Extrapolate();
    for (int32_t i = 0; i < n; ++i) {
        ring[start + i] = scratch[i];
    }
    for (int32_t k = 0; k < n; ++k) {
        ring[start + n + k] = ToSample(predictor.Prediction(k));
    }
    // Weight k / (n div 2 - 1), clamped to 0..1; blocks too short for that ramp switch at the second sample.
    const int32_t ramp = n / 2 - 1;
    for (int32_t k = 0; k < n; ++k) {
        const double w = ramp > 0 ? std::min(static_cast<double>(k) / ramp, 1.0) : (k > 0 ? 1.0 : 0.0);
        ring[start + 2 * n + k] = ToSample((1.0 - w) * predictor.Prediction(n + k) + w * scratch[k]);
    }
}

void AudioOutput::CopyToDevice(int32_t writeCursor) {
    void* data[2] = {};
    int32_t length[2] = {};
    if (source->LockBufferSegment(writeCursor, kDeviceWriteSamples, &data[0], &length[0], &data[1], &length[1]) != 0) {
        lockErrors.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring.Read(static_cast<int16_t*>(data[0]), writeCursor, length[0]);
    if (length[1] > 0) {
        ring.Read(static_cast<int16_t*>(data[1]), static_cast<int64_t>(writeCursor) + length[0], length[1]);
    }
    source->UnlockBufferSegment(data[0], length[0], data[1], length[1]);
}

bool AudioOutput::IsSilent() const {
    if (ring.size == 0) {
        return true;
    }
    for (int32_t i = 0; i < kSilenceWindow; ++i) {
        if (ring[static_cast<int64_t>(playPosition) - i] != 0) {
            return false;
        }
    }
    return true;
}

// ---- Statistics ----

void AudioOutput::RecordStatistics() {
    const int32_t slot = (recordStart + recordCount) % kStatisticsRecords;
    records[slot] = {latency, readThisUpdate};
    if (recordCount == kStatisticsRecords) {
        recordStart = (recordStart + 1) % kStatisticsRecords;
    } else {
        recordCount += 1;
    }
    double lowest = records[recordStart].latency, highest = lowest, sum = 0.0;
    int32_t fewest = records[recordStart].samplesRead, most = fewest;
    int64_t total = 0;
    for (int32_t i = 0; i < recordCount; ++i) {
        const UpdateRecord& r = records[(recordStart + i) % kStatisticsRecords];
        lowest = std::min(lowest, r.latency);
        highest = std::max(highest, r.latency);
        sum += r.latency;
        fewest = std::min(fewest, r.samplesRead);
        most = std::max(most, r.samplesRead);
        total += r.samplesRead;
    }
    latencyMin.exchange(lowest, std::memory_order_relaxed);
    readMin.exchange(fewest, std::memory_order_relaxed);
    latencyMax.exchange(highest, std::memory_order_relaxed);
    readMax.exchange(most, std::memory_order_relaxed);
    latencyMean.exchange(sum / recordCount, std::memory_order_relaxed);
    readMean.exchange(static_cast<int32_t>(total / recordCount), std::memory_order_relaxed);
}

AudioOutputFigures AudioOutput::GetFigures() const {
    AudioOutputFigures figures;
    if (host != nullptr) {
        figures.clockOffsetSeconds =
            (static_cast<double>(audioClockNs) - static_cast<double>(host->GetTargetClockNs())) / 1e9;
    }
    figures.eventCount = static_cast<uint32_t>(GetFaults());
    figures.playPosition = playPosition;
    figures.writePosition = writeCursor;
    figures.samplesCopied = queuedThisUpdate;
    return figures;
}
