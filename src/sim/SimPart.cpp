/*
 * Holds a fixed table of the simulated part's nominal features per measuring word. It also builds,
 * per geometry layout, the touch points and surface normals a simulated probe visits. Features are
 * stored in part coordinates, and Pick moves them to machine coordinates by the placement.
 * TouchPlan and ClearancePoint then work on such machine features, using helpers that build a
 * frame around an axis and place rings of touches with normals pointing away from the material.
 */
#include "sim/SimPart.h"

#include "automation/FeatureKind.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace korvel::sim {

namespace {

using K = FeatureKind;
constexpr double kPi = 3.14159265358979323846;

// The feature name is left empty, and the values go in the order expected by the kind's type code.
Feature F(FeatureKind kind, std::vector<double> values)
{
    return controller::FeatureFromValues("", ToCode(kind), values);
}

const std::map<std::string, std::vector<Feature>> &Table()
{
    // Built once, on first use; positions are in part millimetres relative to the part origin.
    static const std::map<std::string, std::vector<Feature>> table = {
        {"POINT",
         {F(K::Point, {0, 75, -10}), F(K::Point, {100, 0, -10}), F(K::Point, {200, 75, -10})}},
        {"LINE", {F(K::Line, {10, 0, -10, 180, 0, 0}), F(K::Line, {0, 10, -10, 0, 130, 0})}},
        {"CIRCLE",
         {F(K::CircleInner, {55, 75, -3, 0, 0, 1, 12}),
          F(K::CircleInner, {145, 75, -3, 0, 0, 1, 12}),
          F(K::CircleInner, {100, 120, -3, 0, 0, 1, 12}),
          F(K::CircleOuter, {100, 75, 17, 0, 0, 1, 30})}},
        {"PLANE",
         {F(K::Plane, {100, 75, 0, 0, 0, 1}), F(K::Plane, {100, 0, -25, 0, -1, 0}),
          F(K::Plane, {0, 75, -25, -1, 0, 0})}},
        {"CONE", {F(K::ConeInner, {30, 30, -6, 0, 0, 6, 90})}},
        {"CYLINDER",
         {F(K::CylinderInner, {55, 75, 0, 0, 0, -50, 12}),
          F(K::CylinderOuter, {100, 75, 0, 0, 0, 20, 30})}},
        {"WIDTH", {F(K::Slot, {160, 125, -3, 0, 0, 1, 10, 0, 30, 0, 0})}},
        {"SPHERE", {F(K::SphereOuter, {-80, 200, -30, 0, 0, 1, 19.05})}},
        {"ELLIPSE", {F(K::EllipseInner, {40, 125, -3, 0, 0, 1, 20, 12, 1, 0, 0})}},
        {"OFFSETPLANE", {F(K::Plane, {200, 75, -25, 1, 0, 0})}},
        {"STEPCYLINDER", {F(K::CylinderOuter, {100, 75, 0, 0, 0, 20, 30})}},
        {"BOLTCIRCLE", {F(K::Circle, {100, 75, 0, 0, 0, 1, 90})}},
    };
    return table;
}

// Two unit vectors perpendicular to n and to each other (u, v, n right-handed).
void Perpendiculars(Vec3 n, Vec3 &u, Vec3 &v)
{
    n = machine::Normalised(n);
    // The helper axis is chosen away from n so the cross product never nears zero. With n =
    // (0,0,1) the helper is (1,0,0), u = (1,0,0)×(0,0,1) = (0,-1,0) and v = n×u = (1,0,0).
    Vec3 helper = std::fabs(n.z) < 0.9 ? Vec3 {0, 0, 1} : Vec3 {1, 0, 0};
    u = machine::Normalised(machine::Cross(helper, n));
    v = machine::Cross(n, u);
}

// The outward normal of the block face a part point lies on (+Z when on none).
Vec3 FaceNormal(Vec3 machinePoint)
{
    const Vec3 p = machinePoint - SimPart::Placement();
    const Vec3 lo = SimPart::BlockMinimum(), hi = SimPart::BlockMaximum();
    // Only the four side faces are tested, within 1e-6 mm, and x faces win at an edge; the bottom
    // is never returned, and interior points get the top normal.
    if (std::fabs(p.x - lo.x) < 1e-6)
        return {-1, 0, 0};
    if (std::fabs(p.x - hi.x) < 1e-6)
        return {1, 0, 0};
    if (std::fabs(p.y - lo.y) < 1e-6)
        return {0, -1, 0};
    if (std::fabs(p.y - hi.y) < 1e-6)
        return {0, 1, 0};
    return {0, 0, 1};
}

// n points round an axis at radius, starting at angle start (radians from u).
void Ring(std::vector<TouchTarget> &plan, Vec3 centre, Vec3 u, Vec3 v, double radius, int n,
          double start, double normalSign, Vec3 axis = {}, double axisPart = 0)
{
    // Touches are equally spaced, so n = 8 gives 45 degree steps. normalSign scales the radial
    // part (-1 inwards, 1 outwards, 0 none), and axisPart adds a component along the axis before
    // normalising.
    for (int i = 0; i < n; ++i) {
        const double angle = start + 2 * kPi * i / n;
        const Vec3 radial = u * std::cos(angle) + v * std::sin(angle);
        const Vec3 normal = machine::Normalised(radial * normalSign + axis * axisPart);
        plan.push_back({centre + radial * radius, normal});
    }
}

} // namespace

