// The power-line view without a display: cable sag with temperature, cutting and the pieces' retraction, the
// rebuild from the snapshot, picking endpoints during a drag (no slot booked twice), the drag's request to the
// campaign, the campaign's answers, hints and warnings, and refused presses.
#include "../scene/scene_test_support.h"

#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/powerline_visualization.h"
#include "scene/static_object.h"
#include "simulation/host_channel.h"
#include "ui/notification_request.h"
#include "ui/tutorial_arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using campaign::CampaignSceneRequests;
using campaign::PowerlineCable;
using campaign::PowerlineEndpoint;
using campaign::PowerlineSlot;
using campaign::PowerlineVisualization;

// Runs the view in a scene without drawing, with the test playing both the mouse and the campaign.
// State goes in through the snapshot, which is read as a whole by RebuildFromState and in part by
// each frame; the campaign's events go in as bit masks, one bit per slot or row. A drag comes out
// as a cable request in the host channel's queue and leaves its cable pending in the slot until an
// answer installs it. Timed behaviour is checked by running frames of fixed length, so results do
// not depend on the clock.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLongFrame = 0.1f; // the longest frame objects see

// Keeps the titles of posted notices in order and ignores sounds, which the tests read from the
// view's GetLastSound instead.
class NoticeRecorder : public InterfaceFeedbackListener {
public:
    void SoundRequested(int32_t, float, bool) override {}
    void NotificationPosted(const NotificationRequest& request) override { titles.push_back(request.Title); }
    std::vector<std::string> titles;
};

class PowerlineVisualizationTest : public scenetest::SceneFixture {
protected:
    // The base fixture comes first because it provides the root the view is added to. The view is
    // bound and given its span before the rebuild, which places endpoints and cables from both. No
    // cable is in the snapshot yet, so a test starts with six empty slots unless it calls Connect.
    void SetUp() override {
        SceneFixture::SetUp();
        app.cameraScale = 0.0f; // the mouse sits at the camera position
        app.feedbackListener = &notices;
        channel = std::make_unique<campaign::GeneratorDlcChannel>();
        Snapshot().city.ambientTemperature = 294.15;
        view = root->AddChild<PowerlineVisualization>();
        view->Bind(&hostChannel, nullptr, channel.get());
        view->SetSpanWidth(0.2f);
        view->RebuildFromState();
        RunFrame(kFrame);
    }
    // The app belongs to the base fixture and outlives the recorder, so its pointer must be
    // cleared here. Messages still queued are owned by whoever pops them.
    void TearDown() override {
        app.feedbackListener = nullptr;
        while (hostChannel.PendingInput().messages.Count() > 0) {
            delete hostChannel.PendingInput().messages.Pop();
        }
    }

    campaign::GeneratorDlcSnapshot& Snapshot() { return channel->state.InterpolatedRecord(); }

    // Adds to what the snapshot already holds; slots set earlier stay connected. The rebuild then
    // replaces the cables on show, so pointers to cables taken before this call must not be used
    // after it.
    void Connect(std::initializer_list<int> slots, double health = 1.0) {
        for (int i : slots) {
            Snapshot().cables[i] = {true, 294.15, health};
        }
        view->RebuildFromState();
    }

    // Slots join these endpoints: 0 is 0-1, 1 is 2-3, 2 is 4-5 in the upper row; 3 is 0-6, 4 is
    // 7-8, 5 is 9-5 in the lower row. Endpoints 0 and 5 are shared by both rows, which is why a
    // drag from either has two possible targets.
    PowerlineEndpoint& Endpoint(int i) { return view->GetEndpoints()[i]; }
    PowerlineSlot& Slot(int i) { return view->GetSlots()[i]; }
    // An endpoint's position is relative to the sprite that owns it, so the owner's transform is
    // applied rather than the view's.
    koMath::Vector World(const PowerlineEndpoint& e) { return e.owner->transform.LocalToWorld(e.position); }
    // Moving the camera moves the mouse, because the camera scale is 0 in these tests.
    void MouseAt(koMath::Vector world) { app.cameraPosition = {world.x, world.y, 0.0f, 0.0f}; }
    void MouseAtEndpoint(int i) { MouseAt(World(Endpoint(i))); }
    // The pointer must come from the view's own endpoint array, or the subtraction has no meaning.
    int EndpointIndex(const PowerlineEndpoint* e) {
        return e == nullptr ? -1 : static_cast<int>(e - view->GetEndpoints().data());
    }

