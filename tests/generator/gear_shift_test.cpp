// The gear stick in the frame loop: dragging it into a gear, the shift sounds, the paused game, a stick locked
// in the middle of a drag, the keys, the grinding shiver, and the private solver's energy while the stick is
// dragged through every gate at full speed.
#include "generator/gear_shift.h"

#include "../app/wave_writer.h"
#include "../ui/ui_harness.h"
#include "app/sound_effect_player.h"
#include "kos_key_codes.h"
#include "kos_null_audio_device.h"
#include "scene/static_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using uitest::UiHarness;

constexpr double kW = GearShift::kHPatternWidth;
constexpr double kHalfH = GearShift::kPatternHeight / 2.0;
// How far past a gate's end some drags pull, as a hasty player's hand overshoots.
constexpr double kPull = 0.02;

struct HarnessSoundHost final : SoundEffectHost {
    koAudioDevice* GetCurrentAudioDevice() override { return device; }
    bool IsPaused() override { return false; }
    float GetSimulationVolume() override { return 1.0f; }
    koAudioDevice* device = nullptr;
};

class GearShiftTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.EnumerateDevices(), 0);
        ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &host.device), 0);
        h.app.engine.audioSystem = &system;
        const std::string wave = TempWavePath("gear_shift_sound");
        ASSERT_TRUE(WriteWave(wave, std::vector<int16_t>(4410, 1000)));
        const std::wstring widePath(wave.begin(), wave.end());
        for (const char* name : {"Shift_01", "ShiftOut_01"}) {
            ASSERT_EQ(h.app.engine.assetManager.LoadAudioFile(widePath.c_str(), name, 1.0f), 0) << name;
        }
        h.app.soundEffects = std::make_unique<SoundEffectPlayer>();
        h.app.soundEffects->Initialize(64, &host);
        shift = h.Create<GearShift>();
        shift->SetUp(GearShift::kHPattern);
        h.Step();
    }
    void TearDown() override {
        // SetUp may have stopped before the player existed.
        if (h.app.soundEffects != nullptr) {
            h.app.soundEffects->Release();
            h.app.soundEffects.reset();
        }
        h.app.engine.audioSystem = nullptr;
    }

    // Puts the pointer at a point of the shifter's local frame (m); the harness shows 0.1 mm per pixel.
    void PointAt(double x, double y) {
        h.MoveMouse(static_cast<int>(std::lround(x / UiHarness::kWorldPerPixel)),
                    static_cast<int>(std::lround(y / UiHarness::kWorldPerPixel)));
    }
    // Grabs the stick where it is.
    void Grab() {
        PointAt(shift->stick.positionX, shift->stick.positionY);
        h.PressMouse();
        h.Step();
    }
    // Sounds started so far with the named asset (nothing pumps the device, so every started sound keeps its
    // voice).
    int Started(const char* name) {
        const obasic::AudioAsset* asset = h.app.GetAssets().GetAudioAsset(name);
        int count = 0;
        for (int i = 0; i < h.app.soundEffects->GetVoiceCount(); ++i) {
            const SoundVoice& voice = h.app.soundEffects->GetVoice(i);
            count += (voice.inUse && voice.playback != nullptr && voice.playback->asset == asset) ? 1 : 0;
        }
        return count;
    }
    double Speed() const { return std::hypot(shift->stick.velocityX, shift->stick.velocityY); }

    koNullAudioSystem system{1};
    HarnessSoundHost host;
    UiHarness h;
    GearShift* shift = nullptr;
};

