#pragma once

// Reference frames as rigid homogeneous transforms. A Frame maps coordinates in the frame to
// machine coordinates: machine = rotation * local + origin. Compose and Inverse use the
// transpose of the rotation, so a frame and its inverse undo each other to rounding.

#include "metrology/Geometry.h"

#include <Eigen/Core>

namespace korvel::metrology {

struct Frame
{
    Matrix3 rotation = Matrix3::Identity(); // columns: the frame's X, Y, Z axes in machine
    Vector3 origin = Vector3::Zero(); // the frame's origin in machine coordinates

    static Frame Identity() { return {}; }
    // The 4x4 homogeneous matrix.
    Eigen::Matrix4d Matrix() const;
    // A Frame from a 4x4 homogeneous matrix; error 5407 when it is not rigid (to 1e-9).
    static Frame FromMatrix(const Eigen::Matrix4d &matrix);
};

// a after b: Apply(Compose(a, b), p) == Apply(a, Apply(b, p)).
Frame Compose(const Frame &a, const Frame &b);
// The inverse transform.
Frame Inverse(const Frame &frame);

// Frame coordinates to machine coordinates.
Vector3 ToMachine(const Frame &frame, const Vector3 &local);
Vector3 DirectionToMachine(const Frame &frame, const Vector3 &local);
// Machine coordinates to frame coordinates.
Vector3 ToFrame(const Frame &frame, const Vector3 &machine);
Vector3 DirectionToFrame(const Frame &frame, const Vector3 &machine);

// The features expressed in frame coordinates (machine -> frame).
Plane ToFrame(const Frame &frame, const Plane &plane);
Line ToFrame(const Frame &frame, const Line &line);
Circle ToFrame(const Frame &frame, const Circle &circle);
Sphere ToFrame(const Frame &frame, const Sphere &sphere);
Cylinder ToFrame(const Frame &frame, const Cylinder &cylinder);
Cone ToFrame(const Frame &frame, const Cone &cone);
Ellipse ToFrame(const Frame &frame, const Ellipse &ellipse);
Slot ToFrame(const Frame &frame, const Slot &slot);

} // namespace korvel::metrology
