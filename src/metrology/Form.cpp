// Minimum-zone form (ISO 1101 zones; the Chebyshev fit as in Carr and Ferreira 1995, "Verification
// of form tolerances", Computer-Aided Design 27(11)): linear programmes about the current
// reference, iterated with exact distances, starting from the Gaussian fit.

#include "metrology/Form.h"

#include "metrology/Chebyshev.h"
#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <algorithm>
#include <cmath>

namespace korvel::metrology {

using namespace detail;

namespace {

// The width of the zone holding all residuals: residuals -0.2, 0.1 and 0.3 give 0.5.
double Range(const VectorX &r)
{
    return r.maxCoeff() - r.minCoeff();
}

// Iterates the linearised minimax programme. The model gives exact residuals at a state, the
// Jacobian of the residuals for the parameters that change the zone (the size is the free
// offset of the programme) and the step. A step is taken only when the exact zone shrinks,
// halving it up to eight times, so the zone never grows.
template<class Model, class State>
FormResult MinimumZone(const Model &model, State &state, double gaussianRange)
{
    // K counts the parameters that move the zone; column K of the programme is the shared offset.
    constexpr int K = Model::K;
    VectorX r = model.Residuals(state);
    double zone = Range(r);
    int iterations = 0;
    std::vector<Eigen::Index> basis; // each programme starts from the last one's basis
    // The programme's matrix: the Jacobian, then the zone's column; and its right-hand side.
    MatrixX A(r.size(), K + 1);
    // This column of -1 is the offset shared by every row; model.Jacobian fills only the first K
    // columns and never overwrites it.
    A.col(K).setConstant(-1);
    VectorX b(r.size());
    // At most 60 programmes are solved; a zero zone, with the points exactly on the feature, stops
    // at once.
    for (; iterations < 60 && zone > 0; ++iterations) {
        model.Jacobian(state, A);
        // The right-hand side is -r, so the programme seeks changes that bring the current
        // residuals inside the tightest band.
        b = -r;
        ChebyshevSolution s = SolveChebyshev(A, b, basis);
        // Reusing the basis warm-starts the next programme.
        basis = std::move(s.basis);
        // Stops when twice the programme's deviation does not undercut the current zone by more
        // than 1e-13 relative (absolute below 1): the linear model then predicts no useful shrink.
        // The negated test also stops on NaN.
        if (!(zone - 2 * s.deviation > 1e-13 * std::max(1.0, zone)))
            break;
        VectorX delta = s.x.head(K);
        bool accepted = false;
        double previous = zone;
        // Tries delta, delta / 2, down to delta / 128. A non-finite trial skips to the next
        // halving through the loop increment.
        for (int halving = 0; halving < 8 && !accepted; ++halving, delta /= 2) {
            State trial = model.Step(state, delta);
            const VectorX rt = model.Residuals(trial);
            if (!rt.allFinite())
                continue;
            const double trialZone = Range(rt);
            if (trialZone < zone) {
                state = trial;
                r = rt;
                zone = trialZone;
                accepted = true;
            }
        }
        // Stops when no halving shrank the zone or the gain is within 1e-14 relative.
        if (!accepted || previous - zone <= 1e-14 * std::max(1.0, previous))
            break;
    }
    FormResult result;
    result.minimumZone = zone;
    // Clamped so the reported Gaussian range is never below the minimum zone.
    result.gaussianRange = std::max(gaussianRange, zone);
    // Counts the passes that ended in an accepted step large enough to continue; the pass that
    // stops is not counted.
    result.iterations = iterations;
    return result;
}

// A line in the plane's 2D coordinates: residual (p - c) . n(angle).
struct LineState
{
    Vector2 centre;
    double angle;
};
// Only the angle varies (K = 1); the line's offset along its normal is the programme's free
// column, so centre stays fixed. The model holds a reference to the points.
struct LineModel
{
    static constexpr int K = 1;
    const std::vector<Vector2> &points;
    static Vector2 Direction(double a) { return {std::cos(a), std::sin(a)}; }
    static Vector2 Normal(double a) { return {-std::sin(a), std::cos(a)}; }
    VectorX Residuals(const LineState &s) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        const Vector2 n = Normal(s.angle);
        for (std::size_t i = 0; i < points.size(); ++i)
            r(static_cast<Eigen::Index>(i)) = (points[i] - s.centre).dot(n);
        return r;
    }
    // Fills the first K columns of J.
    void Jacobian(const LineState &s, MatrixX &J) const
    {
        // The derivative of Normal(a) is -Direction(a), so the derivative of (p - c) . n by the
        // angle is -(p - c) . d.
        const Vector2 d = Direction(s.angle);
        for (std::size_t i = 0; i < points.size(); ++i)
            J(static_cast<Eigen::Index>(i), 0) = -(points[i] - s.centre).dot(d);
    }
    LineState Step(const LineState &s, const VectorX &d) const
    {
        // The centre is never moved; shifts across the line are left to the zone's offset.
        return {s.centre, s.angle + d(0)};
    }
};

struct PlaneState
{
    Vector3 point;
    Vector3 normal;
};
// The point stays fixed and the normal tilts in its tangent basis (K = 2); the plane's offset is
// the free column.
struct PlaneModel
{
    static constexpr int K = 2;
    std::span<const Vector3> points;
    VectorX Residuals(const PlaneState &s) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            r(static_cast<Eigen::Index>(i)) = (points[i] - s.point).dot(s.normal);
        return r;
    }
    // Fills the first K columns of J.
    void Jacobian(const PlaneState &s, MatrixX &J) const
    {
        Vector3 u, v;
        // The basis is rebuilt from the current normal each time, so Jacobian and Step must both
        // use the same PlaneBasis for the columns to match the step.
        PlaneBasis(s.normal, u, v);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector3 d = points[i] - s.point;
            // Tilting the normal by u * d0 changes the residual by d . u * d0, which gives these
            // two columns.
            J(static_cast<Eigen::Index>(i), 0) = d.dot(u);
            J(static_cast<Eigen::Index>(i), 1) = d.dot(v);
        }
    }
    PlaneState Step(const PlaneState &s, const VectorX &d) const
    {
        Vector3 u, v;
        PlaneBasis(s.normal, u, v);
        // Renormalising after the tangent step keeps a unit normal, which Residuals needs for true
        // distances.
        return {s.point, (s.normal + u * d(0) + v * d(1)).normalized()};
    }
};