TEST_F(GearShiftTest, OneSecondDragSeatsTheStickInSecondGear) {
    Grab();
    // Along the neutral slot to the left column, then down into the gate, half a second each.
    for (int frame = 1; frame <= 30; ++frame) {
        PointAt(-kW / 2 * frame / 30.0, 0.0);
        h.Step();
    }
    for (int frame = 1; frame <= 30; ++frame) {
        PointAt(-kW / 2, -(kHalfH + kPull) * frame / 30.0);
        h.Step();
    }
    h.Step(30);
    EXPECT_EQ(shift->GetGear(), 2);
    EXPECT_GT(shift->GetEngagement(), 0.95);
    EXPECT_NEAR(shift->stick.positionX, shift->GateCenter(2), 0.0011) << "inside the gate";

    h.ReleaseMouse();
    h.Step(60);
    EXPECT_EQ(shift->dragging, 0);
    EXPECT_EQ(shift->GetGear(), 2) << "the gate friction holds a seated stick against the return spring";
    EXPECT_GT(shift->GetEngagement(), 0.9);
}

// A player's drag at a given frame rate: the pointer goes along the neutral slot to the gear's column, then up or
// down to the gate's end (no further), and is let go once the stick is seated. The released stick must stay in
// that gear for two seconds.
TEST_F(GearShiftTest, EveryGearDraggedToTheGatesEndStaysSeatedAfterReleaseAtAnyFrameRate) {
    constexpr int kDeadline = 2000; // frames: each move waits for the stick, never for a fixed time
    struct Case {
        float fps;
        double slippage; // rad/s: a grinding coupling raises the gate friction to its most
    };
    for (const Case c : {Case{3.0f, 0.0}, Case{30.0f, 0.0}, Case{240.0f, 0.0}, Case{30.0f, 50.0}}) {
        const float fps = c.fps;
        const float frame = 1.0f / fps;
        shift->slippage = c.slippage;
        for (int gear = 1; gear <= 6; ++gear) {
            SCOPED_TRACE(testing::Message() << fps << " fps, slippage " << c.slippage << ", gear " << gear);
            shift->PlaceStick(0, 0.0);
            shift->stick.velocityX = shift->stick.velocityY = 0.0;
            const double gateX = shift->GateCenter(gear);
            const double gateEnd = (gear % 2 == 1 ? 1.0 : -1.0) * kHalfH;
            const auto stepUntil = [&](const auto& reached) {
                for (int i = 0; i < kDeadline && !reached(); ++i) {
                    h.Step(1, frame);
                }
                return reached();
            };
            Grab();
            PointAt(gateX, 0.0);
            ASSERT_TRUE(stepUntil([&] { return std::abs(shift->stick.positionX - gateX) < 0.002; }))
                << "the stick reaches the column: x = " << shift->stick.positionX;
            PointAt(gateX, gateEnd);
            ASSERT_TRUE(stepUntil([&] { return shift->GetEngagement() > 0.98; }))
                << "a drag to the gate's end seats the stick: engagement " << shift->GetEngagement();
            h.ReleaseMouse();
            h.Step(static_cast<int>(std::ceil(2.0f * fps)), frame);
            EXPECT_EQ(shift->GetGear(), gear);
            EXPECT_GT(shift->GetEngagement(), 0.9) << "released stick stays seated";
        }
    }
}

