// The constant-buffer layouts the engine's standard shaders read (slot 0 per stage, slot 1 per object), for
// shader sets built on the standard program. Plain records; main thread.
#pragma once

#include "kos_math.h"

namespace obasic {

// The standard vertex format: 40 bytes.
struct StandardVertex {
    float position[4];
    float texCoord[2];
    float normal[4];
};
static_assert(sizeof(StandardVertex) == 40, "standard vertex format");

struct StandardScreenData {
    koMath::Matrix camera;     // view, stored transposed
    koMath::Matrix projection; // stored transposed
    float eye[4] = {0.0f, 0.0f, 10.0f, 1.0f};
    float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float words[8] = {16000.0f, 16001.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float records[64] = {}; // eight position and value pairs

    // A pixel camera: origin at the screen centre, y up, looking down -z from z = 10.
    void SetPixelCamera(float width, float height) {
        const koMath::Vector eyePoint = koMath::LoadVector3(0.0f, 0.0f, 10.0f, 1.0f);
        camera = koMath::Transpose(koMath::CameraTarget(eyePoint, koMath::LoadVector3(0.0f, 0.0f, 0.0f, 1.0f),
                                                        koMath::LoadVector3(0.0f, 1.0f, 0.0f, 0.0f)));
        projection = koMath::Transpose(koMath::OrthographicProjection(width, height, 0.001f, 500.0f));
    }
};
static_assert(sizeof(StandardScreenData) == 448, "constant-buffer layout");

struct StandardObjectData {
    koMath::Matrix transform = koMath::LoadIdentity(); // rows of the column-vector matrix, not transposed
    float multiplier[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float clip[4] = {-3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f}; // min x, max x, min y, max y
    float innerClip[4] = {-3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f};
    float modes[4] = {1.0f, 0.0f, 0.0f, 1.0f}; // A (0: textured), B, C, D
    float reserved[4] = {};
};
static_assert(sizeof(StandardObjectData) == 160, "constant-buffer layout");

} // namespace obasic
