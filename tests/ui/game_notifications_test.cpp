// The notification queue and its cards on the headless harness: duplicates, floods and repeated sounds, the
// two seconds of un-hovered display, one card at a time, the pause, and the card's size and place.
#include "ui_harness.h"

#include "ui/game_notification.h"
#include "ui/game_notifications.h"
#include "ui/model_icon.h"

#include <string>

namespace {

using uitest::UiHarness;

// Posts requests to the notification queue and follows them frame by frame until their cards leave
// the screen. A request stays at the front of the queue while its card is shown as Current, and
// leaves when the card is done, which is why the tests read progress from the queue size. The
// card's Slide runs from 0, above the screen, to 1, in place, and Elapsed counts its un-hovered
// display time. This helper turns on the unique title and the repeated-sound mute, so posting its
// result twice unchanged is a duplicate; tests vary the title, sound or flags to get past one rule
// at a time.
NotificationRequest Request(const std::string& title, const std::string& sound = "RejectedTransaction_01") {
    NotificationRequest request;
    request.Title = title;
    request.Text = "Something happened.";
    request.Icon = "IconWarning";
    request.Sound = sound;
    request.PlaySound = true;
    request.MuteRepeatedSound = true;
    request.UniqueTitle = true;
    return request;
}

class GameNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { notifications = h.Create<GameNotifications>(); }

    // Frames until the card on screen has fully arrived; false if it never does within 5 s.
    bool StepUntilShown() {
        for (int frame = 0; frame < 300; ++frame) {
            h.Step();
            // Current is null until a frame takes a request from the queue. The slide is compared
            // with 0.99 because it approaches its end gradually and need not land on exactly 1.
            if (notifications->Current != nullptr && notifications->Current->Slide.position > 0.99) {
                return true;
            }
        }
        return false;
    }
    // Seconds until the first request leaves the queue; -1 if not within the limit.
    float SecondsUntilGone(size_t queuedBefore, float limit = 10.0f) {
        // Counts simulated time, one frame per step, so the result does not depend on how fast the
        // test runs.
        for (float t = 0.0f; t < limit; t += UiHarness::kFrame) {
            h.Step();
            if (notifications->Queue.size() < queuedBefore) {
                return t;
            }
        }
        return -1.0f;
    }

    UiHarness h;
    GameNotifications* notifications = nullptr;
};

TEST_F(GameNotificationsTest, QueueDropsDuplicatesAndFloodsAndMutesRepeatedSounds) {
    // Ten identical posts leave one entry: a request with a unique title is dropped while the same
    // title is queued.
    for (int i = 0; i < 10; ++i) {
        notifications->Post(Request("NO ACCESS"));
    }
    EXPECT_EQ(notifications->Queue.size(), 1u);
    NotificationRequest repeat = Request("NO ACCESS");
    // Gets the same title past the duplicate check so that the sound rule can be seen by itself:
    // the request is queued, but with its sound turned off.
    repeat.UniqueTitle = false;
    notifications->Post(repeat);
    EXPECT_EQ(notifications->Queue.size(), 2u) << "only a unique title is checked";
    EXPECT_FALSE(notifications->Queue[1].PlaySound) << "same sound as the request queued last";
    notifications->Post(Request("NEWS", "Letter_01"));
    EXPECT_TRUE(notifications->Queue[2].PlaySound);

    h.Step(); // the first goes on screen; it still counts towards the eight
    // Titles and sounds all differ, so only the limit of eight can reject these. Three requests
    // are queued already, so FLOOD 0 to FLOOD 4 fill the queue and the later ones are dropped;
    // older entries are not pushed out.
    for (int i = 0; i < 9; ++i) {
        notifications->Post(Request("FLOOD " + std::to_string(i), "Sound" + std::to_string(i)));
    }
    ASSERT_EQ(notifications->Queue.size(), 8u);
    EXPECT_EQ(notifications->Queue.back().Title, "FLOOD 4");
}

