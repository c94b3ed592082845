#pragma once

// Test data with known least-squares answers, made the way ISO 10360-6 and the software
// certification services make it: points on the exact reference feature, each displaced along
// the surface normal by a residual, the residual vector orthogonal to the columns of the fit's
// Jacobian at the reference. The Jacobian columns are the normal speeds of the surface under
// each motion of the feature (three translations, three rotations, its sizes), so the reference
// is the exact least-squares solution whatever parametrisation a fit uses.

#include "metrology/Geometry.h"

#include <Eigen/Dense>

#include <random>
#include <vector>

namespace korvel::metrology::test {

class ReferenceGenerator
{
public:
    explicit ReferenceGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    double Uniform(double lo, double hi)
    {
        return std::uniform_real_distribution<double>(lo, hi)(m_random);
    }
    double Normal() { return std::normal_distribution<double>(0, 1)(m_random); }
    // A random rotation (uniform on SO(3)).
    Matrix3 Rotation();
    Vector3 UnitVector();

    // Points X displaced along normals N by residuals of size amplitude (largest |residual|)
    // orthogonal to the columns of J.
    std::vector<Vector3> Displace(const std::vector<Vector3> &X, const std::vector<Vector3> &N,
                                  const Eigen::MatrixXd &J, double amplitude);
    // Residuals of the given largest size orthogonal to the columns of J.
    Eigen::VectorXd OrthogonalResiduals(const Eigen::MatrixXd &J, double amplitude);

private:
    std::mt19937_64 m_random;
};

// The Jacobian of a surface sampled at X with unit normals N: the rigid motions about centre
// (translations and rotations) and the extra size columns given.
Eigen::MatrixXd RigidJacobian(const std::vector<Vector3> &X, const std::vector<Vector3> &N,
                              const Vector3 &centre, const Eigen::MatrixXd &sizes);

} // namespace korvel::metrology::test
