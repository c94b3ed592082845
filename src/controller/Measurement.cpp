/*
 * Fits a measured feature to probe touches. The type's layout maps to a metrology fit kind, which
 * sets the minimum number of touches; FitFeature checks kind and count, converts the touches, sets
 * fit options per kind, runs metrology::Measure and copies the fitted geometry into a copy of the
 * nominal. Fitted directions are turned to the nominal's sense and, where the nominal vector
 * carries a length, given that length. Failures return ok false with a resource message in error.
 */
#include "controller/Measurement.h"

#include "automation/FeatureKind.h"
#include "automation/NumberedError.h"
#include "metrology/Construct.h"
#include "metrology/Measure.h"
#include "services/StringRes.h"

#include <cmath>
#include <variant>

namespace korvel::controller {

namespace {

using metrology::Vector3;

Vector3 E(Vec3 v)
{
    return {v.x, v.y, v.z};
}

Vec3 V(const Vector3 &v)
{
    return {v.x(), v.y(), v.z()};
}

// d turned to agree with the sense of reference (when it has one).
Vector3 Along(Vector3 d, Vec3 reference)
{
    // A reference of zero gives a dot of 0, so d is kept as it is.
    return d.dot(E(reference)) < 0 ? Vector3(-d) : d;
}

// Converts radians to degrees.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

std::optional<metrology::FitKind> KindOf(int16_t type)
{
    using K = metrology::FitKind;
    switch (FeatureKindOf(type).layout) {
    case GeometryLayout::Point:
        return K::Point;
    case GeometryLayout::Plane:
        return K::Plane;
    case GeometryLayout::Line:
        return K::Line;
    case GeometryLayout::Circle:
        return K::Circle;
    case GeometryLayout::Sphere:
        return K::Sphere;
    case GeometryLayout::Cylinder:
        return K::Cylinder;
    case GeometryLayout::Cone:
        return K::Cone;
    case GeometryLayout::Ellipse:
        return K::Ellipse;
    case GeometryLayout::Slot:
    case GeometryLayout::SlotSkip9:
        return K::Slot;
    default:
        return std::nullopt;
    }
}

} // namespace

int MinimumTouches(int16_t type)
{
    using K = metrology::FitKind;
    // Types without a fit kind need 0 touches, which FitFeature treats as unsupported.
    const auto kind = KindOf(type);
    if (!kind)
        return 0;
    switch (*kind) {
    case K::Point:
        return 1;
    case K::Line:
        return 2;
    case K::Plane:
    case K::Circle:
        return 3;
    case K::Sphere:
        return 4;
    case K::Cylinder:
    case K::Ellipse:
        return 5;
    case K::Cone:
    case K::Slot:
        return 6;
    }
    return 0;
}

FitOutcome FitFeature(const Feature &nominal, const std::vector<Touch> &touches, double tipRadius,
                      Vec3 workPlaneNormal)
{
    FitOutcome outcome;
    const auto kind = KindOf(nominal.type);
    const int needed = MinimumTouches(nominal.type);
    // Resource 46040 reports an unsupported type with the feature name and type code.
    if (!kind || needed == 0) {
        outcome.error = GetResStringFormat(46040, nominal.name, std::to_string(nominal.type));
        return outcome;
    }
    // Resource 46039 reports the needed and the given touch counts.
    if (static_cast<int>(touches.size()) < needed) {
        outcome.error = GetResStringFormat(46039, nominal.name, std::to_string(needed),
                                           std::to_string(touches.size()));
        return outcome;
    }
    std::vector<metrology::Touch> points;
    points.reserve(touches.size());
    Vector3 centroid = Vector3::Zero();
    for (const Touch &touch : touches) {
        points.push_back({E(touch.centre), E(touch.approach)});
        centroid += E(touch.centre);
    }
    // The centroid is the point through which the working planes below pass; touches is not empty
    // here since needed is at least 1.
    centroid /= static_cast<double>(points.size());

    metrology::MeasureOptions options;
    options.tipRadius = tipRadius;
    using K = metrology::FitKind;
    if (*kind == K::Ellipse) {
        // the probe centres round an ellipse lie on its offset curve, which is no ellipse:
        // each point is compensated along its approach (the surface normal) before the fit
        for (metrology::Touch &touch : points)
            touch.position += touch.approach.normalized() * tipRadius;
        // The points are already compensated, so Measure must not offset them again.
        options.tipRadius = 0;
    }
    options.minimumZone = true;
    const Vec3 nominalAxis = Normalised(nominal.direction);
    // A line is fitted in a plane normal to the work plane normal; circles, ellipses and slots in
    // a plane normal to the nominal axis, both through the centroid.
    if (*kind == K::Line)
        options.workingPlane = metrology::Plane {centroid, E(Normalised(workPlaneNormal))};
    if (*kind == K::Circle || *kind == K::Ellipse || *kind == K::Slot)
        options.workingPlane = metrology::Plane {centroid, E(nominalAxis)};
    if (*kind == K::Cylinder || *kind == K::Cone)
        options.axisHint = E(nominalAxis);

    // Working on a copy keeps the name, type and every value the fit does not set.
    Feature f = nominal;
    f.form = 0;
    f.hasForm = false;
    try {
        const metrology::Measured measured = metrology::Measure(*kind, points, options);
        f.hasForm = *kind != K::Point;
        // Form is the minimum-zone value when Measure gives one, otherwise the range of the fit
        // statistics.
        f.form = measured.form ? measured.form->minimumZone : measured.statistics.Range();
        const Vector3 at = E(nominal.position);
        if (const auto *p = std::get_if<Vector3>(&measured.feature)) {
            f.position = V(*p);
            // A point has no form.
            f.hasForm = false;
        } else if (const auto *plane = std::get_if<metrology::Plane>(&measured.feature)) {
            // Projecting the nominal position puts the reported position on the fitted plane as
            // near to the nominal as possible.
            f.position = V(metrology::Project(at, *plane));
            f.direction = V(Along(plane->normal, nominal.direction));
        } else if (const auto *line = std::get_if<metrology::Line>(&measured.feature)) {
            f.position = V(metrology::Project(at, *line));
            // The line's direction takes the nominal's sense and the nominal vector's length.
            f.direction = V(Along(line->direction, nominal.direction) * Length(nominal.direction));
        } else if (const auto *circle = std::get_if<metrology::Circle>(&measured.feature)) {
            f.position = V(circle->centre);
            f.direction = V(Along(circle->normal, nominal.direction));
            f.size1 = 2 * circle->radius;
        } else if (const auto *sphere = std::get_if<metrology::Sphere>(&measured.feature)) {
            f.position = V(sphere->centre);
            f.size1 = 2 * sphere->radius;
        } else if (const auto *cylinder = std::get_if<metrology::Cylinder>(&measured.feature)) {
            const metrology::Line axis {cylinder->point, cylinder->axis, cylinder->length};
            // The cylinder's position is the nominal position projected onto its fitted axis.
            f.position = V(metrology::Project(at, axis));
            f.direction = V(Along(cylinder->axis, nominal.direction) * Length(nominal.direction));
            f.size1 = 2 * cylinder->radius;
        } else if (const auto *cone = std::get_if<metrology::Cone>(&measured.feature)) {
            f.position = V(cone->Apex());
            f.direction = V(Along(cone->axis, nominal.direction) * Length(nominal.direction));
            // The cone is placed at its apex and its size is the full angle in degrees.
            f.size1 = 2 * cone->halfAngle * kDegrees;
        } else if (const auto *ellipse = std::get_if<metrology::Ellipse>(&measured.feature)) {
            f.position = V(ellipse->centre);
            f.direction = V(Along(ellipse->normal, nominal.direction));
            f.size1 = 2 * ellipse->semiMajor;
            f.size2 = 2 * ellipse->semiMinor;
            // The ellipse's major axis keeps the nominal second vector's sense and length.
            f.second = V(Along(ellipse->majorAxis, nominal.second) * Length(nominal.second));
        } else if (const auto *slot = std::get_if<metrology::Slot>(&measured.feature)) {
            f.position = V(slot->centre);
            f.direction = V(Along(slot->normal, nominal.direction));
            f.size1 = slot->width;
            // The slot's second vector takes the measured slot length instead of the nominal one.
            f.second = V(Along(slot->axis, nominal.second) * slot->length);
        }
    } catch (const NumberedError &error) {
        // Only NumberedError is caught here and turned into resource 46041 with its description;
        // other exceptions pass to the caller.
        outcome.error = GetResStringFormat(46041, nominal.name, error.Description());
        return outcome;
    }
    outcome.ok = true;
    outcome.feature = f;
    return outcome;
}

} // namespace korvel::controller
