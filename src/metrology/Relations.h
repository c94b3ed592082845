#pragma once

// Relations between features (distances and angles) and the ISO 1101 tolerances the controller
// evaluates (angularity, perpendicularity, parallelism, position, concentricity, circular and
// total runout), each checked against a signed tolerance band.

#include "metrology/Geometry.h"

#include <optional>
#include <span>

namespace korvel::metrology {

// A signed tolerance band about the nominal: in tolerance when lower <= actual - nominal <=
// upper. lower <= upper, else error 5407.
struct Tolerance
{
    double upper = 0;
    double lower = 0;
};

struct Evaluation
{
    double actual = 0;
    double nominal = 0;
    double deviation = 0; // actual - nominal
    double upper = 0;
    double lower = 0;
    double excess = 0; // how far outside the band (0 when inside)
    bool inTolerance = true;
};

// The actual value against nominal and band.
Evaluation Evaluate(double actual, double nominal, const Tolerance &tolerance);

// Distances (mm, never negative). Line-line is the distance of the closest points; a line or
// plane to a plane is measured from the first feature's point along the plane's normal (the
// controller's convention for parallel features).
double Distance(const Vector3 &a, const Vector3 &b);
double Distance(const Vector3 &point, const Line &line);
double Distance(const Vector3 &point, const Plane &plane);
double Distance(const Line &a, const Line &b);
double Distance(const Line &line, const Plane &plane);
double Distance(const Plane &a, const Plane &b);
// Signed distance from the plane (positive on its normal's side).
double SignedDistance(const Vector3 &point, const Plane &plane);

// Angles in radians between 0 and pi/2 (directions are taken without sense).
double Angle(const Line &a, const Line &b);
double Angle(const Line &line, const Plane &plane); // between the line and the plane itself
double Angle(const Plane &a, const Plane &b);
// Angle between two directions with sense, 0 to pi.
double AngleBetween(const Vector3 &a, const Vector3 &b);

// ISO 1101 orientation tolerances over a feature's surface points: the width of the narrowest
// pair of parallel planes at the required orientation to the datum that contains all points
// (a flat surface or the generator points of a line). angle is the nominal angle between the
// feature's surface and the datum (0 parallel, pi/2 perpendicular).
// Datum a plane: the zone planes make angle with it, free to turn about the datum normal.
double Angularity(std::span<const Vector3> points, const Plane &datum, double angle);
double Perpendicularity(std::span<const Vector3> points, const Plane &datum);
double Parallelism(std::span<const Vector3> points, const Plane &datum);
// Datum an axis (line): the zone planes make angle with the axis, free to turn about it.
double Angularity(std::span<const Vector3> points, const Line &datum, double angle);
double Perpendicularity(std::span<const Vector3> points, const Line &datum);
double Parallelism(std::span<const Vector3> points, const Line &datum);
// Orientation of an axis of given length against a datum (the axis' end points): the diameter
// of the cylindrical zone at the required orientation (axis to datum axis, axis to datum plane
// for perpendicularity) or the width along the datum normal (axis parallel to a datum plane).
double Perpendicularity(const Line &axis, const Plane &datum);
double Parallelism(const Line &axis, const Line &datum);
double Parallelism(const Line &axis, const Plane &datum);
double Angularity(const Line &axis, const Plane &datum, double angle);

// ISO 1101 / ISO 2692 position: twice the distance of actual from nominal (2D: in the working
// plane; 3D: spherical zone), against a diameter tolerance plus the MMC bonus when asked.
struct MaterialCondition
{
    double actualSize = 0; // measured diameter
    double mmcSize = 0; // the size at maximum material (smallest hole, largest boss)
    bool internal = true; // a hole (true) or a boss
};
struct PositionResult
{
    double position = 0; // diameter of the zone the actual centre needs
    double bonus = 0; // MMC bonus (0 without MMC or when the size violates MMC)
    double tolerance = 0; // the tolerance asked plus bonus
    Vector3 deviation = Vector3::Zero(); // actual - nominal (in the plane for 2D)
    bool inTolerance = true;
};
PositionResult Position2D(const Vector3 &actual, const Vector3 &nominal, const Plane &workingPlane,
                          double diameterTolerance,
                          std::optional<MaterialCondition> mmc = std::nullopt);
PositionResult Position3D(const Vector3 &actual, const Vector3 &nominal, double diameterTolerance,
                          std::optional<MaterialCondition> mmc = std::nullopt);

// ISO 1101 concentricity / coaxiality: twice the distance of the centre from the datum axis.
double Concentricity(const Vector3 &centre, const Line &datumAxis);
// Coaxiality of an axis of given length: twice the larger distance of its end points.
double Coaxiality(const Line &axis, const Line &datumAxis);

// ISO 1101 circular radial runout of one section: the range of the points' distances from the
// datum axis. Total radial runout: the same over every point of the surface. Axial runout of a
// face (circular or total): the range of the points' positions along the datum axis.
double CircularRunout(std::span<const Vector3> sectionPoints, const Line &datumAxis);
double TotalRunout(std::span<const Vector3> points, const Line &datumAxis);
double AxialRunout(std::span<const Vector3> points, const Line &datumAxis);

} // namespace korvel::metrology
