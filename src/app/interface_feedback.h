// The interface's notices about files, shown to the player. Main thread.
#pragma once

class GameApplication;

// The save manager's and the mode manager's notices (a save that failed, a load refused), posted as cards and
// written to standard error; once a frame.
void ShowFileNotices(GameApplication& app);
