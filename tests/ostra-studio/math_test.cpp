// Matrix identities, transforms and projections of the engine math, and the random helpers' bounds.
#include "kos_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using koMath::Matrix;
using koMath::Vector;

// Compares the math helpers with algebraic identities and hand-worked results, using one tolerance
// for vectors and matrices alike. The matrix tests share SampleAffine, whose mix of scale,
// rotation and translation exposes swapped factors or a transposed layout that simpler inputs
// would hide. Matrices act on column vectors, so a product applies its right-hand factor first.
// The random test is the exception: it seeds rand() and checks bounds over many draws.
constexpr float kPi = 3.14159265f;

// Compares w as well, so the tests of three-component helpers also fix what happens to the fourth
// one.
void ExpectNear(Vector actual, Vector expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        // Adds the row number to a failure, which the component checks alone would not show.
        SCOPED_TRACE(i);
        ExpectNear(actual.rows[i], expected.rows[i], tolerance);
    }
}

// A general affine transform: scale, then rotation, then translation.
Matrix SampleAffine() {
    // The innermost factor acts first. The origin, for example, is unchanged by the scale and the
    // rotation and ends at (3, -2, 5).
    return koMath::MatMult(
        koMath::TranslationTransform({3, -2, 5, 0}),
        koMath::MatMult(koMath::RotationTransform({1, 2, 3, 0}, 0.7f), koMath::ScaleTransform({2, 3, 4, 0})));
}

TEST(Math, MatrixIdentities) {
    const Matrix m = SampleAffine();
    const Matrix identity = koMath::LoadIdentity();
    // Identity is tried on both sides, since a product with mixed-up rows and columns could still
    // pass on one.
    ExpectNear(koMath::MatMult(m, identity), m);
    ExpectNear(koMath::MatMult(identity, m), m);
    ExpectNear(koMath::Transpose(koMath::Transpose(m)), m);
    ExpectNear(koMath::MatMult(koMath::TranslationTransform({1, 2, 3, 0}), koMath::TranslationTransform({4, 5, 6, 0})),
               koMath::TranslationTransform({5, 7, 9, 0}));
    // A rotation's transpose is its inverse.
    const Matrix rotation = koMath::RotationTransform({0.3f, -1, 0.5f, 0}, 1.1f);
    // The axis is not of unit length, so this holds only if RotationTransform normalises it.
    ExpectNear(koMath::MatMult(rotation, koMath::Transpose(rotation)), identity);
    // (A B) v = A (B v): the product and the vector transform agree on the column-vector convention.
    const Vector v{1, -2, 0.5f, 1};
    // The two sides multiply in a different order and round differently, hence the wider
    // tolerance.
    ExpectNear(koMath::MatMultVec(koMath::MatMult(m, rotation), v),
               koMath::MatMultVec(m, koMath::MatMultVec(rotation, v)), 1e-4f);
}