// Circles (2D) and spheres (3D): residual |p - c| - r, the zone independent of r.
template<int D>
struct RoundModel
{
    // Only the centre moves (K = D). The radius is the free column, so the residuals are plain
    // distances and the zone is their range.
    static constexpr int K = D;
    using Point = Eigen::Matrix<double, D, 1>;
    const std::vector<Point> &points;
    VectorX Residuals(const Point &c) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            r(static_cast<Eigen::Index>(i)) = (points[i] - c).norm();
        return r;
    }
    // Fills the first K columns of J.
    void Jacobian(const Point &c, MatrixX &J) const
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point d = points[i] - c;
            const double rho = d.norm();
            // A point exactly at the centre gets a zero row instead of a division by zero.
            const Point e = rho > 0 ? Point(-d / rho) : Point::Zero();
            J.row(static_cast<Eigen::Index>(i)).head<D>() = e.transpose();
        }
    }
    Point Step(const Point &c, const VectorX &d) const { return c + d.head<D>(); }
};

// Cylinders about the centroid: the axis' point moves across the axis, the axis tilts.
struct CylinderState
{
    Vector3 point; // relative to the centroid
    Vector3 axis;
};
// K = 4: two shifts of the axis' point across the axis and two tilts of the axis, with the radius
// as the free column. The model holds a reference to centroid-relative points.
struct CylinderModel
{
    static constexpr int K = 4;
    const std::vector<Vector3> &points; // relative to the centroid
    VectorX Residuals(const CylinderState &s) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector3 q = points[i] - s.point;
            r(static_cast<Eigen::Index>(i)) = (q - s.axis * q.dot(s.axis)).norm();
        }
        return r;
    }
    // Fills the first K columns of J.
    void Jacobian(const CylinderState &s, MatrixX &J) const
    {
        Vector3 u, v;
        PlaneBasis(s.axis, u, v);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector3 q = points[i] - s.point;
            const double x = q.dot(u), y = q.dot(v), z = q.dot(s.axis);
            // rho is the radial distance in the axis' cross-section. Tilting by d2 or d3 moves the
            // axis at height z by z times the tilt, hence the columns -ex z and -ey z.
            const double rho = std::hypot(x, y);
            const double ex = rho > 0 ? x / rho : 0, ey = rho > 0 ? y / rho : 0;
            J.row(static_cast<Eigen::Index>(i)).head<4>() << -ex, -ey, -ex * z, -ey * z;
        }
    }
    CylinderState Step(const CylinderState &s, const VectorX &d) const
    {
        Vector3 u, v;
        PlaneBasis(s.axis, u, v);
        CylinderState t;
        t.axis = (s.axis + u * d(2) + v * d(3)).normalized();
        t.point = s.point + u * d(0) + v * d(1);
        // Removing the axial component keeps the point on the plane through the centroid
        // perpendicular to the axis, so it cannot drift along the axis between steps.
        t.point -= t.axis * t.point.dot(t.axis);
        return t;
    }
};

} // namespace

