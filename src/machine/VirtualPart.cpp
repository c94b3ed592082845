/*
 * Builds the simulated measured block and calibration sphere as a list of analytic surfaces in
 * machine coordinates, and answers for each surface the signed distance of a point from it. The
 * constructor describes each block surface in part coordinates, and Add maps it into machine
 * coordinates through the block's offset and turn, then gives it a bounding sphere. Distance
 * subtracts the form deviation from FormAt, so the surface is slightly out of its ideal shape.
 * VirtualMachine::FirstContact skips surfaces by their bounding spheres and marches the probe
 * along its path using Distance.
 */
#include "machine/VirtualPart.h"

#include <algorithm>
#include <cmath>

namespace korvel::machine {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Clamp1(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

// The point of the ellipse (a cos t, b sin t) nearest to (x, y), by Newton's method on t.
double NearestEllipseAngle(double a, double b, double x, double y)
{
    // The start angle is exact for a point on the ellipse: (a cos t, b sin t) gives atan2(ab sin
    // t, ab cos t) = t. f is minus half the derivative of the squared distance, so its root is the
    // nearest point; df is its derivative.
    double t = std::atan2(a * y, b * x);
    for (int i = 0; i < 30; ++i) {
        const double s = std::sin(t), c = std::cos(t);
        const double f = (a * a - b * b) * s * c - x * a * s + y * b * c;
        const double df = (a * a - b * b) * (c * c - s * s) - x * a * c - y * b * s;
        // A flat derivative stops the iteration and keeps the current angle, as do 30 steps
        // without convergence.
        if (df == 0)
            break;
        const double step = f / df;
        t -= step;
        if (std::fabs(step) < 1e-14)
            break;
    }
    return t;
}

} // namespace

double VirtualSurface::FormAt(Vec3 p) const
{
    // A zero form skips the calculation for every kind of surface.
    if (form == 0)
        return 0;
    const Vec3 q = p - point;
    if (kind == Kind::Plane) {
        const Vec3 v = Cross(axis, second);
        // A saddle over the plane, clamped outside the formU by formV rectangle: with form 0.002
        // and formU = formV = 40, (40, 40) gives +0.002, (-40, 40) gives -0.002 and (20, 40) gives
        // +0.001.
        return form * Clamp1(Dot(q, second) / formU) * Clamp1(Dot(q, v) / formV);
    }
    // round surfaces: an oval (two lobes) with its long side along `second`
    const Vec3 radial = q - axis * Dot(q, axis);
    const double x = Dot(radial, second);
    const double y = Dot(radial, Cross(axis, second));
    const double r2 = x * x + y * y;
    // This is form times cos 2φ about the axis: +form along second, -form across it, and 0 on the
    // axis itself, where there is no direction.
    return r2 > 0 ? form * (x * x - y * y) / r2 : 0;
}

// True with distance set when p lies within the surface's extent; false leaves distance untouched.
// The distance is positive on the free side (outside the material), so a probe ball touches where
// it falls to the ball radius.
bool VirtualSurface::Distance(Vec3 p, double &distance) const
{
    const Vec3 q = p - point;
    const double f = FormAt(p);
    switch (kind) {
    case Kind::Plane: {
        const Vec3 v = Cross(axis, second);
        if (std::fabs(Dot(q, second)) > halfU || std::fabs(Dot(q, v)) > halfV)
            return false;
        // A point over an opening's circle, measured across the plane normal whatever its height,
        // is off the plane, so the probe can enter a bore.
        for (const Opening &opening : openings) {
            const Vec3 off = p - opening.centre;
            const Vec3 across = off - axis * Dot(off, axis);
            if (Dot(across, across) < opening.radius * opening.radius)
                return false;
        }
        distance = Dot(q, axis) - f;
        return true;
    }
    case Kind::Cylinder: {
        const double h = Dot(q, axis);
        if (h < 0 || h > length)
            return false;
        const double rho = Length(q - axis * h);
        // An inner surface (a bore) has the free side within the radius; an outer one (the boss)
        // beyond it. Form widens or narrows the radius accordingly.
        distance = inner ? (radius - f) - rho : rho - (radius + f);
        return true;
    }
    case Kind::Sphere: {
        // A sphere has no extent limit, so Distance always returns true for it.
        const double rho = Length(q);
        distance = inner ? (radius - f) - rho : rho - (radius + f);
        return true;
    }
    case Kind::Cone: {
        const double h = Dot(q, axis);
        if (h < 0 || h > length)
            return false;
        const double rho = Length(q - axis * h);
        // The cone's radius at height h is h tan(halfAngle); the radial shortfall times
        // cos(halfAngle) is the distance perpendicular to the cone wall.
        const double across = (h * std::tan(halfAngle) - rho) * std::cos(halfAngle);
        distance = (inner ? across : -across) - f;
        return true;
    }
    case Kind::Ellipse:
    case Kind::Slot: {
        // Pockets and slots reach from point against the axis, down to length below the opening.
        const double below = -Dot(q, axis);
        if (below < 0 || below > length)
            return false;
        const double x = Dot(q, second);
        const double y = Dot(q, Cross(axis, second));
        double wall = 0; // distance from the wall, positive inside
        if (kind == Kind::Ellipse) {
            const double t = NearestEllipseAngle(radius, radius2, x, y);
            const double fx = radius * std::cos(t), fy = radius2 * std::sin(t);
            const double gap = std::hypot(x - fx, y - fy);
            const bool inside = (x * x) / (radius * radius) + (y * y) / (radius2 * radius2) <= 1;
            wall = inside ? gap : -gap;
        } else {
            // A slot is a stadium: half is the half length of its straight part between the end
            // centres. With size 29.990 and radius 5.0075, half is 9.9875; at x = 12, y = 0, dx =
            // 2.0125 and wall = 2.995.
            const double half = std::max(size / 2 - radius, 0.0);
            const double dx = std::max(std::fabs(x) - half, 0.0);
            wall = radius - std::hypot(dx, y);
        }
        distance = (inner ? wall : -wall) - f;
        return true;
    }
    }
    // Reached only by a kind the switch does not list; such a point is never on the surface.
    return false;
}

VirtualPart::VirtualPart()
{
    // The block stands 35 / -20 / 12 um off its place and turned by 0.02 degrees.
    m_placement = NominalPlacement() + Vec3 {0.035, -0.020, 0.012};
    // The turn is converted from degrees to radians for DirectionToMachine.
    m_rotation = 0.02 * kPi / 180;

    // The plane helper fills only the plane's own fields; callers set form and openings
    // afterwards.
    auto plane
        = [](const char *name, Vec3 point, Vec3 normal, Vec3 second, double halfU, double halfV) {
              VirtualSurface s;
              s.kind = VirtualSurface::Kind::Plane;
              s.name = name;
              s.point = point;
              s.axis = normal;
              s.second = second;
              s.halfU = halfU;
              s.halfV = halfV;
              return s;
          };
    auto cylinder
        = [](const char *name, Vec3 base, double length, double radius, bool inner, double form) {
              VirtualSurface s;
              s.kind = VirtualSurface::Kind::Cylinder;
              s.name = name;
              s.point = base;
              s.length = length;
              s.radius = radius;
              s.inner = inner;
              s.form = form;
              return s;
          };

    VirtualSurface top = plane("TOP", {100, 75, 0.004}, {0, 0, 1}, {1, 0, 0}, 100, 75);
    top.form = 0.002; // twisted by +-2 um over the measured square of 80 x 80 mm
    top.formU = 40;
    top.formV = 40;
    // the openings of the bores, the countersink, the slot and the pocket (the slot and the
    // pocket by their surrounding circles)
    top.openings = {{{55, 75, 0}, 6},   {{145, 75, 0}, 6},     {{100, 120, 0}, 6},
                    {{30, 30, 0}, 6.1}, {{160, 125, 0}, 15.1}, {{40, 125, 0}, 10.1}};
    // Block surfaces are added with onBlock true, so their part coordinates are moved and turned
    // into the machine frame.
    Add(top, true);
    Add(plane("FRONT", {100, -0.006, -25}, {0, -1, 0}, {1, 0, 0}, 100, 25), true);
    Add(plane("BACK", {100, 150.003, -25}, {0, 1, 0}, {1, 0, 0}, 100, 25), true);
    Add(plane("LEFT", {0.011, 75, -25}, {-1, 0, 0}, {0, 1, 0}, 75, 25), true);
    Add(plane("RIGHT", {200.012, 75, -25}, {1, 0, 0}, {0, 1, 0}, 75, 25), true);
    Add(plane("BOTTOM", {100, 75, -50}, {0, 0, -1}, {1, 0, 0}, 100, 75), true);

    Add(cylinder("HOLE1", {55.012, 74.992, -50}, 50, 6.004, true, 0.0015), true);
    Add(cylinder("HOLE2", {144.985, 75.020, -50}, 50, 5.997, true, 0.0012), true);
    Add(cylinder("HOLE3", {100.025, 120.011, -50}, 50, 6.0055, true, 0.0018), true);
    Add(cylinder("BOSS", {99.982, 75.009, 0}, 20, 14.994, false, 0.001), true);
    Add(plane("BOSSTOP", {99.982, 75.009, 19.993}, {0, 0, 1}, {1, 0, 0}, 10, 10), true);

    VirtualSurface sink;
    sink.kind = VirtualSurface::Kind::Cone;
    sink.name = "CSINK";
    sink.point = {30.011, 29.986, -5.990};
    sink.length = 5.990;
    sink.halfAngle = (45.03) * kPi / 180;
    sink.inner = true;
    Add(sink, true);

    VirtualSurface slot;
    slot.kind = VirtualSurface::Kind::Slot;
    slot.name = "SLOT";
    slot.point = {160.020, 124.988, 0};
    slot.size = 29.990;
    slot.radius = 5.0075;
    slot.length = 10;
    slot.inner = true;
    Add(slot, true);

    VirtualSurface pocket;
    pocket.kind = VirtualSurface::Kind::Ellipse;
    pocket.name = "POCKET";
    pocket.point = {39.986, 125.016, 0};
    pocket.radius = 10.005;
    pocket.radius2 = 5.996;
    pocket.length = 8;
    pocket.inner = true;
    Add(pocket, true);

    // The calibration sphere stands on the table, not on the block.
    VirtualSurface sphere;
    sphere.kind = VirtualSurface::Kind::Sphere;
    sphere.name = "SPHERE";
    // The sphere is given directly in machine coordinates from the nominal placement, and is added
    // without the block's offset and turn.
    sphere.point = NominalPlacement() + Vec3 {-80.003, 200.002, -29.999};
    sphere.radius = 19.0502 / 2;
    Add(sphere, false);
}

double VirtualPart::ActualSphereDiameter() const
{
    const VirtualSurface *sphere = Find("SPHERE");
    // Zero when no surface is named SPHERE.
    return sphere ? 2 * sphere->radius : 0;
}

Vec3 VirtualPart::DirectionToMachine(Vec3 d) const
{
    // Turns about the machine z axis only; z and lengths are unchanged, and no offset is applied,
    // so this suits directions.
    const double c = std::cos(m_rotation), s = std::sin(m_rotation);
    return {c * d.x - s * d.y, s * d.x + c * d.y, d.z};
}

Vec3 VirtualPart::ToMachine(Vec3 part) const
{
    // Turns the point about the part origin first, then shifts it by the actual placement.
    return DirectionToMachine(part) + m_placement;
}

const VirtualSurface *VirtualPart::Find(const std::string &name) const
{
    // Returns the first surface with the name.
    for (const VirtualSurface &surface : m_surfaces)
        if (surface.name == name)
            return &surface;
    return nullptr;
}

void VirtualPart::Add(VirtualSurface surface, bool onBlock)
{
    if (onBlock) {
        for (VirtualSurface::Opening &opening : surface.openings)
            opening.centre = ToMachine(opening.centre);
        surface.point = ToMachine(surface.point);
        surface.axis = DirectionToMachine(surface.axis);
        surface.second = DirectionToMachine(surface.second);
    }
    VirtualSurface &s = surface;
    switch (s.kind) {
    case VirtualSurface::Kind::Plane:
        s.boundCentre = s.point;
        // The bounding sphere of the plane's rectangle, centred on point, reaches its corners:
        // hypot(halfU, halfV).
        s.boundRadius = std::hypot(s.halfU, s.halfV);
        break;
    case VirtualSurface::Kind::Cylinder:
        s.boundCentre = s.point + s.axis * (s.length / 2);
        s.boundRadius = std::hypot(s.radius, s.length / 2);
        break;
    case VirtualSurface::Kind::Sphere:
        s.boundCentre = s.point;
        s.boundRadius = s.radius;
        break;
    case VirtualSurface::Kind::Cone:
        s.boundCentre = s.point + s.axis * (s.length / 2);
        s.boundRadius = std::hypot(s.length * std::tan(s.halfAngle), s.length / 2);
        break;
    case VirtualSurface::Kind::Ellipse:
    case VirtualSurface::Kind::Slot:
        // The middle of the pocket or slot depth lies below point, as Distance measures its extent
        // against the axis.
        s.boundCentre = s.point - s.axis * (s.length / 2);
        s.boundRadius = std::hypot(std::max(s.radius, s.size / 2), s.length / 2);
        break;
    }
    // Form moves the surface by up to |form|, so the bound grows by that much plus a small margin;
    // FirstContact adds the probe radius on top.
    s.boundRadius += std::fabs(s.form) + 1e-6;
    m_surfaces.push_back(surface);
}

} // namespace korvel::machine
