// Synthesiser: input rings, pass hand-over, worker loop, convolution length, sample rendering, output ring.
// See synthesizer.h for which thread calls what.
#include "simulation/synthesizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <immintrin.h>

#include "simulation/denormal_flush.h"

namespace {

int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void Synthesizer::FloatRing::Allocate(int32_t size) {
    buffer.reset(new float[static_cast<size_t>(size)]());
    capacity = size;
    start = 0;
    count = 0;
}

void Synthesizer::FloatRing::Push(float value) {
    if (capacity == 0) {
        return;
    }
    if (count == capacity) {
        start = start + 1 == capacity ? 0 : start + 1;
        count -= 1;
    }
    int32_t index = start + count;
    if (index >= capacity) {
        index -= capacity;
    }
    buffer[index] = value;
    count += 1;
}

float Synthesizer::FloatRing::Pop() {
    if (count == 0) {
        return 0.0f;
    }
    const float value = buffer[start];
    start = start + 1 == capacity ? 0 : start + 1;
    count -= 1;
    return value;
}

Synthesizer::Synthesizer() : outputRing(new std::atomic<int16_t>[kOutputRingSize]) {
    for (uint32_t i = 0; i < kOutputRingSize; ++i) {
        outputRing[i].store(kEmptySlot, std::memory_order_relaxed);
    }
}

Synthesizer::~Synthesizer() {
    StopWorker();
    Release();
}

void Synthesizer::Initialize(int32_t channelCount, int32_t ringSize, int32_t inRate, int32_t outRate) {
    channelRingSize = std::max(ringSize, 1);
    channels.resize(static_cast<size_t>(std::max(channelCount, kChannelCount)));
    for (Channel& channel : channels) {
        channel.input.Allocate(channelRingSize);
        channel.worker.Allocate(channelRingSize);
    }
    inputRate = inRate;
    sampleRate = outRate;
    leveler.targetLevel = levelerTarget;
    leveler.maximumGain = levelerMaximumGain;
    leveler.minimumGain = levelerMinimumGain;
}

void Synthesizer::LoadImpulseResponse(const int16_t* samples, int32_t count, float gain) {
    if (samples == nullptr || count < 1) {
        response.assign(1, 0.0f);
    } else {
        response.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            response[i] = static_cast<float>(samples[i]) / 32767.0f * gain;
        }
    }
    scratch.assign(response.size(), 0.0f);
    SetAudioQuality(1.0);
}

void Synthesizer::Release() {
    channels.clear();
    response.clear();
    response.shrink_to_fit();
    scratch.clear();
    scratch.shrink_to_fit();
    convolution.SetImpulse(0, nullptr);
}

void Synthesizer::SetAudioQuality(double q) {
    if (response.empty()) {
        return;
    }
    q = q >= 0.0 ? std::min(q, 1.0) : 0.0; // NaN counts as 0
    const int32_t count = static_cast<int32_t>(response.size());
    int32_t n = static_cast<int32_t>(std::lround(count * q));
    n = std::clamp(n < 2 ? 1 : n, 1, count);
    if (n == convolution.Length()) {
        return;
    }
    // Window the tail of the kept part (c samples, squared linear fade) and normalise to unit energy.
    const int32_t fade = n > 201 ? 100 : n / 2;
    double energy = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const float w = k < n - fade ? 1.0f : 1.0f - static_cast<float>(k - (n - fade)) / static_cast<float>(fade);
        scratch[k] = w * w * response[k];
        energy += static_cast<double>(scratch[k]) * scratch[k];
    }
    if (energy > 0.0 && std::isfinite(energy)) {
        const float scale = static_cast<float>(1.0 / std::sqrt(energy));
        for (int32_t k = 0; k < n; ++k) {
            scratch[k] *= scale;
        }
    } else {
        // A response without energy would normalise to NaN: convolve with a unit impulse (dry sound) instead.
        std::fill(scratch.begin(), scratch.begin() + n, 0.0f);
        scratch[0] = 1.0f;
    }
    convolution.SetImpulse(n, scratch.data());
}

void Synthesizer::WriteInput(double value, int32_t channel) {
    if (channel < 0 || channel >= static_cast<int32_t>(channels.size())) {
        return;
    }
    const double scale = inputRate > 0 ? static_cast<double>(sampleRate) / inputRate : 1.0;
    // Checked after the narrowing: a finite double beyond the float range would become an infinity here.
    const float scaled = static_cast<float>(value * scale);
    channels[channel].input.Push(std::isfinite(scaled) ? scaled : 0.0f);
}

int32_t Synthesizer::FreeInput() const {
    return channels.empty() ? 0 : channels[0].input.capacity - channels[0].input.count;
}

double Synthesizer::BufferedInputSeconds() const {
    return channels.empty() || sampleRate <= 0 ? 0.0 : static_cast<double>(channels[0].input.count) / sampleRate;
}

double Synthesizer::BufferedOutputSeconds() const {
    const int32_t waiting = static_cast<int32_t>(outputWriteCount.load(std::memory_order_acquire) -
                                                 outputReadCount.load(std::memory_order_acquire));
    return sampleRate <= 0 ? 0.0 : static_cast<double>(std::max(waiting, 0)) / sampleRate;
}

void Synthesizer::MoveInputToWorker() {
    for (Channel& channel : channels) {
        while (channel.input.count > 0 && channel.worker.count < channel.worker.capacity) {
            channel.worker.Push(channel.input.Pop());
        }
    }
}

void Synthesizer::BeginPass() {
    if (!workerRunning.load(std::memory_order_acquire)) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(handoffMutex);
        MoveInputToWorker(); // the worker is idle: the previous pass ended, or none was asked for
        passDone = false;
        passRequested = true;
    }
    passRequestedSignal.notify_one();
}

