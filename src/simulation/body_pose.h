// Pose of one rigid body (x, y, angle) as carried in state snapshots, interpolated linearly.
// Plain record; filled on the simulation thread, read on the main thread through snapshot channels.
#pragma once

#include "scs/rigid_body.h"

struct BodyPose {
    double x = 0.0;     // m
    double y = 0.0;     // m
    double angle = 0.0; // rad

    static void FromRigidBody(BodyPose* pose, const qor_scs::RigidBody& body) {
        pose->x = body.positionX;
        pose->y = body.positionY;
        pose->angle = body.angle;
    }

    // Linear blend of every value; the angle is blended as it stands, without unwrapping.
    static void Lerp(double t, const BodyPose& a, const BodyPose& b, BodyPose* out) {
        out->x = (1.0 - t) * a.x + t * b.x;
        out->y = (1.0 - t) * a.y + t * b.y;
        out->angle = (1.0 - t) * a.angle + t * b.angle;
    }
};
static_assert(sizeof(BodyPose) == 24, "BodyPose is three doubles");
