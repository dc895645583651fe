// The icon a window shows in the desktop's title bar and task list. Main thread, like the window itself.
#pragma once

#include <string>

class koWindow;

// Sets the window's icon from an image file (UTF-8 name; PNG, or any format the image decoder reads). Returns
// kOpenFileFailed when the file cannot be read and kInvalidArgument without a window; a window of a platform
// whose icon comes with its window class keeps that icon and gets kSuccess.
int koSetWindowIconFromFile(koWindow* window, const std::string& file);