    // Press on one endpoint, release on another (-1: away from every endpoint).
    void Drag(int from, int to) {
        MouseAtEndpoint(from);
        view->Press();
        if (to >= 0) {
            MouseAtEndpoint(to);
        } else {
            // A full unit away on both axes, far outside a view that spans 0.2.
            MouseAt({1.0f, 1.0f, 0.0f, 1.0f});
        }
        view->Release(false);
    }

    // Runs whole frames of 0.1 s, so 0.8 s takes eight. The small tolerance prevents an extra
    // frame when the summed floats end up just short of the target.
    void RunSeconds(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kLongFrame) {
            RunFrame(kLongFrame);
        }
    }

    // Empties the queue and hands the cable requests to the caller. Other messages are deleted on
    // the way, so a test that needs them must read the queue itself.
    std::vector<std::unique_ptr<campaign::GeneratorDlcBridge::NewCableEvent>> TakeCableRequests() {
        std::vector<std::unique_ptr<campaign::GeneratorDlcBridge::NewCableEvent>> taken;
        MessageQueue& queue = hostChannel.PendingInput().messages;
        while (queue.Count() > 0) {
            Message* message = queue.Pop();
            auto* request = dynamic_cast<campaign::GeneratorDlcBridge::NewCableEvent*>(message);
            if (request == nullptr) {
                delete message;
                continue;
            }
            taken.emplace_back(request);
        }
        return taken;
    }

    NoticeRecorder notices;
    HostChannel hostChannel;
    std::unique_ptr<campaign::GeneratorDlcChannel> channel;
    PowerlineVisualization* view = nullptr;
};

// ---- Cable physics ----

TEST_F(PowerlineVisualizationTest, WarmCablesSagAndColdOnesTighten) {
    // The rest length is scaled by e to the power of (T - 294.15) * 0.00365381, limited to 1.5.
    // 405 K gives 1.4993, just under the limit, while 500 K would give about 2.12 and is held at
    // 1.5. A NaN temperature must leave the length as it is, since it would otherwise spread into
    // every node.
    const struct {
        double kelvin;
        double factor;
    } cases[] = {
        {294.15, 1.0},
        {200.0, std::exp((200.0 - 294.15) * 0.00365381)}, // about 29 % shorter
        {405.0, std::exp((405.0 - 294.15) * 0.00365381)},
        {500.0, 1.5}, // the sag stops growing
        {std::nan(""), 1.0},
    };
    // Six springs share the length of 0.033, so each rests at 0.0055 before the temperature
    // factor.
    PowerlineCable* cable = view->CreateCable(0.033, &Endpoint(0), &Endpoint(1), 6, true);
    for (const auto& c : cases) {
        cable->temperature = c.kelvin;
        view->UpdateCableLengths(cable, 0.0);
        for (int i = 0; i < cable->n; ++i) {
            EXPECT_NEAR(cable->springs[i].restLength, 0.0055 * c.factor, 1e-9) << c.kelvin << " K, spring " << i;
        }
    }
    EXPECT_NEAR(std::exp((200.0 - 294.15) * 0.00365381), 0.709, 0.001);
}

