#pragma once

// The discrete linear Chebyshev (minimax) problem: x minimising max_i |a_i . x - b_i| over the
// rows a_i of A. Solved exactly as a linear programme: the revised simplex method on its dual
// (Barrodale and Phillips 1975, "Solution of an overdetermined system of linear equations in
// the Chebyshev norm", ACM TOMS 1(3)), whose basis has only cols(A) + 1 rows, so each step
// costs one pass over the rows.

#include <Eigen/Core>

#include <span>
#include <vector>

namespace korvel::metrology {

struct ChebyshevSolution
{
    Eigen::VectorXd x;
    double deviation = 0; // max_i |a_i . x - b_i|
    int pivots = 0;
    std::vector<Eigen::Index> basis; // the optimal basis, to start a similar programme from
};

// 5405 when the simplex does not finish within its pivot limit; 5406 when A has no rows.
// start: the basis of an earlier programme with the same rows and columns (a sequence of
// linearisations); used when it is still feasible, which skips the first phase.
ChebyshevSolution SolveChebyshev(const Eigen::MatrixXd &A, const Eigen::VectorXd &b,
                                 std::span<const Eigen::Index> start = {});

} // namespace korvel::metrology
