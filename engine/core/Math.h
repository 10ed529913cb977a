/*
 * Small value types for vectors, rotations, colours and transforms, with the scalar helpers they
 * share. Vectors feed the quaternion builders, quaternions rotate vectors through operator*, and
 * Matrix4::trs combines both into one transform. Products read right to left: the right-hand
 * operand acts first. Interpolators clamp t to 0..1 unless their name says otherwise, and equality
 * operators compare components exactly, so computed values need a tolerance instead.
 */
#pragma once
// Math types of the game world: left-handed, y up, z forward, angles in degrees.
#include <cmath>
#include <cstdint>
#include <string>

namespace pv {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

// Both comparisons are false for NaN, so a NaN passes through unchanged.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
// Interpolation with t clamped to 0..1.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Steps by at most maxDelta without overshooting: from 0 towards 10 by 3 gives 3, while from 9 it
// lands on exactly 10.
inline float moveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Nearest integer, exact halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
inline int roundToInt(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }
// Rounds halves to even like roundToInt, so 2.5 gives 2, but keeps the result a float and so
// avoids the int range limit.
inline float round(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v))); }
// The tolerance grows with the larger magnitude but never drops below 8e-6, which governs values
// under 8. Around 1000 it is about 0.001.
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// Using floor instead of fmod wraps negatives upwards: repeat(-30, 360) has floor -1 and gives
// 330. The clamp absorbs rounding just outside the range. The length must be positive.
inline float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed difference between two angles in degrees.
inline float deltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which the next
    // step turns into -20. An exact half turn stays +180.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// Zero counts as positive, so the result is never 0 and can be used as a direction factor.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough for comparing lengths, provided the limit is squared
    // too.
    float sqrMagnitude() const { return x * x + y * y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) { t = Mathf::clamp01(t); return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3&) const = default;
    // There is no range check: any index other than 0 or 1 reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Vectors no longer than 1e-5 become zero instead of being divided by almost nothing. Callers
    // must therefore expect a result that is not unit length; lookRotation tests for it.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: cross(up, forward) gives right, and swapping them
    // gives left.
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { t = Mathf::clamp01(t); return a + (b - a) * t; }
    static Vector3 moveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The zero test matters when maxDelta is negative: the first comparison then fails even at
        // the target, and d / m would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return cur + d / m * maxDelta;
    }
    // Unsigned angle in degrees between two directions.
    static float angle(Vector3 a, Vector3 b) {
        float den = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        // A zero vector has no direction, so the angle is reported as 0 rather than NaN.
        if (den < 1e-15f) return 0.0f;
        return std::acos(Mathf::clamp(dot(a, b) / den, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Dividing by the squared length means onNormal need not be unit length: (3, 4, 0) onto (0, 2,
    // 0) has dot 8 and s 4, giving (0, 4, 0). A near-zero onNormal gives zero, so projectOnPlane
    // then returns v unchanged.
    static Vector3 project(Vector3 v, Vector3 onNormal) {
        float s = onNormal.sqrMagnitude();
        return s < 1e-12f ? Vector3{} : onNormal * (dot(v, onNormal) / s);
    }
    static Vector3 projectOnPlane(Vector3 v, Vector3 n) { return v - project(v, n); }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Not commutative: a * b turns by b first and then by a, which is the order euler() relies on.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = q v q^-1, expanded.
        Vector3 u{x, y, z};
        // Two cross products replace two full quaternion products. The shortcut holds only for
        // unit quaternions; other lengths would distort the vector.
        Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * w + Vector3::cross(u, t);
    }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        // Falling back to identity keeps a collapsed quaternion usable as a rotation.
        return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    Quaternion inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only

    // Quaternions store half the angle: 90 degrees about up gives y and w of about 0.7071. The
    // axis may have any length that normalized() does not reduce to zero.
    static Quaternion angleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        float h = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation by z degrees about z, then x about x, then y about y.
    static Quaternion euler(float xDeg, float yDeg, float zDeg) {
        return angleAxis(yDeg, Vector3::up()) * angleAxis(xDeg, Vector3::right()) *
               angleAxis(zDeg, Vector3::forward());
    }
    static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in 0..360.
    Vector3 eulerAngles() const;
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static float dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float angle(const Quaternion& a, const Quaternion& b) {
        // The absolute value treats q and -q as the same rotation, so the result stays within
        // 0..180. The fmin keeps acos in its domain.
        float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
        // Near 1 acos magnifies rounding noise, so rotations within roughly 0.16 degrees of each
        // other report 0.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
        float ang = angle(from, to);
        // Prevents a division by zero and snaps to the target once angle() sees no difference.
        if (ang == 0.0f) return to;
        // The allowed share of the arc becomes t: 30 degrees out of 90 gives 1/3. A negative limit
        // is clamped to 0 inside slerp, so the rotation stays at from.
        return slerp(from, to, std::fmin(1.0f, maxDegrees / ang));
    }
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
};

// Channels are nominally 0..1 but are not clamped, so products and sums may leave that range.
// Alpha defaults to opaque.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    // Tints channel by channel, alpha included, so white leaves a colour unchanged.
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color lerp(Color x, Color y, float t) {
        t = Mathf::clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // "#rrggbb" or "#rrggbbaa"; returns false on anything else.
    static bool fromHex(const std::string& s, Color& out);
};

// Column-major 4x4 matrix (m[col*4+row]) for world transforms and cameras.
struct Matrix4 {
    // Starts as identity; inverse() returns this default for a singular matrix. Elements 12 to 14
    // hold the translation.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 trs(Vector3 t, Quaternion r, Vector3 s);
    Matrix4 operator*(const Matrix4& o) const;
    // Points pick up the translation and the divide by w; multiplyVector applies neither.
    Vector3 multiplyPoint(Vector3 p) const;
    Vector3 multiplyVector(Vector3 v) const;
    Matrix4 inverse() const;
};

}  // namespace pv