TEST_F(PowerlineVisualizationTest, SnappedCableFallsInTwoPiecesThatShrinkAwayInAboutTenSeconds) {
    Connect({0});
    ASSERT_EQ(view->GetCables().size(), 1u);
    PowerlineCable* whole = view->GetCables()[0].get();
    // Copied as plain numbers, because the whole cable is no longer in the slot once it has been
    // cut.
    const double oldNodeX = whole->nodes[4].positionX;
    const double oldNodeY = whole->nodes[4].positionY;
    const int soundsBefore = view->GetLastSound().count;

    CampaignSceneRequests requests;
    // Bit 0 stands for slot 0. The view clears the mask once it has acted on it, so the same event
    // is not applied again on the next frame.
    requests.snappedCables = 1;
    view->ApplySceneRequests(requests);

    EXPECT_EQ(requests.snappedCables, 0);
    EXPECT_FALSE(Slot(0).connected);
    EXPECT_EQ(Slot(0).installed, nullptr);
    EXPECT_EQ(view->GetLastSound().count, soundsBefore + 1);
    EXPECT_STREQ(view->GetLastSound().name, "PowerlineBreak_01");
    ASSERT_EQ(view->GetCables().size(), 2u);
    const PowerlineCable& first = *view->GetCables()[0];
    const PowerlineCable& second = *view->GetCables()[1];
    // The six springs are divided at node 4: four stay with the start and two with the end. Each
    // piece keeps the endpoint on its own side and has a null one at the break, so code that walks
    // the cables must expect a missing end.
    EXPECT_EQ(first.n, 4);
    EXPECT_EQ(second.n, 2);
    EXPECT_TRUE(first.cut && second.cut);
    EXPECT_EQ(first.start, &Endpoint(0));
    EXPECT_EQ(first.end, nullptr);
    EXPECT_EQ(second.start, nullptr);
    EXPECT_EQ(second.end, &Endpoint(1));
    // Both loose ends are copies of the node the cable broke at.
    EXPECT_DOUBLE_EQ(first.nodes[4].positionX, oldNodeX);
    EXPECT_DOUBLE_EQ(second.nodes[0].positionX, oldNodeX);
    EXPECT_DOUBLE_EQ(first.nodes[4].positionY, oldNodeY);
    EXPECT_DOUBLE_EQ(second.nodes[0].positionY, oldNodeY);

    // Snapping an empty slot changes nothing.
    requests.snappedCables = 1;
    view->ApplySceneRequests(requests);
    EXPECT_EQ(view->GetCables().size(), 2u);

    RunSeconds(1.0f);
    // The pieces hang from their endpoints and fall free at the break.
    const PowerlineCable& hanging = *view->GetCables()[0];
    const koMath::Vector top = view->EndpointPosition(Endpoint(0));
    // Node 0 stays pinned to its endpoint while the loose end drops.
    EXPECT_NEAR(hanging.nodes[0].positionX, top.x, 1e-6);
    EXPECT_LT(hanging.nodes[4].positionY, oldNodeY);
    RunSeconds(8.5f);
    EXPECT_EQ(view->GetCables().size(), 2u) << "still there after 9.5 s";
    RunSeconds(1.0f);
    EXPECT_TRUE(view->GetCables().empty()) << "gone after 10.5 s";
}

