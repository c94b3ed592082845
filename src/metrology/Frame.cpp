/*
 * Converts between machine and frame coordinates for points, directions and each feature type,
 * with a frame held as a rotation plus an origin. FromMatrix is the only function here that checks
 * its input; Inverse and the ToFrame functions use the transpose of rotation as its inverse, so
 * they rely on rotation being orthonormal. Feature conversions move positions with the full
 * transform and directions with the rotation alone, while radii, lengths and angles pass through
 * unchanged because a rigid motion keeps them.
 */
#include "metrology/Frame.h"

#include "metrology/MetrologyError.h"

namespace korvel::metrology {

Eigen::Matrix4d Frame::Matrix() const
{
    // Rotation goes top-left, origin in the last column and the bottom row stays 0 0 0 1, so the
    // matrix times (local, 1) gives (machine, 1).
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m.topLeftCorner<3, 3>() = rotation;
    m.topRightCorner<3, 1>() = origin;
    return m;
}

Frame Frame::FromMatrix(const Eigen::Matrix4d &matrix)
{
    // Checked first because a NaN makes every comparison below false, which would report it as a
    // non-rigid transform instead of NotFinite.
    if (!matrix.allFinite())
        Raise(MetrologyError::NotFinite, "transform");
    const Matrix3 r = matrix.topLeftCorner<3, 3>();
    // Orthonormal columns alone would admit a mirror such as diag(1, 1, -1); the determinant test
    // rejects it, and the bottom-row test rejects projective matrices.
    const bool rigid = (r.transpose() * r - Matrix3::Identity()).cwiseAbs().maxCoeff() < 1e-9
        && std::abs(r.determinant() - 1) < 1e-9
        && (matrix.row(3) - Eigen::RowVector4d(0, 0, 0, 1)).cwiseAbs().maxCoeff() < 1e-12;
    if (!rigid)
        Raise(MetrologyError::BadArgument, "the transform is not a rigid motion");
    Frame f;
    f.rotation = r;
    f.origin = matrix.topRightCorner<3, 1>();
    return f;
}

Frame Compose(const Frame &a, const Frame &b)
{
    Frame f;
    // Expanding a(b(p)) = Ra(Rb p + ob) + oa gives rotation Ra Rb and origin Ra ob + oa.
    f.rotation = a.rotation * b.rotation;
    f.origin = a.rotation * b.origin + a.origin;
    return f;
}

Frame Inverse(const Frame &frame)
{
    Frame f;
    // Solving machine = R local + o gives local = R^T machine - R^T o, hence the negated rotated
    // origin.
    f.rotation = frame.rotation.transpose();
    f.origin = -(f.rotation * frame.origin);
    return f;
}

Vector3 ToMachine(const Frame &frame, const Vector3 &local)
{
    return frame.rotation * local + frame.origin;
}

Vector3 DirectionToMachine(const Frame &frame, const Vector3 &local)
{
    return frame.rotation * local;
}

Vector3 ToFrame(const Frame &frame, const Vector3 &machine)
{
    // Same inversion as Inverse, applied without building the inverse frame.
    return frame.rotation.transpose() * (machine - frame.origin);
}

Vector3 DirectionToFrame(const Frame &frame, const Vector3 &machine)
{
    // Directions drop the origin; only the rotation applies.
    return frame.rotation.transpose() * machine;
}

Plane ToFrame(const Frame &frame, const Plane &plane)
{
    return {ToFrame(frame, plane.point), DirectionToFrame(frame, plane.normal)};
}

Line ToFrame(const Frame &frame, const Line &line)
{
    return {ToFrame(frame, line.point), DirectionToFrame(frame, line.direction), line.length};
}

Circle ToFrame(const Frame &frame, const Circle &circle)
{
    return {ToFrame(frame, circle.centre), DirectionToFrame(frame, circle.normal), circle.radius};
}

Sphere ToFrame(const Frame &frame, const Sphere &sphere)
{
    // A sphere has no direction, so only its centre moves.
    return {ToFrame(frame, sphere.centre), sphere.radius};
}

Cylinder ToFrame(const Frame &frame, const Cylinder &cylinder)
{
    return {ToFrame(frame, cylinder.point), DirectionToFrame(frame, cylinder.axis), cylinder.radius,
            cylinder.length};
}

Cone ToFrame(const Frame &frame, const Cone &cone)
{
    // Copying first keeps radius, halfAngle and length, which a rigid motion does not change.
    Cone c = cone;
    c.point = ToFrame(frame, cone.point);
    c.axis = DirectionToFrame(frame, cone.axis);
    return c;
}

Ellipse ToFrame(const Frame &frame, const Ellipse &ellipse)
{
    Ellipse e = ellipse;
    e.centre = ToFrame(frame, ellipse.centre);
    e.normal = DirectionToFrame(frame, ellipse.normal);
    // The major axis is rotated too, so it stays perpendicular to the converted normal.
    e.majorAxis = DirectionToFrame(frame, ellipse.majorAxis);
    return e;
}

Slot ToFrame(const Frame &frame, const Slot &slot)
{
    Slot s = slot;
    s.centre = ToFrame(frame, slot.centre);
    s.normal = DirectionToFrame(frame, slot.normal);
    s.axis = DirectionToFrame(frame, slot.axis);
    return s;
}

} // namespace korvel::metrology
