/*
 * Holds the single table of feature kinds and looks rows up by code. The type codes 0 to 28 index
 * the table directly. The non-feature codes are found by scanning the rows after 28. A
 * compile-time check stops the build when the table and the FeatureKind enumeration fall out of
 * step.
 */
#include "automation/FeatureKind.h"

namespace korvel {

namespace {
using L = GeometryLayout;
} // namespace

// ORDER FK
constexpr std::array<FeatureKindInfo, 36> kFeatureKinds = {{
    {FeatureKind::None, "None", L::None, "FEATURE", "blank", 40036},
    {FeatureKind::Point, "Point", L::Point, "POINT", "point", 40037},
    {FeatureKind::Plane, "Plane", L::Plane, "PLANE", "plane", 40038},
    {FeatureKind::Line, "Line", L::Line, "LINE", "line", 40039},
    {FeatureKind::Circle, "Circle", L::Circle, "CIRCLE", "circle", 40040},
    {FeatureKind::CircleInner, "CircleInner", L::Circle, "CIRCLE", "circle", 40041},
    {FeatureKind::CircleOuter, "CircleOuter", L::Circle, "CIRCLE", "circle", 40042},
    {FeatureKind::Sphere, "Sphere", L::Sphere, "SPHERE", "sphere", 40043},
    {FeatureKind::SphereInner, "SphereInner", L::Sphere, "SPHERE", "sphere", 40044},
    {FeatureKind::SphereOuter, "SphereOuter", L::Sphere, "SPHERE", "sphere", 40045},
    {FeatureKind::Cylinder, "Cylinder", L::Cylinder, "CYLINDER", "cylinder", 40046},
    {FeatureKind::CylinderInner, "CylinderInner", L::Cylinder, "CYLINDER", "cylinder", 40047},
    {FeatureKind::CylinderOuter, "CylinderOuter", L::Cylinder, "CYLINDER", "cylinder", 40048},
    {FeatureKind::Cone, "Cone", L::Cone, "CONE", "cone", 40049},
    {FeatureKind::ConeInner, "ConeInner", L::Cone, "CONE", "cone", 40050},
    {FeatureKind::ConeOuter, "ConeOuter", L::Cone, "CONE", "cone", 40051},
    {FeatureKind::Ellipse, "Ellipse", L::Ellipse, "ELLIPSE", "ellipse", 40052},
    {FeatureKind::EllipseInner, "EllipseInner", L::Ellipse, "ELLIPSE", "ellipse", 40053},
    {FeatureKind::EllipseOuter, "EllipseOuter", L::Ellipse, "ELLIPSE", "ellipse", 40054},
    {FeatureKind::Distance, "Distance", L::None, "FEATURE", "distance", 40055},
    {FeatureKind::Web, "Web", L::Slot, "WEB", "web", 40056},
    {FeatureKind::RoundSlot, "RoundSlot", L::Slot, "SLOT", "slot", 40132},
    {FeatureKind::Slot, "Slot", L::Slot, "SLOT", "slot", 40057},
    {FeatureKind::RectangleOuter, "RectangleOuter", L::SlotSkip9, "SLOT", "cparlnfo", 40133},
    {FeatureKind::RectangleInner, "RectangleInner", L::SlotSkip9, "SLOT", "cparlnfi", 40134},
    {FeatureKind::RectangularSlot, "RectangularSlot", L::SlotSkip9, "SLOT", "cparlnfi", 40135},
    {FeatureKind::ObroundOuter, "ObroundOuter", L::SlotSkip9, "SLOT", "cparlnro", 40136},
    {FeatureKind::ObroundInner, "ObroundInner", L::SlotSkip9, "SLOT", "cparlnri", 40137},
    {FeatureKind::ObroundSlot, "ObroundSlot", L::SlotSkip9, "SLOT", "cparlnri", 40138},
    {FeatureKind::Outline, "Outline", L::Outline, "FEATURE", "blank", 40035},
    {FeatureKind::ProbePosition, "ProbePosition", L::ProbeMarker, "FEATURE", "blank", 40035},
    {FeatureKind::ProbeTrail, "ProbeTrail", L::ProbeMarker, "FEATURE", "blank", 40035},
    {FeatureKind::TouchPoint, "TouchPoint", L::TouchMarker, "FEATURE", "blank", 40035},
    {FeatureKind::TouchPointAlso, "TouchPointAlso", L::TouchMarker, "FEATURE", "blank", 40035},
    {FeatureKind::ClearMarkers, "ClearMarkers", L::ClearMarkers, "FEATURE", "blank", 40035},
    {FeatureKind::ClearMarkersAlso, "ClearMarkersAlso", L::ClearMarkers, "FEATURE", "blank", 40035},
}};

namespace {

// Three conditions are checked. First, rows 0 to 28 each hold the kind equal to their index, which
// lets FeatureKindOf index by code. Second, kinds rise strictly through the whole table, so no row
// is duplicated or swapped. Third, row 29 is Outline and the last row is ClearMarkersAlso. With 36
// rows that leaves 7 rising rows from 99 to 105, so each code in that range has exactly one row.
constexpr bool FeatureKindsInOrder()
{
    for (std::size_t i = 0; i <= static_cast<std::size_t>(kLastFeatureType); ++i) {
        if (static_cast<std::size_t>(kFeatureKinds[i].kind) != i)
            return false;
    }
    for (std::size_t i = 1; i < kFeatureKinds.size(); ++i) {
        if (kFeatureKinds[i].kind <= kFeatureKinds[i - 1].kind)
            return false;
    }
    return kFeatureKinds[kLastFeatureType + 1].kind == FeatureKind::Outline
        && kFeatureKinds.back().kind == FeatureKind::ClearMarkersAlso;
}
// Because the check is evaluated by the compiler, a row inserted into only one of the two lists
// fails the build rather than returning a wrong row at run time.
static_assert(FeatureKindsInOrder(), "kFeatureKinds in the order of FeatureKind (ORDER FK)");

} // namespace

const FeatureKindInfo &FeatureKindOf(int32_t code)
{
    // The order check guarantees that a type code stands at its own index. For example, code 5
    // returns row 5, which is CircleInner.
    if (IsFeatureType(code))
        return kFeatureKinds[static_cast<std::size_t>(code)];
    // Any other code is matched by value against the rows after 28. For example, 102 misses rows
    // 29 to 31 and matches TouchPoint at row 32. Negative codes, codes 29 to 98 and codes above
    // 105 fall through to kUnknownFeatureKind.
    for (std::size_t i = kLastFeatureType + 1; i < kFeatureKinds.size(); ++i) {
        if (ToCode(kFeatureKinds[i].kind) == code)
            return kFeatureKinds[i];
    }
    return kUnknownFeatureKind;
}

bool HasFeatureGeometry(int32_t code)
{
    // The code >= 1 test excludes None. IsFeatureType excludes the marker and outline codes even
    // though they have layouts. The layout test drops Distance (19). What remains is 1 to 18 and
    // 20 to 28.
    return code >= 1 && IsFeatureType(code) && FeatureKindOf(code).layout != GeometryLayout::None;
}

} // namespace korvel
