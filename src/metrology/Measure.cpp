/*
 * Turns a set of touches into one measured feature: it takes the probe centres, checks them and
 * the tip radius, then dispatches on kind to the matching fit. Form is computed only for plane,
 * sphere, cylinder, circle and a line with a working plane, always from the uncompensated points
 * and Gaussian fit and before tip compensation moves the feature. Statistics always describe the
 * uncompensated fit. FitKindName and FitKindFromName depend on kFitKindNames following the order
 * of FitKind.
 */
#include "metrology/Measure.h"

#include "metrology/Fit.h"
#include "metrology/MetrologyError.h"

#include <array>
#include <cctype>

namespace korvel::metrology {

namespace {

// ORDER FIT
constexpr std::array<const char *, kFitKindCount> kFitKindNames = {
    "point", "line", "plane", "circle", "sphere", "cylinder", "cone", "ellipse", "slot",
};

// Called after compensation has overwritten fit.feature, so the stored feature is the compensated
// one while the statistics stay those of the fit.
template<class F>
void Take(Measured &m, FitResult<F> &&fit)
{
    m.feature = fit.feature;
    m.statistics = std::move(fit.statistics);
}

} // namespace

const char *FitKindName(FitKind kind)
{
    // The enumerator value is the table index, so kind must be one of the nine enumerators.
    return kFitKindNames[static_cast<std::size_t>(kind)];
}

std::optional<FitKind> FitKindFromName(std::string_view name)
{
    // Case-insensitive linear search: "Cylinder" has the same length as "cylinder", matches after
    // lowering, and returns the kind at index 5.
    for (std::size_t i = 0; i < kFitKindNames.size(); ++i) {
        const std::string_view candidate = kFitKindNames[i];
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[k])) == candidate[k];
        if (same)
            return static_cast<FitKind>(i);
    }
    return std::nullopt;
}

Measured Measure(FitKind kind, std::span<const Touch> touches, const MeasureOptions &options)
{
    std::vector<Vector3> points;
    points.reserve(touches.size());
    for (const auto &t : touches)
        points.push_back(t.position);
    CheckPoints(points, 1);
    // The finiteness test comes first because NaN < 0 is false and a NaN radius would otherwise
    // pass the negative check.
    if (!std::isfinite(options.tipRadius))
        Raise(MetrologyError::NotFinite, "tip radius");
    if (options.tipRadius < 0)
        Raise(MetrologyError::BadArgument, "a negative tip radius");
    const double r = options.tipRadius;
    // A zero radius leaves every feature exactly as fitted.
    const bool compensate = r > 0;
    const auto &plane = options.workingPlane;

    Measured m;
    m.kind = kind;
    switch (kind) {
    case FitKind::Point: {
        auto fit = FitPoint(points);
        Vector3 p = fit.feature;
        if (compensate) {
            // A single touch: the surface lies along the approach vector.
            Vector3 approach = Vector3::Zero();
            // Approaches of all touches are summed; a zero sum, from missing or cancelling
            // approaches, cannot give a direction and raises.
            for (const auto &t : touches)
                approach += t.approach;
            if (!(approach.norm() > 0))
                Raise(MetrologyError::BadArgument,
                      "a point needs its approach vector to be compensated");
            // The surface lies one radius beyond the centre in the direction of travel: centre (0,
            // 0, 5), approach (0, 0, -1), r = 1 gives (0, 0, 4).
            p += approach.normalized() * r;
        }
        m.feature = p;
        m.statistics = std::move(fit.statistics);
        break;
    }
    case FitKind::Line: {
        auto fit = plane ? FitLineInPlane(points, *plane) : FitLine(points);
        // Straightness needs the working plane, so a line in space gets no form even when
        // minimumZone is set.
        if (options.minimumZone && plane)
            m.form = Straightness(points, *plane, fit);
        Line line = fit.feature;
        if (compensate) {
            if (plane) {
                line = Compensate(line, *plane, touches, r, options.side);
            } else {
                // A line in space moves along the mean approach, across the line.
                Vector3 approach = Vector3::Zero();
                for (const auto &t : touches)
                    approach += t.approach;
                // Only the component across the line moves it; approach (1, 0, -1) with direction
                // (1, 0, 0) leaves (0, 0, -1).
                approach -= line.direction * approach.dot(line.direction);
                if (!(approach.norm() > 0))
                    Raise(MetrologyError::BadArgument,
                          "a line in space needs approach vectors or a working plane to be "
                          "compensated");
                line.point += approach.normalized() * r;
            }
        }
        m.feature = line;
        m.statistics = std::move(fit.statistics);
        break;
    }
    case FitKind::Plane: {
        auto fit = FitPlane(points);
        if (options.minimumZone)
            m.form = Flatness(points, fit);
        // Flatness above has already used the uncompensated points and fit, so compensating here
        // does not affect the form.
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    case FitKind::Circle: {
        auto fit = plane ? FitCircleInPlane(points, *plane) : FitCircle(points);
        if (options.minimumZone)
            m.form = plane ? RoundnessInPlane(points, *plane, fit) : Roundness(points);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    case FitKind::Sphere: {
        auto fit = FitSphere(points);
        if (options.minimumZone)
            m.form = Sphericity(points, fit);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    case FitKind::Cylinder: {
        auto fit = FitCylinder(points, options.axisHint);
        if (options.minimumZone)
            m.form = Cylindricity(points, fit);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    // Cone, ellipse and slot never get a form; m.form stays empty whatever minimumZone says.
    case FitKind::Cone: {
        auto fit = FitCone(points, options.axisHint);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    case FitKind::Ellipse: {
        auto fit = plane ? FitEllipseInPlane(points, *plane) : FitEllipse(points);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    case FitKind::Slot: {
        auto fit = plane ? FitSlotInPlane(points, *plane) : FitSlot(points);
        if (compensate)
            fit.feature = Compensate(fit.feature, touches, r, options.side);
        Take(m, std::move(fit));
        break;
    }
    // Reached by values cast into FitKind outside its enumerators.
    default:
        Raise(MetrologyError::UnknownKind);
    }
    return m;
}

} // namespace korvel::metrology
