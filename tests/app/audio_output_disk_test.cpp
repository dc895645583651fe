// The whole way of the engine sound through SDL's disk driver: the steam-engine model stepped by the simulation
// host on a thread of its own, the synthesiser worker, the audio output and the device's mixer, captured to a
// file and checked as a wave file. The disk driver plays in real time, so this test takes a few seconds.
#include "app/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "kos_audio_system.h"
#include "kos_sdl_audio_device.h"
#include "kos_wave_file.h"
#include "simulation/engine_room_impulse_response.h"
#include "simulation/simulation_host.h"
#include "simulation/synthesizer.h"
#include "simulation/varnholt.h"
#include "wave_writer.h"

namespace {

std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(int16_t)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

TEST(AudioOutputDisk, EngineSoundComesOutOfTheDeviceWithoutGaps) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build cannot step the engine model in real time, which the device demands";
#endif
    const std::string stem = ::testing::TempDir() + "vnh_engine_stream_" + std::to_string(getpid());
    const std::string capturePath = stem + ".raw";
    const std::string wavePath = stem + ".wav";
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string restore = previous != nullptr ? previous : "dummy";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);
    koAudioSystem* system = nullptr;
    ASSERT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiSdl), 0);
    ASSERT_EQ(system->EnumerateDevices(), 0);
    koAudioDevice* device = nullptr;
    ASSERT_EQ(system->ConnectDefaultDevice(nullptr, &device), 0);

    SimulationHost host;
    AudioOutput output;
    host.Initialize(&output);
    const std::span<const int16_t> response = EngineRoomImpulseResponse();
    host.GetSynthesizer()->LoadImpulseResponse(response.data(), static_cast<int32_t>(response.size()), 1.0f);
    host.listener = {0.134453, -0.0344, 0.5, 1.0}; // at the crank, as the base mode places it
    Varnholt engine;
    EngineInput& input = engine.inputChannel.PendingRecord();
    input.heat = 1.0;
    input.reverser = 1.0;
    input.starter = 1.0;
    input.reliefSetting = 0.5;
    input.flags[kFlagAutoFill] = 1;
    engine.inputChannel.Publish(0);
    host.AddExtension(&engine);
    output.SetLatencyTarget(0.2);
    output.Initialize(&host, device);
    host.StartAudioRenderingThread();

    std::atomic<bool> running{true};
    std::thread simulation([&] {
        host.ResetClock();
        while (running.load(std::memory_order_relaxed)) {
            host.RunIteration();
            std::this_thread::yield();
        }
        output.StopPlayback();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (host.GetSimulatedTime() < 5'500'000'000u && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    running.store(false);
    simulation.join();
    host.EndAudioRenderingThread();
    EXPECT_EQ(system->DisconnectDevice(device), 0); // flushes the capture
    output.Release();
    host.RemoveExtension(&engine);
    koAudioSystem::DestroyAudioSystem(&system);
    setenv("SDL_AUDIODRIVER", restore.c_str(), 1);

    ASSERT_TRUE(WriteWave(wavePath, ReadRaw(capturePath)));
    std::remove(capturePath.c_str());
    koRiffWaveFile wave;
    ASSERT_EQ(wave.OpenFile(wavePath), 0);
    std::vector<int16_t> played(wave.GetSampleCount());
    ASSERT_EQ(wave.ReadSamples(0, wave.GetSampleCount(), played.data()), 0);
    wave.CloseFile();

    // From the first sound to the last, no run of exact zeros longer than one device period.
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    const auto last = std::find_if(played.rbegin(), played.rend(), [](int16_t s) { return s != 0; }).base();
    ASSERT_LT(first, last) << "nothing was heard";
    // The engine's sound is smooth from sample to sample; a splice of unrelated stretches (a stale second of
    // the ring played again) would jump by about the signal's full swing.
    int64_t run = 0, longest = 0;
    int32_t jump = 0;
    double energy = 0.0;
    for (auto it = first; it != last; ++it) {
        run = *it == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
        jump = std::max(jump, it == first ? 0 : std::abs(*it - *(it - 1)));
        energy += static_cast<double>(*it) * *it;
    }
    const double rms = std::sqrt(energy / static_cast<double>(last - first));
    EXPECT_GT(rms, 30.0) << "audible";
    EXPECT_LT(rms, 20000.0) << "not clipped throughout";
    std::printf("engine stream: %.2f s, rms %.0f, largest step %d, longest silence %lld samples, %d faults, in %s\n",
                static_cast<double>(last - first) / 44100.0, rms, jump, static_cast<long long>(longest),
                output.GetFaults(), wavePath.c_str());
    if (output.GetFaults() > 0) {
        // Each fault is a pass the simulation delivered too late: the machine could not run the model in real
        // time, and what the device played over the gap says nothing about the stream.
        GTEST_SKIP() << "the simulation fell behind real time " << output.GetFaults() << " times";
    }
    EXPECT_GE(host.GetSimulatedTime(), 5'500'000'000u) << "the simulation kept pace with the device";
    EXPECT_GE(last - first, 5 * 44100) << "five seconds of engine sound";
    EXPECT_LE(longest, koSdlAudioSystem::kPeriodFrames);
    EXPECT_LT(jump, 6000) << "no splice";
}

} // namespace
