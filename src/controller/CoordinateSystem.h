#pragma once

#include "controller/Feature.h"
#include "metrology/Frame.h"

namespace korvel::controller {

// The current coordinates of the controller: a reference frame (rotation and origin in machine
// millimetres) and the units. Current coordinates are the frame's coordinates in the current
// units; machine coordinates are millimetres.
class CoordinateSystem
{
public:
    using Frame = metrology::Frame;

    bool inches = false;

    const Frame &GetFrame() const { return m_frame; }
    void SetFrame(const Frame &frame) { m_frame = frame; }
    double UnitScale() const { return inches ? 1.0 / 25.4 : 1.0; }
    Vec3 Origin() const;

    Vec3 ToMachine(Vec3 current) const;
    Vec3 ToCurrent(Vec3 machine) const;
    // Directions (unit or with a length in millimetres): turned only.
    Vec3 DirectionToMachine(Vec3 current) const;
    Vec3 DirectionToCurrent(Vec3 machine) const;
    Feature ToCurrent(const Feature &machine) const;
    Feature ToMachine(const Feature &current) const;

    // The origin moves along the frame's axis (0 X, 1 Y, 2 Z) so that the machine point reads
    // value (current units) on that axis.
    void SetOriginAxis(int axis, Vec3 machinePoint, double value);
    // The origin moves by offset (current coordinates and units).
    void Shift(Vec3 offset);
    // The frame turns so that its Z axis is the normal (machine; turned to the side of the old
    // Z axis), its X axis the old one projected into the new XY plane.
    bool Level(Vec3 normal);
    // The frame turns about its Z axis so that its X axis points along the direction
    // (machine), projected into the frame's XY plane; false when it is along Z.
    bool RotateXTo(Vec3 direction);
    // The frame turns about its Z axis by angle (radians, right hand).
    void RotateZ(double angle);

private:
    Frame m_frame;
};

} // namespace korvel::controller
