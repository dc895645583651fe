// Test doubles for the audio output: a device whose sources have scripted cursors and record what is written
// to them, a host that hands out a scripted signal, and a hand-set clock. Test thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/audio_output.h"
#include "kos_audio_device.h"
#include "kos_audio_source.h"

class ScriptedSource final : public koAudioSource {
public:
    ScriptedSource() : koAudioSource(1, kStreamAudioParameters, AudioOutput::kRingSamples), buffer(44100) {}

    std::vector<int16_t> buffer; // what the device would play
    int32_t play = 0;            // cursors, samples
    int32_t write = 512;
    bool cursorsReadable = true;
    bool lockFails = false;
    int32_t locks = 0;
    int32_t seekedTo = -1;
    int32_t mode = kModeStopped;

protected:
    int PlatformLock(int32_t offset, int32_t, int32_t, void** data1, void** data2) override {
        if (lockFails) {
            return 21;
        }
        locks += 1;
        *data1 = buffer.data() + offset;
        *data2 = buffer.data();
        return 0;
    }
    void PlatformUnlock(int32_t, int32_t, int32_t) override {}
    int PlatformSetDataBuffer(koAudioBuffer*) override { return 0; }
    int32_t PlatformGetMode() const override { return mode; }
    int PlatformSetMode(int32_t m) override {
        mode = m;
        return 0;
    }
    bool PlatformSeek(int32_t sample) override {
        seekedTo = play = sample;
        return true;
    }
    bool PlatformGetPosition(int32_t* sample, bool writeCursor) const override {
        *sample = writeCursor ? write : play;
        return cursorsReadable;
    }
    void PlatformSetGain(float) override {}
    void PlatformDestroy() override {}
};

class ScriptedDevice final : public koAudioDevice {
public:
    ScriptedDevice() : koAudioDevice(1) {}
    using koAudioDevice::CreateSource;
    int CreateSource(const koAudioParameters&, int32_t, koAudioSource** source) override {
        created.push_back(std::make_unique<ScriptedSource>());
        *source = created.back().get();
        return 0;
    }
    int DestroySource(koAudioSource* source) override {
        source->RequestDeletion();
        return 0;
    }
    ScriptedSource* Latest() { return created.empty() ? nullptr : created.back().get(); }

    std::vector<std::unique_ptr<ScriptedSource>> created;
};

// A sine of amplitude 10,000 and the given period (samples; 44.1 is 1 kHz), sample by sample.
inline int16_t Sine(int64_t n, double period = 44.1) {
    return static_cast<int16_t>(std::lround(10000.0 * std::sin(2.0 * M_PI * static_cast<double>(n) / period + 0.3)));
}

class ScriptedHost final : public AudioStreamHost {
public:
    int32_t ReadAudio(int32_t count, int16_t* samples) override {
        const int32_t n = std::min(count, available);
        for (int32_t i = 0; i < n; ++i) {
            samples[i] = Sine(next++);
        }
        available -= n;
        return n;
    }
    // With a followed output the sample time stays `latencyNs` ahead of its audio clock.
    uint64_t GetSampleTimeNs() const override {
        if (followed == nullptr) {
            return sampleTimeNs;
        }
        return static_cast<uint64_t>(
            std::max<int64_t>(static_cast<int64_t>(followed->GetAudioClockNs()) + latencyNs, 0));
    }
    uint64_t GetTargetClockNs() const override { return targetNs; }
    void SetSpeedFactor(double factor) override { speed = factor; }

    int32_t available = 0; // samples the next reads may take
    int64_t next = 0;      // index of the next sample handed out
    const AudioOutput* followed = nullptr;
    int64_t latencyNs = 0;
    uint64_t sampleTimeNs = 0;
    uint64_t targetNs = 0;
    double speed = 1.0;
};

struct HandClock final : MonotonicClock {
    int64_t NowNanoseconds() override { return now; }
    int64_t now = 5'000'000'000;
};
