// Value types the scripts use: 2-D and 3-D vectors, rotations, colours and a few helpers.
//
// Conventions: left-handed, y up, z forward, x right. Angles are degrees in every API.
// Quaternions are (x, y, z, w); a * b applies b first, then a (b is expressed in a's frame).
// A positive rotation about +y turns +z toward +x, so a positive yaw turns the view right.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace gloam {

namespace mathf {
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The projections compare this with a squared length, so there it means vectors shorter than about
// 0.001.
inline constexpr float kEpsilon = 1e-6f;

// NaN fails both comparisons and passes through unchanged.
inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
// t is clamped, so the result stays between the ends: lerp(2, 6, 0.25) is 3 and lerp(2, 6, 1.5) is
// 6.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
// Rounds to the nearest whole number; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline float roundHalfEven(float v) {
    // nearbyint follows the current floating-point rounding mode; the halves-to-even rule holds
    // while that mode is the default.
    return std::nearbyint(v);
}
// floor makes negative input wrap upward, where fmod would keep the sign: repeat(-1, 3) is -1 + 3
// = 2. The clamp absorbs rounding error at the edges. length must be positive.
inline float repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}
}  // namespace mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both components, with no tolerance, so computed values that differ by
    // rounding are unequal.
    constexpr bool operator==(const Vector2& o) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-5 or less becomes zero instead of being divided by almost nothing, so
    // the result is either unit length or exactly zero.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    void normalize() { *this = normalized(); }
    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) {
        t = mathf::clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Compares squares, so the square root is taken only when shortening is needed. (6, 8) limited
    // to 5 has 100 > 25 and becomes (3, 4).
    static Vector2 clampMagnitude(Vector2 v, float maxLength) {
        float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v.normalized() * maxLength;
        return v;
    }
    // Clamps each component on its own.
    static Vector2 clamp(Vector2 v, Vector2 lo, Vector2 hi) {
        return {mathf::clamp(v.x, lo.x, hi.x), mathf::clamp(v.y, lo.y, hi.y)};
    }
    static Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed where a Vector3 is expected, with z = 0. The way back
    // is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3& o) const = default;
    explicit operator Vector2() const { return {x, y}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign. Here right x up = forward and up x
    // forward = right, which lookRotation relies on.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }
    // t outside 0 to 1 runs past the ends: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Dividing by the squared length means onNormal need not be unit length. For v = (3, 4, 0) and
    // onNormal = (2, 0, 0) the dot is 6 and sq is 4, so the result is 1.5 * (2, 0, 0) = (3, 0, 0).
    static Vector3 project(Vector3 v, Vector3 onNormal) {
        float sq = dot(onNormal, onNormal);
        if (sq < mathf::kEpsilon) return {};
        return onNormal * (dot(v, onNormal) / sq);
    }
    // What project() leaves over: (3, 4, 0) with normal (2, 0, 0) gives (0, 4, 0). A near-zero
    // normal defines no plane, so v comes back whole, and the two functions still add up to v.
    static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) {
        float sq = dot(planeNormal, planeNormal);
        if (sq < mathf::kEpsilon) return v;
        return v - planeNormal * (dot(v, planeNormal) / sq);
    }
    static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 min(Vector3 a, Vector3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 max(Vector3 a, Vector3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    // Clamps each component on its own.
    static Vector3 clamp(Vector3 v, Vector3 lo, Vector3 hi) {
        return {mathf::clamp(v.x, lo.x, hi.x), mathf::clamp(v.y, lo.y, hi.y), mathf::clamp(v.z, lo.z, hi.z)};
    }
    static Vector3 clampMagnitude(Vector3 v, float maxLength) {
        float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v.normalized() * maxLength;
        return v;
    }
};
inline constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// Rotating a vector assumes unit length. The four-value constructor stores what it is given, so
// values from elsewhere may need normalized() first.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion& o) const = default;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Rotation of `degrees` about `axis` (need not be unit length).
    static Quaternion angleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.normalized();
        // A quaternion stores half the angle. 90 degrees about up is (0, 0.7071, 0, 0.7071), which
        // turns forward into right.
        float half = degrees * mathf::kDeg2Rad * 0.5f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }
    // Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
    static Quaternion euler(float xDeg, float yDeg, float zDeg) {
        // The rightmost factor acts first, so reordering the product changes the result. With
        // pitch 90 and yaw 90, forward is first pitched to down, which the yaw leaves alone; yaw
        // before pitch would end at right.
        return angleAxis(yDeg, Vector3::up()) * angleAxis(xDeg, Vector3::right()) *
               angleAxis(zDeg, Vector3::forward());
    }
    static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }

    // Not commutative. The product is not renormalised, so rounding error can build up over a long
    // chain of multiplications.
    constexpr Quaternion operator*(const Quaternion& b) const {
        const Quaternion& a = *this;
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates a vector.
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        // This shortcut for q * v * conjugate(q) is exact only for a unit quaternion; any other
        // length would distort the vector.
        Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }

    static constexpr float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
    // For a unit quaternion this equals the conjugate; dividing by the squared length covers the
    // rest, so (0, 0, 0, 2) gives (0, 0, 0, 0.5). One of nearly zero length has no inverse and
    // gives identity.
    static Quaternion inverse(Quaternion q) {
        float n = dot(q, q);
        if (n < 1e-12f) return identity();
        Quaternion c = q.conjugate();
        return {c.x / n, c.y / n, c.z / n, c.w / n};
    }
    Quaternion normalized() const {
        float n = std::sqrt(dot(*this, *this));
        if (n < 1e-12f) return identity();
        return {x / n, y / n, z / n, w / n};
    }
    // Angle in degrees between two rotations.
    static float angle(Quaternion a, Quaternion b) {
        // q and -q are the same rotation, so the sign of the dot is dropped. The cap at 1 keeps
        // rounding error from pushing acos out of its domain and producing NaN.
        float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
        // acos is so steep near 1 that rounding alone would show up as an angle, so rotations less
        // than about 0.16 degrees apart read as 0. The doubling undoes the half angle: 90 degrees
        // apart gives d = 0.7071, acos 45.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * mathf::kRad2Deg;
    }

    // Spherical interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t) {
        return slerpUnclamped(a, b, mathf::clamp01(t));
    }
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t) {
        a = a.normalized();
        b = b.normalized();
        float cosom = dot(a, b);
        // Negating b keeps its rotation but picks the nearer of its two forms. From identity to a
        // yaw of 270 the dot is -0.7071; after the flip the path is -90 degrees, so t = 0.5 gives
        // -45 and not 135.
        if (cosom < 0.0f) {
            cosom = -cosom;
            b = {-b.x, -b.y, -b.z, -b.w};
        }
        float s0, s1;
        // Below about 3.6 degrees of rotation sinom nears zero and the division would lose
        // precision or fail, so plain linear weights are used; the final normalized() restores
        // unit length.
        if (cosom > 0.9995f) {
            s0 = 1.0f - t;
            s1 = t;
        } else {
            float omega = std::acos(cosom);
            float sinom = std::sin(omega);
            // From identity to a yaw of 90, omega is 45 degrees, and t = 0.5 makes both weights
            // 0.3827 / 0.7071 = 0.5412. The resulting w is 0.9239, the cosine of 22.5, which is a
            // yaw of 45.
            s0 = std::sin((1.0f - t) * omega) / sinom;
            s1 = std::sin(t * omega) / sinom;
        }
        return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}
            .normalized();
    }

    // The rotation whose forward (+z) points along `forward` and whose up is as close to `up` as it can be.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        // normalized() returns zero for a tiny vector, so a missing direction ends here as
        // identity.
        if (f.sqrMagnitude() < 1e-10f) return identity();
        Vector3 r = Vector3::cross(up, f);
        // Also catches a zero `up`, which gives the same empty cross product.
        if (r.sqrMagnitude() < 1e-10f) {
            // forward is parallel to up: pick any right vector perpendicular to forward
            r = Vector3::cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
            // The second cross product leaves the part of the chosen axis that is perpendicular to
            // f. Looking straight up, the first gives forward and this one gives right, so the
            // view keeps the world's right.
            r = Vector3::cross(f, r);
        }
        r = r.normalized();
        // Recomputed from f and r, so the caller's `up` need not be perpendicular to forward. It
        // is already unit length, since f and r are perpendicular units.
        Vector3 u = Vector3::cross(f, r);
        // rotation matrix with columns r, u, f
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch solves first for a component that is safely away from zero, and s is four
        // times it, because the others are divided by it. Looking straight back gives diagonal -1,
        // 1, -1 and trace -1: this branch would divide by zero, while the m11 one gets s = 4 and q
        // = (0, 1, 0, 0), a yaw of 180.
        if (trace > 0.0f) {
            float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }

    // Euler angles in degrees (x pitch, y yaw, z roll), each in [0, 360).
    Vector3 eulerAngles() const {
        Quaternion q = normalized();
        // inverse of euler(): R = Ry * Rx * Rz
        float sinx = 2.0f * (q.w * q.x - q.y * q.z);
        // Rounding can push the sine just past 1, where asin would return NaN.
        sinx = mathf::clamp(sinx, -1.0f, 1.0f);
        float ex, ey, ez;
        // Within about 0.8 degrees of straight up or down, yaw and roll turn about the same line
        // and cannot be told apart. Roll is set to 0 and yaw takes the combined turn: euler(90,
        // 30, 10) reads back as about (90, 20, 0).
        if (std::fabs(sinx) > 0.9999f) {
            ex = std::asin(sinx);
            ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
            ez = 0.0f;
        } else {
            // asin covers only -90 to 90, so a steeper pitch comes back as another triple for the
            // same rotation: euler(120, 0, 0) reads as (60, 180, 180). Don't expect the angles
            // passed to euler() to return unchanged.
            ex = std::asin(sinx);
            ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        }
        auto wrap = [](float deg) {
            // fmod keeps the sign, so negative angles still need a full turn added: a pitch of -10
            // is returned as 350, which matters to code that compares it with a limit.
            deg = std::fmod(deg, 360.0f);
            if (deg < 0) deg += 360.0f;
            return deg;
        };
        return {wrap(ex * mathf::kRad2Deg), wrap(ey * mathf::kRad2Deg), wrap(ez * mathf::kRad2Deg)};
    }
};

// Defaults to opaque white. Components are stored as given, without clamping to 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color& o) const = default;
    static Color lerp(Color x, Color y, float t) {
        t = mathf::clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

// An axis-aligned rectangle: position is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect& o) const = default;
    constexpr Vector2 min() const { return {x, y}; }
    // This is the upper-right corner only while width and height are not negative; nothing here
    // reorders the corners.
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool contains(Vector2 p) const {
        // The left and bottom edges are inside, the right and top ones outside, so a point on the
        // edge shared by two adjoining rectangles belongs to one of them. A 10 by 10 rectangle at
        // the origin contains (0, 0) but not (10, 10), and one of zero width or height contains
        // nothing.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

}  // namespace gloam
