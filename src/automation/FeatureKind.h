#pragma once

// Feature kinds: the feature type codes that monitor events 5 and 17 carry (0 to 28), and the
// kinds of geometry records (event 17) that are no feature (99 to 105). Each kind has one row
// in kFeatureKinds: its name, the layout of its geometry record, the word that names features
// of the kind, and the feature list's icon key and type name text.
//
// Keep FeatureKind and kFeatureKinds in the same order (grep ORDER FK).

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel {

// ORDER FK
enum class FeatureKind : int16_t {
    None = 0,
    Point = 1,
    Plane = 2,
    Line = 3,
    Circle = 4,
    CircleInner = 5,
    CircleOuter = 6,
    Sphere = 7,
    SphereInner = 8,
    SphereOuter = 9,
    Cylinder = 10,
    CylinderInner = 11,
    CylinderOuter = 12,
    Cone = 13,
    ConeInner = 14,
    ConeOuter = 15,
    Ellipse = 16,
    EllipseInner = 17,
    EllipseOuter = 18,
    Distance = 19,
    Web = 20,
    RoundSlot = 21,
    Slot = 22,
    RectangleOuter = 23,
    RectangleInner = 24,
    RectangularSlot = 25,
    ObroundOuter = 26,
    ObroundInner = 27,
    ObroundSlot = 28,
    // Geometry records that are no feature.
    Outline = 99, // the part's outline box
    ProbePosition = 100, // the probe position marker
    ProbeTrail = 101, // the probe position marker, leaving a trail point
    TouchPoint = 102, // a touch point marker
    TouchPointAlso = 103, // the same
    ClearMarkers = 104, // clears the probe and touch markers
    ClearMarkersAlso = 105, // the same
};

// How the elements of a geometry record follow its kind in element (0); (4) is always the
// feature's label. See GeometryRecord.h for the elements of each layout.
enum class GeometryLayout : int8_t {
    None, // no geometry: draws nothing (0, 19 and kinds not listed)
    Point, // x y z label
    Plane, // x y z label i j k
    Line, // x y z label i j k
    Circle, // x y z label i j k diameter
    Sphere, // x y z label diameter
    Cylinder, // x y z label i j k diameter
    Cone, // x y z label i j k angle
    Ellipse, // x y z label i j k major minor u v w
    Slot, // x y z label i j k u v w width
    SlotSkip9, // x y z label i j k u (9) v w width: element 9 is not geometry
    Outline, // x y z label x y z, five reserved values
    ProbeMarker, // x y z
    TouchMarker, // x y z
    ClearMarkers, // nothing
};

struct FeatureKindInfo
{
    FeatureKind kind;
    const char *name; // the enumerator's name
    GeometryLayout layout;
    const char *word; // names new features of the kind ("CIRCLE" for CIRCLE1)
    const char *iconKey; // feature list icon
    int32_t typeNameId; // feature list type name (localised text)
};

// ORDER FK: one row per kind, in the order of FeatureKind; the type codes 0 to 28 stand at
// their own index.
extern const std::array<FeatureKindInfo, 36> kFeatureKinds;

inline constexpr int16_t kLastFeatureType = 28;

// The row of a code that names no kind (below 0, 29 to 98, above 105): no layout, the feature
// list's "blank" icon and its "unknown" type name.
inline constexpr FeatureKindInfo kUnknownFeatureKind
    = {FeatureKind::None, "", GeometryLayout::None, "FEATURE", "blank", 40035};

// The row of a code of element (0) of event 5 or 17; kUnknownFeatureKind when it names none.
const FeatureKindInfo &FeatureKindOf(int32_t code);

// True for the feature type codes 0 to 28 (the feature list's own rows).
constexpr bool IsFeatureType(int32_t code)
{
    return code >= 0 && code <= kLastFeatureType;
}

// True for the feature kinds that have a geometry a feature can be measured or built with
// (1 to 28 but the distance).
bool HasFeatureGeometry(int32_t code);

constexpr int16_t ToCode(FeatureKind kind)
{
    return static_cast<int16_t>(kind);
}

} // namespace korvel
