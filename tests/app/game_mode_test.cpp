// Game modes: the base's listener, pause and demon-mode helpers, the program file, the save upgrade on load, and
// the mode change through the simulation host (detach before attach, replaced pending modes saved).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/change_mode_message.h"
#include "app/interface_feedback.h"
#include "mode_rig.h"
#include "ui/notification_request.h"

namespace {

// Keeps the texts of the cards the application posts.
struct NoticeRecorder : InterfaceFeedbackListener {
    void SoundRequested(int32_t, float, bool) override {}
    void NotificationPosted(const NotificationRequest& request) override { texts.push_back(request.Text); }
    std::vector<std::string> texts;
};

// The modes posted to the host since the last publish, in order; their messages are freed, others stay.
std::vector<TestMode*> TakePostedModes(GameApplication& app) {
    // The caller owns the returned modes and has to delete them; freeing a message leaves its mode
    // alive.
    std::vector<TestMode*> modes;
    std::vector<Message*> others;
    MessageQueue& queue = app.host->GetChannel().PendingInput().messages;
    while (Message* message = queue.Pop()) {
        if (auto* change = dynamic_cast<ChangeModeMessage*>(message)) {
            modes.push_back(static_cast<TestMode*>(change->mode));
            delete message;
        } else {
            // Other messages are held back until the queue is empty. Pushing them at once would
            // let Pop return them again and the loop would not end.
            others.push_back(message);
        }
    }
    for (Message* message : others) {
        queue.Push(message);
    }
    return modes;
}

// A mode save of the given version: the test mode's fields written with value 5 and late value 6, and the last
// `cutBytes` bytes cut off.
void StoreModeSave(AppRig& rig, int32_t id, int32_t version, size_t cutBytes = 0) {
    TestMode writer(id, &rig.log);
    writer.value = 5;
    writer.lateValue = 6;
    Serializer archive;
    // The version chosen here also decides which fields Serialize writes: a save of version 99 has
    // no late value.
    archive.BeginWrite(id, version);
    writer.Serialize(archive);
    // The cut must not exceed the buffer, since the unsigned subtraction would wrap to a huge
    // size.
    archive.buffer.resize(archive.buffer.size() - cutBytes);
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(rig.app.saveManager->Save(writer.fileName, archive, false));
}

TEST(GameMode, ListenerViewPauseAndDemonModeGoThroughTheControls) {
    std::vector<std::string> log;
    TestMode mode(0, &log);
    mode.view = {0.0f, 0.0f, 0.3f, 0.196f};
    EXPECT_NEAR(mode.GetListenerView()[2], 0.196 / 1.309774509678567, 1e-7);
    EXPECT_EQ(mode.GetListenerView()[3], 1.0);

    mode.camera = {150.0f, -3.0f};
    mode.zoom = 0.001f;
    // The qualified name calls the base's own version, whatever the test mode overrides. A camera
    // x of 150 is clamped to 100, -3 passes, and a zoom of 0.001 is raised to 0.01.
    mode.GameMode::StoreListenerView(mode.controls.get());
    // A reference into the pending record, so the pause flag set further down shows up in it
    // without another lookup.
    const CommonControlsInput& input = mode.controls->InputQueue().PendingRecord();
    EXPECT_EQ(input.listenerView[0], 100.0);
    EXPECT_EQ(input.listenerView[1], -3.0);
    EXPECT_EQ(input.zoom, 0.01);

    mode.SetPaused(true);
    EXPECT_TRUE(mode.IsPaused());
    EXPECT_EQ(input.paused, 1);
    // The record is filled by hand, as no simulation runs here to publish one. The blend and the
    // flag are separate fields, each read by its own getter.
    mode.controls->StateQueue().InterpolatedRecord().demonBlend = 0.25;
    mode.controls->StateQueue().InterpolatedRecord().demonFlag = 1;
    EXPECT_EQ(mode.GetDemonModeFactor(), 0.25);
    EXPECT_TRUE(mode.IsDemonMode());

    // The mode now reports no controls, but the object behind mode.controls still exists, so the
    // input record can still be inspected.
    mode.withControls = false;
    EXPECT_FALSE(mode.IsPaused());
    EXPECT_EQ(mode.GetDemonModeFactor(), 0.0);
    EXPECT_FALSE(mode.IsDemonMode());
    mode.SetPaused(false); // nothing to write without controls
    // Still the 1 from SetPaused(true): a call without controls leaves the record as it was.
    EXPECT_EQ(input.paused, 1);
}

TEST(GameModeManager, ProgramFileStartsTheStoredModeOrModeZero) {
    struct Case {
        const char* name;
        bool present;
        const char* tag;
        uint64_t storedId;
        int32_t expected;
    };
    // A wrong tag or an unknown id is no error for the player. Either one posts mode 0, just as a
    // missing file does.
    const Case cases[] = {
        {"missing", false, "GMMDMNGER", 0, 0},
        {"bad tag", true, "GMMDMNGEX", 2, 0},
        {"id 7", true, "GMMDMNGER", 7, 0},
        {"id 2", true, "GMMDMNGER", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppRig rig;
        Serializer program;
        program.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
        if (c.present) {
            program.Tag(c.tag);
            uint64_t id = c.storedId;
            // The full range lets an id of 7 reach the file; a narrower limit here could alter it
            // before the manager reads it.
            program.SerializeUInt64(id, 0, UINT64_MAX);
            program.BeginRead();
        }
        rig.app.gameModes->Serialize(program);
        std::vector<TestMode*> posted = TakePostedModes(rig.app);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0]->GetId(), c.expected);
        delete posted[0];
    }
}

