#pragma once

#include "components/PartScene.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace korvel {

// The three formats the part display exports to; the numbers are the export dialog's types.
enum class CadExportFormat { Iges = 1, Dxf = 2, Smd = 3 };

// The curves of one drawn feature in world coordinates, as the display shows them.
struct CadGroup
{
    SceneFeatureKind kind = SceneFeatureKind::Point;
    std::string label;
    // The feature as it came in (part coordinates), for formats that keep its parameters.
    SceneFeature feature;
    // Palette number (1 red ... 7 yellow); 0 for the outline box, drawn in a neutral colour.
    int32_t palette = 0;
    std::vector<ShapeSegment> lines;
    std::vector<ShapeArc> arcs;
    std::vector<Vec3> points;
    Vec3 anchor;
};

// Everything an export writes: the features' curves, the touch markers and the item texts.
struct CadDrawing
{
    std::vector<CadGroup> groups;
    std::vector<Vec3> touches; // world coordinates
    int32_t touchPalette = 1;
    std::vector<std::string> texts;
    Mat3 rotation; // the part transformation
    Vec3 translation;
    std::time_t created = 0;

    // Corners of the box around every curve and marker; false when there is nothing.
    bool Bounds(Vec3 &low, Vec3 &high) const;
};

// The drawing of what the scene shows (the probe marker, which only follows the machine, is
// left out).
CadDrawing CollectDrawing(const PartScene &scene, std::time_t created);

// The file contents of a drawing in a format; fileName goes into headers that carry one.
std::string FormatDrawing(const CadDrawing &drawing, CadExportFormat format,
                          const std::string &fileName);

// Writes what the scene shows to the file, replacing it atomically. Error 5000 (source
// "PartViewLib.Graphics.Export") with the reason when it cannot be written, or when the scene
// shows nothing to export; the old file is then untouched.
void ExportScene(const PartScene &scene, CadExportFormat format, const std::string &file);

// A real as text, independent of the locale: up to 12 significant digits, "." as decimal
// separator, "e" exponent only for very large or small values ("1e-07").
std::string CadReal(double value);

} // namespace korvel
