// Local, parent and world mappings of a transform tree.
#include "graphics/transform.h"

#include <algorithm>
#include <cmath>

using koMath::Matrix;
using koMath::Vector;

namespace {

// Composes an object's placement with its ancestors' and maps points and rectangles between the
// spaces. The local matrix and its inverse are cached, and the getters rebuild them when dirty is
// set; world matrices are not cached, so each request walks the parent chain, which must end in a
// null parent. InheritRotation picks between plain matrix chaining and taking only an origin and a
// scale from the parent.
const Vector kAxisX{1.0f, 0.0f, 0.0f, 0.0f};
const Vector kAxisY{0.0f, 1.0f, 0.0f, 0.0f};
const Vector kAxisZ{0.0f, 0.0f, 1.0f, 0.0f};

// m x R(axis, angle), skipped for an angle of exactly 0.
Matrix Rotate(const Matrix& m, Vector axis, double angle) {
    if (angle == 0.0) {
        return m;
    }
    return koMath::MatMult(m, koMath::RotationTransform(axis, static_cast<float>(angle)));
}

// Puts the minimums in x, y and the maximums in z, w: corners (1, 2) and (-3, 5) give (-3, 2, 1,
// 5).
Vector SortedCorners(Vector a, Vector b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

void Transform::SetPosition(Vector newPosition) {
    // An unchanged position leaves dirty as it is rather than clearing it, so a rebuild still owed
    // for a scale or angle change is not lost.
    if (newPosition.x != position.x || newPosition.y != position.y || newPosition.z != position.z ||
        newPosition.w != position.w) {
        dirty = true;
    }
    position = newPosition;
}

// Local = T(position) Rz Ry Rx S(scale); its inverse = S(1/scale) Rx(-x) Ry(-y) Rz(-z) T(-position).
void Transform::UpdateMatrices() {
    // With column vectors the rightmost factor acts first: scale, then the turns about x, y and z,
    // then the move.
    Matrix local = koMath::TranslationTransform(position);
    local = Rotate(local, kAxisZ, angleZ);
    local = Rotate(local, kAxisY, angleY);
    local = Rotate(local, kAxisX, angleX);
    localMatrix = koMath::MatMult(local, koMath::ScaleTransform(scale));

    // Each scale component must be nonzero, or the inverse is not finite. With position x 5 and
    // scale 2, local 3 maps to 11, and back as (11 - 5) / 2 = 3.
    const Vector inverseScale{1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z, 1.0f};
    Matrix inverse = koMath::ScaleTransform(inverseScale);
    inverse = Rotate(inverse, kAxisX, -angleX);
    inverse = Rotate(inverse, kAxisY, -angleY);
    inverse = Rotate(inverse, kAxisZ, -angleZ);
    parentToLocalMatrix = koMath::MatMult(inverse, koMath::TranslationTransform(koMath::Negate3(position)));
    dirty = false;
}

void Transform::Refresh() {
    if (dirty) {
        UpdateMatrices();
    }
}

const Matrix& Transform::GetLocalMatrix() {
    Refresh();
    // The reference is to the cached member, so its contents change at the next rebuild.
    return localMatrix;
}

const Matrix& Transform::GetParentToLocalMatrix() {
    Refresh();
    return parentToLocalMatrix;
}

// k = |W (position + x axis) - W position| over all four lanes: the parent's scale along its x axis.
void Transform::ParentPlacement(Vector* origin, float* parentScale) {
    const Matrix parentWorld = parent->GetWorldMatrix();
    *origin = koMath::MatMultVec(parentWorld, position);
    // The difference cancels the parent's translation; a parent scaled by 3 and turned 90 degrees
    // about z gives (0, 3, 0, 0), so k = 3.
    const Vector d = koMath::MatMultVec(parentWorld, position + kAxisX) - *origin;
    *parentScale = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
}

// Without InheritRotation: T(p) S(k) (local without its translation).
Matrix Transform::GetWorldMatrix() {
    Refresh();
    if (parent == nullptr) {
        return localMatrix;
    }
    if (InheritRotation) {
        return koMath::MatMult(parent->GetWorldMatrix(), localMatrix);
    }
    Vector origin;
    float k = 0.0f;
    ParentPlacement(&origin, &k);
    const Matrix placed =
        koMath::MatMult(koMath::TranslationTransform(origin), koMath::ScaleTransform({k, k, k, 1.0f}));
    // The origin already includes position, so the local translation is stripped to avoid applying
    // it twice.
    return koMath::MatMult(placed, koMath::StripTranslation(localMatrix));
}

// Without InheritRotation the inverse of T(p) S(k) L' is L'^-1 S(1/k) T(-p), where L'^-1 is the parent-to-local
// matrix without its translation.
Matrix Transform::GetWorldToLocalMatrix() {
    Refresh();
    if (parent == nullptr) {
        return parentToLocalMatrix;
    }
    if (InheritRotation) {
        return koMath::MatMult(parentToLocalMatrix, parent->GetWorldToLocalMatrix());
    }
    Vector origin;
    float k = 0.0f;
    ParentPlacement(&origin, &k);
    const float inverseK = 1.0f / k;
    const Matrix unplaced = koMath::MatMult(koMath::ScaleTransform({inverseK, inverseK, inverseK, 1.0f}),
                                            koMath::TranslationTransform(koMath::Negate3(origin)));
    return koMath::MatMult(koMath::StripTranslation(parentToLocalMatrix), unplaced);
}

Vector Transform::LocalToWorld(Vector point) {
    return koMath::MatMultVec(GetWorldMatrix(), point);
}

Vector Transform::WorldToLocal(Vector point) {
    return koMath::MatMultVec(GetWorldToLocalMatrix(), point);
}

Vector Transform::LocalToParent(Vector point) {
    return koMath::MatMultVec(GetLocalMatrix(), point);
}

Vector Transform::LocalToWorldBounds(Vector rect) {
    const Matrix world = GetWorldMatrix();
    // A 90-degree turn about z sends (0, 0, 2, 1) to corners (0, 0) and (-1, 2), sorted to (-1, 0,
    // 0, 2).
    return SortedCorners(koMath::MatMultVec(world, {rect.x, rect.y, 0.0f, 1.0f}),
                         koMath::MatMultVec(world, {rect.z, rect.w, 0.0f, 1.0f}));
}

Vector Transform::LocalToParentBounds(Vector rect) {
    const Matrix& local = GetLocalMatrix();
    return SortedCorners(koMath::MatMultVec(local, {rect.x, rect.y, 0.0f, 1.0f}),
                         koMath::MatMultVec(local, {rect.z, rect.w, 0.0f, 1.0f}));
}

Vector Transform::WorldToLocalRect(Vector rect) {
    const Matrix inverse = GetWorldToLocalMatrix();
    const Vector a = koMath::MatMultVec(inverse, {rect.x, rect.y, 0.0f, 1.0f});
    const Vector b = koMath::MatMultVec(inverse, {rect.z, rect.w, 0.0f, 1.0f});
    // The first corner can exceed the second: under a half turn about z, (0, 0, 2, 1) becomes (0,
    // 0, -2, -1).
    return {a.x, a.y, b.x, b.y};
}