// The seat begins less than a pixel short of a gate's end. A careful player stops the pointer on the last pixel
// inside the slot and lets go once the knob has come to rest there: every splitter gate must seat, however coarse
// the pixels (the harness's 0.1 mm, the 0.22 mm of a 1280 px window, the 0.44 mm of a 640 px one) and at any frame
// rate.
TEST_F(GearShiftTest, SplitterReleasedAtTheSlotsEndPixelStaysSeatedAtAnyPixelSizeAndFrameRate) {
    constexpr int kDeadline = 2000;     // frames
    constexpr double kSplitterX = 0.05; // m, clear of the H pattern's hit area
    auto* splitter = h.Create<GearShift>();
    splitter->SetUp(GearShift::kSplitter);
    splitter->transform.SetPosition({static_cast<float>(kSplitterX), 0.0f, 0.0f, 1.0f});
    h.Step();
    for (const float pixel : {UiHarness::kWorldPerPixel, 0.00022f, 0.00044f}) {
        h.app.cameraScale = pixel;
        // The pixel under a point of the splitter's frame; `inward` takes the last one short of it in y.
        const auto pointAt = [&](double x, double y, bool inward) {
            const double py = y / pixel;
            h.MoveMouse(static_cast<int>(std::lround((kSplitterX + x) / pixel)),
                        static_cast<int>(inward ? std::trunc(py) : std::round(py)));
        };
        for (const float fps : {3.0f, 30.0f, 240.0f}) {
            const float frame = 1.0f / fps;
            const auto stepUntil = [&](const auto& reached) {
                for (int i = 0; i < kDeadline && !reached(); ++i) {
                    h.Step(1, frame);
                }
                return reached();
            };
            for (int gear = 1; gear <= 4; ++gear) {
                SCOPED_TRACE(testing::Message() << pixel * 1000.0f << " mm a pixel, " << fps << " fps, gear " << gear);
                splitter->PlaceStick(0, 0.0);
                splitter->stick.velocityX = splitter->stick.velocityY = 0.0;
                pointAt(0.0, 0.0, false);
                h.PressMouse();
                h.Step(1, frame);
                const double gateX = splitter->GateCenter(gear);
                pointAt(gateX, 0.0, false);
                ASSERT_TRUE(stepUntil([&] { return std::abs(splitter->stick.positionX - gateX) < 0.002; }));
                pointAt(gateX, (gear % 2 == 1 ? 1.0 : -1.0) * kHalfH, true);
                double last = 1.0;
                ASSERT_TRUE(stepUntil([&] {
                    const double moved = std::abs(splitter->stick.positionY - last);
                    last = splitter->stick.positionY;
                    return moved < 1e-7;
                })) << "the knob comes to rest";
                h.ReleaseMouse();
                h.Step(static_cast<int>(std::ceil(2.0f * fps)), frame);
                EXPECT_EQ(splitter->GetGear(), gear);
                EXPECT_GT(splitter->GetEngagement(), 0.98) << "released at the slot's end, the knob stays seated";
            }
        }
    }
}

// The same with the keys, the pointer resting over the shifter: A or D along the neutral slot, then W or S as well
// into the gate, everything let go once the stick is seated.
TEST_F(GearShiftTest, EveryGearShiftedWithTheKeysStaysSeatedAfterTheKeysAreLetGo) {
    constexpr int kDeadline = 2000; // frames
    for (const float fps : {3.0f, 30.0f}) {
        const float frame = 1.0f / fps;
        for (int gear = 1; gear <= 6; ++gear) {
            SCOPED_TRACE(testing::Message() << fps << " fps, gear " << gear);
            shift->PlaceStick(0, 0.0);
            shift->stick.velocityX = shift->stick.velocityY = 0.0;
            const auto stepUntil = [&](const auto& reached) {
                for (int i = 0; i < kDeadline && !reached(); ++i) {
                    h.Step(1, frame);
                }
                return reached();
            };
            PointAt(0.0, 0.0);
            h.Step(1, frame);
            const int column = (gear - 1) / 2; // 0 left, 1 centre, 2 right
            const int sideways = column == 0 ? koKey::kA : koKey::kD;
            if (column != 1) {
                h.HoldKey(sideways);
                ASSERT_TRUE(stepUntil([&] {
                    return std::abs(shift->stick.positionX - shift->GateCenter(gear)) < 0.002;
                })) << "x = "
                    << shift->stick.positionX;
            }
            const int inward = gear % 2 == 1 ? koKey::kW : koKey::kS;
            h.HoldKey(inward);
            ASSERT_TRUE(stepUntil([&] { return shift->GetEngagement() > 0.98; }))
                << "engagement " << shift->GetEngagement();
            h.ReleaseKey(inward);
            if (column != 1) {
                h.ReleaseKey(sideways);
            }
            h.Step(static_cast<int>(std::ceil(2.0f * fps)), frame);
            EXPECT_EQ(shift->GetGear(), gear);
            EXPECT_GT(shift->GetEngagement(), 0.9) << "the stick stays seated once the keys are let go";
        }
    }
}