FormResult Straightness(std::span<const Vector3> points, const Plane &workingPlane, Line *zoneLine)
{
    // The least-squares line in the working plane is fitted first and used as the start.
    return Straightness(points, workingPlane, FitLineInPlane(points, workingPlane), zoneLine);
}

FormResult Straightness(std::span<const Vector3> points, const Plane &workingPlane,
                        const FitResult<Line> &gauss, Line *zoneLine)
{
    const PlaneCoordinates c = InPlane(points, workingPlane);
    const Vector3 d3 = gauss.feature.direction;
    const Vector3 p3 = gauss.feature.point - c.origin;
    // The start is the Gaussian line's point and direction in 2D plane coordinates; the
    // direction's out-of-plane part is dropped by these projections.
    LineState state {{p3.dot(c.u), p3.dot(c.v)}, std::atan2(d3.dot(c.v), d3.dot(c.u))};
    const LineModel model {c.points};
    FormResult result = MinimumZone(model, state, gauss.statistics.Range());
    if (zoneLine) {
        const VectorX r = model.Residuals(state);
        // The zone's centre line is shifted by the mean of the largest and smallest residual:
        // residuals in [-0.1, 0.3] move it 0.1 along the normal.
        const Vector2 mid
            = state.centre + LineModel::Normal(state.angle) * ((r.maxCoeff() + r.minCoeff()) / 2);
        const Vector2 d = LineModel::Direction(state.angle);
        zoneLine->point = c.origin + c.u * mid.x() + c.v * mid.y();
        zoneLine->direction = (c.u * d.x() + c.v * d.y()).normalized();
        // The length is copied from the Gaussian line because the zone fit does not change it.
        zoneLine->length = gauss.feature.length;
    }
    return result;
}

FormResult Flatness(std::span<const Vector3> points, Plane *zonePlane)
{
    return Flatness(points, FitPlane(points), zonePlane);
}

FormResult Flatness(std::span<const Vector3> points, const FitResult<Plane> &gauss,
                    Plane *zonePlane)
{
    // The start is the Gaussian plane. Only the normal changes during the iteration, so the zone
    // plane's point is shifted afterwards.
    PlaneState state {gauss.feature.point, gauss.feature.normal};
    const PlaneModel model {points};
    FormResult result = MinimumZone(model, state, gauss.statistics.Range());
    if (zonePlane) {
        const VectorX r = model.Residuals(state);
        zonePlane->normal = state.normal;
        // Shifts the point to the mid-plane between the extreme residuals.
        zonePlane->point = state.point + state.normal * ((r.maxCoeff() + r.minCoeff()) / 2);
    }
    return result;
}

