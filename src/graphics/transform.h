// Placement of a game object: position, per-axis scale and three rotation angles relative to a parent
// transform, with the local matrix and its inverse cached. Matrices apply to column vectors. Main thread only.
#pragma once

#include "kos_math.h"

class Transform {
public:
    // Stores the position; marks the transform dirty when any of the four components differs.
    void SetPosition(koMath::Vector newPosition);
    // Rebuilds the local matrix and its inverse and clears dirty.
    void UpdateMatrices();

    // Local space to world space, recomputed up the parent chain on every call.
    koMath::Matrix GetWorldMatrix();
    // The exact inverse of GetWorldMatrix.
    koMath::Matrix GetWorldToLocalMatrix();
    const koMath::Matrix& GetLocalMatrix();         // local to parent space
    const koMath::Matrix& GetParentToLocalMatrix(); // parent to local space

    koMath::Vector LocalToWorld(koMath::Vector point); // callers pass w = 1
    koMath::Vector WorldToLocal(koMath::Vector point);
    koMath::Vector LocalToParent(koMath::Vector point);
    // Rectangles are (min x, min y, max x, max y). The two corners (min, min) and (max, max) are mapped and
    // sorted per axis; under a rotation this is not the bounding box of the whole rectangle.
    koMath::Vector LocalToWorldBounds(koMath::Vector rect);
    koMath::Vector LocalToParentBounds(koMath::Vector rect);
    // The two corners mapped to local space, in the order given, not sorted.
    koMath::Vector WorldToLocalRect(koMath::Vector rect);

    Transform* parent = nullptr; // not owned
    koMath::Vector position{0.0f, 0.0f, 0.0f, 1.0f};
    koMath::Vector scale{1.0f, 1.0f, 1.0f, 1.0f};
    double angleZ = 0.0; // rad, counter-clockwise
    double angleX = 0.0; // rad
    double angleY = 0.0; // rad
    koMath::Matrix localMatrix = koMath::LoadIdentity();
    koMath::Matrix parentToLocalMatrix = koMath::LoadIdentity();
    bool dirty = false; // owners set it after writing scale, angles or parent
    // When clear, the transform follows its parent's placement of its origin and the parent's scale along x,
    // but keeps its own rotation in world space.
    bool InheritRotation = true;

private:
    void Refresh();
    // For a non-inheriting transform: where the parent puts the origin, and the parent's scale along its x axis.
    void ParentPlacement(koMath::Vector* origin, float* parentScale);
};
