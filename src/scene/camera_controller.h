// The invisible background object that pans and zooms the view of every game mode: it takes every mouse hit no
// other object wants, pans while the pan button is dragged, zooms with the wheel (about the cursor or the view
// centre), resets to the home view and steps through saved views with C and X. Targets jump; the camera the rest
// of the program reads is the positions of damped springs that follow them. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "kos_key_codes.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <cstdint>
#include <vector>

class CameraController : public GameObject {
public:
    static constexpr float kMinZoom = 0.1f;
    static constexpr float kMaxZoom = 10.0f;
    static constexpr KeyCode kNextViewKey = koKey::kC;
    static constexpr KeyCode kPreviousViewKey = koKey::kX;

    // What keeps a world point fixed while the springs move.
    enum DragMode : int32_t { kNone = 0, kZoomAboutCenter = 1, kDrag = 2, kZoomAboutCursor = 3 };

    // The target point and zoom that show the rectangle whole: its centre, and the larger of its height and width
    // over the screen's unzoomed world rectangle there, within [0.1, 10]. A rectangle without area (or a screen
    // without size) fits at zoom 1.
    struct Fit {
        float x = 0.0f;
        float y = 0.0f;
        float zoom = 1.0f;
    };
    Fit FitRect(const Bounds& rect) const;

    bool WantsScroll() override { return true; }
    void Scroll(float amount) override; // wheel units x 0.001
    bool HitTest() override { return true; }
    bool Press() override;
    bool Release(bool cancelled) override;
    void OnInitialize() override;
    void Update(float dt) override;
    void Process(float dt) override;

    // Puts targets and pan springs on (x, y) at rest.
    void SetPan(float x, float y);
    // Target zoom `zoom` (clamped) with both zoom springs resting at `springZoom` (unclamped).
    void SetZoom(float zoom, float springZoom);
    float GetZoom() const { return static_cast<float>(zoomFollow.position); }
    float GetX() const { return static_cast<float>(panX.position); }
    float GetY() const { return static_cast<float>(panY.position); }

    float pressPoint[2] = {}; // world position of the mouse at the press
    float targetX = 0.0f;
    float targetY = 0.0f;
    float anchorPoint[2] = {}; // world point that the current zoom or drag keeps fixed
    int32_t dragMode = kNone;
    float targetZoom = 1.0f; // 0.1..10; world size of the view relative to the home scale
    SpringFollower panX;
    SpringFollower panY;
    SpringFollower zoomLead;        // follows targetZoom
    SpringFollower zoomFollow;      // follows zoomLead; its position is the camera's zoom
    std::vector<Bounds> savedViews; // entry 0 is the home view
    int32_t viewIndex = 0;

private:
    bool TrackpadMode() const;
    bool ZoomToCursor() const;
    void ApplyFit(const Bounds& rect);
    void KeepAnchorFixed(float zoomRatio);
    int32_t NearestView() const;
};
