// A coil spring drawn between two points along the object's x axis (the brake spring). Main thread only.
#pragma once

#include "graphics/game_object.h"

#include <cstdint>

class SpringObject : public GameObject {
public:
    void Render() override;

    float Length = 0.01f;    // m, centred on the origin
    float CoilRadius = 0.0f; // m
    float Shade = 1.0f;      // fill colour between palette colours 1 and 2
    int32_t CoilCount = 4;
    int32_t LayerOffset = 32; // added to the parent's effective layer and the own layer
};