void Synthesizer::EndPass() {
    std::unique_lock<std::mutex> lock(handoffMutex);
    passDoneSignal.wait(lock, [this] { return passDone || !workerAlive; });
    passDone = false;
}

void Synthesizer::RenderPassInline() {
    if (workerRunning.load(std::memory_order_acquire)) {
        return; // the worker owns the rings and the filter
    }
    MoveInputToWorker();
    RenderPass();
}

void Synthesizer::StartWorker() {
    if (workerRunning.load()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(handoffMutex);
        passRequested = false;
        passDone = false;
        stopRequested = false;
        workerAlive = true;
    }
    workerRunning.store(true, std::memory_order_release);
    worker = std::thread(&Synthesizer::WorkerLoop, this);
}

void Synthesizer::StopWorker() {
    if (!worker.joinable()) {
        return;
    }
    workerRunning.store(false, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock(handoffMutex);
        stopRequested = true;
    }
    passRequestedSignal.notify_one();
    worker.join();
}

// Every flag of the hand-off is read and written under handoffMutex and every wait rechecks its condition, so a
// notification sent before the other side sleeps is never lost, whatever the runtime's wait is built on.
void Synthesizer::WorkerLoop() {
    EnableDenormalFlush();
    std::unique_lock<std::mutex> lock(handoffMutex);
    for (;;) {
        passRequestedSignal.wait(lock, [this] { return passRequested || stopRequested; });
        if (stopRequested) {
            break; // a stop wins over a pass asked for at the same time
        }
        passRequested = false;
        lock.unlock();
        RenderPass();
        lock.lock();
        passDone = true;
        passDoneSignal.notify_all();
    }
    // A pass end still waiting on another thread sees the worker gone and returns.
    workerAlive = false;
    passDoneSignal.notify_all();
}

void Synthesizer::RenderPass() {
    if (channels.empty()) {
        return;
    }
    const int64_t t0 = NowNanoseconds();
    const int32_t waiting = channels[0].worker.count;
    for (int32_t i = 0; i < kMaxPassSamples && channels[0].worker.count > 0; ++i) {
        const uint32_t n = outputWriteCount.load(std::memory_order_relaxed);
        if (n - outputReadCount.load(std::memory_order_acquire) >= kOutputRingSize) {
            continue; // the reader is a whole ring behind: render nothing until it catches up
        }
        const int16_t sample = RenderSample();
        outputWriteCount.store(n + 1, std::memory_order_release);
        std::atomic<int16_t>& slot = outputRing[SynthesizerOutputSlot(n)];
        while (slot.load(std::memory_order_acquire) != kEmptySlot) {
            _mm_pause();
        }
        slot.store(sample, std::memory_order_release);
    }
    if (waiting > 0) {
        const double load =
            static_cast<double>(NowNanoseconds() - t0) / std::min(waiting, kMaxPassSamples) / 1e9 * 44100.0;
        smoothedLoad.store(0.01 * load + 0.99 * smoothedLoad.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
        lastLoad.store(load, std::memory_order_relaxed);
    }
}

int16_t Synthesizer::RenderSample() {
    const float m = convolutionMix.load(std::memory_order_relaxed);
    const float c0 = channels[0].worker.Pop();
    const float c1 = channels[1].worker.Pop();
    const float fade = channels[2].worker.Pop();
    channels[3].worker.Pop();
    const float c4 = channels[4].worker.Pop();
    if (fade == 0.0f) {
        silent.store(1, std::memory_order_relaxed);
        return 0;
    }
    if (fade == 2.0f) {
        convolution.Reset();
        return 0;
    }
    silent.store(0, std::memory_order_relaxed);
    float wet = convolution.Process(m * c0 + m * c1);
    if (!std::isfinite(wet)) {
        // Two samples near the float limit can still overflow in the sums: start the room's tail afresh rather
        // than carry the infinity through the whole response length.
        convolution.Reset();
        wet = 0.0f;
    }
    leveler.targetLevel = levelerTarget;
    const float y = leveler.Process((wet + (1.0f - m) * c0 + (1.0f - m) * c1) * 256.0f);
    const float shaped = std::tanh((y + c4) * outputVolume.load(std::memory_order_relaxed) * fade * 5.0f) * 32767.0f;
    if (!std::isfinite(shaped)) {
        return 0;
    }
    // Round half away from zero, then keep 32767 free as the empty-slot marker.
    return static_cast<int16_t>(std::clamp(std::round(shaped), -32767.0f, 32766.0f));
}

int32_t Synthesizer::ReadOutput(int32_t count, int16_t* destination, uint8_t* flag) {
    if (flag != nullptr) {
        *flag = 0;
    }
    if (count <= 0 || destination == nullptr) {
        return 0;
    }
    const uint32_t n0 = outputReadCount.load(std::memory_order_relaxed);
    const uint32_t available = outputWriteCount.load(std::memory_order_acquire) - n0;
    const int32_t take = static_cast<int32_t>(std::min<uint32_t>(available, static_cast<uint32_t>(count)));
    for (int32_t i = 0; i < take; ++i) {
        std::atomic<int16_t>& slot = outputRing[SynthesizerOutputSlot(n0 + static_cast<uint32_t>(i))];
        int16_t sample;
        while ((sample = slot.load(std::memory_order_acquire)) == kEmptySlot) {
            _mm_pause();
        }
        slot.store(kEmptySlot, std::memory_order_release);
        destination[i] = sample;
        outputReadCount.store(n0 + static_cast<uint32_t>(i) + 1, std::memory_order_release);
    }
    return take;
}