TEST_F(GearShiftTest, EachCrossingOfTheSeatPlaysItsSoundOnce) {
    Grab();
    PointAt(-kW / 2, 0.0);
    h.Step(20);
    PointAt(-kW / 2, -kHalfH - kPull); // into second gear
    h.Step(40);
    EXPECT_EQ(Started("Shift_01"), 1);
    EXPECT_EQ(Started("ShiftOut_01"), 0);
    PointAt(-kW / 2, 0.0); // out again
    h.Step(40);
    EXPECT_EQ(Started("Shift_01"), 1);
    EXPECT_EQ(Started("ShiftOut_01"), 1);
    PointAt(kW / 2, 0.0); // over to fifth gear
    h.Step(30);
    PointAt(kW / 2, kHalfH + kPull);
    h.Step(40);
    EXPECT_EQ(Started("Shift_01"), 2);
    EXPECT_EQ(Started("ShiftOut_01"), 1);
    EXPECT_EQ(shift->GetGear(), 5);

    const SoundVoice* played = nullptr;
    for (int i = 0; i < h.app.soundEffects->GetVoiceCount() && played == nullptr; ++i) {
        played = h.app.soundEffects->GetVoice(i).inUse ? &h.app.soundEffects->GetVoice(i) : nullptr;
    }
    ASSERT_NE(played, nullptr);
    EXPECT_GE(played->playback->volume, 0.1f);
    EXPECT_LE(played->playback->volume, 0.5f);
}

TEST_F(GearShiftTest, PausedStickNeitherMovesNorResponds) {
    h.SetModePaused(true);
    Grab();
    PointAt(-kW / 2, -kHalfH);
    h.Step(30);
    EXPECT_EQ(shift->stick.positionX, 0.0);
    EXPECT_EQ(shift->stick.positionY, 0.0);
    EXPECT_EQ(shift->dragging, 0);
    ASSERT_FALSE(h.recorder.notices.empty());
    EXPECT_EQ(h.recorder.notices.back().Title, "GAME PAUSED");
}

TEST_F(GearShiftTest, LockedStickDropsTheDragInsteadOfFollowingAStaleAnchor) {
    Grab();
    PointAt(kW / 2 - 0.001, 0.0); // along the neutral slot, where only the base friction holds the stick
    h.Step(30);
    const double dragged = shift->stick.positionX;
    ASSERT_GT(dragged, 0.007);

    shift->InteractionState = 6; // locked by the owner while the mouse still holds the stick
    h.Step(60);
    EXPECT_EQ(shift->dragging, 0);
    EXPECT_EQ(shift->keyboardActive, 0);
    EXPECT_EQ(shift->dragSpring.scale, 0.0);
    EXPECT_LT(shift->stick.positionX, dragged / 2) << "the return spring brings it back toward neutral";

    h.ReleaseMouse();
    h.Step();
    shift->InteractionState = 0;
    h.Step(30);
    EXPECT_EQ(shift->dragSpring.scale, 0.0) << "no drag resumes after unlocking";
}

TEST_F(GearShiftTest, KeysPushTheStickWhileTheCursorIsOverIt) {
    PointAt(0.0, 0.0);
    h.Step();
    h.HoldKey(koKey::kS);
    h.Step(180); // the downward force builds up over the held time
    EXPECT_EQ(shift->keyboardActive, 1);
    EXPECT_EQ(shift->GetGear(), 4);
    EXPECT_GT(shift->GetEngagement(), 0.9);
    h.ReleaseKey(koKey::kS);
    h.Step();
    EXPECT_EQ(shift->keyboardActive, 0);

    // Away from the stick the keys do nothing and the key force dies away.
    PointAt(0.0, 0.05);
    h.HoldKey(koKey::kW);
    h.Step(60);
    EXPECT_NEAR(shift->keyForce.forceY, 0.0, 1e-3);
    EXPECT_EQ(shift->GetGear(), 4);
    h.ReleaseKey(koKey::kW);
}

