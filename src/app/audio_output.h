// The engine sound's way to the speakers: a one-second looping device source fed after every simulation pass,
// a ring mirroring it, a playback clock read from the device, the latency controller that sets the simulation's
// speed, gap bridging by linear prediction, and device changes. Threads: SetDevice, SetLatencyTarget, Initialize
// and Release on the main thread; everything of HostAudioOutput on the simulation thread; the statistics and
// counters may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/burg_predictor.h"
#include "app/sample_ring.h"
#include "simulation/filters.h"
#include "simulation/host_audio_output.h"
#include "simulation/monotonic_clock.h"

class koAudioDevice;
class koAudioSource;
class SimulationHost;

// What the audio output needs of the simulation host (simulation thread).
class AudioStreamHost {
public:
    virtual ~AudioStreamHost() = default;
    // Up to count finished samples into samples; how many were read.
    virtual int32_t ReadAudio(int32_t count, int16_t* samples) = 0;
    virtual uint64_t GetSampleTimeNs() const = 0;  // time of the latest produced sample
    virtual uint64_t GetTargetClockNs() const = 0; // simulated time the host paces toward
    virtual void SetSpeedFactor(double factor) = 0;
};

class AudioOutput final : public HostAudioOutput {
public:
    static constexpr int32_t kSampleRate = 44100;   // Hz, mono, 16-bit
    static constexpr int32_t kRingSamples = 44100;  // the device buffer: one second
    static constexpr int32_t kMaxReadSamples = 270; // per update
    static constexpr int32_t kDeviceWriteSamples = 4096;
    static constexpr int32_t kHistorySamples = 135; // fitted by the predictor
    static constexpr int32_t kPredictorOrder = 110;
    static constexpr int32_t kPredictionSamples = 540;
    static constexpr int32_t kStatisticsRecords = 128;
    static constexpr int32_t kSilenceWindow = 256; // samples IsSilent inspects

    AudioOutput();
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Main thread, before the simulation thread starts. The host, device and clock are borrowed; a null device
    // runs the stream on the clock alone, a null clock uses the steady clock. Always succeeds.
    void Initialize(AudioStreamHost* host, koAudioDevice* device, MonotonicClock* clock = nullptr);
    void Initialize(SimulationHost* host, koAudioDevice* device, MonotonicClock* clock = nullptr);
    // Main thread, after the simulation thread has ended: hands every source back to its device.
    void Release();

    // Main thread, every frame: follows the engine's current device (null when it was lost). A new source is
    // created at once and taken over by the simulation thread at its next pass, which also lets the old one go;
    // the device frees the old source only after that. The engine's result code of the source creation; while a
    // change is still pending nothing happens (0).
    int SetDevice(koAudioDevice* device);
    // Main thread, every frame: the latency setting in seconds.
    void SetLatencyTarget(double seconds) { latencyTarget.store(seconds, std::memory_order_relaxed); }

    // Simulation thread (HostAudioOutput).
    void ApplyPendingSource() override;
    void UpdateClock() override;
    int32_t Update(bool lagging) override;
    AudioOutputFigures GetFigures() const override;
    bool HasPlayedOut() const override { return IsSilent(); }
    // True when the 256 ring samples ending at the last play position are all zero.
    bool IsSilent() const;
    // Stops the device source (end of the shutdown drain).
    void StopPlayback();

    // Any thread: counters and statistics over the last 128 updates.
    int32_t GetLockErrors() const { return lockErrors.load(std::memory_order_relaxed); }
    int32_t GetFaults() const { return faults.load(std::memory_order_relaxed); }
    double GetLatencyMin() const { return latencyMin.load(std::memory_order_relaxed); }   // s
    double GetLatencyMax() const { return latencyMax.load(std::memory_order_relaxed); }   // s
    double GetLatencyMean() const { return latencyMean.load(std::memory_order_relaxed); } // s
    int32_t GetReadMin() const { return readMin.load(std::memory_order_relaxed); }
    int32_t GetReadMax() const { return readMax.load(std::memory_order_relaxed); }
    int32_t GetReadMean() const { return readMean.load(std::memory_order_relaxed); }

    // Simulation thread: state for the overlay and tests.
    bool IsPlaying() const { return playing; }
    uint64_t GetAudioClockNs() const { return audioClockNs; }
    uint64_t GetWrittenSamples() const { return writtenSamples; }
    int32_t GetQueuedThisUpdate() const { return queuedThisUpdate; }
    double GetLatency() const { return latency; } // s, sample time minus audio clock after the last update
    const SampleRing& GetRing() const { return ring; }
    koAudioSource* GetSource() const { return source; }

private:
    // Adapter that lets the output read a SimulationHost.
    class SimulationHostLink final : public AudioStreamHost {
    public:
        int32_t ReadAudio(int32_t count, int16_t* samples) override;
        uint64_t GetSampleTimeNs() const override;
        uint64_t GetTargetClockNs() const override;
        void SetSpeedFactor(double factor) override;
        SimulationHost* host = nullptr;
    };
    struct UpdateRecord {
        double latency; // s
        int32_t samplesRead;
    };

    uint32_t TargetSamples() const;
    void StartPlayback();
    void StepLatencyControl(double dt);
    void WriteBlock(int64_t start, int32_t n);
    void CopyToDevice(int32_t writeCursor);
    void RecordStatistics();

    AudioStreamHost* host = nullptr;
    SimulationHostLink hostLink;
    MonotonicClock* clock = nullptr;
    SteadyMonotonicClock steadyClock;
    koAudioDevice* device = nullptr; // main thread: the device SetDevice follows
    std::atomic<uint8_t> pendingSourceReady{0};
    koAudioSource* pendingSource = nullptr; // written by the main thread before pendingSourceReady is raised
    koAudioSource* source = nullptr;        // simulation thread (main thread only while no change is pending)
    SampleRing ring;
    BurgPredictor predictor;
    std::unique_ptr<int16_t[]> scratch; // samples read this update
    std::unique_ptr<int16_t[]> history; // the latest kHistorySamples real samples, oldest first
    OnePoleFilter speedFilter;
    bool underflowing = false;
    bool playing = false;
    int64_t lastClockTime = 0; // ns
    uint64_t playedSamples = 0;
    uint64_t audioClockNs = 0;
    uint64_t audioClockSamples = 0;
    uint64_t writtenSamples = 0;
    uint64_t tailEnd = 0; // writtenSamples plus the bridging tail that follows the real samples in the ring
    std::atomic<int32_t> lockErrors{0};
    std::atomic<int32_t> faults{0};
    std::atomic<double> latencyTarget{0.1}; // s
    std::unique_ptr<UpdateRecord[]> records;
    int32_t recordStart = 0;
    int32_t recordCount = 0;
    std::atomic<double> latencyMin{0.0};
    std::atomic<int32_t> readMin{0};
    std::atomic<double> latencyMax{0.0};
    std::atomic<int32_t> readMax{0};
    std::atomic<double> latencyMean{0.0};
    std::atomic<int32_t> readMean{0};
    int32_t lastPlayPosition = 0;
    double controllerTime = 0.0; // s not yet handed to the latency controller
    int32_t queuedThisUpdate = 0;
    int32_t playPosition = 0;
    int32_t writeCursor = 0;
    double latency = 0.0; // s
    int32_t readThisUpdate = 0;
};
