#include "metrology/Chebyshev.h"

#include "metrology/MetrologyError.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace korvel::metrology {

// The dual: maximise sum_i b_i (p_i - q_i) subject to sum_i a_i (p_i - q_i) = 0,
// sum_i (p_i + q_i) = 1, p, q >= 0. Column 2i is p_i ([a_i; 1], cost b_i), column 2i+1 is q_i
// ([-a_i; 1], cost -b_i); columns from 2n on are the artificial unit columns of phase one.
// The simplex multipliers of the optimal basis are (x, t): the minimax solution and deviation.
namespace {

// MaxBasis bounds the basis (cols(A) + 1) so that its inverse and the small vectors live on the
// stack; Eigen::Dynamic for programmes of any width.
template<int MaxBasis>
ChebyshevSolution Solve(const Eigen::MatrixXd &A, const Eigen::VectorXd &b,
                        std::span<const Eigen::Index> start)
{
    using Square = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, MaxBasis, MaxBasis>;
    using Column = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, MaxBasis, 1>;
    using Row = Eigen::Matrix<double, 1, Eigen::Dynamic, Eigen::RowMajor, 1, MaxBasis>;
    const Eigen::Index n = A.rows();
    const Eigen::Index k = A.cols();
    const Eigen::Index m = k + 1;
    if (n == 0)
        Raise(MetrologyError::Degenerate, "no rows for the minimax problem");
    const double scaleA = std::max(1.0, A.cwiseAbs().maxCoeff());
    const double scaleB = std::max(1e-300, b.cwiseAbs().maxCoeff());
    // the loops multiply by these rather than divide
    const double inverseA = 1 / scaleA, inverseB = 1 / scaleB;
    const double tolerance = 1e-12;

    auto column = [&](Eigen::Index j, Column &col) {
        if (j >= 2 * n) {
            col.setZero();
            col(j - 2 * n) = 1;
            return;
        }
        const Eigen::Index i = j / 2;
        const double sign = (j % 2 == 0) ? 1.0 : -1.0;
        col.head(k) = (sign * inverseA) * A.row(i).transpose();
        col(k) = 1;
    };
    auto cost = [&](Eigen::Index j, bool phaseOne) -> double {
        if (phaseOne)
            return j >= 2 * n ? -1.0 : 0.0; // maximise minus the artificials
        if (j >= 2 * n)
            return 0.0;
        const double sign = (j % 2 == 0) ? 1.0 : -1.0;
        return sign * b(j / 2) * inverseB;
    };

    std::vector<Eigen::Index> basis(static_cast<std::size_t>(m));
    for (Eigen::Index r = 0; r < m; ++r)
        basis[static_cast<std::size_t>(r)] = 2 * n + r;
    Square Binv = Square::Identity(m, m);
    // The right-hand side is the unit vector e_k (the weights sum to one), so the basic solution
    // is the inverse's column k.
    Column xB = Column::Zero(m);
    xB(k) = 1;
    Column col(m), u(m), cB(m), pi(m);
    Eigen::VectorXd priced(n);
    Row pivotRow(m);
    int pivots = 0;
    bool shaky = false; // a small pivot since the last refactoring
    const int pivotLimit = static_cast<int>(std::min<Eigen::Index>(50 * (n + m), 200000));

    // The basis matrix of the columns named.
    auto basisMatrix = [&](std::span<const Eigen::Index> columns) {
        Square B(m, m);
        for (Eigen::Index r = 0; r < m; ++r) {
            column(columns[static_cast<std::size_t>(r)], col);
            B.col(r) = col;
        }
        return B;
    };
    auto refactor = [&]() {
        Binv = basisMatrix(basis).partialPivLu().inverse();
        xB = Binv.col(k);
        shaky = false;
    };

    // A starting basis of point columns that is still feasible skips phase one.
    int firstPhase = 1;
    if (static_cast<Eigen::Index>(start.size()) == m
        && std::all_of(start.begin(), start.end(),
                       [&](Eigen::Index j) { return j >= 0 && j < 2 * n; })) {
        const Eigen::PartialPivLU<Square> lu(basisMatrix(start));
        const auto pivotsOfLu = lu.matrixLU().diagonal().cwiseAbs();
        if (pivotsOfLu.minCoeff() > 1e-10 * pivotsOfLu.maxCoeff()) {
            Square inverse = lu.inverse();
            if (inverse.col(k).minCoeff() >= -1e-12) {
                basis.assign(start.begin(), start.end());
                Binv = inverse;
                xB = Binv.col(k);
                firstPhase = 2;
            }
        }
    }

    for (int phase = firstPhase; phase <= 2; ++phase) {
        const bool phaseOne = phase == 1;
        int degenerate = 0;
        while (true) {
            for (Eigen::Index r = 0; r < m; ++r)
                cB(r) = cost(basis[static_cast<std::size_t>(r)], phaseOne);
            pi.noalias() = Binv.transpose() * cB;
            // Pricing: the most attractive column (Dantzig), or the first attractive one
            // (Bland) after a run of degenerate pivots, which cannot cycle.
            const bool bland = degenerate > 50;
            Eigen::Index entering = -1;
            double best = tolerance;
            auto offer = [&](double reduced, Eigen::Index j) {
                if (reduced > best) {
                    best = reduced;
                    entering = j;
                }
                return bland && entering >= 0; // Bland takes the first
            };
            // a_i . pi once for both columns of row i: p_i prices c_i - (a_i . pi + t), q_i
            // prices -c_i - (-a_i . pi + t).
            priced.noalias() = A.lazyProduct(pi.head(k));
            bool taken = false;
            for (Eigen::Index i = 0; i < n && !taken; ++i) {
                const double a = priced(i) * inverseA;
                const double c = phaseOne ? 0.0 : b(i) * inverseB;
                taken = offer(c - (a + pi(k)), 2 * i) || offer(-c - (-a + pi(k)), 2 * i + 1);
            }
            for (Eigen::Index r = 0; phaseOne && r < m && !taken; ++r)
                taken = offer(-1.0 - pi(r), 2 * n + r);
            if (entering < 0)
                break;
            column(entering, col);
            u.noalias() = Binv * col;
            // Ratio test; an artificial left at zero in phase two leaves at once whenever the
            // entering column touches its row.
            Eigen::Index leaving = -1;
            double ratio = std::numeric_limits<double>::infinity();
            double pivotSize = 0;
            for (Eigen::Index r = 0; r < m; ++r) {
                const bool artificial = basis[static_cast<std::size_t>(r)] >= 2 * n;
                if (!phaseOne && artificial && std::abs(u(r)) > 1e-9) {
                    leaving = r;
                    ratio = 0;
                    break;
                }
                if (u(r) > 1e-11) {
                    const double q = std::max(0.0, xB(r)) / u(r);
                    if (q < ratio - 1e-14 || (q <= ratio + 1e-14 && u(r) > pivotSize)) {
                        ratio = q;
                        leaving = r;
                        pivotSize = u(r);
                    }
                }
            }
            if (leaving < 0)
                Raise(MetrologyError::NoConvergence, "the minimax programme is unbounded");
            degenerate = ratio <= 1e-14 ? degenerate + 1 : 0;
            basis[static_cast<std::size_t>(leaving)] = entering;
            // Product-form update of the inverse, refactored now and then against drift, and
            // at the end of a phase after a small pivot.
            const double p = u(leaving);
            shaky = shaky || std::abs(p) < 1e-6;
            pivotRow = Binv.row(leaving) / p;
            for (Eigen::Index r = 0; r < m; ++r) {
                if (r != leaving)
                    Binv.row(r) -= u(r) * pivotRow;
            }
            Binv.row(leaving) = pivotRow;
            xB = Binv.col(k);
            if (++pivots % 32 == 0)
                refactor();
            if (pivots > pivotLimit)
                Raise(MetrologyError::NoConvergence, "the minimax programme did not finish");
        }
        if (shaky)
            refactor();
    }

    for (Eigen::Index r = 0; r < m; ++r)
        cB(r) = cost(basis[static_cast<std::size_t>(r)], false);
    pi = Binv.transpose() * cB;
    ChebyshevSolution s;
    s.x = pi.head(k) * (scaleB / scaleA);
    s.deviation = (A.lazyProduct(s.x) - b).cwiseAbs().maxCoeff();
    s.pivots = pivots;
    s.basis = std::move(basis);
    return s;
}

} // namespace

ChebyshevSolution SolveChebyshev(const Eigen::MatrixXd &A, const Eigen::VectorXd &b,
                                 std::span<const Eigen::Index> start)
{
    // The form programmes have at most five unknowns and the zone: keep their basis small.
    if (A.cols() + 1 <= 8)
        return Solve<8>(A, b, start);
    return Solve<Eigen::Dynamic>(A, b, start);
}

} // namespace korvel::metrology
