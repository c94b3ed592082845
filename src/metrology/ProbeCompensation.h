#pragma once

// Probe compensation: the fits see probe-centre points; the surface lies one tip radius further
// along the fitted surface normal, on the material side (the side the probe moved towards).
// Compensation happens after the fit, so it follows the fitted normal, not the approach
// vector (ISO 10360-2 practice; Shakarji 1998 fits the centres and offsets the result).

#include "metrology/FitResult.h"
#include "metrology/Geometry.h"

#include <span>
#include <vector>

namespace korvel::metrology {

// Where the material is relative to the fitted feature.
enum class MaterialSide {
    FromApproach, // from the touches' approach vectors (5407 when none carries one)
    Outward, // away from the centre or axis (a hole, a bore); a plane: on the normal's side
    Inward, // towards the centre or axis (a boss, a shaft); a plane: against the normal
};

// The plane moved by tipRadius along the normal towards the material. FromApproach: the side
// the mean approach vector points to.
Plane Compensate(const Plane &plane, std::span<const Touch> touches, double tipRadius,
                 MaterialSide side = MaterialSide::FromApproach);
// Round features: the radius grows by tipRadius for a hole (Outward), shrinks for a boss
// (Inward); FromApproach decides by whether the approach vectors point away from the axis
// (hole) or towards it. 5407 when the radius of a boss would not stay positive.
Circle Compensate(const Circle &circle, std::span<const Touch> touches, double tipRadius,
                  MaterialSide side = MaterialSide::FromApproach);
Sphere Compensate(const Sphere &sphere, std::span<const Touch> touches, double tipRadius,
                  MaterialSide side = MaterialSide::FromApproach);
Cylinder Compensate(const Cylinder &cylinder, std::span<const Touch> touches, double tipRadius,
                    MaterialSide side = MaterialSide::FromApproach);
Cone Compensate(const Cone &cone, std::span<const Touch> touches, double tipRadius,
                MaterialSide side = MaterialSide::FromApproach);
Ellipse Compensate(const Ellipse &ellipse, std::span<const Touch> touches, double tipRadius,
                   MaterialSide side = MaterialSide::FromApproach);
Slot Compensate(const Slot &slot, std::span<const Touch> touches, double tipRadius,
                MaterialSide side = MaterialSide::FromApproach);
// A line in a plane (an edge touched from one side): moved in the plane along its normal
// towards the material.
Line Compensate(const Line &line, const Plane &workingPlane, std::span<const Touch> touches,
                double tipRadius, MaterialSide side = MaterialSide::FromApproach);

// The surface points: each probe centre moved by tipRadius along the feature's normal at it
// towards the material. side must be Outward or Inward here (see Side below).
std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Plane &plane,
                                   double tipRadius, MaterialSide side);
std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Vector3 &centre,
                                   double tipRadius, MaterialSide side);
std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Line &axis,
                                   double tipRadius, MaterialSide side);

// FromApproach resolved: Outward when the approach vectors point mostly along the outward
// normals (for a plane, the normal), Inward when against; other sides returned as given.
// 5407 when FromApproach and no touch carries an approach vector.
MaterialSide Side(std::span<const Touch> touches, const Plane &plane, MaterialSide side);
MaterialSide Side(std::span<const Touch> touches, const Vector3 &centre, MaterialSide side);
MaterialSide Side(std::span<const Touch> touches, const Line &axis, MaterialSide side);

} // namespace korvel::metrology
