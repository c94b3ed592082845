#pragma once

#include <cmath>

namespace korvel::machine {

// A point or a direction in machine coordinates (millimetres).
struct Vec3
{
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}
inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 v)
{
    return std::sqrt(Dot(v, v));
}
// The unit vector of v; {0, 0, 1} for a null vector.
inline Vec3 Normalised(Vec3 v)
{
    const double length = Length(v);
    return length > 0 ? v * (1.0 / length) : Vec3 {0, 0, 1};
}

} // namespace korvel::machine
