/*
 * Supplies random rotations, directions and residual vectors for reference data.
 * OrthogonalResiduals draws uniform residuals and projects out the column space of a Jacobian such
 * as RigidJacobian produces. Displace then moves each point along its normal by its residual.
 */
#include "ReferenceData.h"

namespace korvel::metrology::test {

Matrix3 ReferenceGenerator::Rotation()
{
    // Four independent normals, normalised, give a uniform unit quaternion. That quaternion gives
    // a uniform rotation.
    Eigen::Quaterniond q(Normal(), Normal(), Normal(), Normal());
    q.normalize();
    return q.toRotationMatrix();
}

Vector3 ReferenceGenerator::UnitVector()
{
    return Vector3(Normal(), Normal(), Normal()).normalized();
}

Eigen::VectorXd ReferenceGenerator::OrthogonalResiduals(const Eigen::MatrixXd &J, double amplitude)
{
    Eigen::VectorXd r(J.rows());
    for (Eigen::Index i = 0; i < r.size(); ++i)
        r(i) = Uniform(-1, 1);
    const double before = r.cwiseAbs().maxCoeff();
    if (J.cols() > 0) {
        // Remove the part in the column space of J (which may be rank deficient): an
        // orthonormal basis of the columns from a column-pivoting QR, applied twice.
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(J);
        qr.setThreshold(1e-10);
        qr.compute(J);
        const Eigen::Index rank = qr.rank();
        // Keeps only the first rank columns of Q, which span the numerically independent columns
        // of J.
        const Eigen::MatrixXd Q = qr.householderQ() * Eigen::MatrixXd::Identity(J.rows(), rank);
        // A second projection removes what rounding left after the first.
        for (int pass = 0; pass < 2; ++pass)
            r -= Q * (Q.transpose() * r);
    }
    const double largest = r.cwiseAbs().maxCoeff();
    // No residual freedom left (as many conditions as points): the residuals are zero.
    if (largest > 1e-9 * before)
        r *= amplitude / largest;
    else
        r.setZero();
    return r;
}

std::vector<Vector3> ReferenceGenerator::Displace(const std::vector<Vector3> &X,
                                                  const std::vector<Vector3> &N,
                                                  const Eigen::MatrixXd &J, double amplitude)
{
    const Eigen::VectorXd e = OrthogonalResiduals(J, amplitude);
    std::vector<Vector3> points(X.size());
    for (std::size_t i = 0; i < X.size(); ++i)
        points[i] = X[i] + N[i] * e(static_cast<Eigen::Index>(i));
    return points;
}

Eigen::MatrixXd RigidJacobian(const std::vector<Vector3> &X, const std::vector<Vector3> &N,
                              const Vector3 &centre, const Eigen::MatrixXd &sizes)
{
    const auto n = static_cast<Eigen::Index>(X.size());
    Eigen::MatrixXd J(n, 6 + sizes.cols());
    for (Eigen::Index i = 0; i < n; ++i) {
        const Vector3 &x = X[static_cast<std::size_t>(i)];
        const Vector3 &normal = N[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            const Vector3 e = Vector3::Unit(k);
            J(i, k) = normal.dot(e);
            // Rotation about axis k through centre moves x at e_k × (x − centre). For example, the
            // point (1, 0, 0) with normal (1, 0, 0) about z gives (0, 1, 0), whose dot product
            // with the normal is 0.
            J(i, 3 + k) = normal.dot(e.cross(x - centre));
        }
    }
    if (sizes.cols() > 0)
        J.rightCols(sizes.cols()) = sizes;
    return J;
}

} // namespace korvel::metrology::test