const std::vector<Feature> &SimPart::Features(const std::string &word)
{
    // A shared empty vector answers unknown words, so callers can iterate without checking.
    static const std::vector<Feature> none;
    auto found = Table().find(word);
    return found == Table().end() ? none : found->second;
}

Feature SimPart::Pick(const std::string &word, int n)
{
    const auto &list = Features(word);
    if (list.empty())
        return {};
    // Negative n is clamped to 0 and larger n wraps, so with three PLANE features n = 4 picks
    // index 1.
    size_t index = static_cast<size_t>(n < 0 ? 0 : n) % list.size();
    Feature feature = list[index];
    // Only the position is shifted by the placement; direction vectors stay as they are.
    feature.position = feature.position + Placement();
    return feature;
}

Feature SimPart::Sphere()
{
    return Pick("SPHERE", 0);
}

std::vector<TouchTarget> TouchPlan(const Feature &f)
{
    std::vector<TouchTarget> plan;
    Vec3 u, v;
    // The type code is read both as a FeatureKind, for inner and special kinds, and through
    // FeatureKindOf, for the layout that chooses the pattern.
    const FeatureKind kind = static_cast<FeatureKind>(f.type);
    const GeometryLayout layout = FeatureKindOf(f.type).layout;
    const Vec3 axis = machine::Normalised(f.direction);
    const bool inner = kind == K::CircleInner || kind == K::CylinderInner || kind == K::ConeInner
        || kind == K::EllipseInner || kind == K::SphereInner;
    const double sign = inner ? -1 : 1; // the surface normal: inwards in a bore
    switch (layout) {
    case GeometryLayout::Point:
        return {{f.position, FaceNormal(f.position)}};
    case GeometryLayout::Line: {
        const Vec3 normal = FaceNormal(f.position);
        // Five touches at quarter steps of the direction vector, whose length is the line's
        // length: a direction of (180,0,0) gives touches 45 mm apart.
        for (int i = 0; i <= 4; ++i)
            plan.push_back({f.position + f.direction * (i / 4.0), normal});
        return plan;
    }
    case GeometryLayout::Plane: {
        // the corners of a rectangle and the middle of one side: the top face is measured over
        // 80 x 80 mm around its middle (the boss stands there), a side face over 80 x 30 mm
        const bool top = std::fabs(axis.z) > 0.9;
        // On the top face u is the x axis and v = axis×u, giving (0,1,0) for axis (0,0,1). On a
        // side face v is vertical and u = v×axis lies in the face: axis (0,-1,0) gives u =
        // (1,0,0).
        if (top) {
            u = {1, 0, 0};
            v = machine::Cross(axis, u);
        } else {
            v = {0, 0, 1};
            u = machine::Cross(v, axis);
        }
        const double hu = 40, hv = top ? 40 : 15;
        for (double su : {-1.0, 1.0})
            for (double sv : {-1.0, 1.0})
                plan.push_back({f.position + u * (su * hu) + v * (sv * hv), axis});
        plan.push_back({f.position - v * hv, axis});
        return plan;
    }
    case GeometryLayout::Circle:
        Perpendiculars(axis, u, v);
        if (kind == K::Circle) {
            // a bolt circle: touched on the face between its bores
            Ring(plan, f.position, u, v, f.size1 / 2, 4, kPi / 4, 0, axis, 1);
            return plan;
        }
        // A bore or boss gets eight radial touches, with normals pointing inwards for inner kinds.
        Ring(plan, f.position, u, v, f.size1 / 2, 8, 0, sign);
        return plan;
    case GeometryLayout::Cylinder: {
        Perpendiculars(axis, u, v);
        const double length = Length(f.direction);
        // Rings sit 5 mm in from each end, or at a quarter and three quarters of the length when
        // it is under 20 mm: length 50 gives 5 and 45, length 12 gives 3 and 9.
        for (double at : {std::min(5.0, length / 4), std::max(length - 5.0, length * 3 / 4)})
            Ring(plan, f.position + axis * at, u, v, f.size1 / 2, 8, 0, sign);
        return plan;
    }
    case GeometryLayout::Cone: {
        // two rings on the cone's wall; the normal leans along the axis by the half angle
        Perpendiculars(axis, u, v);
        // size1 is taken as the full included angle in degrees, so 90 gives a 45 degree half
        // angle. The ring radius is at × tan(half), which is zero at the position, the cone's
        // apex.
        const double half = f.size1 / 2 * kPi / 180;
        const double length = Length(f.direction);
        const double sinHalf = std::sin(half), cosHalf = std::cos(half);
        int ring = 0;
        // Rings sit at a third and at five sixths of the length; the second is turned 45 degrees
        // so its touches fall between those of the first.
        for (double at : {length / 3, length * 5 / 6}) {
            Ring(plan, f.position + axis * at, u, v, at * std::tan(half), 4, ring++ * kPi / 4,
                 sign * cosHalf, axis, inner ? sinHalf : -sinHalf);
        }
        return plan;
    }
    case GeometryLayout::Sphere:
        Perpendiculars({0, 0, 1}, u, v);
        // One touch at the pole, four at 45 degrees elevation turned by 45 degrees, and four on
        // the equator. Each normal is also the unit vector from the centre, so every point lies at
        // radius size1/2.
        plan.push_back({f.position + Vec3 {0, 0, f.size1 / 2}, {0, 0, 1}});
        for (double elevation : {kPi / 4, 0.0})
            for (int i = 0; i < 4; ++i) {
                const double angle = i * kPi / 2 + (elevation > 0 ? kPi / 4 : 0);
                const Vec3 normal
                    = (u * std::cos(angle) + v * std::sin(angle)) * std::cos(elevation)
                    + Vec3 {0, 0, std::sin(elevation)};
                plan.push_back({f.position + normal * (f.size1 / 2), normal});
            }
        return plan;
    case GeometryLayout::Ellipse: {
        u = machine::Normalised(f.second);
        v = machine::Cross(axis, u);
        const double a = f.size1 / 2, b = f.size2 / 2;
        for (int i = 0; i < 8; ++i) {
            const double t = i * kPi / 4;
            // The normal follows the ellipse's gradient, (cos t / a, sin t / b) in the u, v frame,
            // which reduces to the radial direction when a equals b.
            const Vec3 outward = machine::Normalised(u * (std::cos(t) / a) + v * (std::sin(t) / b));
            plan.push_back({f.position + u * (a * std::cos(t)) + v * (b * std::sin(t)),
                            outward * (inner || kind == K::Ellipse ? -1.0 : 1.0)});
        }
        return plan;
    }
    case GeometryLayout::Slot:
    case GeometryLayout::SlotSkip9: {
        // a slot: two touches on each side, one at each end and two on each round end
        u = machine::Normalised(f.second);
        v = machine::Cross(axis, u);
        const double r = f.size1 / 2;
        // half is the distance from the slot's middle to each end-arc centre: a length of 30 along
        // f.second with size1 10 gives r = 5 and half = 10. There are ten touches in all, each
        // normal pointing into the slot.
        const double half = std::max(Length(f.second) / 2 - r, 0.0);
        for (double side : {-1.0, 1.0}) {
            for (double along : {-half / 2, half / 2})
                plan.push_back({f.position + u * along + v * (side * r), v * -side});
            const Vec3 end = f.position + u * (side * half);
            plan.push_back({end + u * (side * r), u * -side});
            for (double across : {-1.0, 1.0}) {
                const Vec3 radial = machine::Normalised(u * side + v * across);
                plan.push_back({end + radial * r, radial * -1.0});
            }
        }
        return plan;
    }
    default:
        // Any other layout gets a single touch at the position, with +Z as its normal.
        return {{f.position, {0, 0, 1}}};
    }
}

Vec3 ClearancePoint(const Feature &f)
{
    // The point lies 25 mm above the position, or above the upper end when a cylinder or cone
    // points upwards: z = 0 with direction (0,0,20) gives z = 45, while (0,0,-50) leaves z = 25.
    double top = f.position.z;
    // a cylinder or cone stands on its axis: clear its upper end
    const GeometryLayout layout = FeatureKindOf(f.type).layout;
    if (layout == GeometryLayout::Cylinder || layout == GeometryLayout::Cone)
        top = std::max(top, f.position.z + f.direction.z);
    return {f.position.x, f.position.y, top + 25};
}

} // namespace korvel::sim
