// A scripted player's list of steps, worked through one call per frame, and the moves every player makes with its
// hands, written once for both platforms. A step returns true when it is done. `Hands` sends the input the
// platform's way: PushKey(app, key, down), PushButton(app, x, y, down) and MoveToPixel(app, x, y, buttonHeld), with
// x and y client pixels. Main thread.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/game_application.h"
#include "client_point.h"
#include "graphics/game_object.h"

template <class Hands> class StepPlayer : public GameObject {
public:
    using Step = std::function<bool()>;
    using KeyCode = typename Hands::KeyCode;

    void Add(const std::string& name, Step step) {
        stepNames.push_back(name);
        steps.push_back(std::move(step));
    }

    // A key pressed in one frame and released in the next.
    void Tap(const std::string& name, KeyCode key) {
        Add(name, [this, key] {
            Hands::PushKey(app, key, frame == 0);
            return frame == 1;
        });
    }

    // The pointer onto the object's origin, the left button pressed, the pointer moved by (dx, dy) world units in
    // eight equal moves, one a frame, and the button released.
    void Drag(const std::string& name, std::function<GameObject*()> object, float dx, float dy) {
        Add(name, [this, object, dx, dy] {
            constexpr int kMoves = 8;
            if (frame == 0) {
                dragFrom = object()->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
            }
            const float f = static_cast<float>(std::clamp(frame - 1, 0, kMoves)) / kMoves;
            int x = 0;
            int y = 0;
            player::WorldToClient(app, dragFrom.x + f * dx, dragFrom.y + f * dy, false, &x, &y);
            if (frame == 0) {
                Hands::MoveToPixel(app, x, y, false);
            } else if (frame == 1) {
                Hands::PushButton(app, x, y, true);
            } else if (frame <= 1 + kMoves) {
                Hands::MoveToPixel(app, x, y, true);
            } else {
                Hands::PushButton(app, x, y, false);
                return true;
            }
            return false;
        });
    }

    double SimulatedSeconds() const { return static_cast<double>(app->host->GetSimulatedTime()) * 1e-9; }

    std::vector<Step> steps;
    std::vector<std::string> stepNames;
    size_t next = 0;
    int frame = 0; // frames spent in the current step
    bool finished = false;
    std::string failure;

protected:
    // This frame's call of the current step, which moves on to the next once it is done; true when none is left.
    bool PlayStep() {
        if (next < steps.size() && steps[next]()) {
            std::fprintf(stderr, "played: %s (%.1f s simulated)\n", stepNames[next].c_str(), SimulatedSeconds());
            ++next;
            frame = 0;
        } else {
            ++frame;
        }
        return next == steps.size();
    }
    // The name of the step the player is at, for a message.
    std::string StepName() const {
        return "step " + std::to_string(next) + " (" + (next < stepNames.size() ? stepNames[next] : "end") + ")";
    }

private:
    koMath::Vector dragFrom{}; // world point where the drag began
};
