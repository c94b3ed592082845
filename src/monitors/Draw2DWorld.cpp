/*
 * Builds a viewing transformation for wire-frame pictures. The setters store the view reference
 * point, normal, distance, view-up and projection, and MakeViewPlaneTransformation turns them into
 * a 3 × 4 matrix plus shear or perspective values, which ViewPlaneTransform then applies to each
 * point. The matrix moves the point that lies at the view distance along the normal from the
 * reference point to the origin, turns the normal onto the -z axis and turns the projected up
 * vector onto +y. Settings take effect only at the next MakeViewPlaneTransformation; invalid ones
 * throw NumberedError, and a failed build restores the previous state.
 */
#include "monitors/Draw2DWorld.h"

#include "automation/NumberedError.h"

#include <cmath>

namespace korvel {

void Draw2DWorld::Initialize()
{
    // epsilon is set first because the setters below test against it.
    m_epsilon = 0.0001;
    SetViewReferencePoint(0, 0, 0);
    SetViewPlaneNormal(0, 0, -1);
    SetViewDistance(0);
    SetViewUp(0, 1, 0);
    SetParallel(0, 0, 1);
    MakeViewPlaneTransformation();
}

void Draw2DWorld::SetViewReferencePoint(double x, double y, double z)
{
    m_vrp = {x, y, z};
}

void Draw2DWorld::SetViewPlaneNormal(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as !(length >= epsilon) so that a NaN length is refused too. A valid normal is
    // stored at unit length, so (3, 0, 4) becomes (0.6, 0, 0.8).
    if (!(length >= m_epsilon))
        throw NumberedError(kGeneralError, "DrawWorld:SetViewPlaneNormal",
                            "Invalid View Plane Normal");
    m_normal = {x / length, y / length, z / length};
}

void Draw2DWorld::SetViewDistance(double d)
{
    m_distance = d;
}

void Draw2DWorld::SetViewUp(double x, double y, double z)
{
    if (!(std::fabs(x) + std::fabs(y) + std::fabs(z) >= m_epsilon))
        throw NumberedError(kGeneralError, "DrawWorld", "No SetViewUpDirection");
    // The up vector is stored as given; only its direction counts, since the build normalizes its
    // projected part.
    m_up = {x, y, z};
}

void Draw2DWorld::SetParallel(double x, double y, double z)
{
    if (!(std::fabs(x) + std::fabs(y) + std::fabs(z) >= m_epsilon))
        throw NumberedError(kGeneralError, "DrawWorld:SetParallel", "No Direction of projection");
    m_perspective = false;
    m_dop = {x, y, z};
}

void Draw2DWorld::SetPerspective(double x, double y, double z)
{
    // Nothing is checked here; a centre behind the plane is refused when the transformation is
    // built.
    m_perspective = true;
    m_cop = {x, y, z};
}

void Draw2DWorld::SetIdentity()
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            m_matrix[row][column] = row == column ? 1.0 : 0.0;
}

void Draw2DWorld::Translate(double a, double b, double c)
{
    // The offsets are added to the current translation column, so they compose with the identity
    // set just before.
    m_matrix[0][3] += a;
    m_matrix[1][3] += b;
    m_matrix[2][3] += c;
}

void Draw2DWorld::RotateX(double s, double c)
{
    // Each rotation multiplies from the left with sine s and cosine c, so it acts after every step
    // already in the matrix.
    for (int j = 0; j < 4; ++j) {
        const double m2 = m_matrix[1][j];
        const double m3 = m_matrix[2][j];
        m_matrix[1][j] = c * m2 - s * m3;
        m_matrix[2][j] = s * m2 + c * m3;
    }
}

void Draw2DWorld::RotateY(double s, double c)
{
    for (int j = 0; j < 4; ++j) {
        const double m1 = m_matrix[0][j];
        const double m3 = m_matrix[2][j];
        m_matrix[0][j] = c * m1 + s * m3;
        m_matrix[2][j] = -s * m1 + c * m3;
    }
}

void Draw2DWorld::RotateZ(double s, double c)
{
    for (int j = 0; j < 4; ++j) {
        const double m1 = m_matrix[0][j];
        const double m2 = m_matrix[1][j];
        m_matrix[0][j] = c * m1 - s * m2;
        m_matrix[1][j] = s * m1 + c * m2;
    }
}

void Draw2DWorld::MakeViewPlaneTransformation()
{
    // A failed attempt leaves the previous transformation in use.
    Draw2DWorld previous = *this;
    try {
        BuildViewPlaneTransformation();
    } catch (...) {
        *this = previous;
        throw;
    }
}