FormResult RoundnessInPlane(std::span<const Vector3> points, const Plane &plane, Circle *zoneCircle)
{
    return RoundnessInPlane(points, plane, FitCircleInPlane(points, plane), zoneCircle);
}

FormResult RoundnessInPlane(std::span<const Vector3> points, const Plane &plane,
                            const FitResult<Circle> &gauss, Circle *zoneCircle)
{
    // The zone is computed in the given plane's coordinates, and the Gaussian centre is projected
    // into them.
    const PlaneCoordinates c = InPlane(points, plane);
    const Vector3 g = gauss.feature.centre - c.origin;
    Vector2 centre(g.dot(c.u), g.dot(c.v));
    const RoundModel<2> model {c.points};
    FormResult result = MinimumZone(model, centre, gauss.statistics.Range());
    if (zoneCircle) {
        const VectorX r = model.Residuals(centre);
        zoneCircle->centre = c.origin + c.u * centre.x() + c.v * centre.y();
        zoneCircle->normal = c.normal;
        // The radius is the mid of the smallest and largest distance: 9.9 and 10.1 give 10.
        zoneCircle->radius = (r.maxCoeff() + r.minCoeff()) / 2;
    }
    return result;
}

FormResult Roundness(std::span<const Vector3> points, Circle *zoneCircle)
{
    // Points are checked before the least-squares plane is fitted to supply the plane.
    CheckPoints(points, 3);
    return RoundnessInPlane(points, FitPlane(points).feature, zoneCircle);
}

FormResult Sphericity(std::span<const Vector3> points, Sphere *zoneSphere)
{
    return Sphericity(points, FitSphere(points), zoneSphere);
}

FormResult Sphericity(std::span<const Vector3> points, const FitResult<Sphere> &gauss,
                      Sphere *zoneSphere)
{
    // Centring on the centroid keeps the 3D centre small for far-away data. local must outlive
    // model, which holds a reference to it.
    const Vector3 origin = Centroid(points);
    std::vector<Vector3> local;
    local.reserve(points.size());
    for (const auto &p : points)
        local.push_back(p - origin);
    Vector3 centre = gauss.feature.centre - origin;
    const RoundModel<3> model {local};
    FormResult result = MinimumZone(model, centre, gauss.statistics.Range());
    if (zoneSphere) {
        const VectorX r = model.Residuals(centre);
        zoneSphere->centre = origin + centre;
        zoneSphere->radius = (r.maxCoeff() + r.minCoeff()) / 2;
    }
    return result;
}

FormResult Cylindricity(std::span<const Vector3> points, Cylinder *zoneCylinder)
{
    return Cylindricity(points, FitCylinder(points), zoneCylinder);
}

FormResult Cylindricity(std::span<const Vector3> points, const FitResult<Cylinder> &gauss,
                        Cylinder *zoneCylinder)
{
    const Vector3 origin = Centroid(points);
    std::vector<Vector3> local;
    local.reserve(points.size());
    for (const auto &p : points)
        local.push_back(p - origin);
    CylinderState state {gauss.feature.point - origin, gauss.feature.axis};
    // Moves the Gaussian point to the axis' foot nearest the centroid, matching the form that Step
    // keeps.
    state.point -= state.axis * state.point.dot(state.axis);
    const CylinderModel model {local};
    FormResult result = MinimumZone(model, state, gauss.statistics.Range());
    if (zoneCylinder) {
        const VectorX r = model.Residuals(state);
        zoneCylinder->point = origin + state.point;
        zoneCylinder->axis = state.axis;
        zoneCylinder->radius = (r.maxCoeff() + r.minCoeff()) / 2;
        // The length is taken from the Gaussian cylinder; the zone fit does not change it.
        zoneCylinder->length = gauss.feature.length;
    }
    return result;
}

} // namespace korvel::metrology