TEST(GameModeManager, WritingTheProgramFileKeepsTheCurrentMode) {
    AppRig rig;
    rig.app.ChangeGameMode(2, false);
    rig.Start();
    ASSERT_NE(rig.Current(), nullptr);
    Serializer program;
    program.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    rig.app.gameModes->Serialize(program);
    // Writing goes through the same Serialize as reading, but must not post a mode change.
    EXPECT_TRUE(TakePostedModes(rig.app).empty());
    program.BeginRead();
    // The fields have to be read in the order they were written, the tag before the id.
    program.Tag(GameModeManager::kProgramTag);
    uint64_t stored = 0;
    program.SerializeUInt64(stored, 0, 3);
    EXPECT_EQ(stored, 2u);
    // The limit of 3 in the read above does not make 3 a known mode: no mode is created for it and
    // nothing is posted.
    EXPECT_FALSE(rig.app.ChangeGameMode(3, true)) << "an unknown id creates nothing";
    EXPECT_TRUE(TakePostedModes(rig.app).empty());
}

TEST(GameModeManager, SavesAreUpgradedOneVersionAtATimeOrRefused) {
    struct Case {
        int32_t version;
        size_t cutBytes;
        std::vector<std::string> passes;
        bool loaded;
        int32_t value;
        int32_t lateValue;
    };
    // In the passes, r is a read and w a write at the given version. A save of 99 is read, then
    // written and read again at 100, 101 and 102, while one of 102 needs a single read. Loaded
    // modes carry the 5 and 6 from StoreModeSave, and refused ones keep the constructed 7 and 11.
    const Case cases[] = {
        // Fields of version 101 are absent from the file of 99 and keep the constructed value through the passes.
        {99, 0, {"r99", "w100", "r100", "w101", "r101", "w102", "r102"}, true, 5, 11},
        {101, 0, {"r101", "w102", "r102"}, true, 5, 6},
        {102, 0, {"r102"}, true, 5, 6},
        // Newer than this program: refused, kept aside and reported.
        {103, 0, {}, false, 7, 11},
        {104, 0, {}, false, 7, 11},
        {0, 0, {}, false, 7, 11},
        {-4, 0, {}, false, 7, 11},
        // Cut short: the half-read mode is dropped for a fresh one, the file kept aside.
        {102, 2, {}, false, 7, 11},
        {101, 6, {}, false, 7, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " cut " << c.cutBytes);
        AppRig rig;
        StoreModeSave(rig, 1, c.version, c.cutBytes);
        ASSERT_TRUE(rig.app.ChangeGameMode(1, true));
        std::vector<TestMode*> posted = TakePostedModes(rig.app);
        ASSERT_EQ(posted.size(), 1u);
        TestMode& mode = *posted[0];
        // For a cut save this list is empty because the posted mode is a new one, not the one that
        // took part in the failed read.
        EXPECT_EQ(mode.passes, c.passes);
        EXPECT_EQ(mode.value, c.value);
        EXPECT_EQ(mode.lateValue, c.lateValue);
        // The load is announced once, however many upgrade passes it took.
        EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "loaded 1"), c.loaded ? 1 : 0);
        EXPECT_EQ(rig.app.saveManager->TakeNotices().empty(), c.loaded) << "a refused save is reported";
        Serializer kept;
        // The load from the second name must succeed exactly when the save was refused, so an
        // accepted save leaves no copy behind.
        EXPECT_EQ(rig.app.saveManager->Load(mode.fileName + ".unreadable", kept, false), !c.loaded)
            << "and kept aside";
        delete posted[0];
    }
}

