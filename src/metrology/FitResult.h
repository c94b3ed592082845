#pragma once

// The result of a Gaussian (least-squares) fit: the feature and its residuals.

#include "metrology/Geometry.h"

#include <vector>

namespace korvel::metrology {

// Residuals are signed orthogonal distances from the fitted feature, in input order: along the
// normal for a plane, away from the axis or centre for circles, spheres, cylinders, cones,
// ellipses and slots (positive outside), the distance from the line (never negative) for a
// line in space, the signed in-plane distance for a line in a plane.
struct FitStatistics
{
    std::vector<double> residuals;
    double rms = 0; // sqrt(sum r^2 / n)
    double minimum = 0; // smallest residual
    double maximum = 0; // largest residual
    int iterations = 0; // Gauss-Newton / Levenberg-Marquardt steps; 0 for closed forms

    // maximum - minimum: the Gaussian form (range of the residuals).
    double Range() const { return maximum - minimum; }
};

template<class Feature>
struct FitResult
{
    Feature feature {};
    FitStatistics statistics;
};

// Fills rms, minimum and maximum from residuals.
void Summarise(FitStatistics &statistics);

} // namespace korvel::metrology
