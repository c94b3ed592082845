/*
 * Turns what a part scene shows into IGES, DXF or SMD text and writes it to a file. ExportScene
 * checks the file name, then CollectDrawing gathers the scene's features and touch points into a
 * CadDrawing. A drawing whose Bounds finds nothing is refused, and otherwise the text from
 * FormatDrawing goes to WriteFileAtomically. Each failure is raised as a NumberedError with
 * kGeneralError and one source text, using the resource string when one is loaded and built-in
 * English otherwise. CadReal is the shared number text that the format writers build on.
 */
#include "components/CadExport.h"

#include "automation/NumberedError.h"
#include "components/CadExportDxf.h"
#include "components/CadExportIges.h"
#include "components/CadExportSmd.h"
#include "services/AtomicFile.h"
#include "services/StringRes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvel {

namespace {

// "The file %0% could not be written: %1%"
constexpr int32_t kTextWriteFailed = 169005;
// "no file name was given"
constexpr int32_t kTextNoFileName = 169007;
// "There is nothing on the part display to export."
constexpr int32_t kTextNothing = 169009;

// Only '/' separates, so "dir/part.igs" gives "part.igs" and a path without a slash comes back
// whole.
std::string BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// std::to_chars ignores the locale, so "." is always the separator; 1.0 / 3 gives "0.333333333333"
// and 1e-7 gives "1e-07".
std::string CadReal(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Comparing with 0 also catches -0.0, which would otherwise print as "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    return std::string(buffer, result.ptr);
}

// The first point seeds both corners, and later points widen each axis on its own. Arcs are
// sampled through Tessellate with 24 steps rather than bounded exactly.
bool CadDrawing::Bounds(Vec3 &low, Vec3 &high) const
{
    bool any = false;
    auto add = [&](Vec3 p) {
        if (!any) {
            low = high = p;
            any = true;
            return;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    };
    for (const CadGroup &group : groups) {
        for (const ShapeSegment &line : group.lines) {
            add(line.a);
            add(line.b);
        }
        for (const ShapeArc &arc : group.arcs) {
            for (const Vec3 &p : Tessellate(arc, 24))
                add(p);
        }
        for (const Vec3 &p : group.points)
            add(p);
    }
    for (const Vec3 &p : touches)
        add(p);
    return any;
}

// Item features come before scene features, so group order, and with it the DXF layer order and
// suffix numbering, follows that. Pointers are gathered first so that one loop handles both lists.
// Every shape is built with the same captured rotation and translation.
CadDrawing CollectDrawing(const PartScene &scene, std::time_t created)
{
    CadDrawing drawing;
    drawing.rotation = scene.TransformRotation();
    drawing.translation = scene.TransformTranslation();
    drawing.created = created;
    drawing.touchPalette = scene.SecondColor();
    drawing.texts = scene.ItemTexts();
    std::vector<const SceneFeature *> features;
    for (const SceneFeature &feature : scene.ItemFeatures())
        features.push_back(&feature);
    for (const SceneFeature &feature : scene.Features())
        features.push_back(&feature);
    for (const SceneFeature *feature : features) {
        FeatureShape shape = BuildShape(*feature, drawing.rotation, drawing.translation);
        CadGroup group;
        group.kind = feature->kind;
        group.label = feature->label;
        // A copy of the untransformed feature travels with its world-space curves.
        group.feature = *feature;
        // Outline groups get palette 0; every other group gets the scene's first colour.
        group.palette = feature->kind == SceneFeatureKind::Outline ? 0 : scene.FirstColor();
        group.lines = std::move(shape.segments);
        group.arcs = std::move(shape.arcs);
        group.points = std::move(shape.points);
        group.anchor = shape.anchor;
        drawing.groups.push_back(std::move(group));
    }
    for (const Vec3 &touch : scene.TouchPoints())
        drawing.touches.push_back(scene.ToWorld(touch));
    return drawing;
}

// Only IGES takes the file name. A value outside the enum yields an empty string.
std::string FormatDrawing(const CadDrawing &drawing, CadExportFormat format,
                          const std::string &fileName)
{
    switch (format) {
    case CadExportFormat::Iges:
        return FormatIges(drawing, fileName);
    case CadExportFormat::Dxf:
        return FormatDxf(drawing);
    case CadExportFormat::Smd:
        return FormatSmd(drawing);
    }
    return {};
}

void ExportScene(const PartScene &scene, CadExportFormat format, const std::string &file)
{
    const std::string source = "PartViewLib.Graphics.Export";
    auto fail = [&](const std::string &reason) {
        std::string text = GetResStringFormat(kTextWriteFailed, file, reason);
        if (text.empty()) // no language loaded: the process is not the teach server
            text = "The file " + file + " could not be written: " + reason;
        throw NumberedError(kGeneralError, source, text);
    };
    // A name that ends in '/' names a directory and counts as missing. fail always throws, so the
    // export stops here.
    if (file.empty() || file.back() == '/') {
        const std::string reason = GetResString(kTextNoFileName);
        fail(reason.empty() ? "no file name was given" : reason);
    }
    // The time is read once, so each timestamp written into one file agrees.
    const CadDrawing drawing = CollectDrawing(scene, std::time(nullptr));
    Vec3 low, high;
    // False means there are no group curves, no points and no touches.
    if (!drawing.Bounds(low, high)) {
        // An empty drawing makes a file that CAD programs refuse (IGES) or show blank: say so.
        std::string text = GetResString(kTextNothing);
        if (text.empty())
            text = "There is nothing on the part display to export.";
        throw NumberedError(kGeneralError, source, text);
    }
    std::string error;
    // The writer reports failure through its return value, and its error text becomes the reason
    // in the message.
    if (!WriteFileAtomically(file, FormatDrawing(drawing, format, BaseName(file)), &error))
        fail(error);
}

} // namespace korvel
