#pragma once

#include "automation/Variant.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel::baseline {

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
double Length(Vec3 v);

// A feature as the simulated controller knows it. The geometry follows the element order of
// monitor event 17 without the label: position (x, y, z), a direction (i, j, k: normal, axis
// times length or line direction times length), two sizes and a second direction (u, v, w:
// the long axis of a slot or the major axis of an ellipse). Lengths in millimetres.
struct SimFeature
{
    std::string name; // upper case
    int16_t type = 0; // feature type code (1 point, 2 plane, 3 line, 4-6 circle, ...)
    Vec3 position;
    Vec3 direction;
    double size1 = 0; // diameter, cone angle, ellipse major axis, slot width
    double size2 = 0; // ellipse minor axis
    Vec3 second;
};

// The geometry kinds that event 17 knows for a type code (the type code itself for 1 to 28).
bool IsKnownFeatureType(int16_t type);

// A feature from the thirteen numbers of a feature command (x, y, z, i, j, k, size1, size2,
// u, v, w; missing numbers are 0).
SimFeature FeatureFromValues(const std::string &name, int16_t type,
                             const std::vector<double> &values);
// The numbers of a feature command for a feature, in the same order (eleven values).
std::vector<double> FeatureValues(const SimFeature &feature);

// The same feature with small deterministic deviations: the same name and geometry always give
// the same result, so that a program run later reproduces what was taught. scale converts the
// deviations from millimetres (1 metric, 1/25.4 inch).
SimFeature WithDeviations(const SimFeature &nominal, double scale);

// The data of monitor event 17 for the feature.
Variant GeometryEventData(const SimFeature &feature);

// The feature moved by -origin and its lengths multiplied by scale (unit vectors stay as they
// are): machine millimetres to the current coordinates and units.
SimFeature Transformed(const SimFeature &feature, Vec3 origin, double scale);
// The reverse: current coordinates and units to machine millimetres.
SimFeature Untransformed(const SimFeature &feature, Vec3 origin, double scale);

// One reported characteristic: name, nominal, measured, tolerance (0 = none).
struct Characteristic
{
    std::string name;
    double nominal = 0;
    double measured = 0;
    double tolerance = 0;
};

// The characteristics reported for a feature type (position, then its sizes).
std::vector<Characteristic> Characteristics(const SimFeature &nominal, const SimFeature &measured,
                                            double scale);

// A number with "." and exactly the given decimals.
std::string FormatFixed(double value, int decimals);
// The shortest text of a number with "." ("0.5", "12", "-3.25").
std::string FormatShort(double value);

// The report lines "F|name|type" and "R|name|characteristic|nominal|measured|lower|upper".
// actualsOnly leaves nominal and tolerances empty.
std::vector<std::string> ReportLines(const SimFeature &nominal, const SimFeature &measured,
                                     double scale, int decimals, bool actualsOnly);

} // namespace korvel::baseline
