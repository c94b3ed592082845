/*
 * Turns a part-coordinate SceneFeature into a world-coordinate FeatureShape. BuildShape moves
 * positions with rotation and translation but turns directions with rotation only, then fills
 * segments, arcs, markers, faces and the sphere record by kind. Curved features are ShapeArcs
 * whose axes come from the feature's normal, and cylinders and cones add ruled side faces and four
 * generator lines. Each shape ends with ComputeExtent, which samples the curves for fitting and
 * picking, while KeyPoints keeps only centres, ends and corners.
 */
#include "components/PartSceneGeometry.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Segments of the side surface of a shaded cylinder or cone.
constexpr int kSurfaceSegments = 36;

Vec3 UnitOr(Vec3 v, Vec3 fallback)
{
    const Vec3 unit = Normalized(v);
    // When normalizing leaves zero length, the fallback is used so that the curve still has a
    // plane to lie in.
    return Length(unit) == 0 ? fallback : unit;
}

ShapeArc FullCircle(Vec3 centre, Vec3 normal, double radius)
{
    ShapeArc arc;
    arc.centre = centre;
    arc.normal = UnitOr(normal, {0, 0, 1});
    Vec3 y;
    PlaneAxes(arc.normal, arc.xAxis, y);
    arc.radiusX = arc.radiusY = radius;
    return arc;
}

ShapeFace FaceOf(const ShapeArc &arc)
{
    ShapeFace face;
    face.corners = Tessellate(arc, 72);
    if (arc.IsClosed() && face.corners.size() > 1)
        face.corners.pop_back();
    return face;
}

void AddBox(FeatureShape &shape, const std::array<Vec3, 8> &c)
{
    // Corner index bits 0, 1 and 2 choose the high x, y and z, giving the four edges at low z, the
    // four at high z and the four joining them.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                          {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &edge : kEdges)
        shape.segments.push_back({c[edge[0]], c[edge[1]]});
}

// Side surface and generators of a cylinder (apexRadius = baseRadius) or a cone (0).
void AddRevolved(FeatureShape &shape, const ShapeArc &base, Vec3 axis, double apexRadius, Vec3 apex)
{
    const Vec3 y = base.YAxis();
    auto ring = [&](Vec3 centre, double radius, double angle) {
        return centre + base.xAxis * (radius * std::cos(angle)) + y * (radius * std::sin(angle));
    };
    // For a cylinder the top ring sits one axis length from the base; for a cone the ring of
    // radius 0 collapses onto the apex.
    const Vec3 top = apexRadius > 0 ? base.centre + axis : apex;
    for (int i = 0; i < 4; ++i) {
        const double angle = i * kPi / 2;
        shape.segments.push_back(
            {ring(base.centre, base.radiusX, angle), ring(top, apexRadius, angle)});
    }
    // Each of the 36 strips spans 10 degrees: a quad between the two rings for a cylinder, or a
    // triangle to the apex for a cone.
    for (int i = 0; i < kSurfaceSegments; ++i) {
        const double a0 = 2 * kPi * i / kSurfaceSegments;
        const double a1 = 2 * kPi * (i + 1) / kSurfaceSegments;
        ShapeFace face;
        face.corners = {ring(base.centre, base.radiusX, a0), ring(base.centre, base.radiusX, a1)};
        if (apexRadius > 0) {
            face.corners.push_back(ring(top, apexRadius, a1));
            face.corners.push_back(ring(top, apexRadius, a0));
        } else {
            face.corners.push_back(apex);
        }
        shape.faces.push_back(std::move(face));
    }
}

} // namespace

Vec3 ShapeArc::PointAt(double angle) const
{
    return centre + xAxis * (radiusX * std::cos(angle)) + YAxis() * (radiusY * std::sin(angle));
}

std::vector<Vec3> Tessellate(const ShapeArc &arc, int segmentsPerTurn)
{
    const double sweep = arc.end - arc.start;
    // Uses at least two segments whatever the sweep; e.g. a half turn at 72 per turn gives 36
    // segments and 37 points, both ends included.
    const int count = std::max(2, static_cast<int>(std::ceil(segmentsPerTurn * sweep / (2 * kPi))));
    std::vector<Vec3> points;
    points.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        points.push_back(arc.PointAt(arc.start + sweep * i / count));
    return points;
}

