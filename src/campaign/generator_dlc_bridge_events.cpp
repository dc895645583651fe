// Main-thread side of the campaign's bridge messages: notifications, sounds and the campaign mode's scene effects
// for the simulation's events, and the part viewer's answer to a part-work request.
#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "ui/notification_request.h"

namespace campaign::GeneratorDlcBridge {
namespace {

// Turns messages from the campaign simulation into what the player sees and hears. Handlers that
// belong to the campaign screen ask CurrentMode for the running mode and pass it the message's
// fields unchanged; when it is null the player has left the campaign and they do nothing. Story
// notices skip that check and go straight to the application's notifications. Every ApplyMainSide
// here returns true, whether or not it had anything to show.
constexpr float kPowerSoundVolume = 0.75f;

// A recorded sound by asset name through the sound-effect player; nothing without the player or the asset.
void PlayNamedSound(GameApplication* app, const char* name, float volume, bool usesSimulationVolume) {
    if (app->soundEffects != nullptr) {
        app->soundEffects->Play(app->GetAssets().GetAudioAsset(name), volume, usesSimulationVolume);
    }
}

// The story's notices: their own sound, repeated sounds muted, same titles allowed to queue.
void PostStoryNotice(GameApplication* app, std::string title, std::string text, std::string icon, std::string sound) {
    NotificationRequest request;
    request.Title = std::move(title);
    request.Text = std::move(text);
    request.Icon = std::move(icon);
    request.Sound = std::move(sound);
    request.PlaySound = true;
    request.MuteRepeatedSound = true;
    request.UniqueTitle = false;
    app->PostNotification(request);
}

} // namespace

// Needs only the presence of a mode, not the mode itself, so that a repair does not sound after
// the campaign has been left.
bool RepairEngineEvent::ApplyMainSide(GameApplication* app) {
    if (CurrentMode(app) != nullptr) {
        PlayNamedSound(app, kBoilerRepairSound, 1.0f, false);
    }
    return true;
}

bool PartWorkRequest::ApplyMainSide(GameApplication* app) {
    // Stage 1 here means the simulation side said no.
    GeneratorDlc* mode = CurrentMode(app);
    if (mode == nullptr) {
        return true;
    }
    // Three outcomes: a stage other than 1 redraws the part, stage 1 with refused set blinks it,
    // and stage 1 with refused at 0 leaves the viewer as it is.
    if (stage != 1) {
        mode->RefreshPartIfShown(part, level);
    } else if (refused != 0) {
        mode->BlinkPartIfShown(part, level);
    }
    return true;
}

bool ConstructionTransactionEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->ShowConstructionPayment(amount, plot);
    }
    return true;
}

bool ResidentBillPaymentEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->ShowBillPayment(amount, plot);
    }
    return true;
}

bool HighlightPlot::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->HighlightPlot(plot);
    }
    return true;
}

bool TransactionRejectionEvent::ApplyMainSide(GameApplication* app) {
    GeneratorDlc* mode = CurrentMode(app);
    // Tested before the request is built, because the card and the sound below do not depend on
    // the mode and would otherwise still reach a player who has left.
    if (mode == nullptr) {
        return true; // refused in a campaign that has been left: nothing to tell
    }
    NotificationRequest request;
    request.Title = "INSUFFICIENT FUNDS";
    request.Text = "You cannot borrow money for this expense.";
    request.Icon = "IconInsufficientFunds";
    request.Sound = kRejectedSound;
    request.PlaySound = false; // played at once below, not when the card arrives
    request.MuteRepeatedSound = true;
    request.UniqueTitle = true; // refusals in quick succession show one card
    app->PostNotification(request);
    // Called for each refusal, so a second one is still heard when its card is merged with the
    // first by the unique title.
    PlayNamedSound(app, kRejectedSound, 1.0f, false);
    mode->OnTransactionRejected(amount);
    return true;
}

bool ClaimLetterRewardTransaction::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->ShowLetterReward(amount);
    }
    return true;
}

// Posted without asking for the mode, so the notice appears even when CurrentMode would give null.
bool LetterReceivedEvent::ApplyMainSide(GameApplication* app) {
    PostStoryNotice(app, "LETTER RECEIVED", "Check your mailbox!", "IconMail", "NewLetter_01");
    return true;
}

bool TaskCompletedMessage::ApplyMainSide(GameApplication* app) {
    // A null text becomes an empty string here, since building the std::string parameter of
    // PostStoryNotice from a null pointer is undefined.
    const char* shown = text != nullptr ? text : "";
    if (failed != 0) {
        PostStoryNotice(app, "TASK FAILED", shown, "IconTaskFailed", "TaskFailed_01");
    } else {
        PostStoryNotice(app, "TASK COMPLETED", shown, "IconTaskComplete", "TaskCompleted_01");
    }
    return true;
}

// Carries the entries that DeliverNotifications releases: an outage reminder arrives as "REMINDER"
// with IconClock and Reminder_01. Icon and sound may be empty strings when the entry's kind has no
// name.
bool NotificationMessage::ApplyMainSide(GameApplication* app) {
    PostStoryNotice(app, title, text, icon, sound);
    return true;
}

bool PartPurchaseTransaction::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        // The part comes up before its payment: ShowPartPayment receives only the amount and is
        // not told which part it belongs to.
        mode->ShowPart(part, level);
        mode->ShowPartPayment(amount);
    }
    return true;
}

bool PartInstalled::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        // Sounds for any installed part while a mode is running, even if the viewer is showing
        // another part and the refresh below has nothing to do.
        PlayNamedSound(app, kBoilerRepairSound, 1.0f, false);
        mode->RefreshPartIfShown(part, level);
    }
    return true;
}

bool PowerCableTransactionEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        // ReplaceCable posts the price as -250.0, so a cost arrives negative and is handed on with
        // its sign.
        mode->ShowCablePayment(amount, slot);
    }
    return true;
}

bool CableReplaceEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->OnCableReplaced(slot);
    }
    return true;
}

// ReplaceCable posts this only when a row goes from incomplete to complete. Slots 0 to 2 form row
// 0 and slots 3 to 5 row 1, so connecting slot 4 as the last gap gives row 1, while renewing a
// cable in a complete row sends nothing.
bool CableRowCompleteEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->OnCableRowComplete(row);
    }
    return true;
}

// Sent once per break: UpdateCables disconnects the cable right after posting and skips
// disconnected cables until ReplaceCable connects them again.
bool CableSnapEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->OnCableSnapped(slot);
    }
    return true;
}

bool FuelBillEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->ShowFuelBill(amount);
    }
    return true;
}

// Both flags choose the name: powered false with planned true gives PlannedOutage_01, powered true
// with planned false gives Reconnect_01.
const char* PoweredStateChange::SoundName(bool powered, bool planned) {
    if (powered) {
        return planned ? "PlannedReconnect_01" : "Reconnect_01";
    }
    return planned ? "PlannedOutage_01" : "Outage_01";
}

bool PoweredStateChange::ApplyMainSide(GameApplication* app) {
    if (CurrentMode(app) != nullptr) {
        // Unlike the other sounds played directly here, this one is below full volume and asks for
        // the simulation volume.
        PlayNamedSound(app, SoundName(powered != 0, planned != 0), kPowerSoundVolume, true);
    }
    return true;
}

bool FireworksEvent::ApplyMainSide(GameApplication* app) {
    if (GeneratorDlc* mode = CurrentMode(app)) {
        mode->SetFireworksStage(stage);
    }
    return true;
}

} // namespace campaign::GeneratorDlcBridge
