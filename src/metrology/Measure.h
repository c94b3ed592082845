#pragma once

// One entry point for a measured feature: fit the probe centres, compensate by the tip radius,
// give the Gaussian statistics and, when asked, the minimum-zone form. What the controller and
// `korvel fit` call.

#include "metrology/FitResult.h"
#include "metrology/Form.h"
#include "metrology/Geometry.h"
#include "metrology/ProbeCompensation.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace korvel::metrology {

// ORDER FIT: keep kFitKindNames in Measure.cpp in this order.
enum class FitKind {
    Point,
    Line, // in the working plane when one is given, else in space
    Plane,
    Circle, // in the working plane when one is given, else in its least-squares plane
    Sphere,
    Cylinder,
    Cone,
    Ellipse,
    Slot,
};
inline constexpr int kFitKindCount = 9;

// The lower-case name ("plane", "circle", ...); the kind of a name, ignoring case.
const char *FitKindName(FitKind kind);
std::optional<FitKind> FitKindFromName(std::string_view name);

struct MeasureOptions
{
    double tipRadius = 0; // 0: no compensation
    MaterialSide side = MaterialSide::FromApproach;
    std::optional<Plane> workingPlane; // lines, circles, ellipses, slots in this plane
    std::optional<Vector3> axisHint; // cylinders and cones
    bool minimumZone = false; // also compute the minimum-zone form where one is defined
};

using Feature = std::variant<Vector3, Line, Plane, Circle, Sphere, Cylinder, Cone, Ellipse, Slot>;

struct Measured
{
    FitKind kind = FitKind::Point;
    Feature feature; // compensated when tipRadius > 0
    FitStatistics statistics; // of the probe centres against the uncompensated fit
    std::optional<FormResult> form; // minimum zone, when asked and defined for the kind
};

// Fits touches as kind. Errors as the fits (5400 .. 5410).
Measured Measure(FitKind kind, std::span<const Touch> touches, const MeasureOptions &options = {});

} // namespace korvel::metrology
