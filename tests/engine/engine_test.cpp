// The engine object on fakes: start-up failures at every step with a clean shutdown after them, keys and mouse
// buttons across frames, and frames after the window closed.
#include "engine_fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using enginefakes::DeviceStep;
using enginefakes::FakeFactory;

// Called after Destroy() and while the engine object still exists, so it proves that the shutdown
// did the releasing and not a destructor. The live counts are shared by all tests in the program,
// so an object leaked by one table row would also fail the rows after it. The checks are EXPECT,
// so one run reports everything left behind.
void ExpectEverythingReleased(const OstraEngine& engine) {
    EXPECT_EQ(koWindowSystem::GetInstance(), nullptr);
    EXPECT_EQ(enginefakes::liveWindowSystems, 0);
    EXPECT_EQ(enginefakes::liveInputSystems, 0);
    EXPECT_EQ(enginefakes::liveDevices, 0);
    EXPECT_EQ(engine.device, nullptr);
    EXPECT_EQ(engine.window, nullptr);
    EXPECT_EQ(engine.GetAudioSystem(), nullptr);
    EXPECT_EQ(engine.GetKeyboard(), nullptr);
}

// Each row injects one fault into a fresh factory, starts an engine on it and shuts it down twice.
// A failed start must return the step's code and leave IsInitialized() false, and Destroy() must
// still return 0 from whatever half-built state it finds. The last two rows expect 0: a machine
// without a sound device still starts.
TEST(EngineStartTest, EachFailingStepEndsStartUpWithItsCodeAndShutdownStaysClean) {
    struct Case {
        const char* name;
        std::function<void(FakeFactory&)> inject;
        // The code CreateGameWindow must return; for the device-step rows it is also the code the
        // fake is told to fail with.
        int expected;
    };
    const Case cases[] = {
        {"window system", [](FakeFactory& f) { f.windowSystemCode = 1; }, 1},
        {"monitor survey", [](FakeFactory& f) { f.surveyCode = 59; }, 59},
        {"new window", [](FakeFactory& f) { f.newWindowCode = 18; }, 18},
        {"window opening", [](FakeFactory& f) { f.initializeWindowCode = 21; }, 21},
        {"input system", [](FakeFactory& f) { f.inputSystemCode = 1; }, 1},
        {"input of another platform", [](FakeFactory& f) { f.inputPlatform = kPlatformWindows; }, 6},
        {"device", [](FakeFactory& f) { f.deviceCode = 1; }, 1},
        {"device initialisation", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::Initialize; }, 19},
        {"audio system", [](FakeFactory& f) { f.audioSystemCode = 1; }, 1},
        {"rendering context", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::Context; }, 22},
        {"main target", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::OnScreenTarget; }, 33},
        {"quad vertices", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::VertexBuffer; }, 25},
        {"quad indices", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::IndexBuffer; }, 25},
        {"shader file", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::VertexShader; }, 68},
        {"program link", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::Link; }, 14},
        {"shared constant buffer", [](FakeFactory& f) { f.failingDeviceStep = DeviceStep::ConstantBuffer; }, 25},
        {"no sound device", [](FakeFactory& f) { f.audioDeviceCount = 0; }, 0},
        {"nothing", [](FakeFactory&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory factory;
        c.inject(factory);
        // Rows that name a device step give their code only once, in expected. "main target", for
        // example, sets deviceStepCode to 33 here and then requires 33 from CreateGameWindow, so
        // the code has to come through unchanged.
        if (factory.failingDeviceStep != DeviceStep::None) {
            factory.deviceStepCode = c.expected;
        }
        // Declared after the factory it points to, so it is destroyed first and its raw
        // platformFactory pointer never outlives the target.
        OstraEngine engine;
        engine.platformFactory = &factory;
        EXPECT_EQ(engine.CreateGameWindow(enginefakes::TestSettings()), c.expected);
        EXPECT_EQ(engine.IsInitialized(), c.expected == 0);
        if (c.expected == 0) {
            // Compares two conditions: the audio device is null exactly when the factory reports
            // no devices. The row with a count of 0 needs both sides true, the row without a fault
            // needs them equal as well.
            EXPECT_EQ(engine.audioDevice == nullptr, factory.audioDeviceCount == 0);
            EXPECT_NE(engine.standardProgram, nullptr);
            EXPECT_NE(engine.consoleProgram, nullptr);
            EXPECT_EQ(engine.skinnedProgram, nullptr) << "no skinned shader under OpenGL";
            EXPECT_EQ(engine.mainRenderTarget->GetDebugName(), "MAIN_RENDER_TARGET");
        }
        EXPECT_EQ(engine.Destroy(), 0);
        ExpectEverythingReleased(engine);
        EXPECT_EQ(engine.Destroy(), 0) << "a second shutdown finds nothing to release";
    }
}

