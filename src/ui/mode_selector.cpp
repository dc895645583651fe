// The main menu's selector, pages and tabs.
#include "ui/mode_selector.h"

#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"

void GameModeScreen::OnInitialize() {}
void GameModeScreen::Update(float dt) {}
void GameModeScreen::Render() {}

void GameModeButton::OnInitialize() {}
void GameModeButton::Update(float dt) {}
void GameModeButton::Process(float dt) {}
void GameModeButton::Render() {}
void GameModeButton::SetMode(int32_t id) {
    ModeId = id;
}

ModeSelector::ModeSelector() = default;
ModeSelector::~ModeSelector() = default;

void ModeSelector::OnInitialize() {}
void ModeSelector::Update(float dt) {}
void ModeSelector::Process(float dt) {}
void ModeSelector::Render() {}

bool ModeSelector::WasReturnClicked() {
    const bool started = ModeStarted;
    ModeStarted = false;
    return started;
}

bool ModeSelector::WasCreditsClicked() const {
    return false;
}

bool ModeSelector::WasSaveAndExitClicked() const {
    return false;
}

float ModeSelector::LayoutScaleFor(float width, float height) {
    return 1.0f;
}
