// Four-lane float vectors and 4x4 matrices of the engine (row-major storage, column vectors: M x v), and the
// two random helpers on the C library's rand. Pure functions; any thread (the random ones share rand's state).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace koMath {

struct alignas(16) Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};
static_assert(sizeof(Vector) == 16, "one 128-bit lane group");

// Four rows, row 0 first; a translation sits in lane w of rows 0 to 2.
struct alignas(16) Matrix {
    Vector rows[4];
};
static_assert(sizeof(Matrix) == 64, "sixteen floats");

// ---- Vectors ----

inline Vector LoadVector2(float x, float y) {
    return {x, y, 0.0f, 0.0f};
}
inline Vector LoadVector3(float x, float y, float z, float w) {
    return {x, y, z, w};
}
inline Vector ExtendVector(Vector v) {
    return {v.x, v.y, v.z, 1.0f};
}
inline Vector Negate3(Vector v) {
    return {-v.x, -v.y, -v.z, v.w};
}
inline Vector Perpendicular2D(Vector v) {
    return {-v.y, v.x, v.z, v.w};
}

inline Vector operator+(Vector a, Vector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector operator-(Vector a, Vector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector operator*(float s, Vector v) {
    return {s * v.x, s * v.y, s * v.z, s * v.w};
}

inline Vector Cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline Vector Dot3(Vector a, Vector b) {
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;
    return {d, d, d, d};
}

inline Vector ComponentMax(Vector a, Vector b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}

// Bitwise AND of the 128 bits.
inline Vector Mask(Vector a, Vector b) {
    uint32_t bitsA[4];
    uint32_t bitsB[4];
    std::memcpy(bitsA, &a, sizeof(bitsA));
    std::memcpy(bitsB, &b, sizeof(bitsB));
    for (int i = 0; i < 4; ++i) {
        bitsA[i] &= bitsB[i];
    }
    Vector result;
    std::memcpy(&result, bitsA, sizeof(result));
    return result;
}

inline Vector Lerp(Vector a, Vector b, float s) {
    return (1.0f - s) * a + s * b;
}

// M x v: v.x column 0 + v.y column 1 + v.z column 2 + v.w column 3.
inline Vector MatMultVec(const Matrix& m, Vector v) {
    const Vector* r = m.rows;
    return {r[0].x * v.x + r[0].y * v.y + r[0].z * v.z + r[0].w * v.w,
            r[1].x * v.x + r[1].y * v.y + r[1].z * v.z + r[1].w * v.w,
            r[2].x * v.x + r[2].y * v.y + r[2].z * v.z + r[2].w * v.w,
            r[3].x * v.x + r[3].y * v.y + r[3].z * v.z + r[3].w * v.w};
}

// ---- Matrices ----

inline Matrix LoadIdentity() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

inline Matrix TranslationTransform(Vector t) {
    return {{{1, 0, 0, t.x}, {0, 1, 0, t.y}, {0, 0, 1, t.z}, {0, 0, 0, 1}}};
}

inline Matrix ScaleTransform(Vector s) {
    return {{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}}};
}

// Counter-clockwise about the axis (normalised over all four lanes; its w should be 0) in a right-handed frame.
inline Matrix RotationTransform(Vector axis, float angle) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z + axis.w * axis.w);
    const float x = axis.x / length;
    const float y = axis.y / length;
    const float z = axis.z / length;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0},
             {0, 0, 0, 1}}};
}

// A x B: row i of the result is the sum over k of A[i][k] times row k of B.
inline Matrix MatMult(const Matrix& a, const Matrix& b) {
    Matrix result;
    for (int i = 0; i < 4; ++i) {
        const Vector& row = a.rows[i];
        result.rows[i] = row.x * b.rows[0] + row.y * b.rows[1] + row.z * b.rows[2] + row.w * b.rows[3];
    }
    return result;
}

inline Matrix Transpose(const Matrix& m) {
    const Vector* r = m.rows;
    return {{{r[0].x, r[1].x, r[2].x, r[3].x},
             {r[0].y, r[1].y, r[2].y, r[3].y},
             {r[0].z, r[1].z, r[2].z, r[3].z},
             {r[0].w, r[1].w, r[2].w, r[3].w}}};
}

// Rows 0 to 2 with lane w cleared; row 3 = (0, 0, 0, 1).
inline Matrix StripTranslation(const Matrix& m) {
    Matrix result = m;
    for (int i = 0; i < 3; ++i) {
        result.rows[i].w = 0.0f;
    }
    result.rows[3] = {0, 0, 0, 1};
    return result;
}

// Columns 0 to 2 divided by their lengths over all four rows; column 3 = (0, 0, 0, 1). For an affine matrix this
// keeps only the rotation.
inline Matrix NormalizeAxes(const Matrix& m) {
    const Matrix t = Transpose(m);
    Matrix columns;
    for (int j = 0; j < 3; ++j) {
        const Vector& c = t.rows[j];
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z + c.w * c.w);
        columns.rows[j] = (1.0f / length) * c;
    }
    columns.rows[3] = {0, 0, 0, 1};
    return Transpose(columns);
}

// In the layout its callers transpose: the depth offset sits in row 3.
inline Matrix OrthographicProjection(float width, float height, float nearZ, float farZ) {
    const float e = 1.0f / (farZ - nearZ);
    return {{{2.0f / width, 0, 0, 0}, {0, 2.0f / height, 0, 0}, {0, 0, 2.0f * e, 0}, {0, 0, -nearZ * e, 1}}};
}

// View matrix looking from eye to target, in the layout its callers transpose. eye must differ from target.
inline Matrix CameraTarget(Vector eye, Vector target, Vector up) {
    auto normalize3 = [](Vector v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vector{v.x / length, v.y / length, v.z / length, 0.0f};
    };
    const Vector f = normalize3(target - eye);
    const Vector r = normalize3(Cross(f, up));
    const Vector u = Cross(r, f);
    return {{{r.x, u.x, f.x, 0},
             {r.y, u.y, f.y, 0},
             {r.z, u.z, f.z, 0},
             {-Dot3(r, eye).x, -Dot3(u, eye).x, -Dot3(f, eye).x, 1}}};
}

// ---- Random (standard rand, seeded elsewhere) ----

// (rand() mod 32767) / 32766, capped at 0.9999, times range: a value in [0, 0.9999 range].
float UniformRandom(float range);
// rand() mod n; 0 when n is not positive.
int UniformRandomInt(int n);

} // namespace koMath