// The fault hits only when a shader is released, so start-up still returns 0. Destroy() must
// report the 8 but carry on, since stopping at the failing shader would leave the device, window
// and input system alive.
TEST(EngineStartTest, ShutdownGoesOnPastAFailingRelease) {
    FakeFactory factory;
    factory.failingDeviceStep = DeviceStep::DestroyShader;
    factory.deviceStepCode = 8;
    OstraEngine engine;
    engine.platformFactory = &factory;
    ASSERT_EQ(engine.CreateGameWindow(enginefakes::TestSettings()), 0);
    EXPECT_EQ(engine.Destroy(), 8);
    ExpectEverythingReleased(engine);
}

// Starts an engine on fakes and gives it a shader set with one stage that draws to the main render
// target, so tests can queue draws and end frames without further set-up.
class EngineFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.platformFactory = &factory;
        ASSERT_EQ(engine.CreateGameWindow(enginefakes::TestSettings()), 0);
        // Unchecked downcasts, here and for the device below: they hold because this factory makes
        // the fake window and the recording device. Both objects exist only once CreateGameWindow
        // has succeeded, hence the ASSERT before them.
        window = static_cast<enginefakes::FakeWindow*>(engine.window);
        input = engine.GetInputSystem();
        device = static_cast<koRecordingDevice*>(engine.device);
        ASSERT_EQ(engine.InitializeShaderSet(&set), 0);
        ASSERT_EQ(set.NewStage("main", &stage), 0);
        stage->renderTargets[0] = engine.mainRenderTarget;
        engine.shaderSet = &set;
    }
    // The order matters: the engine lets go of the set, the set gives back what it made on the
    // device, and only then does the engine destroy the device. After the test that closes the
    // window, the set may already have been emptied by its handler, so Destroy() must tolerate a
    // second call.
    void TearDown() override {
        engine.shaderSet = nullptr;
        set.Destroy();
        EXPECT_EQ(engine.Destroy(), 0);
    }

    // Two numberings for the same key: OnKeyMessage takes the virtual key code 0x42, while the
    // engine's queries take 40. Passing one where the other belongs would ask about a different
    // key.
    static constexpr int kVirtualKeyB = 0x42;
    static constexpr int kKeyB = 40;
    FakeFactory factory;
    OstraEngine engine;
    obasic::ShaderSet set;
    obasic::ShaderStage* stage = nullptr;
    // These three are borrowed from the engine and must not be deleted here; they dangle once the
    // engine releases the objects.
    enginefakes::FakeWindow* window = nullptr;
    koInputSystem* input = nullptr;
    koRecordingDevice* device = nullptr;
};

// Follows one key through press, repeat and release, a frame each. IsKeyPressed only looks at the
// press, ProcessKeyDown takes it, and IsKeyDown reports the held state whether or not the press
// was taken.
TEST_F(EngineFrameTest, AKeyPressIsSeenAllFrameTakenOnceAndAgesAtTheEnd) {
    // The message has to arrive before StartFrame, because the debug flags are checked right after
    // that call.
    input->OnKeyMessage(kVirtualKeyB, true, false);
    engine.StartFrame();
    EXPECT_TRUE(device->GetDebugFlags() & 1u) << "holding B sets debug bit 0";
    EXPECT_TRUE(engine.IsKeyPressed(kKeyB));
    EXPECT_TRUE(engine.IsKeyPressed(kKeyB)) << "asking does not take the press";
    EXPECT_TRUE(engine.ProcessKeyDown(kKeyB));
    EXPECT_FALSE(engine.ProcessKeyDown(kKeyB)) << "only the first caller gets the press";
    EXPECT_TRUE(engine.IsKeyDown(kKeyB));
    ASSERT_EQ(engine.EndFrame(), 0);

    input->OnKeyMessage(kVirtualKeyB, true, true); // a repeat keeps the key's state
    engine.StartFrame();
    EXPECT_TRUE(engine.IsKeyDown(kKeyB));
    EXPECT_FALSE(engine.IsKeyPressed(kKeyB));
    EXPECT_FALSE(engine.ProcessKeyDown(kKeyB));
    ASSERT_EQ(engine.EndFrame(), 0);

    input->OnKeyMessage(kVirtualKeyB, false, false);
    engine.StartFrame();
    EXPECT_FALSE(engine.IsKeyDown(kKeyB));
    EXPECT_FALSE(device->GetDebugFlags() & 1u);
    ASSERT_EQ(engine.EndFrame(), 0);
}

