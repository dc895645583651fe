// The play/pause button.
#include "ui/pause_button.h"

#include "app/game_application.h"
#include "ui/label_button.h"
#include "ui/model_icon.h"

#include <algorithm>

namespace {
constexpr const char* kFrameNames[4] = {"PlayButton", "PauseButtonLerpFrame1", "PauseButtonLerpFrame2", "PauseButton"};
}

void PauseButton::OnInitialize() {
    Button = AddChild<LabelButton>();
    Button->Caption.clear();
    Button->ScreenSpace = false;
    Button->FrameAlpha = 0.5f;
    for (size_t i = 0; i < FrameModels.size(); ++i) {
        FrameModels[i] = ModelIcon::Find(app, kFrameNames[i]);
    }
    IconFrame = kPauseFrame;
    Icon = ModelIcon::AddTo(Button, kFrameNames[kPlayFrame], 1.0f, 1.0f);
    Button->Icon = Icon;
}

void PauseButton::SyncToPauseState() {
    const bool paused = app->IsModePaused();
    IconFrame = paused ? kPlayFrame : kPauseFrame;
    Button->InteractionState = paused ? 1 : 0;
    Button->UpdateInteractionAnimation(true);
}

void PauseButton::Process(float dt) {
    const bool paused = app->IsModePaused();
    FrameTimer += dt;
    if (FrameTimer >= kFrameStep) {
        FrameTimer -= kFrameStep;
        IconFrame += paused ? -1 : 1;
    }
    // The surplus of a long frame yields one step per later frame; more than a whole morph's worth is never
    // needed, so the timer stays bounded however low the frame rate.
    FrameTimer = std::min(FrameTimer, kPauseFrame * kFrameStep);
    IconFrame = std::clamp(IconFrame, kPlayFrame, kPauseFrame);
    Button->InteractionState = paused ? 1 : 0;
    Icon->Model = FrameModels[static_cast<size_t>(IconFrame)];
    const bool clicked = Button->HitButton->Clicked && !Button->Disabled;
    if (clicked || app->engine.IsKeyPressed(kToggleKey)) {
        app->SetModePaused(!app->IsModePaused());
    }
}
