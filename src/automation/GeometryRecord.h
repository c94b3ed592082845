#pragma once

// The geometry record of monitor event 17: element (0) the kind, then the elements its layout
// (FeatureKind.h) names. Element (4) is always the feature's label, carried as it came.
//
//   layout        kinds    (1) (2) (3)   (4)    (5) (6) (7)  (8)     (9)    (10) (11) (12)
//   Point         1        x y z         label
//   Plane         2        x y z centre  label  i j k normal
//   Line          3        x y z start   label  i j k direction times length
//   Circle        4-6      x y z centre  label  i j k normal  diameter
//   Sphere        7-9      x y z centre  label  diameter
//   Cylinder      10-12    x y z start   label  i j k axis times length  diameter
//   Cone          13-15    x y z apex    label  i j k axis times length  full angle (degrees)
//   Ellipse       16-18    x y z centre  label  i j k normal  major   minor  u v w major axis
//   Slot          20-22    x y z centre  label  i j k normal  u v w long axis times length, width
//   SlotSkip9     23-28    x y z centre  label  i j k normal  u  (not geometry)  v  w  width
//   Outline       99       x y z min.    label  x y z max.    five reserved values (zeros)
//   ProbeMarker   100, 101 x y z
//   TouchMarker   102, 103 x y z
//   ClearMarkers  104, 105 (nothing)
//
// Kinds 0, 19 and kinds not listed carry no geometry and draw nothing.

#include "automation/FeatureKind.h"
#include "automation/Variant.h"

#include <array>
#include <cstdint>

namespace korvel {

struct GeometryVector
{
    double x = 0, y = 0, z = 0;
    bool operator==(const GeometryVector &) const = default;
};

// One geometry record, decoded. Fields a layout does not carry stay zero.
struct GeometryRecord
{
    int32_t kind = 0; // element (0), the kind code as received
    GeometryVector position; // (1) .. (3)
    Variant label; // (4), unconverted
    GeometryVector direction; // i j k; the outline's maximum corner
    GeometryVector second; // u v w: an ellipse's major axis, a slot's long axis
    double size = 0; // diameter, cone angle, ellipse major axis, slot width
    double size2 = 0; // ellipse minor axis
    std::array<double, 5> reserved {}; // the outline's (8) .. (12)

    GeometryLayout Layout() const { return FeatureKindOf(kind).layout; }

    // The record in element order. Error 9 when the array is shorter than the kind's layout,
    // 13 when an element that must be a number is not. Element (9) of kinds 23 to 28 is not
    // read; a kind without geometry decodes to its kind alone.
    static GeometryRecord Decode(const Variant &data);
    // The data array of event 17 for the record: exactly the elements of its layout, element
    // (9) of kinds 23 to 28 a zero.
    Variant Encode() const;
    // The number of elements of a record of the layout (with element (0)).
    static std::size_t ElementCount(GeometryLayout layout);
};

} // namespace korvel
