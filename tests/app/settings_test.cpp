// Settings: defaults, load clamps and version gates of both files, trackpad precedence, writing and RESET ALL,
// and the start-up load through the save manager (cloud settings file, damaged files).
#include "app/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "app/save_manager.h"
#include "app/serializer.h"
#include "app/settings_store.h"
#include "app/steam_wrapper.h"
#include "fake_platform.h"
#include "temp_directory.h"

namespace {

// A NaN compares false with every number, so a clamp made of plain comparisons can let it through.
// The non-finite case stores it in all four float fields of the local file.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Raw stored values, written byte for byte (no clamping, NaN kept) at the given version.
struct LocalFile {
    // The default version is the one from which the trackpad byte is stored, so a case that sets a
    // single field still writes a complete local file.
    int32_t version = 102;
    uint8_t fullscreen = 0;
    float latency = 0.2f;
    float particleEffects = 0.5f;
    int32_t windowWidth = 800;
    int32_t windowHeight = 600;
    int32_t windowX = 10;
    int32_t windowY = 20;
    // Stored eight bytes wide. The archive has no padding or field names of its own, so a narrower
    // type here would shift every field after it.
    uint64_t windowState = 0;
    uint8_t vSync = 1;
    float simulationVolume = 1.0f;
    float audioQuality = 0.25f;
    uint8_t trackpadMode = 0;
};

// The same kind of raw image for the other file. Only the auto-hide byte is non-zero, as in a
// fresh record. The trackpad mode exists in both files, which is what makes the precedence case
// possible.
struct SettingsFile {
    int32_t version = 102;
    uint8_t autohideControls = 1;
    uint8_t reverseValves = 0;
    uint8_t radialControls = 0;
    uint8_t darkMode = 0;
    uint8_t zoomToCursor = 0;
    uint8_t scrollWhenHover = 0;
    uint8_t trackpadMode = 0;
};

// Copies the value's bytes without passing through the checks in Settings::Serialize. The
// argument's type decides how many bytes are written, so the member types of the two structs are
// the stored layout.
template <typename T> void Raw(Serializer& archive, T value) {
    archive.SerializeBytes(&value, sizeof value);
}

// The order of the Raw calls has to match the order in which Settings::Serialize reads, since a
// swapped pair would simply be read as each other's values. The result is already in read mode,
// and its buffer can also be written out as a file.
Serializer Archive(const LocalFile& f) {
    Serializer a;
    a.BeginWrite(3, f.version);
    Raw(a, f.fullscreen);
    Raw(a, f.latency);
    Raw(a, f.particleEffects);
    Raw(a, f.windowWidth);
    Raw(a, f.windowHeight);
    Raw(a, f.windowX);
    Raw(a, f.windowY);
    Raw(a, f.windowState);
    Raw(a, f.vSync);
    Raw(a, f.simulationVolume);
    Raw(a, f.audioQuality);
    // An old file is imitated by leaving the field out as well as by its version number: at 101
    // the archive ends after the audio quality, and the trackpad value of the case is never
    // stored.
    if (f.version >= 102) {
        Raw(a, f.trackpadMode);
    }
    a.BeginRead();
    return a;
}

// The stored length grows with the version: 90 writes three bytes, 91 to 101 write four, and 102
// writes seven. A field set in a case below its gate has no effect on the archive.
Serializer Archive(const SettingsFile& f) {
    Serializer a;
    a.BeginWrite(3, f.version);
    Raw(a, f.autohideControls);
    Raw(a, f.reverseValves);
    Raw(a, f.radialControls);
    if (f.version >= 91) {
        Raw(a, f.darkMode);
    }
    if (f.version >= 102) {
        Raw(a, f.zoomToCursor);
        Raw(a, f.scrollWhenHover);
        Raw(a, f.trackpadMode);
    }
    a.BeginRead();
    return a;
}

// Every member of the record, for whole-record comparisons.
auto Members(const Settings& s) {
    // The tuple compares member by member, so a new setting has to be added here or the
    // whole-record tests will not notice it. A NaN in a float would make a record differ even from
    // its own copy.
    return std::make_tuple(s.autohideControls, s.reverseValves, s.radialControls, s.darkMode, s.zoomToCursor,
                           s.scrollWhenHover, s.fullscreen, s.vSync, s.latency, s.particleEffects, s.windowWidth,
                           s.windowHeight, s.windowX, s.windowY, s.simulationVolume, s.windowState, s.audioQuality,
                           s.trackpadMode);
}

// Each row builds both archives, loads them into a marked record and checks only the members it is
// about. An empty pair of braces means the default file of that kind.
TEST(Settings, LoadNormalisesStoredValuesAndHonoursVersionGates) {
    struct Case {
        const char* name;
        LocalFile local;
        SettingsFile settings;
        // A plain function pointer: the lambdas in the table capture nothing and see only the
        // loaded record.
        void (*expect)(const Settings&);
    };
    const Case cases[] = {
        {"latency below range", {.latency = 0.01f}, {}, [](const Settings& s) { EXPECT_FLOAT_EQ(s.latency, 0.05f); }},
        {"latency above range", {.latency = 3.0f}, {}, [](const Settings& s) { EXPECT_FLOAT_EQ(s.latency, 0.5f); }},
        {"non-finite floats take their load defaults",
         {.latency = kNaN, .particleEffects = kNaN, .simulationVolume = kNaN, .audioQuality = kNaN},
         {},
         [](const Settings& s) {
             EXPECT_FLOAT_EQ(s.latency, 0.2f);
             // The load defaults for particle effects and audio quality, 0 and 0.75, differ from
             // the 0.5 and 0.25 that LocalFile holds by default, so these checks cannot pass on
             // the struct's own values.
             EXPECT_FLOAT_EQ(s.particleEffects, 0.0f);
             EXPECT_FLOAT_EQ(s.simulationVolume, 1.0f);
             EXPECT_FLOAT_EQ(s.audioQuality, 0.75f);
         }},
        {"window size clamped, position kept",
         {.windowWidth = 3, .windowHeight = 90000, .windowX = -5000, .windowY = INT_MIN},
         {},
         [](const Settings& s) {
             // Sizes are held to 16 through 8000: 3 is raised to 16 and 90000 is cut to 8000.
             EXPECT_EQ(s.windowWidth, 16);
             EXPECT_EQ(s.windowHeight, 8000);
             // Positions are not clamped, because a window on a monitor to the left of or above
             // the main one has negative coordinates. INT_MIN shows that even the extreme passes
             // unchanged.
             EXPECT_EQ(s.windowX, -5000);
             EXPECT_EQ(s.windowY, INT_MIN);
         }},
        {"state 4 clamps to 3 and stays",
         {.windowState = 4},
         {},
         [](const Settings& s) { EXPECT_EQ(s.windowState, 3); }},
        {"hidden state comes back shown",
         {.windowState = 1},
         {},
         [](const Settings& s) { EXPECT_EQ(s.windowState, 0); }},
        {"maximised state kept", {.windowState = 2}, {}, [](const Settings& s) { EXPECT_EQ(s.windowState, 2); }},
        {"settings file wins the trackpad mode",
         {.trackpadMode = 1},
         {.trackpadMode = 0},
         [](const Settings& s) { EXPECT_EQ(s.trackpadMode, 0); }},
        {"local version 101 leaves the trackpad mode",
         {.version = 101, .trackpadMode = 0},
         {.version = 90},
         [](const Settings& s) { EXPECT_EQ(s.trackpadMode, 7); }},
        {"settings version 90 leaves the newer fields",
         {},
         {.version = 90, .autohideControls = 0, .reverseValves = 1, .darkMode = 1, .zoomToCursor = 1},
         [](const Settings& s) {
             EXPECT_EQ(s.autohideControls, 0);
             EXPECT_EQ(s.reverseValves, 1);
             // The row asks for dark mode 1 and zoom 1, but a version 90 archive holds only the
             // first three bytes, so the marker 7 must survive in the gated members.
             EXPECT_EQ(s.darkMode, 7);
             EXPECT_EQ(s.zoomToCursor, 7);
             EXPECT_EQ(s.scrollWhenHover, 7);
         }},
        {"settings version 101 reads dark mode only",
         {},
         {.version = 101, .darkMode = 1, .zoomToCursor = 1},
         [](const Settings& s) {
             // 101 lies between the gates at 91 and 102: the dark mode byte is stored and read,
             // while the zoom byte is neither.
             EXPECT_EQ(s.darkMode, 1);
             EXPECT_EQ(s.zoomToCursor, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // Marks the gated members so that "left unchanged" is visible.
        settings.darkMode = settings.zoomToCursor = settings.scrollWhenHover = settings.trackpadMode = 7;
        Serializer settingsArchive = Archive(c.settings);
        Serializer localArchive = Archive(c.local);
        // The settings archive comes first and the local one second. Both have the same type, so
        // swapping them would compile and read each file with the other's layout.
        settings.Serialize(settingsArchive, localArchive);
        c.expect(settings);
    }
}

TEST(Settings, InvalidArchivesLeaveTheRecordAlone) {
    Settings settings;
    settings.latency = 0.3f;
    Serializer newer = Archive(LocalFile{.version = Serializer::kCurrentVersion + 1, .latency = 0.1f});
    Serializer empty;
    empty.BeginRead();
    settings.Serialize(empty, newer);
    EXPECT_FLOAT_EQ(settings.latency, 0.3f);
    EXPECT_EQ(settings.autohideControls, 1);
}

// The same Serialize call writes or reads depending on the mode of the archives. Writing also
// corrects the record in memory, so the final comparison is between two normalised records.
TEST(Settings, WritingNormalisesAndReadsBackTheSameRecord) {
    Settings written;
    written.darkMode = 1;
    written.trackpadMode = 1;
    // Below the lower limit of 0.05, so the value must change on the way out.
    written.latency = 0.02f;
    written.windowX = -300;
    written.windowState = 2;
    Serializer settingsArchive;
    Serializer localArchive;
    settingsArchive.BeginWrite(3, 102);
    localArchive.BeginWrite(3, 102);
    written.Serialize(settingsArchive, localArchive);
    EXPECT_EQ(written.windowWidth, 8000) << "an unset size is normalised in memory";
    EXPECT_FLOAT_EQ(written.latency, 0.05f);

    // Both archives go back to reading before the second Serialize; without this the fresh record
    // would be written into them instead of filled from them.
    settingsArchive.BeginRead();
    localArchive.BeginRead();
    Settings read;
    read.Serialize(settingsArchive, localArchive);
    EXPECT_EQ(Members(read), Members(written));
}

TEST(Settings, ResetAllRestoresDefaultsButKeepsTheVolume) {
    Settings settings;
    settings.simulationVolume = 0.3f;
    settings.fullscreen = 1;
    settings.vSync = 0;
    settings.darkMode = 1;
    settings.latency = 0.4f;
    settings.windowWidth = 1024;
    settings.audioQuality = 1.0f;
    settings.ResetToDefaults();
    Settings expected;
    // The expected record is a default one that differs in the volume alone, so any other member
    // that survives the reset fails the comparison.
    expected.simulationVolume = 0.3f;
    EXPECT_EQ(Members(settings), Members(expected));
}

// GoogleTest builds a new fixture for each test, so files, notices and platform contents do not
// carry over from one test to the next.
class SettingsStore : public ::testing::Test {
protected:
    TempDirectory dir;
    // Ownership passes to the unique_ptr given to the wrapper, so this pointer must not be
    // deleted. It has to be declared before the wrapper because members are initialised in
    // declaration order, and for the same reason the directory stands before the save manager.
    FakePlatform* platform = new FakePlatform;
    SteamWrapper steam{std::unique_ptr<GamePlatform>(platform)};
    SaveManager saves{dir.path};
};

TEST_F(SettingsStore, FirstStartKeepsEveryDefault) {
    steam.Initialize();
    saves.SetCloudStorage(&steam);
    Settings settings;
    LoadSettings(saves, settings);
    EXPECT_EQ(Members(settings), Members(Settings{}));
    // Missing files are a normal first start, not damage, so the player is told nothing.
    EXPECT_TRUE(saves.TakeNotices().empty());
}

TEST_F(SettingsStore, StartUpLoadReadsTheCloudSettingsFile) {
    steam.Initialize();
    saves.SetCloudStorage(&steam);
    // The settings file goes into the fake platform's storage and the local file into the
    // temporary directory. Each value is checked after one load, so both sources must have been
    // read.
    Serializer stored = Archive(SettingsFile{.darkMode = 1, .zoomToCursor = 1});
    platform->files[Settings::kFileName] = stored.buffer;
    Serializer local = Archive(LocalFile{.latency = 0.1f});
    WriteBytes(dir.File(Settings::kLocalFileName), local.buffer);

    Settings settings;
    LoadSettings(saves, settings);
    EXPECT_EQ(settings.darkMode, 1);
    EXPECT_EQ(settings.zoomToCursor, 1);
    EXPECT_FLOAT_EQ(settings.latency, 0.1f);
}

TEST_F(SettingsStore, SavedFilesLoadBackInANewRun) {
    steam.Initialize();
    saves.SetCloudStorage(&steam);
    Settings settings;
    settings.radialControls = 1;
    settings.fullscreen = 1;
    settings.windowWidth = 1280;
    settings.windowHeight = 720;
    SaveSettings(saves, settings, false);

    Settings loaded;
    LoadSettings(saves, loaded);
    EXPECT_EQ(Members(loaded), Members(settings));
}

TEST_F(SettingsStore, UnreadableFilesAreKeptAsideAndReportedOnce) {
    steam.Initialize();
    saves.SetCloudStorage(&steam);
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
    // A well-formed archive whose version is one too high. It is handled like the damaged bytes:
    // set aside unchanged, so that the program version that wrote it could still read it.
    const std::vector<uint8_t> newer = Archive(LocalFile{.version = Serializer::kCurrentVersion + 1}).buffer;
    platform->files[Settings::kFileName] = damaged;
    WriteBytes(dir.File(Settings::kLocalFileName), newer);

    Settings settings;
    LoadSettings(saves, settings);
    EXPECT_EQ(Members(settings), Members(Settings{}));
    // One notice for each file. Taking them also empties the list, so the later check sees only
    // what the second load adds.
    EXPECT_EQ(saves.TakeNotices().size(), 2u);
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat.unreadable")), newer);
    EXPECT_EQ(platform->files["vnh_settings.dat.unreadable"], damaged);

    // Writes good files under the ordinary names. The copies set aside must not be touched by
    // this, nor by the load that follows.
    SaveSettings(saves, settings, false);
    LoadSettings(saves, settings);
    EXPECT_TRUE(saves.TakeNotices().empty()) << "the new files load without a word";
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat.unreadable")), newer);
    EXPECT_EQ(platform->files["vnh_settings.dat.unreadable"], damaged);

    // The name ending in .unreadable is already taken by the newer file, so this second casualty
    // has to go to a numbered name instead of replacing it.
    WriteBytes(dir.File(Settings::kLocalFileName), damaged);
    LoadSettings(saves, settings);
    EXPECT_EQ(ReadBytes(dir.File("vnh_local_settings.dat.unreadable.2")), damaged) << "earlier copies are kept";
}

TEST_F(SettingsStore, PeriodicSaveEveryTenSecondsOrWhenForced) {
    // No platform: the cloud file is dropped and the local one still written.
    SaveTimer timer;
    Settings settings;
    const std::string local = dir.File(Settings::kLocalFileName);
    // Stands in for the frame loop: the timer is given the time step on each call, and the files
    // are written only when it says so.
    auto saveIfDue = [&](double dt, bool force) {
        if (timer.IsDue(dt, force)) {
            SaveSettings(saves, settings, false);
        }
    };
    saveIfDue(9.9, false);
    EXPECT_FALSE(file_store::Exists(local));
    // 9.9 s and 0.1 s together reach the ten seconds, which shows that the timer adds up its
    // steps.
    saveIfDue(0.1, false);
    EXPECT_TRUE(file_store::Exists(local));

    settings.fullscreen = 1;
    // No time has passed since the periodic save, so only the force flag can cause this write.
    saveIfDue(0.0, true);
    Settings loaded;
    LoadSettings(saves, loaded);
    EXPECT_EQ(loaded.fullscreen, 1) << "a forced save right after a periodic one writes";

    // Memory now says 0 while the file still says 1, so the value loaded next tells whether a
    // write took place.
    settings.fullscreen = 0;
    saveIfDue(9.9, false);
    LoadSettings(saves, loaded);
    EXPECT_EQ(loaded.fullscreen, 1) << "9.9 s later nothing is written";
}

} // namespace
