#pragma once

#include "automation/Variant.h"
#include "machine/Vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel::controller {

using machine::Vec3;

// A feature as the controller knows it. The geometry follows the element order of
// monitor event 17 without the label: position (x, y, z), a direction (i, j, k: normal, axis
// times length or line direction times length), two sizes and a second direction (u, v, w:
// the long axis of a slot or the major axis of an ellipse). Lengths in millimetres.
struct Feature
{
    std::string name; // upper case
    int16_t type = 0; // feature type code (1 point, 2 plane, 3 line, 4-6 circle, ...)
    Vec3 position;
    Vec3 direction;
    double size1 = 0; // diameter, cone angle, ellipse major axis, slot width
    double size2 = 0; // ellipse minor axis
    Vec3 second;
    // The form measured (flatness, straightness, roundness, ...; mm), when the feature has one.
    bool hasForm = false;
    double form = 0;
};

// The geometry kinds that event 17 knows for a type code (the type code itself for 1 to 28).
bool IsKnownFeatureType(int16_t type);

// A feature from the thirteen numbers of a feature command (x, y, z, i, j, k, size1, size2,
// u, v, w; missing numbers are 0).
Feature FeatureFromValues(const std::string &name, int16_t type, const std::vector<double> &values);
// The numbers of a feature command for a feature, in the same order (eleven values).
std::vector<double> FeatureValues(const Feature &feature);

// The same feature with small deterministic deviations: the same name and geometry always give
// the same result, so that a program run later reproduces what was taught. scale converts the
// deviations from millimetres (1 metric, 1/25.4 inch).
Feature WithDeviations(const Feature &nominal, double scale);

// The data of monitor event 17 for the feature.
Variant GeometryEventData(const Feature &feature);

// The feature moved by -origin and its lengths multiplied by scale (unit vectors stay as they
// are): machine millimetres to the current coordinates and units.
Feature Transformed(const Feature &feature, Vec3 origin, double scale);
// The reverse: current coordinates and units to machine millimetres.
Feature Untransformed(const Feature &feature, Vec3 origin, double scale);

// One reported characteristic: name, nominal, measured, tolerance (0 = none). A form has an
// upper tolerance only.
struct Characteristic
{
    std::string name;
    double nominal = 0;
    double measured = 0;
    double tolerance = 0;
    bool upperOnly = false;
};

// The name of the form characteristic of a feature type ("FLAT", "STR", "ROUND", "CYL", "SPH",
// "FORM"); "" for a type without form.
std::string FormName(int16_t type);

// The characteristics reported for a feature type (position, then its sizes, then its form when
// it was measured).
std::vector<Characteristic> Characteristics(const Feature &nominal, const Feature &measured,
                                            double scale);

// A number with "." and exactly the given decimals.
std::string FormatFixed(double value, int decimals);
// The shortest text of a number with "." ("0.5", "12", "-3.25").
std::string FormatShort(double value);

// The report lines "F|name|type" and "R|name|characteristic|nominal|measured|lower|upper".
// actualsOnly leaves nominal and tolerances empty.
std::vector<std::string> ReportLines(const Feature &nominal, const Feature &measured, double scale,
                                     int decimals, bool actualsOnly);

} // namespace korvel::controller