void FeatureShape::ComputeExtent()
{
    std::vector<Vec3> result = points;
    for (const ShapeSegment &segment : segments) {
        result.push_back(segment.a);
        result.push_back(segment.b);
    }
    for (const ShapeArc &arc : arcs) {
        // Arcs are sampled at 24 segments per turn, so that their bulge, not only their centre,
        // counts towards the extent.
        const std::vector<Vec3> samples = Tessellate(arc, 24);
        result.insert(result.end(), samples.begin(), samples.end());
    }
    if (sphere) {
        const auto [centre, radius] = *sphere;
        for (Vec3 axis : {Vec3 {1, 0, 0}, Vec3 {0, 1, 0}, Vec3 {0, 0, 1}}) {
            result.push_back(centre + axis * radius);
            result.push_back(centre - axis * radius);
        }
    }
    result.push_back(anchor);
    extent = std::move(result);
}

std::vector<Vec3> FeatureShape::KeyPoints() const
{
    std::vector<Vec3> result = points;
    for (const ShapeSegment &segment : segments) {
        result.push_back(segment.a);
        result.push_back(segment.b);
    }
    for (const ShapeArc &arc : arcs)
        result.push_back(arc.centre);
    if (sphere)
        result.push_back(sphere->first);
    result.push_back(anchor);
    return result;
}

