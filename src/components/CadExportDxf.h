#pragma once

#include <string>

namespace korvel {

struct CadDrawing;

// The drawing as an ASCII DXF file of release 12 (AC1009), which every CAD program reads: one
// layer per feature, named from its label; lines, points, circles and arcs in their own planes
// (extrusion direction and object coordinates), ellipses as 3D polylines, and each label as a
// text at the feature.
std::string FormatDxf(const CadDrawing &drawing);

// A layer name made from a label: letters, digits, "_" and "-" kept (letters in upper case),
// anything else "_", at most 31 characters; "FEATURE" for an empty label.
std::string DxfLayerName(const std::string &label);

} // namespace korvel
