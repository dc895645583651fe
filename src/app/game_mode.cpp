// The game-mode helper that needs the scene: restoring the camera from the controls.
#include "app/game_mode.h"

#include "scene/camera_controller.h"

void GameMode::RestoreCamera(CameraController* camera, CommonControlsExtension* controls) {
    const CommonControlsInput& input = controls->InputQueue().PendingRecord();
    camera->SetPan(static_cast<float>(input.listenerView[0]), static_cast<float>(input.listenerView[1]));
    const float zoom = static_cast<float>(input.zoom);
    camera->SetZoom(zoom, zoom);
}
