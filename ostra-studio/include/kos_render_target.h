// A render target: a window's frame, an off-screen image, or a rectangle of another target. Main thread.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koRenderingContext;

class koRenderTarget : public koContextObject {
public:
    static constexpr int32_t kOnScreen = 0;
    static constexpr int32_t kOffScreen = 1;
    static constexpr int32_t kSubTarget = 2;
    static constexpr int32_t kNoType = 3;

    static constexpr int32_t kFormatRgba8 = 0;
    static constexpr int32_t kFormatRgba32F = 1;
    static constexpr int32_t kFormatDepth = 2; // OpenGL only
    static constexpr int32_t kFormatR32F = 3;

    explicit koRenderTarget(int32_t api) : koContextObject("RENDER_TARGET", api) {}
    koRenderTarget() : koRenderTarget(0) {}

    // The target that receives this target's drawing: follow parents until a target is its own parent.
    koRenderTarget* GetRoot() {
        koRenderTarget* root = this;
        while (root->parent != root && root->parent != nullptr) {
            root = root->parent;
        }
        return root;
    }

    int32_t sampleCount = 1;
    int32_t x = 0, y = 0;                          // pixels from the parent's top-left corner (sub-targets)
    int32_t width = 0, height = 0;                 // logical size in pixels; the viewport size
    int32_t physicalWidth = 0, physicalHeight = 0; // device pixels
    int32_t type = kNoType;
    int32_t format = kFormatRgba32F;
    bool hasColorData = true;
    bool hasDepthBuffer = false;
    bool depthTestEnabled = false;
    koRenderTarget* parent = this;         // not owned
    koRenderingContext* context = nullptr; // the context whose window an on-screen target shows; not owned
};
