#pragma once

// Shared steps of the fits (not part of the library's interface): centring, the checks of the
// input, the 2D coordinates of points in a plane and the Levenberg-Marquardt driver.

#include "metrology/FitResult.h"
#include "metrology/Geometry.h"
#include "metrology/MetrologyError.h"

#include <Eigen/Dense>

#include <cmath>
#include <span>
#include <vector>

namespace korvel::metrology::detail {

using VectorX = Eigen::VectorXd;
using MatrixX = Eigen::MatrixXd;

// The centroid, computed in two passes so that far-away data keeps its digits.
Vector3 Centroid(std::span<const Vector3> points);

// The largest distance of a point from centre; 5402 when the points coincide.
double CheckSpread(std::span<const Vector3> points, const Vector3 &centre);

// Points relative to the centroid as the rows of a matrix.
Eigen::Matrix<double, Eigen::Dynamic, 3> Centred(std::span<const Vector3> points,
                                                 const Vector3 &centroid);

// The centroid and the scatter matrix about it, in one pass over the points shifted by the
// first point (so far-away data keeps its digits).
struct Moments
{
    Vector3 centroid;
    Matrix3 scatter;
};
Moments CentredMoments(std::span<const Vector3> points);

// The singular values (descending) and right singular vectors of the centred points, from the
// scatter matrix by a Jacobi SVD.
struct Principal
{
    Vector3 values;
    Matrix3 vectors; // columns
};
Principal PrincipalAxes(const Matrix3 &scatter);

// 2D coordinates (u, v) of the points in a plane with basis (u, v) about origin.
struct PlaneCoordinates
{
    Vector3 origin;
    Vector3 u;
    Vector3 v;
    Vector3 normal;
    std::vector<Vector2> points;
};
PlaneCoordinates InPlane(std::span<const Vector3> points, const Plane &plane);

// Raise 5401 unless every coefficient is finite.
template<class T>
void CheckFinite(const T &value, const char *what)
{
    if (!value.allFinite())
        Raise(MetrologyError::NotFinite, what);
}
inline void CheckFinite(double value, const char *what)
{
    if (!std::isfinite(value))
        Raise(MetrologyError::NotFinite, what);
}

// Kasa's algebraic circle through 2D points: centre and radius from the linear least squares
// of x^2 + y^2 = 2 a x + 2 b y + c. false when the system is singular (collinear points).
bool AlgebraicCircle(const std::vector<Vector2> &points, Vector2 &centre, double &radius);

// Levenberg-Marquardt (Marquardt 1963; More 1978 scaling by the diagonal of J^T J) over a local
// parametrisation. The model has K parameters; Cost(state) is the sum of squared residuals;
// Normal(state, A, g) accumulates A = J^T J and g = J^T r at the state in one pass over the
// points (no n x K Jacobian is stored) and returns the cost; Step(state, delta) moves the state;
// Small(delta) says the step is down to rounding. Returns the number of accepted steps; 5405
// when it cannot settle within maxIterations.
template<class Model, class State>
int LevenbergMarquardt(const Model &model, State &state, int maxIterations = 200)
{
    constexpr int K = Model::K;
    using MatrixK = Eigen::Matrix<double, K, K>;
    using VectorK = Eigen::Matrix<double, K, 1>;
    double lambda = 1e-4;
    int accepted = 0;
    MatrixK A;
    VectorK g;
    double cost = model.Normal(state, A, g);
    if (!std::isfinite(cost))
        Raise(MetrologyError::NoConvergence, "the start is not finite");
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        if (cost == 0)
            return accepted;
        bool stepped = false;
        bool tiny = false;
        while (lambda < 1e12) {
            MatrixK damped = A;
            damped.diagonal() += lambda * A.diagonal().cwiseMax(1e-30);
            const VectorK delta = damped.ldlt().solve(-g);
            if (!delta.allFinite()) {
                lambda *= 10;
                continue;
            }
            State trial = model.Step(state, delta);
            const double trialCost = model.Cost(trial);
            if (std::isfinite(trialCost) && trialCost <= cost) {
                tiny = model.Small(delta) || cost - trialCost <= 1e-15 * cost;
                state = trial;
                lambda = std::max(lambda / 10, 1e-12);
                stepped = true;
                ++accepted;
                break;
            }
            lambda *= 10;
        }
        // No step lowers the cost any more: the gradient vanishes to rounding.
        if (!stepped || tiny)
            return accepted;
        cost = model.Normal(state, A, g);
    }
    Raise(MetrologyError::NoConvergence);
}

// Fills a FitResult's statistics from residuals.
FitStatistics Statistics(std::vector<double> residuals, int iterations);

} // namespace korvel::metrology::detail