// The active check guards taking a press, not the button's state: IsMouseButtonDown answers true
// even for the inactive window. A refused press stays available, so it can be taken in the same
// frame once the window is active again.
TEST_F(EngineFrameTest, MouseButtonsArePassedOnOnlyWhileTheWindowIsActive) {
    input->OnMouseButton(0, true);
    window->SetActive(false);
    engine.StartFrame();
    EXPECT_TRUE(engine.IsMouseButtonDown(0));
    EXPECT_FALSE(engine.ProcessMouseButtonDown(0)) << "an inactive window takes no press";
    window->SetActive(true);
    EXPECT_TRUE(engine.ProcessMouseButtonDown(0)) << "the press was left untaken";
    EXPECT_FALSE(engine.ProcessMouseButtonDown(0));
    ASSERT_EQ(engine.EndFrame(), 0);

    input->OnMouseButton(0, false);
    engine.StartFrame();
    EXPECT_FALSE(engine.IsMouseButtonDown(0));
    EXPECT_TRUE(engine.ProcessMouseButtonUp(0));
    EXPECT_FALSE(engine.ProcessMouseButtonUp(0));
    ASSERT_EQ(engine.EndFrame(), 0);

    // GetMousePos reports the first pair, with y flipped against the window height of 240: 240 -
    // 40 = 200. The wheel's 240 below is a separate value that happens to match.
    input->OnMouseMove(30, 40, 130, 90);
    input->OnMouseWheel(240);
    int x = -1;
    int y = -1;
    engine.GetMousePos(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 240 - 40) << "y counts up from the bottom edge";
    // Either coordinate's pointer may be left out; here x is null and only y is written.
    engine.GetMousePos(nullptr, &y);
    EXPECT_EQ(engine.GetMouseWheel(), 240);
}

// The application's side of a closing window: what it made on the device goes before the device does.
class ReleasingSetHandler final : public obasic::EventHandler {
public:
    explicit ReleasingSetHandler(obasic::ShaderSet* set) : set(set) {}
    void OnStartMoveResize() override {}
    void OnEndMoveResize() override {}
    void OnReleaseGraphics() override { set->Destroy(); }
    obasic::ShaderSet* set;
};

TEST_F(EngineFrameTest, FramesAfterTheWindowClosedNeitherQueueNorDraw) {
    ReleasingSetHandler handler(&set);
    // The handler lives on this function's stack, so it is unhooked at the end, before TearDown
    // shuts the engine down.
    engine.eventHandler = &handler;
    engine.StartFrame();
    ASSERT_EQ(engine.DrawGeneric(1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 2, true, 4), 0);
    ASSERT_EQ(engine.EndFrame(), 0);

    window->Close();
    EXPECT_EQ(engine.device, nullptr) << "the graphics device goes with the window, before its context";
    // The object behind the fixture's pointer is gone, so the pointer is cleared to keep later
    // code from reading it.
    device = nullptr;
    // Drawing must stay a harmless success: DrawGeneric returns 0 but leaves layer 4, named by its
    // last argument, empty and uses no object data. Several frames show that nothing builds up.
    for (int frame = 0; frame < 3; ++frame) {
        engine.StartFrame();
        ASSERT_EQ(engine.DrawGeneric(1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 2, true, 4), 0);
        EXPECT_EQ(engine.GetLayer(4).count, 0);
        EXPECT_EQ(engine.GetObjectDataUsed(), 0);
        ASSERT_EQ(engine.EndFrame(), 0);
    }
    engine.eventHandler = nullptr;
}

