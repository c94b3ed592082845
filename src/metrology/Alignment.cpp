/*
 * Builds rigid Frames in three ways: a 3-2-1 frame from a plane, a line and an origin point; edits
 * of an existing frame's origin and orientation; and the least-squares rigid fit of nominal to
 * measured points. Every function rejects non-finite input, and the geometric ones also reject
 * degenerate input, by raising a MetrologyError before computing. The origin and rotation edits go
 * through ToMachine and Compose, so their arguments are read in the frame's own coordinates.
 */
#include "metrology/Alignment.h"

#include "metrology/MetrologyError.h"

#include <Eigen/Dense>

#include <cmath>

namespace korvel::metrology {

// ISO 5459 datum system A|B|C as a 3-2-1 alignment.
Frame Align321(const Plane &primary, const Line &secondary, const Vector3 &origin)
{
    if (!primary.normal.allFinite() || !primary.point.allFinite()
        || !secondary.direction.allFinite() || !origin.allFinite())
        Raise(MetrologyError::NotFinite, "alignment");
    if (!(primary.normal.norm() > 0) || !(secondary.direction.norm() > 0))
        Raise(MetrologyError::Degenerate, "a direction is the zero vector");
    const Vector3 z = primary.normal.normalized();
    const Vector3 d = secondary.direction.normalized();
    // Removes d's component along z (one Gram-Schmidt step). With z=(0,0,1) and d=(1,0,1)/√2,
    // xRaw=(1/√2,0,0), and x becomes (1,0,0).
    const Vector3 xRaw = d - z * d.dot(z);
    if (!(xRaw.norm() > 1e-9))
        Raise(MetrologyError::Degenerate, "the line is perpendicular to the plane");
    const Vector3 x = xRaw.normalized();
    // z × x with unit, orthogonal z and x gives a right-handed frame, so the rotation has
    // determinant +1.
    const Vector3 y = z.cross(x);
    Frame f;
    f.rotation.col(0) = x;
    f.rotation.col(1) = y;
    f.rotation.col(2) = z;
    // Slides the origin along z onto the plane. For a plane through (0,0,5) with normal z, origin
    // (1,2,0) becomes (1,2,5).
    f.origin = origin - z * (origin - primary.point).dot(z);
    return f;
}

Frame TranslateOrigin(const Frame &frame, const Vector3 &offset)
{
    if (!offset.allFinite())
        Raise(MetrologyError::NotFinite, "offset");
    Frame f = frame;
    // offset is given in frame coordinates, so it is mapped through ToMachine to give the new
    // origin in machine coordinates.
    f.origin = ToMachine(frame, offset);
    return f;
}

Frame SetOrigin(const Frame &frame, const Vector3 &point, bool x, bool y, bool z)
{
    if (!point.allFinite())
        Raise(MetrologyError::NotFinite, "origin");
    // Axes that are not chosen contribute zero, so the origin does not move along them. Point
    // (3,4,5) with only x chosen gives shift (3,0,0).
    const Vector3 shift(x ? point.x() : 0, y ? point.y() : 0, z ? point.z() : 0);
    return TranslateOrigin(frame, shift);
}

Frame Rotate(const Frame &frame, int axis, double angle)
{
    if (axis < 0 || axis > 2)
        Raise(MetrologyError::BadArgument, "the axis is not X, Y or Z");
    if (!std::isfinite(angle))
        Raise(MetrologyError::NotFinite, "angle");
    Frame turn;
    turn.rotation = Eigen::AngleAxisd(angle, Vector3::Unit(axis)).toRotationMatrix();
    return Compose(frame, turn);
}

Frame RotateXTo(const Frame &frame, const Vector3 &direction)
{
    if (!direction.allFinite())
        Raise(MetrologyError::NotFinite, "direction");
    // The XY length is compared with the whole norm, so the test does not depend on scale. It
    // rejects (1e-13,0,1) and also the zero vector, because 0 > 0 is false.
    if (!(std::hypot(direction.x(), direction.y()) > 1e-12 * direction.norm()))
        Raise(MetrologyError::Degenerate, "the direction is along Z");
    // atan2 gives the angle of the direction's XY projection. (0,1,5) turns the frame by π/2 about
    // Z.
    return Rotate(frame, 2, std::atan2(direction.y(), direction.x()));
}

// Arun, Huang, Blostein 1987 with Umeyama's 1991 guard against reflections.
Frame BestFit(std::span<const Vector3> nominal, std::span<const Vector3> measured, double *rms)
{
    if (nominal.size() != measured.size())
        Raise(MetrologyError::BadArgument, "the point lists differ in length");
    if (nominal.size() < 3)
        Raise(MetrologyError::TooFewPoints, "a best fit needs three points");
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        if (!nominal[i].allFinite() || !measured[i].allFinite())
            Raise(MetrologyError::NotFinite, "point " + std::to_string(i + 1));
    }
    const double n = static_cast<double>(nominal.size());
    Vector3 cn = Vector3::Zero(), cm = Vector3::Zero();
    // The sums are taken as offsets from the first point, which keeps cancellation small when the
    // coordinates are large but the points lie close together.
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        cn += nominal[i] - nominal.front();
        cm += measured[i] - measured.front();
    }
    cn = nominal.front() + cn / n;
    cm = measured.front() + cm / n;
    Matrix3 H = Matrix3::Zero();
    Matrix3 S = Matrix3::Zero();
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        const Vector3 a = nominal[i] - cn;
        H.noalias() += a * (measured[i] - cm).transpose();
        S.noalias() += a * a.transpose();
    }
    Eigen::JacobiSVD<Matrix3> spread(S);
    const auto sv = spread.singularValues();
    // Eigen sorts singular values in descending order. sv(0)=0 means all nominal points coincide,
    // and a negligible sv(1) means they lie on one line, where the rotation about that line is
    // undetermined.
    if (!(sv(0) > 0))
        Raise(MetrologyError::CoincidentPoints);
    if (!(sv(1) > 1e-14 * sv(0)))
        Raise(MetrologyError::CollinearPoints, "a best fit needs points off one line");
    Eigen::JacobiSVD<Matrix3> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Matrix3 D = Matrix3::Identity();
    // When V·Uᵀ is a reflection, negating the direction of the smallest singular value gives the
    // nearest proper rotation.
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0)
        D(2, 2) = -1;
    Frame f;
    f.rotation = svd.matrixV() * D * svd.matrixU().transpose();
    // Chooses the origin so that the nominal centroid maps exactly onto the measured centroid.
    f.origin = cm - f.rotation * cn;
    if (rms) {
        double sum = 0;
        for (std::size_t i = 0; i < nominal.size(); ++i)
            sum += (ToMachine(f, nominal[i]) - measured[i]).squaredNorm();
        *rms = std::sqrt(sum / n);
    }
    return f;
}

} // namespace korvel::metrology
