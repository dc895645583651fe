// The current mode's view taken into the application's camera fields. Main thread.
#pragma once

class GameApplication;

// Zoom, camera position and view rectangle from the current mode (without one: zoom 1 at the origin). Run before
// GameApplication::UpdateUiScale, once a frame and when a mode has just been attached.
void FollowModeView(GameApplication& app);