TEST(GameModeManager, ManualLoadGoesIntoAFreshModeOfTheFilesKind) {
    AppRig rig;
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    // Marks the running mode, so the last check can tell that neither the load nor the refusals
    // changed it.
    rig.Current()->value = 99;

    TestMode writer(2, &rig.log);
    writer.value = 42;
    Serializer file;
    // The file is of kind 2 while mode 0 is running: the file decides which mode is created.
    // Version 100 also sends it through the upgrade.
    file.BeginWrite(2, 100);
    writer.Serialize(file);
    ASSERT_TRUE(rig.app.gameModes->LoadGameMode(file));
    std::vector<TestMode*> posted = TakePostedModes(rig.app);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->GetId(), 2);
    EXPECT_EQ(posted[0]->value, 42);
    EXPECT_NE(posted[0], rig.Current());
    delete posted[0];

    Serializer newer;
    newer.BeginWrite(2, Serializer::kCurrentVersion + 1);
    writer.Serialize(newer);
    EXPECT_FALSE(rig.app.gameModes->LoadGameMode(newer));
    Serializer garbage;
    garbage.buffer = {1, 2, 3};
    EXPECT_FALSE(rig.app.gameModes->LoadGameMode(garbage));
    Serializer cut;
    cut.BeginWrite(2, Serializer::kCurrentVersion);
    writer.Serialize(cut);
    // Removes the end of the mode's fields and leaves the start of the archive intact, so the
    // failure comes only while the fields are being read.
    cut.buffer.resize(cut.buffer.size() - 3);
    EXPECT_FALSE(rig.app.gameModes->LoadGameMode(cut)) << "a read that fails part-way is refused";
    // The three refusals reach the player as cards.
    NoticeRecorder recorder;
    rig.app.feedbackListener = &recorder;
    ShowFileNotices(rig.app);
    // The recorder is destroyed before the rig, so the application must let go of its address
    // first.
    rig.app.feedbackListener = nullptr;
    // Stops the test before the indexing below if a card is missing. The cards keep the order of
    // the refusals: the newer file first, then the garbage.
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_NE(recorder.texts[0].find("newer version"), std::string::npos) << recorder.texts[0];
    EXPECT_NE(recorder.texts[1].find("damaged"), std::string::npos) << recorder.texts[1];
    EXPECT_TRUE(rig.app.gameModes->TakeNotices().empty());
    EXPECT_TRUE(TakePostedModes(rig.app).empty());
    EXPECT_EQ(rig.Current()->value, 99);
}

TEST(GameModeManager, AnAttachedModeScalesTheInterfaceToItsViewAtOnce) {
    AppRig rig;
    // The factory has to be replaced before the change is requested, because ChangeGameMode
    // creates the mode. The view spans -0.5 to 0.5 and -0.25 to 0.25, hence the width of 1 and the
    // height of 0.5 below.
    rig.app.gameModes->SetFactory(1, [&rig] {
        auto mode = std::make_unique<TestMode>(1, &rig.log);
        mode->view = {-0.5f, -0.25f, 0.5f, 0.25f};
        return mode;
    });
    rig.app.ChangeGameMode(1, false);
    rig.Start();
    ASSERT_NE(rig.Current(), nullptr);
    // No frame has run yet: the attach handler itself took the new view.
    EXPECT_EQ(rig.app.viewWidth, 1.0f);
    EXPECT_EQ(rig.app.viewHeight, 0.5f);
    // The expected scale is computed from the rig's own window size, so the check does not depend
    // on a particular resolution.
    EXPECT_FLOAT_EQ(rig.app.uiScale,
                    GameApplication::UiScaleFor(rig.app.GetScaledWidth(), rig.app.GetScaledHeight(), 1.0f, 0.5f));
}

TEST(GameModeManager, ModeChangeDetachesBeforeAttachingAndSavesAReplacedPendingMode) {
    AppRig rig;
    rig.app.ChangeGameMode(0, false);
    rig.Start();
    ASSERT_NE(rig.Current(), nullptr);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"attach 0", "create 0", "sync 0"}));
    rig.log.clear();

    // Two changes in one frame: the first pending mode is replaced before it is ever attached.
    rig.app.ChangeGameMode(1, false);
    rig.app.ChangeGameMode(2, false);
    rig.app.SendInput(false);
    // Waits for both conditions: the pending mode has reached the host, and the fade has come down
    // to 0. The pending mode is applied only after that.
    while (rig.app.host->GetPendingMode() == nullptr || rig.app.host->GetModeFade() != 0.0) {
        rig.Step(0.005);
    }
    ASSERT_TRUE(rig.app.host->ApplyPendingGameMode());
    rig.app.host->Synchronize();
    rig.Pump();

    // Mode 1 has no attach entry: it was replaced while pending and is only destroyed and deleted.
    // Mode 0 is detached first but destroyed only after mode 2 is attached, and mode 2 is created
    // and synchronised last.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"detach 0", "attach 2", "destroy 1", "delete 1", "destroy 0",
                                                 "delete 0", "create 2", "sync 2"}));
    EXPECT_EQ(rig.Current()->GetId(), 2);
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 2u) << "the replaced mode and the detached one are both saved";
    // The limit of four rounds makes a save that does not leave the queue end in a failed check
    // instead of an endless loop.
    for (int i = 0; i < 4 && rig.app.saveManager->QueuedCount() > 0; ++i) {
        rig.app.saveManager->Update();
        rig.steam.Update(0.016);
    }
    // The workers must be finished before the file is read back below.
    rig.app.saveManager->JoinWorkers();
    rig.steam.Update(0.016);
    Serializer saved;
    // This is the save of the mode that was never attached; its kind of 1 shows that it was not
    // written under another mode's id.
    ASSERT_TRUE(rig.app.saveManager->Load("test_mode_1.dat", saved, false));
    saved.BeginRead();
    EXPECT_TRUE(saved.IsValid());
    EXPECT_EQ(saved.kind, 1);
}

} // namespace
