#pragma once

// Form by minimum zone (Chebyshev): the narrowest zone of the ISO 1101 shape that contains all
// points, beside the Gaussian range (maximum - minimum residual of the least-squares fit).
// The zone is found by linear programmes linearised about the current reference feature
// (starting from the Gaussian fit), iterated until the zone stops shrinking; each programme is
// the discrete Chebyshev problem solved exactly by a revised simplex on its dual. The zone
// reported is measured with exact distances from the final reference, so it always contains
// every point and is never larger than the Gaussian range.

#include "metrology/FitResult.h"
#include "metrology/Geometry.h"

#include <span>

namespace korvel::metrology {

struct FormResult
{
    double minimumZone = 0; // width of the minimum zone (mm); radial for round features
    double gaussianRange = 0; // maximum - minimum residual of the least-squares fit
    int iterations = 0; // linearised programmes solved
};

// Each form starts from the least-squares fit of the points; the overloads that take it are for
// callers that have fitted the points already (it must be the fit of the same points).

// ISO 1101 straightness of a line in a plane: two parallel lines in the working plane. The
// reference line of the zone in line.
FormResult Straightness(std::span<const Vector3> points, const Plane &workingPlane,
                        Line *zoneLine = nullptr);
FormResult Straightness(std::span<const Vector3> points, const Plane &workingPlane,
                        const FitResult<Line> &gaussian, Line *zoneLine = nullptr);
// ISO 1101 flatness: two parallel planes.
FormResult Flatness(std::span<const Vector3> points, Plane *zonePlane = nullptr);
FormResult Flatness(std::span<const Vector3> points, const FitResult<Plane> &gaussian,
                    Plane *zonePlane = nullptr);
// ISO 1101 roundness in a plane: two concentric circles in the plane of the points (their
// least-squares plane, or the given one).
FormResult Roundness(std::span<const Vector3> points, Circle *zoneCircle = nullptr);
FormResult RoundnessInPlane(std::span<const Vector3> points, const Plane &plane,
                            Circle *zoneCircle = nullptr);
FormResult RoundnessInPlane(std::span<const Vector3> points, const Plane &plane,
                            const FitResult<Circle> &gaussian, Circle *zoneCircle = nullptr);
// ISO 1101 cylindricity: two coaxial cylinders.
FormResult Cylindricity(std::span<const Vector3> points, Cylinder *zoneCylinder = nullptr);
FormResult Cylindricity(std::span<const Vector3> points, const FitResult<Cylinder> &gaussian,
                        Cylinder *zoneCylinder = nullptr);
// Sphericity: two concentric spheres (ISO 12181-style minimum zone on a sphere).
FormResult Sphericity(std::span<const Vector3> points, Sphere *zoneSphere = nullptr);
FormResult Sphericity(std::span<const Vector3> points, const FitResult<Sphere> &gaussian,
                      Sphere *zoneSphere = nullptr);

} // namespace korvel::metrology
