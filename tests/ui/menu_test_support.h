// Helpers of the menu tests: a screen-space holder for a side screen, the pointer put on a widget and a click
// there, for widgets placed in screen pixels. Main thread.
#pragma once

#include "ui_harness.h"

#include "app/settings.h"
#include "ui/label_button.h"

#include <cmath>
#include <memory>

namespace uitest {

// The pointer on the object's origin (screen-space objects: world units are pixels from the centre).
inline void PointAt(UiHarness& ui, GameObject* object) {
    const koMath::Vector p = object->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    ui.MoveMouse(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// A click on the object, then the pointer parked in a corner far from every control.
inline void ClickOn(UiHarness& ui, GameObject* object) {
    PointAt(ui, object);
    ui.Click();
    ui.MoveMouse(-UiHarness::kScreenWidth / 2 + 2, -UiHarness::kScreenHeight / 2 + 2);
}

// A side screen hung from a screen-space holder, given the application's settings record, sized to a panel and
// open, with the game paused so that it takes input.
template <class Screen> struct SideScreenRig {
    explicit SideScreenRig(float width = 800.0f, float height = 500.0f) {
        ui.app.settings = std::make_unique<Settings>();
        ui.SetPaused(true);
        holder = ui.Create<GameObject>();
        holder->ScreenSpace = true;
        holder->RunsWhilePaused = true;
        screen = holder->AddChild<Screen>();
        screen->Width = width;
        screen->Height = height;
        screen->IsOpen = true;
        ui.MoveMouse(-UiHarness::kScreenWidth / 2 + 2, -UiHarness::kScreenHeight / 2 + 2);
        ui.Step(30);
    }
    Settings& record() { return *ui.app.settings; }

    UiHarness ui;
    GameObject* holder = nullptr;
    Screen* screen = nullptr;
};

} // namespace uitest