FeatureShape BuildShape(const SceneFeature &feature, const Mat3 &rotation, Vec3 translation)
{
    // place moves positions; turn applies only the rotation, since directions and axis lengths
    // must not be translated.
    auto place = [&](Vec3 v) {
        return rotation * v + translation;
    };
    auto turn = [&](Vec3 v) {
        return rotation * v;
    };

    FeatureShape shape;
    shape.kind = feature.kind;
    shape.label = feature.label;
    const Vec3 p = place(feature.position);
    const Vec3 d = turn(feature.direction);
    shape.anchor = p;

    switch (feature.kind) {
    case SceneFeatureKind::Point:
        shape.points.push_back(p);
        break;
    case SceneFeatureKind::Line:
        shape.segments.push_back({p, p + d});
        shape.anchor = p + d * 0.5;
        break;
    case SceneFeatureKind::Plane: {
        Vec3 x, y;
        // A zero normal falls back to z so that the patch still has in-plane axes; the four
        // corners run in order around the square.
        PlaneAxes(UnitOr(d, {0, 0, 1}), x, y);
        const double h = kPlanePatchSize / 2;
        const Vec3 c[4]
            = {p - x * h - y * h, p + x * h - y * h, p + x * h + y * h, p - x * h + y * h};
        for (int i = 0; i < 4; ++i)
            shape.segments.push_back({c[i], c[(i + 1) % 4]});
        shape.faces.push_back({{c[0], c[1], c[2], c[3]}});
        break;
    }
    case SceneFeatureKind::Circle: {
        const ShapeArc circle = FullCircle(p, d, std::fabs(feature.size) / 2);
        shape.arcs.push_back(circle);
        shape.faces.push_back(FaceOf(circle));
        break;
    }
    case SceneFeatureKind::Sphere: {
        const double r = std::fabs(feature.size) / 2;
        for (Vec3 n : {Vec3 {0, 0, 1}, Vec3 {0, 1, 0}, Vec3 {1, 0, 0}})
            shape.arcs.push_back(FullCircle(p, n, r));
        shape.sphere = std::make_pair(p, r);
        break;
    }
    case SceneFeatureKind::Cylinder: {
        const double r = std::fabs(feature.size) / 2;
        const ShapeArc bottom = FullCircle(p, d, r);
        ShapeArc top = bottom;
        top.centre = p + d;
        shape.arcs.push_back(bottom);
        shape.arcs.push_back(top);
        AddRevolved(shape, bottom, d, r, {});
        shape.faces.push_back(FaceOf(bottom));
        shape.faces.push_back(FaceOf(top));
        shape.anchor = p + d * 0.5;
        break;
    }
    case SceneFeatureKind::Cone: {
        const double length = Length(d);
        // size is the full angle in degrees, so size·π/360 is half of it in radians; e.g. 60 gives
        // π/6, and a 10-unit axis gives a base radius of about 5.77. The clamp keeps tan finite.
        const double half = std::min(std::fabs(feature.size) * kPi / 360.0, kMaxConeHalfAngle);
        // A zero axis or a zero angle has no base circle, so only the apex marker and, when there
        // is an axis, the axis segment are drawn.
        if (length == 0 || half == 0) {
            shape.points.push_back(p);
            if (length > 0)
                shape.segments.push_back({p, p + d});
            break;
        }
        const ShapeArc base = FullCircle(p + d, d, length * std::tan(half));
        shape.arcs.push_back(base);
        AddRevolved(shape, base, d, 0, p);
        shape.faces.push_back(FaceOf(base));
        shape.anchor = p + d * 0.5;
        break;
    }
    case SceneFeatureKind::Ellipse: {
        ShapeArc ellipse = FullCircle(p, d, 0);
        const Vec3 major = turn(feature.second);
        const Vec3 inPlane = major - ellipse.normal * Dot(major, ellipse.normal);
        // The major direction is projected into the ellipse's plane; when it lies along the
        // normal, the x axis from PlaneAxes stays.
        if (Length(Normalized(inPlane)) > 0)
            ellipse.xAxis = Normalized(inPlane);
        ellipse.radiusX = std::fabs(feature.size) / 2;
        ellipse.radiusY = std::fabs(feature.size2) / 2;
        shape.arcs.push_back(ellipse);
        shape.faces.push_back(FaceOf(ellipse));
        break;
    }
    case SceneFeatureKind::Slot: {
        const Vec3 n = UnitOr(d, {0, 0, 1});
        const Vec3 longAxis = turn(feature.second);
        const Vec3 inPlane = longAxis - n * Dot(longAxis, n);
        const Vec3 u = Normalized(inPlane);
        const double r = std::fabs(feature.size) / 2;
        // A long axis along the normal or of zero length leaves no in-plane direction, so the slot
        // is drawn as a circle of its width.
        if (Length(u) == 0) {
            const ShapeArc circle = FullCircle(p, n, r);
            shape.arcs.push_back(circle);
            shape.faces.push_back(FaceOf(circle));
            break;
        }
        // h is half the distance between the end-arc centres; e.g. a 30-unit axis and a width of
        // 10 give r = 5 and h = 10. A slot no longer than its width gets h = 0.
        const double h = std::max(0.0, Length(inPlane) / 2 - r);
        const Vec3 side = Cross(n, u);
        ShapeArc end2;
        end2.centre = p + u * h;
        end2.normal = n;
        end2.xAxis = u;
        end2.radiusX = end2.radiusY = r;
        end2.start = -kPi / 2;
        // end2 runs from −side to +side around the +u end, and end1 continues from +side to −side
        // around the −u end, since yAxis = n × u = side.
        end2.end = kPi / 2;
        ShapeArc end1 = end2;
        end1.centre = p - u * h;
        end1.start = kPi / 2;
        end1.end = 3 * kPi / 2;
        shape.arcs.push_back(end2);
        shape.arcs.push_back(end1);
        if (h > 0) {
            shape.segments.push_back({end1.centre + side * r, end2.centre + side * r});
            shape.segments.push_back({end1.centre - side * r, end2.centre - side * r});
        }
        ShapeFace face;
        face.corners = Tessellate(end2, 72);
        const std::vector<Vec3> other = Tessellate(end1, 72);
        // Joining the two half outlines in this order gives one closed polygon whose two joining
        // edges are the straight sides.
        face.corners.insert(face.corners.end(), other.begin(), other.end());
        shape.faces.push_back(std::move(face));
        break;
    }
    case SceneFeatureKind::Outline: {
        const Vec3 low = feature.position;
        const Vec3 high = feature.direction;
        std::array<Vec3, 8> corners;
        for (int i = 0; i < 8; ++i)
            corners[i] = place(
                {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
        AddBox(shape, corners);
        shape.dashed = true;
        shape.anchor = corners[7];
        break;
    }
    }
    shape.ComputeExtent();
    return shape;
}

} // namespace korvel