TEST(Math, TransformsMovePointsAsColumnVectors) {
    struct Case {
        const char* name;
        Matrix m;
        Vector in;
        Vector out;
    };
    // The fourth component decides whether translation applies: 1 for a point, 0 for a direction.
    // The orthographic case maps half the width and height to 1, so 400 / 400 = 1 and -300 / 300 =
    // -1. Its z is 0, which keeps the depth terms out of the result. The 9 in the scale vector
    // must have no effect on w.
    const Case cases[] = {
        {"quarter turn about z", koMath::RotationTransform({0, 0, 1, 0}, kPi / 2), {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"unnormalised axis", koMath::RotationTransform({0, 0, 5, 0}, kPi / 2), {0, 1, 0, 1}, {-1, 0, 0, 1}},
        {"quarter turn about x", koMath::RotationTransform({1, 0, 0, 0}, kPi / 2), {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"translation moves points", koMath::TranslationTransform({1, 2, 3, 0}), {1, 1, 1, 1}, {2, 3, 4, 1}},
        {"translation leaves directions", koMath::TranslationTransform({1, 2, 3, 0}), {1, 1, 1, 0}, {1, 1, 1, 0}},
        {"scale", koMath::ScaleTransform({2, 3, 4, 9}), {1, 1, 1, 1}, {2, 3, 4, 1}},
        {"orthographic x and y",
         koMath::OrthographicProjection(800, 600, 0.001f, 500),
         {400, -300, 0, 1},
         {1, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // kPi / 2 is rounded, so a cosine here comes out near 0 but not exactly 0; the tolerance
        // absorbs that.
        ExpectNear(koMath::MatMultVec(c.m, c.in), c.out);
    }
}

TEST(Math, StripAndNormalizeKeepTheRotation) {
    const Matrix rotation = koMath::RotationTransform({1, 2, 3, 0}, 0.7f);
    // Scaling before rotating stretches the columns by 2, 3 and 4. Bringing each back to unit
    // length leaves the rotation, and the comparison of whole matrices requires the translation to
    // be gone too.
    ExpectNear(koMath::NormalizeAxes(SampleAffine()), rotation);
    const Matrix stripped = koMath::StripTranslation(SampleAffine());
    // The origin is enough to detect leftover translation, which would move it to (3, -2, 5).
    ExpectNear(koMath::MatMultVec(stripped, {0, 0, 0, 1}), {0, 0, 0, 1});
}

TEST(Math, OrthographicDepthRowAndCameraBasis) {
    // Transposed as its callers use it, depth z becomes (2 z - near) / (far - near).
    const Matrix projection = koMath::Transpose(koMath::OrthographicProjection(800, 600, 1, 11));
    // With near 1 and far 11, z = 1 gives (2 - 1) / 10 = 0.1 and z = 5.5 gives (11 - 1) / 10 = 1.
    ExpectNear(koMath::MatMultVec(projection, {0, 0, 1, 1}), {0, 0, 0.1f, 1});
    ExpectNear(koMath::MatMultVec(projection, {0, 0, 5.5f, 1}), {0, 0, 1.0f, 1});

    // Transposed, the camera matrix takes the eye to the origin and the target onto +z.
    const Vector eye{1, 2, -10, 0};
    const Matrix view = koMath::Transpose(koMath::CameraTarget(eye, {1, 2, 0, 0}, {0, 1, 0, 0}));
    // The eye is declared with w = 0, on which a translation has no effect, so it has to be
    // extended to a point first.
    ExpectNear(koMath::MatMultVec(view, koMath::ExtendVector(eye)), {0, 0, 0, 1});
    // The target lies 10 units from the eye, and that distance survives as z because the view does
    // not scale.
    ExpectNear(koMath::MatMultVec(view, {1, 2, 0, 1}), {0, 0, 10, 1});
    // A point one unit above the eye shows that the up vector ends on +y.
    ExpectNear(koMath::MatMultVec(view, {1, 3, -10, 1}), {0, 1, 0, 1});
}

TEST(Math, VectorHelpers) {
    // The 7s in w must not leak into the result.
    ExpectNear(koMath::Cross({1, 0, 0, 7}, {0, 1, 0, 7}), {0, 0, 1, 0});
    // The sum 4 + 10 + 18 = 32 is repeated in all four components; the 100s in w are left out of
    // it.
    ExpectNear(koMath::Dot3({1, 2, 3, 100}, {4, 5, 6, 100}), {32, 32, 32, 32});
    ExpectNear(koMath::ComponentMax({1, 5, -2, 0}, {3, 4, -1, 0}), {3, 5, -1, 0});
    // Turns x and y a quarter counterclockwise, (x, y) to (-y, x), and passes z and w through.
    ExpectNear(koMath::Perpendicular2D({1, 2, 3, 4}), {-2, 1, 3, 4});
    ExpectNear(koMath::Negate3({1, 2, 3, 4}), {-1, -2, -3, 4});
    ExpectNear(koMath::Lerp({0, 0, 0, 0}, {2, 4, 6, 8}, 0.25f), {0.5f, 1, 1.5f, 2});
    // Both results fit a bitwise AND: a value masked with itself is unchanged, and masked with
    // zero bits it is cleared.
    const Vector allBits = koMath::Mask({-1, 2, 3, 4}, {-1, 2, 3, 4});
    ExpectNear(allBits, {-1, 2, 3, 4});
    ExpectNear(koMath::Mask({-1, 2, 3, 4}, {0, 0, 0, 0}), {0, 0, 0, 0});
}

TEST(Math, RandomStaysWithinItsBounds) {
    // A fixed seed keeps the sequence repeatable, which matters because the check after the loop
    // needs one particular remainder to turn up.
    std::srand(1);
    float largest = 0.0f;
    // With 32767 possible remainders, 300000 rounds should meet each about nine times, so missing
    // the largest is very unlikely.
    for (int i = 0; i < 300000; ++i) {
        const float value = koMath::UniformRandom(1.0f);
        // Assertions stop at the first bad draw instead of reporting up to 300000 of them.
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 0.9999f);
        largest = std::max(largest, value);
        const int n = koMath::UniformRandomInt(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
    }
    EXPECT_EQ(largest, 0.9999f); // reached when rand() mod 32767 is 32766
    // A bound of 0 has no valid result below it and must give 0; taking a remainder by zero would
    // be undefined.
    EXPECT_EQ(koMath::UniformRandomInt(0), 0);
}

} // namespace
