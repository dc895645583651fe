// The whole game on a display (run under xvfb-run), played with the keyboard through SDL's event queue: the
// load-a-file key on a desktop without a file chooser puts up a "SAVE FILE" card that tells the player so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/base_game_mode.h"
#include "scripted_player.h"
#include "ui/game_notification.h"
#include "ui/game_notifications.h"

namespace {

// PATH pointed at an empty folder for as long as the object lives, so that no file chooser is found.
class NoFileChooser {
public:
    NoFileChooser() {
        if (const char* path = std::getenv("PATH")) {
            saved = path;
        }
        setenv("PATH", empty.path.c_str(), 1);
    }
    ~NoFileChooser() { saved ? setenv("PATH", saved->c_str(), 1) : unsetenv("PATH"); }
    NoFileChooser(const NoFileChooser&) = delete;
    NoFileChooser& operator=(const NoFileChooser&) = delete;

private:
    TempDirectory empty;
    std::optional<std::string> saved;
};

TEST(LoadKeyPlay, WithoutAFileChooserTheLoadKeyTellsThePlayer) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    const NoFileChooser noChooser;
    FirstStart<BaseGameMode> game;
    ASSERT_TRUE(game.initialized);
    ScriptedPlayer<BaseGameMode>& p = *game.player;
    p.LeaveTheMenu(); // the cards run only while the game runs
    p.Tap("Backspace: load a file", SDL_SCANCODE_BACKSPACE);
    std::string title;
    std::string text;
    p.WaitFor("a card fully shown", [&] {
        const GameNotifications* notices = p.app->notifications;
        if (notices->Current == nullptr || notices->Queue.empty() || notices->Current->Slide.position < 0.99) {
            return false;
        }
        title = notices->Queue.front().Title;
        text = notices->Queue.front().Text;
        return true;
    });
    const Screenshot shot = game.PlayWithALook("the card");
    game.CheckLook(shot, "load_key_without_a_file_chooser.png");
    EXPECT_EQ(title, "SAVE FILE");
    EXPECT_NE(text.find("No file dialog (zenity or kdialog) was found"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was loaded."), std::string::npos) << text;
}

} // namespace
