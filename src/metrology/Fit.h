#pragma once

// Gaussian (least-squares) fits of features to probe-surface points. Every fit centres the data
// first, so a part a metre from machine zero fits as exactly as one at the origin. Inputs with
// NaN or infinite coordinates, too few points or a degenerate spread raise a MetrologyError;
// an iterative fit that does not converge raises 5405.
//
// Minimum point counts: point 1, line 2, plane 3, circle 3, sphere 4, cylinder 5, cone 6,
// ellipse 5, slot 6.

#include "metrology/FitResult.h"
#include "metrology/Geometry.h"

#include <optional>
#include <span>

namespace korvel::metrology {

// The centroid; statistics are the distances from it.
FitResult<Vector3> FitPoint(std::span<const Vector3> points);

// Shakarji 1998 (NIST J. Res. 103(6)) §3.1: line in space by SVD of the centred points.
FitResult<Line> FitLine(std::span<const Vector3> points);

// Shakarji 1998 §3.1 in two dimensions: the line in the working plane; the points are projected
// onto the plane first, the line lies in it and residuals are signed (positive to the left of
// the direction, looking against the plane normal).
FitResult<Line> FitLineInPlane(std::span<const Vector3> points, const Plane &workingPlane);

// Shakarji 1998 §3.2: plane by SVD of the centred points; the normal is the singular vector of
// the smallest singular value, oriented with a non-negative component along the largest
// coordinate axis of that vector (so that +Z planes point up).
FitResult<Plane> FitPlane(std::span<const Vector3> points);

// Shakarji 1998 §3.4 (2D circle): the points projected onto the plane, an algebraic (Kasa)
// start refined by Gauss-Newton / Levenberg-Marquardt; the circle lies in the given plane.
FitResult<Circle> FitCircleInPlane(std::span<const Vector3> points, const Plane &plane);

// Shakarji 1998 §3.2 then §3.4: the least-squares plane of the points, then the circle in it.
// Residuals are the in-plane radial residuals.
FitResult<Circle> FitCircle(std::span<const Vector3> points);

// Shakarji 1998 §3.5: sphere, algebraic start refined by Levenberg-Marquardt.
FitResult<Sphere> FitSphere(std::span<const Vector3> points);

// Shakarji 1998 §3.6: cylinder, Levenberg-Marquardt from starts along the given axis (when
// known) and the principal directions of the points; the best converged start wins.
FitResult<Cylinder> FitCylinder(std::span<const Vector3> points,
                                std::optional<Vector3> axisHint = std::nullopt);

// Shakarji 1998 §3.7: cone, Levenberg-Marquardt as for the cylinder; the start's radius and
// half angle from a linear fit of the radial distance against the axial position.
FitResult<Cone> FitCone(std::span<const Vector3> points,
                        std::optional<Vector3> axisHint = std::nullopt);

// Ellipse in the given plane: algebraic start (Fitzgibbon, Pilu, Fisher 1999, direct ellipse
// fit, Halir-Flusser numerics) refined by Levenberg-Marquardt on the orthogonal distances
// (Ahn, Rauh, Warnecke 2001).
FitResult<Ellipse> FitEllipseInPlane(std::span<const Vector3> points, const Plane &plane);
// The least-squares plane of the points, then the ellipse in it.
FitResult<Ellipse> FitEllipse(std::span<const Vector3> points);

// Round-ended slot in the given plane: start from the principal axes of the points, refined by
// Levenberg-Marquardt on the orthogonal distances to the two lines and two half circles.
FitResult<Slot> FitSlotInPlane(std::span<const Vector3> points, const Plane &plane);
// The least-squares plane of the points, then the slot in it.
FitResult<Slot> FitSlot(std::span<const Vector3> points);

// Signed orthogonal distances of points from a feature, as the fits' residuals.
std::vector<double> Residuals(std::span<const Vector3> points, const Plane &plane);
std::vector<double> Residuals(std::span<const Vector3> points, const Line &line);
std::vector<double> Residuals(std::span<const Vector3> points, const Circle &circle);
std::vector<double> Residuals(std::span<const Vector3> points, const Sphere &sphere);
std::vector<double> Residuals(std::span<const Vector3> points, const Cylinder &cylinder);
std::vector<double> Residuals(std::span<const Vector3> points, const Cone &cone);
std::vector<double> Residuals(std::span<const Vector3> points, const Ellipse &ellipse);
std::vector<double> Residuals(std::span<const Vector3> points, const Slot &slot);

// Error 5401 when a point is NaN or infinite; 5400 when there are fewer than minimum.
void CheckPoints(std::span<const Vector3> points, std::size_t minimum);

} // namespace korvel::metrology
