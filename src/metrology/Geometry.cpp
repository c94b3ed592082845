#include "metrology/Geometry.h"

#include <cmath>

namespace korvel::metrology {

Vector3 Cone::Apex() const
{
    return point - axis * (radius / std::tan(halfAngle));
}

void PlaneBasis(const Vector3 &normal, Vector3 &u, Vector3 &v)
{
    // Start from the coordinate axis least aligned with the normal, so u is well conditioned.
    const Vector3 a = normal.cwiseAbs();
    Vector3 seed = Vector3::UnitX();
    if (a.y() <= a.x() && a.y() <= a.z())
        seed = Vector3::UnitY();
    else if (a.z() <= a.x() && a.z() <= a.y())
        seed = Vector3::UnitZ();
    u = (seed - normal * normal.dot(seed)).normalized();
    v = normal.cross(u);
}

} // namespace korvel::metrology