TEST_F(PowerlineVisualizationTest, RebuildingTwiceGivesTheSameCables) {
    // Written before Connect so that its single rebuild picks up all three cables, this one with
    // its own temperature and health.
    Snapshot().cables[1] = {true, 250.0, 0.3};
    Connect({0, 4});
    // Flattens every cable into numbers, including the n + 1 nodes that belong to n springs. The
    // lists are compared for exact equality, so the settling done by a rebuild has to be
    // deterministic and must not start from the previous shape.
    const auto describe = [this] {
        std::vector<double> shape;
        for (const auto& cable : view->GetCables()) {
            shape.push_back(cable->n);
            shape.push_back(cable->temperature);
            shape.push_back(cable->health);
            for (int i = 0; i <= cable->n; ++i) {
                shape.push_back(cable->nodes[i].positionX);
                shape.push_back(cable->nodes[i].positionY);
            }
        }
        return shape;
    };
    ASSERT_EQ(view->GetCables().size(), 3u);
    const std::vector<double> once = describe();
    view->RebuildFromState();
    EXPECT_EQ(describe(), once);
    EXPECT_EQ(view->GetCables().size(), 3u);
    for (int i = 0; i < PowerlineVisualization::kSlotCount; ++i) {
        // A connected slot has an installed cable and an unconnected one has none; neither state
        // may exist without the other.
        EXPECT_EQ(Slot(i).connected, i == 0 || i == 1 || i == 4) << "slot " << i;
        EXPECT_EQ(Slot(i).installed != nullptr, Slot(i).connected) << "slot " << i;
    }
    // The cable between the towers has slack: settled, it hangs below its endpoints.
    const PowerlineCable& cable = *Slot(4).installed;
    // Node 3 is the middle of six springs, the point where the sag is greatest.
    EXPECT_LT(cable.nodes[3].positionY, view->EndpointPosition(Endpoint(7)).y - 0.003f);
}

TEST_F(PowerlineVisualizationTest, EndpointsNeverCrossOnANarrowSpan) {
    // The right endpoint sits at (width - 0.0141076) / 2, which reaches 0 at a width of 0.0141076
    // and would turn negative below it, swapping the sides. Zero, negative and NaN widths must end
    // in finite positions too.
    for (float width : {0.2f, 0.0141076f, 0.005f, 0.0f, -1.0f, std::nanf("")}) {
        view->SetSpanWidth(width);
        view->RebuildFromState();
        const float left = view->LeftEndpointSprite->transform.position.x;
        const float right = view->RightEndpointSprite->transform.position.x;
        EXPECT_LE(left, right) << width;
        EXPECT_TRUE(std::isfinite(left) && std::isfinite(right)) << width;
    }
    view->SetSpanWidth(0.2f);
    view->RebuildFromState();
    EXPECT_FLOAT_EQ(view->RightEndpointSprite->transform.position.x, (0.2f - 0.0141076f) / 2.0f);
}

// ---- Dragging a new cable ----

