// Matrices for the renderer. Our world is left-handed (y up, z forward); OpenGL's eye space is
// right-handed and looks down -z. The renderer converts at one place only: the view matrix
// (viewMatrix() mirrors z), so model matrices, positions and normals stay in world coordinates.
#pragma once

#include <array>
#include <cmath>

#include "platform/math.h"

namespace gloam::r3d {

// Column-major 4 x 4, as GL takes it: m[column * 4 + row].
struct Mat4 {
    // The default is the identity, and the builders below count on it: translation() and scaling()
    // set three entries and leave the rest. A default Draw model therefore means "already in world
    // space".
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Column-major indexing: at(0, 3), the x of a translation, is m[12]. Swapping row and col here
    // would transpose what GL receives through data().
    float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vector3 t) {
        Mat4 r;
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    static Mat4 scaling(Vector3 s) {
        Mat4 r;
        r.at(0, 0) = s.x;
        r.at(1, 1) = s.y;
        r.at(2, 2) = s.z;
        return r;
    }
    // The columns are the turned x, y and z axes, so that the matrix times v equals q * v.
    // Normalizing first keeps a quaternion that has drifted from unit length from adding a scale.
    static Mat4 rotation(Quaternion q) {
        q = q.normalized();
        Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
        Mat4 r;
        r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
        r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
        r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
        return r;
    }
    // Equals translation * rotation * scaling without the two products: multiplying column c by
    // the scale of axis c scales before turning. With no turn, scale 2 and t.x = 5 take x = 1 to 2
    // + 5 = 7.
    static Mat4 trs(Vector3 t, Quaternion q, Vector3 s) {
        Mat4 r = rotation(q);
        for (int c = 0; c < 3; ++c) {
            float k = c == 0 ? s.x : (c == 1 ? s.y : s.z);
            for (int row = 0; row < 3; ++row)
                r.at(row, c) *= k;
        }
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    // GL perspective projection (right-handed eye space, depth -1 .. 1).
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        // The cotangent of half the angle: a field of view of 90 degrees gives f = 1, so a point
        // 45 degrees above the axis lands on the edge of the picture.
        float f = 1.0f / std::tan(fovYDegrees * mathf::kDeg2Rad * 0.5f);
        Mat4 r;
        // The identity's 1 at (3, 3) has to go, or w would be 1 - z instead of -z.
        r.m.fill(0);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        // With near 1 and far 3 this entry is -2 and the next -3. Eye z = -1 gives (2 - 3) / 1 =
        // -1, and z = -3 gives (6 - 3) / 3 = 1. Equal near and far would divide by zero, so the
        // caller must keep them apart.
        r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
        r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        // Makes w the distance in front of the eye, which looks down -z; it is negative for points
        // behind.
        r.at(3, 2) = -1;
        return r;
    }

    // The right-hand matrix acts first: (a * b) applied to p is a applied to b applied to p. Hence
    // parent * local and proj * view in the renderer.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    // Leaves out the bottom row and w, so it fits affine matrices; a point taken through a
    // projection needs project() and a division by w.
    Vector3 point(Vector3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // Homogeneous transform of a point: x, y, z, w.
    std::array<float, 4> project(Vector3 p) const {
        std::array<float, 4> o{};
        for (int row = 0; row < 4; ++row)
            o[size_t(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
        return o;
    }
    // The volume scale of the upper 3 x 3. Its sign tells whether the matrix mirrors: scale (-1,
    // 1, 1) gives -1, while two negative axes give +1.
    float det3() const {
        return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
               at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
               at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    }
    // The inverse transpose of the upper 3 x 3, column-major, for normals.
    std::array<float, 9> normalMatrix() const {
        std::array<float, 9> n{};
        float d = det3();
        if (std::fabs(d) < 1e-20f) d = 1e-20f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Taking the other rows and columns in cyclic order builds the cofactor's sign in.
                // For r = 0, c = 1 it gives a12 * a20 - a10 * a22, which already is the minor
                // negated.
                int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                float cof = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
                // Scale (2, 1, 1) has determinant 2 and diagonal cofactors 1, 2, 2, giving 0.5, 1,
                // 1: normals shrink along the stretched axis and stay at right angles to the
                // surface.
                n[size_t(c * 3 + r)] = cof / d;  // cofactor / det = inverse transpose
            }
        return n;
    }
    Mat4 inverse() const;
};

// Builds the adjugate, sixteen signed 3 x 3 minors, and divides it by the determinant. It makes no
// assumption of an affine matrix, so projections can be inverted too.
inline Mat4 Mat4::inverse() const {
    const auto& a = m;
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the four cofactors already in the first row of the
    // adjugate.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A matrix that cannot be inverted yields the identity, so the caller gets finite numbers but
    // no sign of the failure.
    if (std::fabs(det) < 1e-30f) return r;
    for (size_t i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

// The GL view matrix of an eye at `pos` turned by `rot` in our world: the inverse of the eye's
// placement, then z mirrored into GL's right-handed eye space (forward +z becomes -z).
inline Mat4 viewMatrix(Vector3 pos, Quaternion rot) {
    // The inverse of translate-after-rotate is the opposite order: move the eye to the origin,
    // then turn back.
    Mat4 inv = Mat4::rotation(Quaternion::inverse(rot.normalized())) * Mat4::translation(-pos);
    Mat4 flip = Mat4::scaling({1, 1, -1});
    // The mirror must come last, in eye space. An unturned eye at z = -5 sees the world origin at
    // +5 after `inv` and at -5 after the flip, in front of GL's eye.
    return flip * inv;
}

// Points p with distance(p) >= 0 are on the inner side. The result is in world units when (a, b,
// c) has length 1, as Frustum makes it.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
    float distance(Vector3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// The six planes of a clip-from-world matrix, normals pointing inside.
struct Frustum {
    std::array<Plane, 6> planes;
    static Frustum fromMatrix(const Mat4& clip) {
        Frustum f;
        auto row = [&](int r) {
            return std::array<float, 4>{clip.at(r, 0), clip.at(r, 1), clip.at(r, 2), clip.at(r, 3)};
        };
        // A point is in view when -w <= x, y, z <= w in clip space. The condition x >= -w reads
        // (row 3 + row 0) . p >= 0, so sums and differences of rows are the planes.
        auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        auto make = [](std::array<float, 4> a, std::array<float, 4> b, float s) {
            Plane p{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]};
            // Unit normals let intersectsSphere() compare distances with a radius. A plane with no
            // normal is left as it is rather than divided by zero.
            float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
            if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
            return p;
        };
        f.planes = {make(r3, r0, 1),  make(r3, r0, -1), make(r3, r1, 1),
                    make(r3, r1, -1), make(r3, r2, 1),  make(r3, r2, -1)};
        return f;
    }
    bool intersectsBox(Vector3 lo, Vector3 hi) const {
        for (auto& p : planes) {
            // The corner farthest along the plane's normal; if even that one is outside, so is the
            // whole box. A box near a corner of the frustum can pass without being in view, which
            // costs a draw but loses nothing.
            Vector3 v{p.a >= 0 ? hi.x : lo.x, p.b >= 0 ? hi.y : lo.y, p.c >= 0 ? hi.z : lo.z};
            if (p.distance(v) < 0) return false;
        }
        return true;
    }
    bool intersectsSphere(Vector3 c, float r) const {
        for (auto& p : planes)
            if (p.distance(c) < -r) return false;
        return true;
    }
};

// Scene colours are written as the eye sees them (sRGB); light is added up in linear terms.
inline float toLinear(float c) {
    // A power of 2.2 stands for the sRGB curve: 0.5 becomes about 0.218, and values above 1 stay
    // above 1. Negative input would make pow return NaN, so it becomes 0; a NaN input passes
    // through.
    return c <= 0 ? 0 : std::pow(c, 2.2f);
}
inline Vector3 linear(Color c) {
    return {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
}
inline bool allFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The world box around a local box moved by `model`.
inline void transformBox(const Mat4& model, Vector3 lo, Vector3 hi, Vector3& outLo, Vector3& outHi) {
    Vector3 centre = (lo + hi) * 0.5f, ext = (hi - lo) * 0.5f;
    Vector3 c = model.point(centre);
    // Absolute matrix entries add up the farthest reach of the box along each world axis: a
    // quarter turn about y takes half sizes (1, 2, 3) to (3, 2, 1). A NaN in the matrix reaches
    // the result, where callers can test for it.
    Vector3 e{std::fabs(model.at(0, 0)) * ext.x + std::fabs(model.at(0, 1)) * ext.y +
                  std::fabs(model.at(0, 2)) * ext.z,
              std::fabs(model.at(1, 0)) * ext.x + std::fabs(model.at(1, 1)) * ext.y +
                  std::fabs(model.at(1, 2)) * ext.z,
              std::fabs(model.at(2, 0)) * ext.x + std::fabs(model.at(2, 1)) * ext.y +
                  std::fabs(model.at(2, 2)) * ext.z};
    outLo = c - e;
    outHi = c + e;
}

}  // namespace gloam::r3d
