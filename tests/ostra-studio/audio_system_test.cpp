// Devices, connections and buffers of the audio system through the null backend, and the factory.
#include "audio_test_support.h"

#include <cstring>

namespace {

// Runs the audio system on simulated devices, so that lost outputs and failed opens can be forced
// without sound hardware. Devices have to be enumerated before they can be connected or given
// sources, and a source has to be destroyed before the buffer it plays. Results are compared as
// exact codes, 0 for success, and refused calls are also checked for what they leave in their
// output pointers.
TEST(AudioSystemTest, FactoryRefusesMissingOutputAndUnknownApis) {
    EXPECT_EQ(koAudioSystem::CreateAudioSystem(nullptr, kAudioApiSdl), 1);
    for (int32_t api : {0, 2, 99}) {
        koAudioSystem* system = nullptr;
        EXPECT_EQ(koAudioSystem::CreateAudioSystem(&system, api), 1) << api;
        EXPECT_EQ(system, nullptr);
    }
    EXPECT_EQ(koAudioSystem::DestroyAudioSystem(nullptr), 1);
}

TEST(AudioSystemTest, EnumerationKeepsDevicesAndTheDefaultIsPrimary) {
    koNullAudioSystem system(3);
    ASSERT_EQ(system.EnumerateDevices(), 0);
    ASSERT_EQ(system.GetDeviceCount(), 3);    // the default entry and its named entry are one device
    koAudioDevice* primary = system.GetPrimaryDevice();
    ASSERT_EQ(primary, system.GetAudioDevice(0));
    EXPECT_STREQ(primary->GetDescription(), "Null output 0");
    EXPECT_EQ(system.GetAudioDevice(3), nullptr);
    EXPECT_EQ(system.GetAudioDevice(-1), nullptr);

    koAudioDevice* second = system.GetAudioDevice(1);
    // With one output left, enumeration keeps all three device objects and only marks the missing
    // ones unavailable. Pointers held by callers stay valid, and a returning output gets its old
    // object and index back.
    system.SetDeviceCount(1);
    ASSERT_EQ(system.EnumerateDevices(), 0);
    EXPECT_EQ(system.GetDeviceCount(), 3);
    EXPECT_TRUE(primary->IsAvailable());
    EXPECT_FALSE(second->IsAvailable());
    system.SetDeviceCount(2);
    ASSERT_EQ(system.EnumerateDevices(), 0);
    EXPECT_EQ(system.GetAudioDevice(1), second);
    EXPECT_TRUE(second->IsAvailable());
}

TEST(AudioSystemTest, NoDeviceStartsSilent) {
    koNullAudioSystem system(0);
    EXPECT_EQ(system.EnumerateDevices(), 64);
    EXPECT_EQ(system.GetPrimaryDevice(), nullptr);
    // Starts non-null, so the null found below must have been written by the call.
    koAudioDevice* device = reinterpret_cast<koAudioDevice*>(&system);
    EXPECT_EQ(system.ConnectDefaultDevice(nullptr, &device), 64);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system.Update(), 64);
}

TEST(AudioSystemTest, FailedConnectionLeavesNothingHalfConnected) {
    koNullAudioSystem system(2);
    ASSERT_EQ(system.EnumerateDevices(), 0);
    koAudioDevice* primary = system.GetPrimaryDevice();
    auto* window = reinterpret_cast<koWindow*>(&system);
    system.SetOpenFailure(true);
    // One open failure has a different code on each route: 67 with a window, 61 for the console
    // and 64 for the default device, the code also given when no device exists.
    EXPECT_EQ(system.ConnectDevice(primary, window), 67);
    EXPECT_FALSE(primary->IsConnected());
    EXPECT_EQ(primary->GetWindow(), nullptr);
    EXPECT_EQ(system.ConnectDeviceConsole(primary), 61);
    EXPECT_FALSE(primary->IsConnected());
    koAudioDevice* out = primary;
    EXPECT_EQ(system.ConnectDefaultDevice(window, &out), 64);
    EXPECT_EQ(out, nullptr);

    system.SetOpenFailure(false);
    ASSERT_EQ(system.ConnectDefaultDevice(window, &out), 0);
    EXPECT_EQ(out, primary);
    EXPECT_TRUE(primary->IsConnected());
    EXPECT_EQ(primary->GetWindow(), window);
    ASSERT_EQ(system.DisconnectDevice(primary), 0);
    EXPECT_FALSE(primary->IsConnected());
    EXPECT_EQ(primary->GetWindow(), nullptr);

    // A device belongs to the system that enumerated it; another system refuses both to connect
    // and to disconnect it.
    koNullAudioSystem other(1);
    ASSERT_EQ(other.EnumerateDevices(), 0);
    EXPECT_EQ(system.ConnectDevice(other.GetPrimaryDevice(), nullptr), 6);
    EXPECT_EQ(system.DisconnectDevice(other.GetPrimaryDevice()), 6);
    EXPECT_EQ(system.ConnectDevice(nullptr, nullptr), 1);
}

TEST(AudioSystemTest, BuffersAndSourcesRefuseWhatTheyCannotHold) {
    koNullAudioSystem system(1);
    ASSERT_EQ(system.EnumerateDevices(), 0);
    koAudioDevice* device = system.GetPrimaryDevice();

    koAudioBuffer* buffer = nullptr;
    EXPECT_EQ(system.CreateAudioBuffer({1, 12, 44100}, 10, &buffer), 1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(system.CreateAudioBuffer(kStreamAudioParameters, -1, &buffer), 1);
    EXPECT_EQ(system.GetBufferCount(), 0);
    ASSERT_EQ(system.CreateAudioBuffer(kStreamAudioParameters, 10, &buffer), 0);
    EXPECT_EQ(buffer->GetBufferSize(), 20);
    // Four 16-bit values are 8 bytes, or four mono frames: written at frame 6 they end exactly at
    // the buffer's 10 frames, at frame 7 they would run one past.
    const int16_t values[4] = {1, 2, 3, 4};
    EXPECT_EQ(buffer->EditBufferSegment(values, 8, 6), 0);
    EXPECT_EQ(buffer->EditBufferSegment(values, 8, 7), 11);
    EXPECT_EQ(buffer->EditBufferSegment(values, 2, -1), 11);
    EXPECT_EQ(buffer->EditBufferSegment(nullptr, 2, 0), 1);

    koAudioSource* source = reinterpret_cast<koAudioSource*>(&system);
    // The device answers 63 where the system's buffer creation answered 1, and clears the output
    // pointer.
    EXPECT_EQ(device->CreateSource({1, 12, 44100}, 10, &source), 63);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(device->CreateSource(kStreamAudioParameters, 0, &source), 63);
    EXPECT_EQ(device->GetSourceCount(), 0);
    EXPECT_EQ(device->CreateSource(nullptr, &source), 1);

    ASSERT_EQ(device->CreateSourceFromBuffer(buffer, &source), 0);
    EXPECT_EQ(source->GetDataBuffer(), buffer);
    // The source still refers to the buffer, so destruction is refused with 8 until the source is
    // gone.
    EXPECT_EQ(buffer->Destroy(), 8);
    source->Destroy();
    EXPECT_EQ(buffer->Destroy(), 0);
    EXPECT_EQ(system.DestroyAudioBuffer(buffer), 0);
    // The buffer is read after its destruction succeeded, so that call may only request deletion,
    // not free the object at once.
    EXPECT_TRUE(buffer->IsDeletionRequested());
    EXPECT_EQ(system.DestroyAudioBuffer(nullptr), 1);
}

} // namespace