TEST_F(PowerlineVisualizationTest, PickingDuringADragOffersOnlyTheFarEndsOfFreeSpans) {
    // A drag may end only at the other end of a slot that starts where the drag did. From 7 that
    // is 8, while 6 sits on the other side of the same tower and belongs to another span.
    const struct {
        int dragFrom; // -1: no drag
        int mouseAt;
        int picked; // -1: none
    } cases[] = {
        {-1, 3, 3}, {-1, 9, 9},                         // without a drag every endpoint
        {0, 1, 1},  {0, 6, 6},  {0, 2, -1}, {0, 5, -1}, // the town side offers both rows
        {5, 4, 4},  {5, 9, 9},  {5, 0, -1},             // so does the generator side
        {7, 8, 8},  {7, 6, -1},                         // across the tower to the lower row's middle span
        {0, 0, -1},                                     // not the endpoint the drag started from
    };
    for (const auto& c : cases) {
        if (c.dragFrom >= 0) {
            MouseAtEndpoint(c.dragFrom);
            ASSERT_TRUE(view->Press());
            ASSERT_NE(view->GetDragCable(), nullptr);
        }
        MouseAtEndpoint(c.mouseAt);
        EXPECT_EQ(EndpointIndex(view->PickEndpoint()), c.picked) << "drag from " << c.dragFrom << " at " << c.mouseAt;
        if (c.dragFrom >= 0) {
            // Dropping the cable away from every endpoint keeps the slot free, so one case cannot
            // change what the next one is offered.
            MouseAt({1.0f, 1.0f, 0.0f, 1.0f});
            view->Release(false);
        }
    }
    // Far from every endpoint nothing is picked; with both endpoint sprites on one spot the later endpoint wins.
    MouseAt({1.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(view->PickEndpoint(), nullptr);
    EXPECT_FALSE(view->HitTest());
    view->SetSpanWidth(0.0f);
    view->RebuildFromState();
    MouseAtEndpoint(0);
    EXPECT_EQ(EndpointIndex(view->PickEndpoint()), 5);
}

TEST_F(PowerlineVisualizationTest, AcceptedDragWaitsInItsSlotAndAsksTheCampaignOnce) {
    Drag(4, 5);
    auto requests = TakeCableRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The request names the slot, not the endpoints: the span 4-5 is slot 2.
    EXPECT_EQ(requests[0]->slot, 2u);
    EXPECT_EQ(view->GetDragCable(), nullptr);
    ASSERT_NE(Slot(2).pending, nullptr);
    EXPECT_FALSE(Slot(2).connected) << "shown connected only once the campaign answers";
    EXPECT_EQ(Slot(2).pending->end, &Endpoint(5));
    // rfind with position 0 tests for a prefix only, since the number at the end of the sound's
    // name may differ from one drag to the next.
    EXPECT_EQ(std::string(view->GetLastSound().name).rfind("PowerlineInstall_0", 0), 0u);
    EXPECT_GE(view->GetLastSound().volume, 0.2f);
    EXPECT_LT(view->GetLastSound().volume, 0.3f);

    // A slot waiting for its answer is not offered again, from either end: no second booking, no second charge.
    MouseAtEndpoint(5);
    // The same span is tried from its other end first, then once more in the original direction.
    view->Press();
    MouseAtEndpoint(4);
    EXPECT_EQ(view->PickEndpoint(), nullptr);
    view->Release(false);
    Drag(4, 5);
    EXPECT_TRUE(TakeCableRequests().empty());
    // No frame runs in between, so neither dropped cable has had time to vanish.
    EXPECT_EQ(view->GetCables().size(), 3u) << "the waiting cable and two dropped ones";

    // The answer hangs the waiting cable for good.
    PowerlineCable* waiting = Slot(2).pending;
    CampaignSceneRequests answer;
    answer.replacedCables = 1 << 2;
    view->ApplySceneRequests(answer);
    EXPECT_EQ(answer.replacedCables, 0);
    EXPECT_TRUE(Slot(2).connected);
    // The waiting cable itself is moved to the installed place; no second one is created.
    EXPECT_EQ(Slot(2).installed, waiting);
    EXPECT_EQ(Slot(2).pending, nullptr);
}

TEST_F(PowerlineVisualizationTest, DroppedDragCableBreaksAndIsGoneAfterAboutASecond) {
    // Releasing on the starting endpoint counts as a miss. The second pass relies on the first
    // having ended with an empty cable list.
    for (int releaseAt : {-1, 0}) { // away from every endpoint, and back on the start
        Drag(0, releaseAt);
        EXPECT_STREQ(view->GetLastSound().name, "PowerlineBreak_01");
        EXPECT_GE(view->GetLastSound().volume, 0.7f);
        EXPECT_LT(view->GetLastSound().volume, 0.8f);
        ASSERT_EQ(view->GetCables().size(), 1u);
        EXPECT_EQ(view->GetCables()[0]->end, nullptr);
        EXPECT_EQ(view->GetDragCable(), nullptr);
        EXPECT_TRUE(TakeCableRequests().empty());
        RunSeconds(0.8f);
        EXPECT_EQ(view->GetCables().size(), 1u);
        // The cable is still there after 0.8 s and gone after 1.2 s, much sooner than the ten
        // seconds or so of a snapped cable's pieces.
        RunSeconds(0.4f);
        EXPECT_TRUE(view->GetCables().empty());
    }
}

TEST_F(PowerlineVisualizationTest, ReplacementSnipsTheOldCableAndAnswersWithoutAWaitingCableStillHangOne) {
    Connect({3});
    PowerlineCable* old = Slot(3).installed;
    // Slot 3 is already connected and can still be dragged to, since only a pending cable blocks a
    // slot. The old cable stays installed until the answer arrives.
    Drag(6, 0);
    ASSERT_NE(Slot(3).pending, nullptr);
    PowerlineCable* fresh = Slot(3).pending;
    CampaignSceneRequests answer;
    answer.replacedCables = 1 << 3;
    view->ApplySceneRequests(answer);
    EXPECT_STREQ(view->GetLastSound().name, "PowerlineSnip_01");
    EXPECT_EQ(Slot(3).installed, fresh);
    EXPECT_TRUE(Slot(3).connected);
    for (const auto& cable : view->GetCables()) {
        // The old pointer is only compared and never followed, because its cable may already be
        // destroyed.
        EXPECT_NE(cable.get(), old);
    }
    EXPECT_EQ(view->GetCables().size(), 3u) << "the new cable and the old one's two pieces";

    // A rebuild between the drag and the answer forgets the waiting cable; the answer still shows a cable.
    Drag(2, 3);
    ASSERT_NE(Slot(1).pending, nullptr);
    // Starts a second drag, so the rebuild has both a pending cable and one in the hand to forget.
    MouseAtEndpoint(7);
    view->Press();
    ASSERT_NE(view->GetDragCable(), nullptr);
    view->RebuildFromState();
    EXPECT_EQ(Slot(1).pending, nullptr);
    EXPECT_EQ(view->GetDragCable(), nullptr);
    // The mouse button comes up after the rebuild has taken the drag cable away, so Release must
    // cope with having none.
    view->Release(false);
    RunFrame(kFrame);
    answer.replacedCables = 1 << 1;
    view->ApplySceneRequests(answer);
    EXPECT_TRUE(Slot(1).connected);
    ASSERT_NE(Slot(1).installed, nullptr);
    // With no waiting cable to reuse, a new one is made from the slot's own two endpoints.
    EXPECT_EQ(Slot(1).installed->start, &Endpoint(2));
    EXPECT_EQ(Slot(1).installed->end, &Endpoint(3));
}

TEST_F(PowerlineVisualizationTest, CompletedRowPulsesItsCablesWiderForAMoment) {
    Connect({0, 1, 2, 3});
    CampaignSceneRequests requests;
    // Here a bit stands for a row, not a slot: bit 0 is the upper row with slots 0 to 2. Slot 3 is
    // connected as well, to show that the lower row is left alone.
    requests.restartedRows = 1;
    view->ApplySceneRequests(requests);
    EXPECT_EQ(requests.restartedRows, 0);
    EXPECT_STREQ(view->GetLastSound().name, "CableRowConnect_01");
    EXPECT_FLOAT_EQ(view->GetLastSound().volume, 0.1f);
    for (int i = 0; i < 18; ++i) { // 0.3 s
        RunFrame(kFrame);
    }
    for (int i = 0; i < 3; ++i) {
        // The width rises from 1 towards 2 and returns, so after 0.3 s it must be in the upper
        // half of that range.
        EXPECT_GT(Slot(i).installed->width.value, 1.5f) << "slot " << i;
        EXPECT_LE(Slot(i).installed->width.value, 2.0f) << "slot " << i;
    }
    EXPECT_FLOAT_EQ(Slot(3).installed->width.value, 1.0f) << "the other row rests";
    RunSeconds(2.0f);
    EXPECT_NEAR(Slot(0).installed->width.value, 1.0f, 0.01f);
}

TEST_F(PowerlineVisualizationTest, TakesTheCableRequestsOfTheCurrentCampaignEachFrame) {
    Connect({0, 1});
    campaign::GeneratorDlc campaignMode;
    // The view looks up its requests through the app's current mode. This one is a local object,
    // so the fixture's mode is put back before the test ends.
    app.currentMode = &campaignMode;
    CampaignSceneRequests& requests = campaignMode.GetSceneRequests();
    requests.snappedCables = 1 << 1;
    requests.restartedRows = 1 << 1;
    // Only the two cable masks belong to this view, so it must clear those fields alone and leave
    // the rest of the structure to others.
    requests.shownPart = {3, 1}; // another view's request stays
    RunFrame(kFrame);
    app.currentMode = &mode;
    EXPECT_FALSE(Slot(1).connected);
    EXPECT_TRUE(Slot(0).connected);
    EXPECT_EQ(requests.snappedCables, 0);
    EXPECT_EQ(requests.restartedRows, 0);
    EXPECT_EQ(requests.shownPart.part, 3);
    // The row sound is the last one heard although a cable snapped in the same frame, so snaps are
    // handled before restarted rows.
    EXPECT_STREQ(view->GetLastSound().name, "CableRowConnect_01");
}

// ---- Access, hints and warnings ----

TEST_F(PowerlineVisualizationTest, BlockedPressIsRefusedWithTheMatchingNotice) {
    // States 0, 1 and 8 accept a press, while 6 and 7 refuse it. A pause refuses even a free
    // control, but with its own notice. A refused press returns false, creates no drag cable and
    // posts exactly one notice.
    const struct {
        int32_t state;
        bool paused;
        const char* notice; // null: accepted
    } cases[] = {
        {0, false, nullptr},     {1, false, nullptr},
        {8, false, nullptr},     {0, true, "GAME PAUSED"}, // the paused twin of a free control
        {6, false, "NO ACCESS"}, {7, false, "NO ACCESS"},
    };
    for (const auto& c : cases) {
        notices.titles.clear();
        view->InteractionState = c.state;
        mode.modePaused = c.paused;
        MouseAtEndpoint(0);
        EXPECT_EQ(view->Press(), c.notice == nullptr) << c.state;
        EXPECT_EQ(view->GetDragCable() != nullptr, c.notice == nullptr) << c.state;
        if (c.notice != nullptr) {
            ASSERT_EQ(notices.titles.size(), 1u) << c.state;
            EXPECT_EQ(notices.titles[0], c.notice);
        }
        view->Release(false);
    }
    mode.modePaused = false;
}

TEST_F(PowerlineVisualizationTest, HintArrowsAndWarningIconsFollowTheStoryFlags) {
    Connect({0, 1, 2});
    // Changed after Connect, so the hanging cable learns of the damage only through the rebuild
    // further down.
    Snapshot().cables[1].health = 0.3; // damaged, still connected
    RunFrame(kFrame);
    const auto shown = [this] {
        std::vector<int> arrows;
        for (int i = 0; i < PowerlineVisualization::kEndpointCount; ++i) {
            // The fade's target is read rather than its value, so an arrow counts from the moment
            // it is switched on, however far its fade has come.
            if (Endpoint(i).hintArrow->Fade.target) {
                arrows.push_back(i);
            }
        }
        return arrows;
    };
    const auto warnings = [this] {
        std::vector<int> icons;
        for (int i = 0; i < PowerlineVisualization::kSlotCount; ++i) {
            if (Slot(i).warningIcon->InteractionState == 7) {
                icons.push_back(i);
            }
        }
        return icons;
    };
    EXPECT_TRUE(shown().empty()) << "no arrows without the hint flag";
    EXPECT_TRUE(warnings().empty());

    Snapshot().storyFlagB = true;
    Snapshot().storyFlagC = true;
    view->RebuildFromState(); // at once, health from the snapshot
    // Slot 1 is damaged and adds 2 and 3; the empty slots 3, 4 and 5 add 0 and 6, 7 and 8, 9 and
    // 5. Only 1 and 4 are left out, as they belong solely to the healthy slots 0 and 2.
    EXPECT_EQ(shown(), (std::vector<int>{0, 2, 3, 5, 6, 7, 8, 9}));
    // A rebuild sets the fades to their end values, so no frames are needed before this check.
    EXPECT_FLOAT_EQ(Endpoint(2).hintArrow->Fade.value, 1.0f);
    EXPECT_FLOAT_EQ(Endpoint(1).hintArrow->Fade.value, 0.0f);
    EXPECT_EQ(warnings(), (std::vector<int>{3, 4, 5})) << "the damaged span warns through its arrows only";
    EXPECT_GT(Slot(3).warningIcon->ActiveAmount.value, 0.99f);

    // During a drag only the spans from the drag's endpoint.
    MouseAtEndpoint(0);
    view->Press();
    RunFrame(kFrame);
    // Endpoint 0 leads to 1 and 6. Slot 0 is healthy, so 1 gets no arrow and only 6, across the
    // empty slot 3, is marked.
    EXPECT_EQ(shown(), (std::vector<int>{6}));
    view->Release(false);

    // The icons sit between their endpoints, above the upper row and below the lower one.
    const koMath::Vector upper = Slot(1).warningIcon->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    const koMath::Vector lower = Slot(4).warningIcon->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(upper.x, (World(Endpoint(2)).x + World(Endpoint(3)).x) / 2.0f, 1e-6f);
    // The icon is 0.01 away from the line between its endpoints, upwards for slot 1 and downwards
    // for slot 4.
    EXPECT_NEAR(upper.y, World(Endpoint(2)).y + 0.01f, 1e-6f);
    EXPECT_NEAR(lower.y, World(Endpoint(7)).y - 0.01f, 1e-6f);
}

TEST_F(PowerlineVisualizationTest, FrequencyChangerRatingLightAndRings) {
    view->SetFrequencyChangerRating(2);
    EXPECT_EQ(view->GetRatingLevel(), 2);
    // Ratings run from 0 to 3, so 7 ends at 3 and -3 at 0.
    for (int level : {7, -3}) { // out of range: the nearest level
        view->SetFrequencyChangerRating(level);
        EXPECT_EQ(view->GetRatingLevel(), level > 0 ? 3 : 0);
    }
    view->SetFrequencyChangerHighlight(true);
    EXPECT_EQ(view->FrequencyChangerSprite->InteractionState, 8);
    view->SetFrequencyChangerHighlight(false);
    EXPECT_EQ(view->FrequencyChangerSprite->InteractionState, 0);

    Snapshot().converter.converting = 1;
    Snapshot().converter.overLimit = 1;
    // One frame moves the light only part of the way, whereas the rebuild below jumps to the final
    // value.
    RunFrame(kFrame);
    EXPECT_GT(view->GetLightValue(), 0.0f);
    EXPECT_LT(view->GetLightValue(), 1.0f) << "fades in";
    view->RebuildFromState();
    EXPECT_FLOAT_EQ(view->GetLightValue(), 1.0f);
    EXPECT_FLOAT_EQ(view->GetOverLimitValue(), 1.0f);

    // The rings turn with the rotor, modulo a turn, and breathe: at p = 1 every ring is at scale 1.
    const double t = std::asin(1.0) / 16.0; // sin(16 t) = 1
    Snapshot().generator.rotorAngle = t / 0.001;
    view->UpdateOverUnityRings();
    const double turns[3] = {16.0 * t, 32.0 * t, 64.0 * t};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(view->OverUnityRings[i]->transform.angleZ, std::fmod(turns[i], 2.0 * std::numbers::pi), 1e-5) << i;
        EXPECT_FLOAT_EQ(view->OverUnityRings[i]->transform.scale.x, 1.0f) << i;
    }
    // The negated angle gives sin(16t) = -1, the low point of the breathing, where each ring falls
    // back to its own scale: 1.125 for the middle one.
    Snapshot().generator.rotorAngle = -t / 0.001; // p = 0: the rings' own scales
    view->UpdateOverUnityRings();
    EXPECT_FLOAT_EQ(view->OverUnityRings[1]->transform.scale.x, 1.125f);
}

} // namespace
