// Camera panning, zooming, reset and saved views. Main thread.
#include "scene/camera_controller.h"

#include "app/game_application.h"
#include "kos_window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr int kMiddleButton = 2;
constexpr int32_t kBackgroundPriority = -1; // every other object wins

void ConfigureSpring(SpringFollower* spring, double frequencyHz) {
    spring->Configure(SpringFollower::Bounded(frequencyHz, 0.5, -DBL_MAX, DBL_MAX));
}

// Position and target agree and the velocity is zero, so the spring has nothing to move it until a
// new target is set.
void Rest(SpringFollower* spring, double position) {
    spring->position = position;
    spring->target = position;
    spring->velocity = 0.0;
}

} // namespace

CameraController::Fit CameraController::FitRect(const Bounds& rect) const {
    Fit fit{rect.x0 + rect.Width() * 0.5f, rect.y0 + rect.Height() * 0.5f, 1.0f};
    if (rect.Width() == 0.0f || rect.Height() == 0.0f) {
        return fit;
    }
    // Measured at zoom 1 around the rectangle's own centre, so the fit does not depend on where
    // the camera is now.
    const Bounds screen = Bounds::FromRect(app->GetPixelRect({fit.x, fit.y, 0.0f, 0.0f}, 1.0f));
    if (!(screen.Width() > 0.0f && screen.Height() > 0.0f)) {
        return fit; // no window yet: nothing to measure the rectangle against
    }
    // The larger ratio wins so that both sides fit: a 2 x 1 rectangle on a 4 x 4 screen gives
    // max(0.25, 0.5) = 0.5.
    fit.zoom = std::clamp(std::max(rect.Height() / screen.Height(), rect.Width() / screen.Width()), kMinZoom, kMaxZoom);
    return fit;
}

void CameraController::Scroll(float amount) {
    // Exponential, so equal wheel steps scale by equal factors and opposite steps cancel away from
    // the limits. An amount of 0.5 halves the target zoom.
    const float newZoom = std::clamp(targetZoom / std::exp2(2.0f * amount), kMinZoom, kMaxZoom);
    // The jump reaches the camera only through zoomFollow, so the zoom eases in.
    zoomLead.position += static_cast<double>(newZoom - targetZoom);
    // Stored after the difference was added to zoomLead; at a zoom limit that difference is 0 and
    // the spring gets no push.
    targetZoom = newZoom;
    if (ZoomToCursor()) {
        const koMath::Vector mouse = app->GetMouseWorldPosition(1.0f);
        anchorPoint[0] = mouse.x;
        anchorPoint[1] = mouse.y;
        dragMode = kZoomAboutCursor;
    } else {
        anchorPoint[0] = targetX;
        anchorPoint[1] = targetY;
        dragMode = kZoomAboutCenter;
    }
}

// Just remembers the point; Process turns it into the drag anchor once this object holds the
// capture and the pan button is down.
bool CameraController::Press() {
    const koMath::Vector mouse = app->GetMouseWorldPosition(1.0f);
    pressPoint[0] = mouse.x;
    pressPoint[1] = mouse.y;
    return true;
}

// A cancelled press ends the same way as a completed one: the anchor is let go and the springs
// settle on their targets.
bool CameraController::Release(bool) {
    dragMode = kNone;
    return true;
}

void CameraController::OnInitialize() {
    HoverCursor = koCursorShape::Arrow;
    PressCursor = koCursorShape::Move;
    InputPriority = kBackgroundPriority;
    UsesRightButton = true;
    ConfigureSpring(&panX, 2.0);
    ConfigureSpring(&panY, 2.0);
    ConfigureSpring(&zoomLead, 2.0);
    ConfigureSpring(&zoomFollow, 5.0);
    savedViews.push_back(Bounds{});
}

void CameraController::Update(float) {
    // On a trackpad the camera pans with ALT and the left button, ahead of every other object.
    const bool trackpad = TrackpadMode();
    // In trackpad mode the right button is left out of panning because Process reads it as the
    // reset to the home view.
    UsesRightButton = !trackpad;
    NeedsAlt = trackpad;
    InputPriority =
        (trackpad && app->engine.IsKeyDown(koKey::kAlt)) ? std::numeric_limits<int32_t>::max() : kBackgroundPriority;
}