TEST_F(GearShiftTest, GrindingCouplingStiffensTheGateAndShakesTheBall) {
    shift->PlaceStick(2, 1.0);
    shift->slippage = 100.0;
    shift->grindRate = 20.0;
    double largestShiver = 0.0;
    for (int frame = 0; frame < 60; ++frame) {
        h.Step();
        largestShiver = std::max(
            largestShiver, std::abs(static_cast<double>(shift->ball->transform.position.x) - shift->stick.positionX));
    }
    EXPECT_EQ(shift->friction.gateFriction, 30.0) << "slippage raises the gate friction by at most 20";
    EXPECT_GT(largestShiver, 0.5 * 0.015 * 0.01);
    EXPECT_LE(largestShiver, 0.015 * 0.01 + 1e-6);

    shift->grindRate = 0.0;
    shift->slippage = 0.0;
    h.Step();
    EXPECT_EQ(shift->friction.gateFriction, 10.0);
    EXPECT_NEAR(shift->ball->transform.position.x, shift->stick.positionX, 1e-6);
}

// The private solver at full speed: the pointer jumps from gate to gate every few frames, through every gear and
// back through neutral. The stick may only ever hold energy the drag spring could have given it, stays inside the
// pattern, and comes to rest once let go.
TEST_F(GearShiftTest, DraggingThroughEveryGateAtFullSpeedKeepsTheEnergyBounded) {
    // The drag spring stores at most 1/2 k d^2 with d the largest pointer-to-stick distance inside the pointer's
    // reach, about the pattern's diagonal plus the overshoot.
    const double reach = std::hypot(kW, 2 * kHalfH + 2 * kPull);
    const double energyBound = 0.5 * 800.0 * reach * reach;
    double largestEnergy = 0.0;
    double largestOutside = 0.0;
    std::vector<int> seated;
    auto watch = [&] {
        const double energy = 0.5 * shift->stick.mass * Speed() * Speed();
        ASSERT_TRUE(std::isfinite(energy));
        largestEnergy = std::max(largestEnergy, energy);
        double px = 0.0, py = 0.0, nx = 0.0, ny = 0.0;
        const double outside2 =
            shift->patternConstraint.NearestPoint(shift->stick.positionX, shift->stick.positionY, &px, &py, &nx, &ny);
        largestOutside = std::max(largestOutside, std::sqrt(outside2));
    };

    Grab();
    for (int round = 0; round < 3; ++round) {
        for (int gear = 1; gear <= 6; ++gear) {
            const double x = shift->GateCenter(gear);
            const double end = (gear % 2 == 1 ? 1.0 : -1.0) * (kHalfH + kPull);
            for (const double y : {0.0, end, 0.0}) {
                PointAt(x, y);
                for (int frame = 0; frame < 12; ++frame) {
                    h.Step();
                    watch();
                }
                if (y != 0.0 && shift->GetEngagement() > 0.9) {
                    seated.push_back(shift->GetGear());
                }
            }
        }
    }
    EXPECT_LT(largestEnergy, energyBound);
    EXPECT_LT(largestOutside, 0.0005) << "the stick stays within half a millimetre of the gates";
    for (int gear = 1; gear <= 6; ++gear) {
        EXPECT_NE(std::find(seated.begin(), seated.end(), gear), seated.end()) << "reached gear " << gear;
    }

    h.ReleaseMouse();
    h.Step(120);
    EXPECT_LT(Speed(), 1e-3) << "at rest once let go";
}

} // namespace