// Builds its own engine because the fault must be in the factory from the start. Start-up still
// succeeds, and the 31 appears first in EndFrame. The press is still visible afterwards, whereas a
// frame that ends normally would have aged it to merely held.
TEST(EngineFailedPresentTest, EndsTheFrameAtOnceLeavingKeysUnaged) {
    FakeFactory factory;
    factory.failingDeviceStep = DeviceStep::Present;
    factory.deviceStepCode = 31;
    OstraEngine engine;
    engine.platformFactory = &factory;
    ASSERT_EQ(engine.CreateGameWindow(enginefakes::TestSettings()), 0);
    engine.GetInputSystem()->OnKeyMessage(0x42, true, false);
    engine.StartFrame();
    EXPECT_EQ(engine.EndFrame(), 31);
    EXPECT_TRUE(engine.IsKeyPressed(40)) << "the key states are not aged after a failed present";
    EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(EngineFrameTest, AFrameDrawsTheQueueThenPresentsAndEmptiesIt) {
    engine.StartFrame();
    ASSERT_EQ(engine.DrawGeneric(1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 2, true, 4), 0);
    ASSERT_EQ(engine.EndFrame(), 0);
    const std::vector<koRecordedCall>& calls = device->GetCalls();
    // Start-up records calls too, so only the last three are examined. Without this check, size()
    // - 3 on a shorter list would wrap around, as the type is unsigned.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3].op, koRecordedOp::Clear);
    EXPECT_EQ(calls[calls.size() - 2].op, koRecordedOp::Draw);
    EXPECT_EQ(calls.back().op, koRecordedOp::Present);
    EXPECT_EQ(engine.GetLayer(4).count, 0);
}

TEST_F(EngineFrameTest, AFrameThatRepeatsTheShownOneDropsItsQueueWithoutDrawingAndStillAgesTheKeys) {
    // Kept as a count, since the device's list already holds the calls from start-up.
    const size_t before = device->GetCalls().size();
    input->OnKeyMessage(kVirtualKeyB, true, false);
    engine.StartFrame();
    ASSERT_EQ(engine.DrawGeneric(1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 2, true, 4), 0);
    ASSERT_EQ(engine.EndFrame(false), 0);
    EXPECT_EQ(device->GetCalls().size(), before) << "no clear, draw or present";
    EXPECT_EQ(engine.GetLayer(4).count, 0);
    EXPECT_EQ(engine.GetObjectDataUsed(), 0);

    engine.StartFrame();
    // No one took the press, so only ageing in EndFrame(false) can explain its absence. The key is
    // still down because no release arrived.
    EXPECT_FALSE(engine.IsKeyPressed(kKeyB)) << "the press aged with the undrawn frame";
    EXPECT_TRUE(engine.IsKeyDown(kKeyB));
    ASSERT_EQ(engine.EndFrame(), 0);
    EXPECT_EQ(device->GetCalls().back().op, koRecordedOp::Present);
}

} // namespace

namespace {

// Leaves OnReleaseGraphics to the base class, which has a default for it.
class CountingEventHandler : public obasic::EventHandler {
public:
    void OnStartMoveResize() override { ++starts; }
    void OnEndMoveResize() override { ++ends; }
    int starts = 0;
    int ends = 0;
};

class CountingAttachment : public obasic::WindowHandlerAttachment {
public:
    void OnCloseWindow() override { ++closes; }
    int closes = 0;
};

// First sends events to a handler with nothing attached, which must ignore them, then checks the
// same events through the handler inside a running engine.
TEST(WindowHandlerTest, RelaysWindowEventsOnceTheEngineIsKnown) {
    obasic::WindowHandler detached;
    detached.OnResizeWindow(800, 600); // no device or context yet: nothing happens
    detached.OnCloseWindow();          // no attachment: nothing happens
    detached.OnStartMoveResize();

    FakeFactory factory;
    OstraEngine engine;
    engine.platformFactory = &factory;
    CountingEventHandler events;
    OstraEngine::WindowSettings settings = enginefakes::TestSettings();
    settings.eventHandler = &events;
    ASSERT_EQ(engine.CreateGameWindow(settings), 0);
    CountingAttachment attachment;
    engine.windowHandler.attachment = &attachment;

    engine.window->OnMoveResizeStart();
    engine.window->OnMoveResizeEnd();
    EXPECT_EQ(events.starts, 1);
    EXPECT_EQ(events.ends, 1);

    // The recording device has no real surface to measure, so it is told the new size before the
    // resize event makes the context read it.
    static_cast<koRecordingDevice*>(engine.device)->SetSurfaceSize(640, 360);
    engine.window->OnResizeWindow(640, 360);
    EXPECT_EQ(engine.mainRenderTarget->width, 640) << "the context follows the window";

    engine.window->Close();
    // Closing twice must notify the attachment once.
    engine.window->Close();
    EXPECT_EQ(attachment.closes, 1);
    // The attachment is declared after the engine and so is destroyed before it; unhooking it
    // keeps the engine from holding a dead pointer.
    engine.windowHandler.attachment = nullptr;
    EXPECT_EQ(engine.Destroy(), 0);
}

} // namespace