void Draw2DWorld::BuildViewPlaneTransformation()
{
    const auto [nx, ny, nz] = m_normal;
    SetIdentity();
    Translate(-(m_vrp[0] + m_distance * nx), -(m_vrp[1] + m_distance * ny),
              -(m_vrp[2] + m_distance * nz));
    // RotateX brings the normal into the x-z plane as (nx, 0, -r), then RotateY(nx, r) turns it
    // onto (0, 0, -1). When the normal lies along x (r near 0), the first turn is skipped. The
    // default normal (0, 0, -1) gives r = 1 and two identity turns.
    const double r = std::sqrt(ny * ny + nz * nz);
    if (r > m_epsilon)
        RotateX(-ny / r, -nz / r);
    RotateY(nx, r);

    const auto [ux, uy, uz] = m_up;
    // The up vector is turned as a direction, without the translation column, and RotateZ then
    // sends its x-y part onto +y. An up vector parallel to the normal has no x-y part and is
    // refused.
    const double upX = m_matrix[0][0] * ux + m_matrix[0][1] * uy + m_matrix[0][2] * uz;
    const double upY = m_matrix[1][0] * ux + m_matrix[1][1] * uy + m_matrix[1][2] * uz;
    const double t = std::sqrt(upX * upX + upY * upY);
    if (!(t >= m_epsilon))
        throw NumberedError(kGeneralError, "DrawWorld:MakeViewPlaneTransformation",
                            "SetViewUp along ViewPlaneNormal");
    RotateZ(upX / t, upY / t);

    if (m_perspective)
        MakePerspectiveTransformation();
    else
        MakeParallelTransformation();
}

void Draw2DWorld::MakeParallelTransformation()
{
    const auto [x, y, z] = m_dop;
    // The direction of projection is taken into view space, and the shear x - z·dx/dz moves each
    // point along it onto the plane z = 0. When the direction equals the normal, as ApplyView sets
    // it, dx = dy = 0 and the projection is orthographic.
    const double dx = m_matrix[0][0] * x + m_matrix[0][1] * y + m_matrix[0][2] * z;
    const double dy = m_matrix[1][0] * x + m_matrix[1][1] * y + m_matrix[1][2] * z;
    const double dz = m_matrix[2][0] * x + m_matrix[2][1] * y + m_matrix[2][2] * z;
    // A direction in the view plane has no shear; refuse it instead of storing infinities.
    if (dz == 0)
        throw NumberedError::Vb(VbError::DivisionByZero, "DrawWorld:MakeParallelTransformation");
    m_dx = dx;
    m_dy = dy;
    m_dz = dz;
    m_shx = dx / dz;
    m_shy = dy / dz;
}

void Draw2DWorld::MakePerspectiveTransformation()
{
    const auto [x, y, z] = m_cop;
    // The centre of projection is a point, so the translation column is included.
    const double cx = m_matrix[0][0] * x + m_matrix[0][1] * y + m_matrix[0][2] * z + m_matrix[0][3];
    const double cy = m_matrix[1][0] * x + m_matrix[1][1] * y + m_matrix[1][2] * z + m_matrix[1][3];
    const double cz = m_matrix[2][0] * x + m_matrix[2][1] * y + m_matrix[2][2] * z + m_matrix[2][3];
    if (cz < 0)
        throw NumberedError(kGeneralError, "DrawWorld:MakePerspectiveTransformation",
                            "Center of Projection behine viewing plane.");
    m_cx = cx;
    m_cy = cy;
    m_cz = cz;
}

void Draw2DWorld::ParallelTransform(double &x, double &y, double &z) const
{
    x = x - z * m_shx;
    y = y - z * m_shy;
}

void Draw2DWorld::PerspectiveTransform(double &x, double &y, double &z) const
{
    const double depth = m_cz - z;
    // A point at the depth of the centre would divide by almost zero, so its offset from the
    // centre is multiplied by 10000 instead.
    if (std::fabs(depth) < m_epsilon) {
        x = (x - m_cx) * 10000;
        y = (y - m_cy) * 10000;
    } else {
        // A point on the plane (z = 0) keeps its x and y, since x·cz / cz = x.
        x = (x * m_cz - m_cx * z) / depth;
        y = (y * m_cz - m_cy * z) / depth;
    }
}

void Draw2DWorld::ViewPlaneTransform(double &x, double &y, double &z) const
{
    double vx = m_matrix[0][0] * x + m_matrix[0][1] * y + m_matrix[0][2] * z + m_matrix[0][3];
    double vy = m_matrix[1][0] * x + m_matrix[1][1] * y + m_matrix[1][2] * z + m_matrix[1][3];
    double vz = m_matrix[2][0] * x + m_matrix[2][1] * y + m_matrix[2][2] * z + m_matrix[2][3];
    if (m_perspective)
        PerspectiveTransform(vx, vy, vz);
    else
        ParallelTransform(vx, vy, vz);
    // x and y are the projected position, while z stays the view-space depth, which Draw2DObject
    // ignores.
    x = vx;
    y = vy;
    z = vz;
}

} // namespace korvel
