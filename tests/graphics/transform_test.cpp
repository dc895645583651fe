// Transform mappings: local, parent, world and their inverses, non-inheriting children and the dirty rules.
#include "graphics/transform.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Checks the mappings between a transform's local, parent and world spaces on small hierarchies,
// against points worked out by hand or by mapping out and back. Position goes through a setter
// that detects changes, while angles and scale are plain fields, so whoever writes those must also
// set the dirty flag before the next mapping. Mappings are called without an explicit matrix
// update, so they have to bring stale matrices up to date themselves, including after a parent has
// moved.
constexpr double kQuarterTurn = std::numbers::pi / 2.0;

// Also compares rectangles, where x, y is one corner and z, w the opposite one. The tolerance is
// absolute and applies to each component.
void ExpectNear(const koMath::Vector& actual, const koMath::Vector& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Sets the flag by hand because writing the angle and scale fields does not, and SetPosition
// leaves it alone when the position is unchanged.
void Place(Transform* t, koMath::Vector position, double angleZ, koMath::Vector scale) {
    t->SetPosition(position);
    t->angleZ = angleZ;
    t->scale = scale;
    t->dirty = true;
}

TEST(TransformTest, RotatedTranslationMapsToParentSpace) {
    Transform t;
    Place(&t, {2.0f, 3.0f, 0.0f, 1.0f}, kQuarterTurn, {1.0f, 1.0f, 1.0f, 1.0f});
    // The quarter turn takes (1, 0) to (0, 1), and adding (2, 3) gives (2, 4). With no parent,
    // world space is the same as parent space.
    ExpectNear(t.LocalToParent({1.0f, 0.0f, 0.0f, 1.0f}), {2.0f, 4.0f, 0.0f, 1.0f});
    ExpectNear(t.LocalToWorld({1.0f, 0.0f, 0.0f, 1.0f}), {2.0f, 4.0f, 0.0f, 1.0f});
    ExpectNear(t.WorldToLocal({2.0f, 4.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f, 1.0f});
}

TEST(TransformTest, NonInheritingChildFollowsTheOriginAndUniformScaleOnly) {
    Transform parent;
    Place(&parent, {10.0f, 0.0f, 0.0f, 1.0f}, kQuarterTurn, {2.0f, 2.0f, 2.0f, 1.0f});
    Transform child;
    child.parent = &parent;
    child.InheritRotation = false;
    child.SetPosition({1.0f, 0.0f, 0.0f, 1.0f});
    // The child's origin (1, 0) goes through the whole parent: scaled to (2, 0), turned to (0, 2),
    // moved to (10, 2). The local point takes just the scale of 2 and no turn, adding (2, 0) to
    // give (12, 2). With rotation inherited the result would be (10, 4).
    ExpectNear(child.LocalToWorld({1.0f, 0.0f, 0.0f, 1.0f}), {12.0f, 2.0f, 0.0f, 1.0f});
    ExpectNear(child.WorldToLocal({12.0f, 2.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f, 1.0f});
}

// Hit-tests map the pointer through the world-to-local matrix; it must undo exactly what drawing applies.
TEST(TransformTest, WorldToLocalIsTheInverseOfTheWorldMatrix) {
    struct Case {
        const char* name;
        double parentAngle;
        koMath::Vector parentScale;
        double childAngle;
        koMath::Vector childScale;
        bool inherit;
    };
    // A turned child under a non-uniformly scaled parent is sheared, so its inverse cannot be
    // built from one negated angle and one inverted scale; the levels have to be undone in reverse
    // order.
    const Case cases[] = {
        {"rotated parent, non-uniform child", 0.7, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0, {3.0f, 0.5f, 1.0f, 1.0f}, true},
        {"both rotated and scaled", -1.2, {2.0f, 0.25f, 1.0f, 1.0f}, 0.4, {0.5f, 4.0f, 1.0f, 1.0f}, true},
        {"non-inheriting under a rotated parent", 0.7, {2.0f, 2.0f, 1.0f, 1.0f}, 0.3, {3.0f, 0.5f, 1.0f, 1.0f}, false},
        {"non-inheriting under a non-uniform parent",
         2.0,
         {0.5f, 3.0f, 1.0f, 1.0f},
         -0.9,
         {1.5f, 0.2f, 1.0f, 1.0f},
         false},
    };
    const koMath::Vector points[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 0.0f, 1.0f}, {-3.0f, 0.5f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // The turned and shifted root makes a chain of three levels, so an inverse that stops at
        // the direct parent fails.
        Transform root;
        Place(&root, {-4.0f, 1.0f, 0.0f, 1.0f}, 0.2, {1.0f, 1.0f, 1.0f, 1.0f});
        Transform parent;
        parent.parent = &root;
        Place(&parent, {3.0f, -2.0f, 0.0f, 1.0f}, c.parentAngle, c.parentScale);
        Transform child;
        child.parent = &parent;
        child.InheritRotation = c.inherit;
        Place(&child, {1.5f, 2.5f, 0.0f, 1.0f}, c.childAngle, c.childScale);
        for (const koMath::Vector& p : points) {
            SCOPED_TRACE(c.name);
            // The tolerance is ten times the default, which leaves room for float rounding over
            // three levels in both directions.
            ExpectNear(child.WorldToLocal(child.LocalToWorld(p)), p, 1e-4f);
        }
    }
}

// With three non-zero angles and unequal scales the order of the steps matters: the inverse must
// apply the opposite rotations in the opposite order and then unscale.
TEST(TransformTest, RotationAboutEveryAxisInverts) {
    Transform t;
    t.SetPosition({1.0f, 2.0f, 3.0f, 1.0f});
    t.angleX = 0.3;
    t.angleY = -0.8;
    t.angleZ = 1.1;
    t.scale = {2.0f, 0.5f, 3.0f, 1.0f};
    t.dirty = true;
    const koMath::Vector p{0.7f, -1.3f, 2.2f, 1.0f};
    ExpectNear(t.WorldToLocal(t.LocalToWorld(p)), p, 1e-4f);
}

TEST(TransformTest, SetPositionMarksDirtyOnlyOnChange) {
    Transform t;
    // This equals the position of a new transform, so the flag stays clear.
    t.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(t.dirty);
    // Differs in w alone, which shows that the change test includes the fourth component.
    t.SetPosition({0.0f, 0.0f, 0.0f, 2.0f});
    EXPECT_TRUE(t.dirty);
    t.SetPosition({0.0f, 0.0f, 0.0f, 2.0f});
    EXPECT_TRUE(t.dirty); // an unchanged position leaves the flag as it was
    t.UpdateMatrices();
    EXPECT_FALSE(t.dirty);
    t.SetPosition({0.0f, 0.0f, 0.0f, 2.0f});
    EXPECT_FALSE(t.dirty);
}

TEST(TransformTest, ParentChangesAreSeenAtOnceByChildren) {
    Transform parent;
    Transform child;
    child.parent = &parent;
    child.SetPosition({1.0f, 0.0f, 0.0f, 1.0f});
    // This first mapping gives the child a chance to build its matrices. The parent then moves
    // while nothing touches the child, and the next mapping must still give (1, 0) + (5, 5) = (6,
    // 5).
    ExpectNear(child.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f, 1.0f});
    parent.SetPosition({5.0f, 5.0f, 0.0f, 1.0f});
    ExpectNear(child.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f}), {6.0f, 5.0f, 0.0f, 1.0f});
}

TEST(TransformTest, BoundsUseOnlyTwoCorners) {
    Transform t;
    t.angleZ = kQuarterTurn;
    t.dirty = true;
    // The turn takes (1, 1) to (-1, 1) and leaves (0, 0) in place. The result is then sorted per
    // axis into minimum (-1, 0) and maximum (0, 1).
    ExpectNear(t.LocalToWorldBounds({0.0f, 0.0f, 1.0f, 1.0f}), {-1.0f, 0.0f, 0.0f, 1.0f});
    ExpectNear(t.LocalToParentBounds({0.0f, 0.0f, 1.0f, 1.0f}), {-1.0f, 0.0f, 0.0f, 1.0f});
    // Mapped back, the corners keep their order: (0, 0) and (1, -1) stay unsorted.
    ExpectNear(t.WorldToLocalRect({0.0f, 0.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 1.0f, -1.0f});
}

} // namespace
