// When a paused frame that changes only the background dim is worth drawing. Main thread only.
#pragma once

#include <cmath>

// The dim blends every colour of the world toward the background colour, so a dim change of d moves no colour
// channel by more than d. Drawing the slow fade only once the dim has moved half an 8-bit colour level from the
// picture on screen keeps each drawn step near one level, as dense as the fade can show, and leaves out the
// frames in between.
inline constexpr float kDimStep = 0.5f / 255.0f;

// True when a frame whose dim is frameDim should replace a picture drawn with shownDim (both 0..1): it moved by
// at least kDimStep, or it reached an end of the fade, so the fade always settles exactly.
inline bool IsDimStepVisible(float shownDim, float frameDim) {
    if (frameDim == shownDim) {
        return false;
    }
    return std::fabs(frameDim - shownDim) >= kDimStep || frameDim <= 0.0f || frameDim >= 1.0f;
}