void CameraController::Process(float dt) {
    const OstraEngine& engine = app->engine;
    const bool trackpad = TrackpadMode();
    if (savedViews.empty()) {
        savedViews.push_back(Bounds{}); // the home view is never missing
    }
    if (engine.IsMouseButtonDown(kMiddleButton) || (trackpad && engine.IsMouseButtonDown(kRightButton))) {
        viewIndex = 0;
        ApplyFit(savedViews[0]);
        // With an anchor still held, KeepAnchorFixed would shift the new target back towards the
        // held point in this same frame.
        dragMode = kNone;
    } else if (app->GetCapturedObject() == this && engine.IsMouseButtonDown(trackpad ? kLeftButton : kRightButton)) {
        // Copied again on each frame of the drag, so a wheel step in between, which sets its own
        // anchor, does not replace the pressed point for long.
        anchorPoint[0] = pressPoint[0];
        anchorPoint[1] = pressPoint[1];
        dragMode = kDrag;
    }

    const int32_t viewCount = static_cast<int32_t>(savedViews.size());
    if (engine.IsKeyPressed(kNextViewKey)) {
        viewIndex = viewIndex + 1 < viewCount ? viewIndex + 1 : 0;
        ApplyFit(savedViews[viewIndex]);
    } else if (engine.IsKeyPressed(kPreviousViewKey)) {
        viewIndex = viewIndex - 1 >= 0 ? viewIndex - 1 : viewCount - 1;
        ApplyFit(savedViews[viewIndex]);
    }

    // Read before zoomLead is updated below, so zoomFollow chases the lead's position from the end
    // of the previous step.
    zoomFollow.target = zoomLead.position;
    panX.target = targetX;
    panY.target = targetY;
    zoomLead.target = targetZoom;
    // Must be taken before the springs move; the ratio of new to old zoom is what KeepAnchorFixed
    // corrects for.
    const double zoomBefore = zoomFollow.position;
    panX.Update(dt);
    panY.Update(dt);
    zoomLead.Update(dt);
    zoomFollow.Update(dt);
    // A zoom that was never positive has no ratio to keep the anchor by; 1 keeps it where it is.
    const double ratio = zoomBefore > 0.0 ? zoomFollow.position / zoomBefore : 1.0;
    KeepAnchorFixed(std::isfinite(ratio) ? static_cast<float>(ratio) : 1.0f);

    // Recomputed from the pan target, so after free panning the next C or X steps on from the view
    // whose centre is closest.
    viewIndex = NearestView();
}

void CameraController::SetPan(float x, float y) {
    targetX = x;
    targetY = y;
    Rest(&panX, x);
    Rest(&panY, y);
}

// A springZoom that differs from zoom starts an ease: Process points the springs back at
// targetZoom, and the view glides from springZoom to it.
void CameraController::SetZoom(float zoom, float springZoom) {
    targetZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    Rest(&zoomLead, springZoom);
    Rest(&zoomFollow, springZoom);
}

bool CameraController::TrackpadMode() const {
    return app->settings != nullptr && app->settings->trackpadMode != 0;
}

bool CameraController::ZoomToCursor() const {
    return app->settings != nullptr && app->settings->zoomToCursor != 0;
}

// Moves the targets alone; the springs carry the camera there over the following frames.
void CameraController::ApplyFit(const Bounds& rect) {
    const Fit fit = FitRect(rect);
    targetX = fit.x;
    targetY = fit.y;
    targetZoom = fit.zoom;
}

// The world point the player holds (the pressed point, the point under the cursor or the view centre) is put
// back where it was after the zoom changed by zoomRatio: targets and pan springs shift together, at once.
void CameraController::KeepAnchorFixed(float zoomRatio) {
    float p[2] = {};
    switch (dragMode) {
    case kZoomAboutCenter:
        p[0] = targetX;
        p[1] = targetY;
        break;
    case kDrag: {
        const koMath::Vector mouse = app->GetMouseWorldPosition(zoomRatio);
        p[0] = mouse.x;
        p[1] = mouse.y;
        break;
    }
    case kZoomAboutCursor:
        // Scales the anchor's distance from the target by the ratio. With target 0, anchor 2 and
        // ratio 0.5, p is 1 and the target moves to 1, leaving half the old distance at half the
        // zoom.
        p[0] = targetX + (anchorPoint[0] - targetX) * zoomRatio;
        p[1] = targetY + (anchorPoint[1] - targetY) * zoomRatio;
        break;
    default:
        return;
    }
    const float dx = p[0] - anchorPoint[0];
    const float dy = p[1] - anchorPoint[1];
    targetX -= dx;
    targetY -= dy;
    // The same shift as the target keeps the spring's distance to it, so the correction shows at
    // once and adds no easing of its own.
    panX.position -= dx;
    panY.position -= dy;
}

// Compares centres and ignores zoom. On a tie the earlier entry wins, and an empty list gives 0.
int32_t CameraController::NearestView() const {
    int32_t nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < savedViews.size(); ++i) {
        const Fit fit = FitRect(savedViews[i]);
        const float distance = std::hypot(fit.x - targetX, fit.y - targetY);
        if (distance < best) {
            best = distance;
            nearest = static_cast<int32_t>(i);
        }
    }
    return nearest;
}
