/*
 * Converts points, directions and features between machine millimetres and the current
 * coordinates, which are the frame (rotation plus origin in millimetres) read in the current
 * units. Current-unit values are divided by UnitScale before the frame maps them to machine, and
 * machine results are multiplied by it on the way back; directions use the rotation alone. The
 * origin and turning methods edit m_frame in place, so every later conversion sees the new frame.
 */
#include "controller/CoordinateSystem.h"

#include <cmath>

namespace korvel::controller {

namespace {

metrology::Vector3 ToEigen(Vec3 v)
{
    return {v.x, v.y, v.z};
}

Vec3 FromEigen(const metrology::Vector3 &v)
{
    return {v.x(), v.y(), v.z()};
}

} // namespace

Vec3 CoordinateSystem::Origin() const
{
    return FromEigen(m_frame.origin);
}

Vec3 CoordinateSystem::ToMachine(Vec3 current) const
{
    // Units go back to millimetres before the frame is applied: in inches UnitScale is 1/25.4, so
    // a current value of 1.0 becomes 25.4 mm.
    return FromEigen(metrology::ToMachine(m_frame, ToEigen(current * (1.0 / UnitScale()))));
}

Vec3 CoordinateSystem::ToCurrent(Vec3 machine) const
{
    return FromEigen(metrology::ToFrame(m_frame, ToEigen(machine))) * UnitScale();
}

Vec3 CoordinateSystem::DirectionToMachine(Vec3 current) const
{
    return FromEigen(m_frame.rotation * ToEigen(current));
}

Vec3 CoordinateSystem::DirectionToCurrent(Vec3 machine) const
{
    // The transpose undoes the rotation as long as its columns stay orthonormal, which Level,
    // RotateXTo and RotateZ keep.
    return FromEigen(m_frame.rotation.transpose() * ToEigen(machine));
}

Feature CoordinateSystem::ToCurrent(const Feature &machine) const
{
    Feature turned = machine;
    // The frame works in millimetres, so the position and directions are turned first; Transformed
    // with a zero origin then only scales the lengths the feature type carries.
    turned.position = FromEigen(metrology::ToFrame(m_frame, ToEigen(machine.position)));
    turned.direction = DirectionToCurrent(machine.direction);
    turned.second = DirectionToCurrent(machine.second);
    return Transformed(turned, {}, UnitScale());
}

Feature CoordinateSystem::ToMachine(const Feature &current) const
{
    // The reverse order of ToCurrent: lengths back to millimetres first, then the frame.
    Feature machine = Untransformed(current, {}, UnitScale());
    machine.position = FromEigen(metrology::ToMachine(m_frame, ToEigen(machine.position)));
    machine.direction = DirectionToMachine(machine.direction);
    machine.second = DirectionToMachine(machine.second);
    return machine;
}

void CoordinateSystem::SetOriginAxis(int axis, Vec3 machinePoint, double value)
{
    const metrology::Vector3 local = metrology::ToFrame(m_frame, ToEigen(machinePoint));
    // Moving the origin by shift along the axis lowers the point's reading by shift: a point
    // reading 10 mm on X with value 4 (metric) gives shift 6.
    const double shift = local[axis] - value / UnitScale();
    m_frame.origin += m_frame.rotation.col(axis) * shift;
}

void CoordinateSystem::Shift(Vec3 offset)
{
    // The offset is in current units along the frame's axes, so it is scaled to millimetres and
    // turned into machine directions.
    m_frame.origin += m_frame.rotation * ToEigen(offset * (1.0 / UnitScale()));
}

bool CoordinateSystem::Level(Vec3 normal)
{
    metrology::Vector3 z = ToEigen(normal);
    // Also rejects NaN, since any comparison with NaN is false.
    if (!(z.norm() > 1e-12) || !std::isfinite(z.norm()))
        return false;
    z.normalize();
    // A normal of (0, 0, -1) under an old Z of (0, 0, 1) is flipped to (0, 0, 1).
    if (z.dot(m_frame.rotation.col(2)) < 0)
        z = -z;
    metrology::Vector3 x = m_frame.rotation.col(0);
    // Removes the part of the old X along the new Z, leaving its projection into the new XY plane.
    x -= z * z.dot(x);
    if (x.norm() < 1e-9) {
        // The old X is parallel to the normal; the old Y crossed with z also lies in the new XY
        // plane.
        x = m_frame.rotation.col(1).cross(z);
        if (x.norm() < 1e-9)
            return false;
    }
    x.normalize();
    m_frame.rotation.col(0) = x;
    // Y as z × x keeps the frame right-handed with orthonormal columns.
    m_frame.rotation.col(1) = z.cross(x);
    m_frame.rotation.col(2) = z;
    return true;
}

bool CoordinateSystem::RotateXTo(Vec3 direction)
{
    const metrology::Vector3 z = m_frame.rotation.col(2);
    metrology::Vector3 x = ToEigen(direction);
    if (!std::isfinite(x.norm()))
        return false;
    x -= z * z.dot(x);
    if (x.norm() < 1e-9)
        return false;
    x.normalize();
    m_frame.rotation.col(0) = x;
    m_frame.rotation.col(1) = z.cross(x);
    return true;
}

void CoordinateSystem::RotateZ(double angle)
{
    const metrology::Vector3 x = m_frame.rotation.col(0), y = m_frame.rotation.col(1);
    // For angle π/2 the new X is the old Y and the new Y the old X negated.
    m_frame.rotation.col(0) = x * std::cos(angle) + y * std::sin(angle);
    m_frame.rotation.col(1) = y * std::cos(angle) - x * std::sin(angle);
}

} // namespace korvel::controller
