#include "sim/SimPart.h"

#include "automation/FeatureKind.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace korvel::sim {

namespace {

using K = FeatureKind;

SimFeature F(FeatureKind kind, std::vector<double> values)
{
    return FeatureFromValues("", ToCode(kind), values);
}

const std::map<std::string, std::vector<SimFeature>> &Table()
{
    static const std::map<std::string, std::vector<SimFeature>> table = {
        {"POINT",
         {F(K::Point, {0, 75, -10}), F(K::Point, {100, 0, -10}), F(K::Point, {200, 75, -10})}},
        {"LINE", {F(K::Line, {10, 0, -10, 180, 0, 0}), F(K::Line, {0, 10, -10, 0, 130, 0})}},
        {"CIRCLE",
         {F(K::CircleInner, {55, 75, 0, 0, 0, 1, 12}), F(K::CircleInner, {145, 75, 0, 0, 0, 1, 12}),
          F(K::CircleInner, {100, 120, 0, 0, 0, 1, 12}),
          F(K::CircleOuter, {100, 75, 20, 0, 0, 1, 30})}},
        {"PLANE",
         {F(K::Plane, {100, 75, 0, 0, 0, 1}), F(K::Plane, {100, 0, -25, 0, -1, 0}),
          F(K::Plane, {0, 75, -25, -1, 0, 0})}},
        {"CONE", {F(K::ConeInner, {30, 30, -6, 0, 0, 6, 90})}},
        {"CYLINDER",
         {F(K::CylinderInner, {55, 75, 0, 0, 0, -50, 12}),
          F(K::CylinderOuter, {100, 75, 0, 0, 0, 20, 30})}},
        {"WIDTH", {F(K::Slot, {160, 125, 0, 0, 0, 1, 10, 0, 30, 0, 0})}},
        {"SPHERE", {F(K::SphereOuter, {-80, 200, -30, 0, 0, 1, 19.05})}},
        {"ELLIPSE", {F(K::EllipseInner, {40, 125, 0, 0, 0, 1, 20, 12, 1, 0, 0})}},
        {"OFFSETPLANE", {F(K::Plane, {200, 75, -25, 1, 0, 0})}},
        {"STEPCYLINDER", {F(K::CylinderOuter, {100, 75, 0, 0, 0, 20, 30})}},
        {"BOLTCIRCLE", {F(K::Circle, {100, 75, 0, 0, 0, 1, 90})}},
    };
    return table;
}

Vec3 Normalised(Vec3 v)
{
    double length = Length(v);
    return length > 0 ? v * (1.0 / length) : Vec3 {0, 0, 1};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Two unit vectors perpendicular to n and to each other.
void Perpendiculars(Vec3 n, Vec3 &u, Vec3 &v)
{
    n = Normalised(n);
    Vec3 helper = std::fabs(n.z) < 0.9 ? Vec3 {0, 0, 1} : Vec3 {1, 0, 0};
    u = Normalised(Cross(n, helper));
    v = Cross(n, u);
}

} // namespace

const std::vector<SimFeature> &SimPart::Features(const std::string &word)
{
    static const std::vector<SimFeature> none;
    auto found = Table().find(word);
    return found == Table().end() ? none : found->second;
}

SimFeature SimPart::Pick(const std::string &word, int n)
{
    const auto &list = Features(word);
    if (list.empty())
        return {};
    size_t index = static_cast<size_t>(n < 0 ? 0 : n) % list.size();
    SimFeature feature = list[index];
    feature.position = feature.position + Placement();
    return feature;
}

SimFeature SimPart::Sphere()
{
    return Pick("SPHERE", 0);
}

std::vector<Vec3> TouchPoints(const SimFeature &f)
{
    std::vector<Vec3> points;
    Vec3 u, v;
    const GeometryLayout layout = FeatureKindOf(f.type).layout;
    const bool slot = layout == GeometryLayout::Slot || layout == GeometryLayout::SlotSkip9;
    Vec3 axis = f.direction;
    if (layout == GeometryLayout::Point)
        return {f.position};
    if (layout == GeometryLayout::Line)
        return {f.position, f.position + f.direction};
    if (layout == GeometryLayout::Plane) {
        Perpendiculars(axis, u, v);
        return {f.position + u * 20, f.position + v * 20, f.position - u * 20 - v * 10};
    }
    double radius = 5;
    if (layout == GeometryLayout::Circle || layout == GeometryLayout::Sphere
        || layout == GeometryLayout::Cylinder || layout == GeometryLayout::Ellipse || slot)
        radius = f.size1 / 2;
    if (slot)
        axis = {0, 0, 1};
    Perpendiculars(axis, u, v);
    for (int i = 0; i < 4; ++i) {
        double angle = i * 3.14159265358979 / 2;
        points.push_back(f.position + u * (radius * std::cos(angle))
                         + v * (radius * std::sin(angle)));
    }
    return points;
}

Vec3 ClearancePoint(const SimFeature &f)
{
    double top = f.position.z;
    // a cylinder or cone stands on its axis: clear its upper end
    const GeometryLayout layout = FeatureKindOf(f.type).layout;
    if (layout == GeometryLayout::Cylinder || layout == GeometryLayout::Cone)
        top = std::max(top, f.position.z + f.direction.z);
    return {f.position.x, f.position.y, top + 25};
}

} // namespace korvel::sim
