// Presses on controls that refuse input, played through the real mouse dispatch: for each case the player waits
// until the card queue is empty and the control is in the state the case needs, presses the control, and notes
// the access warning the press queued (or that none came); the window is kept once the first warning is on
// screen. Main thread.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "graphics/game_object.h"
#include "scene/steam_engine_visualization.h"
#include "scripted_player.h"
#include "ui/button.h"
#include "ui/game_notification.h"
#include "ui/game_notifications.h"
#include "ui/notification_request.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"

// The two access warnings and the interaction states the cases wait for.
inline constexpr const char* kNoAccess = "NO ACCESS";
inline constexpr const char* kGamePaused = "GAME PAUSED";
inline constexpr int32_t kDrivenState = 4;
inline constexpr int32_t kPausedFreeState = 3; // a free control that only the pause keeps

struct RefusalCase {
    std::string name;                  // what is pressed and why it refuses, e.g. "HEAT driven by the training"
    std::function<Button*()> control;  // the control's hit area
    std::function<bool()> ready;       // the control is in the state the case needs
    std::string expected;              // the card's title
    std::function<void()> prepare = {}; // when set: puts the control in its state once the cards have gone
};

// What a case saw: its name and the title of the card that answered the press ("no card" when none did).
struct RefusalAnswer {
    std::string name;
    std::string title;
    bool held = false; // the control took the press as a drag
    bool operator==(const RefusalAnswer&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RefusalAnswer& answer) {
    return out << answer.name << ": " << answer.title << (answer.held ? " (held)" : "");
}

// The title of the first access warning ("NO ACCESS" or "GAME PAUSED") among the cards shown or waiting, or empty
// when there is none; other cards (a campaign's news) may come and go around it.
inline std::string QueuedAccessWarning(const GameApplication* app) {
    if (app->notifications == nullptr) {
        return "";
    }
    for (const NotificationRequest& request : app->notifications->Queue) {
        if (request.Title == kNoAccess || request.Title == kGamePaused) {
            return request.Title;
        }
    }
    return "";
}

// The card on screen once it has slid fully in, or null.
inline const GameNotification* ShownCard(const GameApplication* app) {
    const GameNotifications* notices = app->notifications;
    if (notices == nullptr || notices->Current == nullptr || notices->Current->Slide.position < 0.99) {
        return nullptr;
    }
    return notices->Current->Card;
}

// The answers every case should get, and those they got as they were played.
struct RefusalLog {
    std::vector<RefusalAnswer> expected;
    std::vector<RefusalAnswer> seen;
    Screenshot firstCard; // the window with the first answering card up
};

// Adds the steps of every case to the player and their expected answers to the log.
template <class Mode> void AddRefusalPresses(ScriptedPlayer<Mode>& p, const std::vector<RefusalCase>& cases,
                                             RefusalLog* log) {
    std::vector<RefusalAnswer>* answers = &log->seen;
    // Frames a pressed control is given to answer before the case counts as unanswered; a card comes up in the
    // frame after the press.
    constexpr int kAnswerFrames = 30;
    for (const RefusalCase& c : cases) {
        log->expected.push_back({c.name, c.expected, false});
        p.WaitFor("no card left before " + c.name, [&p] {
            const GameNotifications* notices = p.app->notifications;
            return notices != nullptr && notices->Queue.empty() && notices->Current == nullptr;
        });
        if (c.prepare) {
            p.Add(c.name + ": prepared", [c] {
                c.prepare();
                return true;
            });
        }
        p.WaitFor(c.name + ": ready", c.ready);
        p.Add(c.name + ": the pointer on it", [&p, c] {
            player::MoveTo(p.app, c.control(), 0.0f, 0.0f);
            return p.frame > 1 && p.app->GetHoveredObject() == c.control();
        });
        p.Add(c.name + ": pressed", [&p, c, answers] {
            if (p.frame == 0) {
                player::PushButton(true);
                return false;
            }
            const std::string title = QueuedAccessWarning(p.app);
            if (title.empty() && p.frame < kAnswerFrames) {
                return false;
            }
            answers->push_back({c.name, title.empty() ? "no card" : title, c.control()->Held});
            player::PushButton(false);
            return true;
        });
        p.Add(c.name + ": a look at the first warning", [&p, answers, log] {
            const std::string& title = answers->back().title;
            if (!log->firstCard.rgba.empty() || QueuedAccessWarning(p.app) != title) {
                return true;
            }
            const GameNotification* card = ShownCard(p.app);
            if (card == nullptr || card->Title != title || p.frame < 2) {
                return false;
            }
            log->firstCard = ReadFrontBuffer(p.app);
            return true;
        });
    }
}

// The cases of a paused mode whose HEAT is driven: the WHISTLE, free but kept by the pause, and HEAT, kept
// whatever the pause.
inline std::vector<RefusalCase> PausedEngineCases(const std::function<SteamEngineVisualization*()>& scene) {
    const auto state = [](GameObject* control) { return control->GetInteractionState(); };
    return {{"WHISTLE while paused", [scene] { return scene()->Whistle->HitButton; },
             [scene, state] { return state(scene()->Whistle) == kPausedFreeState; }, kGamePaused},
            {"HEAT driven while paused", [scene] { return scene()->Heat->HitButton; },
             [scene, state] { return state(scene()->Heat) == kDrivenState; }, kNoAccess}};
}

// Plays the session; every case must have got its warning, and the window with the first one is kept as
// <build>/<screenshot>.
template <class Mode> void PlayAndCheckRefusals(FirstStart<Mode>& game, const RefusalLog& log, const char* screenshot) {
    game.Play();
    EXPECT_EQ(game.player->failure, "");
    EXPECT_EQ(log.seen, log.expected);
    game.CheckLook(log.firstCard, screenshot);
}
