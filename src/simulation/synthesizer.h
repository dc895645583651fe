// Turns the host's five sound channels into mono 16-bit samples: convolution with the impulse response,
// look-ahead levelling, fade, soft clipping. Threads: the simulation thread writes input, hands each pass to
// the worker (BeginPass/EndPass) and sets volume and mix; the worker thread renders; the audio output's
// caller reads finished samples (ReadOutput). Construction, Initialize, LoadImpulseResponse and Release happen
// while no worker runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "simulation/partitioned_convolver.h"
#include "simulation/synthesizer_leveler.h"

// Output-ring slot of sample number n: bit groups 0-4 and 5-9 of n exchanged within the 65,536-slot ring.
// Depends only on n mod 65,536, so the mapping survives the wrap of the 32-bit sample numbers.
constexpr uint32_t SynthesizerOutputSlot(uint32_t n) {
    return (n ^ (((n ^ (n >> 5)) & 31u) * 33u)) & 0xFFFFu;
}

class alignas(64) Synthesizer {
public:
    static constexpr int32_t kChannelCount = 5; // 0, 1 signals; 2 fade; 3 unused; 4 added after levelling
    static constexpr int32_t kMaxPassSamples = 270;
    static constexpr uint32_t kOutputRingSize = 65536;
    static constexpr int16_t kEmptySlot = 0x7fff;

    Synthesizer();
    ~Synthesizer(); // stops the worker and releases
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // Set-up, before the worker starts. Fewer than five channels are taken as five; rates in Hz.
    void Initialize(int32_t channelCount, int32_t channelRingSize, int32_t inputRate, int32_t sampleRate);
    // response[i] = samples[i] / 32767 * gain; no samples is taken as one silent sample. Then quality 1.
    void LoadImpulseResponse(const int16_t* samples, int32_t count, float gain);
    void Release();

    // Simulation thread.
    void SetVolume(float volume) { outputVolume.store(volume, std::memory_order_relaxed); }
    void SetConvolutionMix(float mix) { convolutionMix.store(mix, std::memory_order_relaxed); }
    // q 0..1: convolve the first round(q * count) samples of the response (at least one). Between passes only.
    void SetAudioQuality(double q);
    void SetInputRate(int32_t rate) { inputRate = rate; }
    // Appends value * (sample rate / input rate) to channel k; a full ring drops its oldest sample; a value
    // that is not finite is written as 0.
    void WriteInput(double value, int32_t channel);
    int32_t FreeInput() const; // channel 0's free input space, samples
    // Hands the samples written since the last pass to the worker and wakes it; returns at once when no
    // worker runs.
    void BeginPass();
    // Waits for the worker to finish the pass; returns at once when no worker runs.
    void EndPass();
    double BufferedInputSeconds() const;

    // Audio output's caller: up to `count` finished samples, in order; returns how many were read.
    int32_t ReadOutput(int32_t count, int16_t* destination, uint8_t* flag);
    double BufferedOutputSeconds() const;

    // Main thread at start-up and shutdown.
    void StartWorker();
    void StopWorker();

    // Worker load: time per sample over sample length (last pass; smoothed over passes).
    double LastWorkerLoad() const { return lastLoad.load(std::memory_order_relaxed); }
    double SmoothedWorkerLoad() const { return smoothedLoad.load(std::memory_order_relaxed); }
    bool IsSilent() const { return silent.load(std::memory_order_relaxed) != 0; }
    int32_t ConvolutionLength() const { return convolution.Length(); }
    bool UseVectorPath(bool enable) { return convolution.UseVectorPath(enable); } // before the worker starts

    // For a synthesiser without a worker (tests, benchmarks, offline rendering): hands the written input over
    // and renders up to one pass (270 samples) on the calling thread. Does nothing while a worker runs.
    void RenderPassInline();

    float levelerTarget = 30000.0f;
    float levelerMaximumGain = 1.9f;
    float levelerMinimumGain = 1e-5f;

private:
    struct FloatRing {
        std::unique_ptr<float[]> buffer;
        int32_t capacity = 0;
        int32_t start = 0;
        int32_t count = 0;

        void Allocate(int32_t size);
        void Push(float value); // drops the oldest when full
        float Pop();            // 0 when empty
    };
    struct Channel {
        FloatRing input;  // simulation thread
        FloatRing worker; // worker thread, between BeginPass and EndPass
    };

    void MoveInputToWorker();
    void WorkerLoop();
    void RenderPass();
    int16_t RenderSample();

    SynthesizerLeveler leveler;
    std::vector<Channel> channels;
    std::atomic<float> outputVolume{1.0f};
    std::atomic<float> convolutionMix{1.0f};
    int32_t channelRingSize = 0;
    std::atomic<int32_t> silent{0};
    std::atomic<uint32_t> outputWriteCount{0}; // samples produced; wraps as unsigned
    std::atomic<uint32_t> outputReadCount{0};  // samples consumed
    std::unique_ptr<std::atomic<int16_t>[]> outputRing;

    // Pass hand-off between the simulation thread and the worker, all under handoffMutex.
    std::mutex handoffMutex;
    std::condition_variable passRequestedSignal; // the worker waits on it
    std::condition_variable passDoneSignal;      // EndPass waits on it
    bool passRequested = false;
    bool passDone = false;
    bool stopRequested = false;
    bool workerAlive = false;               // from StartWorker until the worker's loop has ended
    std::atomic<bool> workerRunning{false}; // StartWorker to StopWorker; read without the lock

    int32_t inputRate = 44100;  // Hz
    int32_t sampleRate = 44100; // Hz
    std::thread worker;
    std::atomic<double> smoothedLoad{0.0};
    std::atomic<double> lastLoad{0.0};
    std::vector<float> response;
    std::vector<float> scratch; // the windowed response, sized with the response
    PartitionedConvolver convolution;
};
