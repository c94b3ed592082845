#pragma once

#include <array>
#include <cmath>

namespace korvel {

// Plain 3D vector and 3x3 matrix for the part display's scene and its exports.
struct Vec3
{
    double x = 0;
    double y = 0;
    double z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
    friend Vec3 operator*(double f, Vec3 a) { return a * f; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}

// The unit vector of a; the zero vector when a has no usable length.
inline Vec3 Normalized(Vec3 a)
{
    const double length = Length(a);
    if (!(length > 1e-12))
        return {};
    return a * (1.0 / length);
}

inline bool IsFinite(Vec3 a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// Rows of a 3x3 matrix; m * v multiplies the column vector v.
struct Mat3
{
    std::array<Vec3, 3> row {Vec3 {1, 0, 0}, Vec3 {0, 1, 0}, Vec3 {0, 0, 1}};

    static Mat3 Identity() { return {}; }
    static Mat3 FromRows(Vec3 a, Vec3 b, Vec3 c)
    {
        Mat3 m;
        m.row = {a, b, c};
        return m;
    }
    // Rotation about a unit axis by an angle in radians (right-handed).
    static Mat3 Rotation(Vec3 axis, double angle)
    {
        const Vec3 a = Normalized(axis);
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double t = 1 - c;
        return FromRows({t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y},
                        {t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x},
                        {t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c});
    }

    Vec3 Column(int i) const
    {
        auto cell = [i](Vec3 r) {
            return i == 0 ? r.x : (i == 1 ? r.y : r.z);
        };
        return {cell(row[0]), cell(row[1]), cell(row[2])};
    }

    friend Vec3 operator*(const Mat3 &m, Vec3 v)
    {
        return {Dot(m.row[0], v), Dot(m.row[1], v), Dot(m.row[2], v)};
    }
    friend Mat3 operator*(const Mat3 &a, const Mat3 &b)
    {
        const Vec3 c0 = b.Column(0), c1 = b.Column(1), c2 = b.Column(2);
        Mat3 m;
        for (int i = 0; i < 3; ++i)
            m.row[i] = {Dot(a.row[i], c0), Dot(a.row[i], c1), Dot(a.row[i], c2)};
        return m;
    }
    friend bool operator==(const Mat3 &a, const Mat3 &b) = default;
};

// Two unit vectors that span the plane normal to n, with (x, y, n) right-handed. The choice
// follows the arbitrary-axis rule of drawing exchange files, so every view and every export
// puts the same in-plane axes on a given normal.
inline void PlaneAxes(Vec3 n, Vec3 &x, Vec3 &y)
{
    Vec3 normal = Normalized(n);
    if (Length(normal) == 0)
        normal = {0, 0, 1};
    const double limit = 1.0 / 64.0;
    if (std::fabs(normal.x) < limit && std::fabs(normal.y) < limit)
        x = Normalized(Cross(Vec3 {0, 1, 0}, normal));
    else
        x = Normalized(Cross(Vec3 {0, 0, 1}, normal));
    y = Normalized(Cross(normal, x));
}

constexpr double kPi = 3.14159265358979323846;

} // namespace korvel