TEST_F(GameNotificationsTest, CardStaysTwoSecondsUnhoveredAndOnlyOneShows) {
    notifications->Post(Request("FIRST"));
    notifications->Post(Request("SECOND", "Other_01"));
    ASSERT_TRUE(StepUntilShown());
    GameNotificationContainer* first = notifications->Current;
    EXPECT_EQ(first->Card->Title, "FIRST");
    EXPECT_EQ(first->Card->IconSprite->Model, nullptr) << "a missing icon shows nothing";
    EXPECT_EQ(first->Card->SoundAsset, nullptr) << "a missing sound plays nothing";

    // Hovering holds the card; moving away lets the rest of the two seconds run.
    h.Step(30);
    const koMath::Vector cardAt = first->Card->transform.position;
    h.MoveMouse(0, static_cast<int>(cardAt.y));
    // Five seconds of hovering, well over the two the card is allowed. Elapsed must stay near the
    // 0.5 s gathered in the 30 frames before.
    h.Step(300);
    EXPECT_EQ(notifications->Current, first);
    EXPECT_NEAR(first->Elapsed, 0.5f, 0.05f);
    h.MoveMouse(0, -300);
    int framesShown = 0;
    // The limit of 600 frames ends the loop if the card never leaves; the upper bound below then
    // fails.
    while (notifications->Current == first && framesShown < 600) {
        EXPECT_EQ(notifications->children.size(), 1u) << "never two cards at once";
        h.Step();
        ++framesShown;
    }
    EXPECT_EQ(notifications->Queue.size(), 1u);
    // 1.5 s left to display, then the slide out.
    EXPECT_GT(framesShown, 90);
    // 90 frames are the 1.5 s still to display, and a further 180 (3 s) leave room for the slide
    // out.
    EXPECT_LT(framesShown, 90 + 180);
    ASSERT_NE(notifications->Current, nullptr);
    EXPECT_EQ(notifications->Current->Card->Title, "SECOND");
    EXPECT_LT(notifications->Current->Slide.position, 0.01) << "the next card starts above the screen";
}

TEST_F(GameNotificationsTest, CardPostedWhilePausedWaitsAndTimesOutAfterResuming) {
    h.SetPaused(true);
    notifications->Post(Request("GAME PAUSED"));
    // Ten seconds of paused frames: the request does become Current, but neither its slide nor its
    // display time advances.
    h.Step(600);
    ASSERT_NE(notifications->Current, nullptr);
    EXPECT_EQ(notifications->Current->Slide.position, 0.0);
    EXPECT_EQ(notifications->Current->Elapsed, 0.0f);
    h.SetPaused(false);
    const float gone = SecondsUntilGone(1);
    // More than the two display seconds, because the slides in and out come on top. A timeout
    // returns -1 and fails here as well.
    EXPECT_GT(gone, 2.0f);
    EXPECT_LT(gone, 6.0f);
    EXPECT_EQ(notifications->Current, nullptr);
    // Current is cleared first; the container leaves the children only in a later frame.
    h.Step();
    EXPECT_TRUE(notifications->children.empty()) << "the container and its card are removed";
}

TEST_F(GameNotificationsTest, CardSizeAndPlaceFollowTheScreen) {
    struct Case {
        int screenWidth;
        float cardWidth; // px
    };
    for (const Case c :
         {Case{1280, 450.0f}, Case{1920, 450.0f}, Case{2250, 450.0f}, Case{2560, 500.0f}, Case{3840, 500.0f}}) {
        EXPECT_EQ(GameNotificationContainer::CardWidth(c.screenWidth), c.cardWidth) << c.screenWidth;
    }
    h.window.OnResizeWindow(1920, 1080);
    notifications->Post(Request("NO ACCESS"));
    ASSERT_TRUE(StepUntilShown());
    // StepUntilShown returns with up to a hundredth of the slide still to go, which could exceed
    // the tolerance below, so the card gets another second to settle.
    h.Step(60);
    const GameNotification* card = notifications->Current->Card;
    EXPECT_EQ(card->Width, 450.0f);
    EXPECT_EQ(card->Height, 100.0f);
    const float top = card->transform.position.y + card->Height / 2;
    // The origin is the screen's centre, so the top edge of a 1080 px screen is at 540. A card 100
    // px high whose top is 50 px lower has its centre at 440.
    EXPECT_NEAR(540.0f - top, 50.0f, 0.6f) << "within the half pixel of the snap to pixel centres";
    EXPECT_NEAR(card->transform.position.x, 0.0f, 0.5f);
    EXPECT_GE(h.QueuedDraws(GameNotification::kLayer), 2) << "the card's box and its text";
}

} // namespace
