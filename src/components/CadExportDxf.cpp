/*
 * Writes a CadDrawing as ASCII DXF text. FormatDxf first gives each group a unique layer name and
 * a colour, then emits the HEADER, TABLES (line types and layers) and ENTITIES sections in that
 * order through DxfWriter, which collects group-code and value pairs separated by CRLF. The layer
 * list runs in step with drawing.groups, so layers[i] belongs to groups[i]. WriteArc writes
 * circular arcs as CIRCLE or ARC in object coordinates and all other arcs as 3D polylines.
 */
#include "components/CadExportDxf.h"

#include "automation/TextUtil.h"
#include "components/CadExport.h"

#include <QList>
#include <QString>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

namespace korvel {

namespace {

constexpr const char *kEol = "\r\n";
// Release 12 allows names of at most 31 characters in its tables.
constexpr size_t kMaxLayerName = 31;

// AutoCAD colour index of a palette number: 1 red, 2 yellow, 3 green, 4 cyan, 5 blue,
// 6 magenta, 7 white; 8 (grey) for the outline.
int AciColor(int32_t palette)
{
    // Entry 0 is never read because of the range check. Palette 0, the outline, and any value
    // outside 1..7 get 8; palette 2, for example, reads kColors[2], which is 3.
    static constexpr int kColors[8] = {8, 1, 3, 5, 6, 4, 7, 2};
    return palette >= 1 && palette <= 7 ? kColors[palette] : 8;
}

// Text in the drawing's code page (Windows-1252): characters of Latin-1 as they are, others
// as AutoCAD's \U+XXXX escape; control characters become blanks.
std::string DxfText(const std::string &utf8)
{
    // The text is decoded to code points through Qt. C0 controls, DEL and the range 0x80 to 0x9f
    // become blanks, since Latin-1 and Windows-1252 disagree there. Code points up to 0xff are
    // written as single bytes. Larger ones are escaped with at least four hex digits, so U+20AC
    // becomes "\U+20AC".
    std::string out;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const uint c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            out += ' ';
        } else if (c < 0x100) {
            out += static_cast<char>(c);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\U+%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

class DxfWriter
{
public:
    // The group code is right-aligned in three columns, so 8 becomes "  8" and 999 stays "999".
    // Each code and each value sits on its own CRLF-ended line.
    void Pair(int code, const std::string &value)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%3d", code);
        m_out += buffer;
        m_out += kEol;
        m_out += value;
        m_out += kEol;
    }
    void Pair(int code, int value) { Pair(code, std::to_string(value)); }
    void Real(int code, double value) { Pair(code, CadReal(value)); }
    // DXF pairs the coordinates of a point as code, code + 10 and code + 20, for example 10/20/30
    // or 210/220/230.
    void Point(int code, Vec3 p)
    {
        Real(code, p.x);
        Real(code + 10, p.y);
        Real(code + 20, p.z);
    }
    // Hands over the collected text and is meant as the writer's last call.
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

// The DASHED flag is set only for the outline layer.
struct LayerInfo
{
    std::string name;
    int color = 7;
    bool dashed = false;
};

// Object coordinates of a world point on the plane with that normal (the arbitrary-axis rule).
Vec3 ToObject(Vec3 world, Vec3 normal)
{
    Vec3 ax, ay;
    PlaneAxes(normal, ax, ay);
    return {Dot(world, ax), Dot(world, ay), Dot(world, Normalized(normal))};
}

void WriteArc(DxfWriter &w, const std::string &layer, const ShapeArc &arc)
{
    const Vec3 n = Normalized(arc.normal);
    // A non-circular arc becomes a 3D POLYLINE: 66 = 1 says that vertices follow, 70 = 8 marks it
    // 3D, 9 adds the closed bit, and each VERTEX gets flag 32 for a 3D polyline vertex.
    if (!arc.IsCircular()) {
        w.Pair(0, "POLYLINE");
        w.Pair(8, layer);
        w.Pair(66, 1);
        w.Point(10, {});
        w.Pair(70, arc.IsClosed() ? 9 : 8);
        std::vector<Vec3> points = Tessellate(arc, 96);
        // For a closed curve the last sample is dropped, and the closed flag draws the joining
        // segment instead.
        if (arc.IsClosed())
            points.pop_back();
        for (const Vec3 &p : points) {
            w.Pair(0, "VERTEX");
            w.Pair(8, layer);
            w.Point(10, p);
            w.Pair(70, 32);
        }
        w.Pair(0, "SEQEND");
        w.Pair(8, layer);
        return;
    }
    // The radius is radiusX, because a circular arc has equal radii.
    const Vec3 centre = ToObject(arc.centre, n);
    w.Pair(0, arc.IsClosed() ? "CIRCLE" : "ARC");
    w.Pair(8, layer);
    w.Point(10, centre);
    w.Real(40, arc.radiusX);
    if (!arc.IsClosed()) {
        Vec3 ax, ay;
        PlaneAxes(n, ax, ay);
        // start and end are measured from arc.xAxis, so the offset turns them into angles from the
        // object x axis. degrees wraps into [0, 360): offset -pi/2 with start 0 gives -90, written
        // as 270.
        const double offset = std::atan2(Dot(arc.xAxis, ay), Dot(arc.xAxis, ax));
        auto degrees = [](double radians) {
            double d = std::fmod(radians * 180.0 / kPi, 360.0);
            return d < 0 ? d + 360.0 : d;
        };
        w.Real(50, degrees(offset + arc.start));
        w.Real(51, degrees(offset + arc.end));
    }
    w.Point(210, n);
}

} // namespace

// isalnum is asked only for ASCII bytes, which keeps the result independent of the locale. Each
// byte of a UTF-8 character becomes "_", so "hole ä1" gives "HOLE___1". The name is cut to 31
// characters only after it is built.
std::string DxfLayerName(const std::string &label)
{
    std::string name;
    for (unsigned char c : TrimBlanks(label)) {
        if (c < 0x80 && std::isalnum(c))
            name += static_cast<char>(std::toupper(c));
        else
            name += (c == '_' || c == '-') ? static_cast<char>(c) : '_';
    }
    return name.empty() ? "FEATURE" : name.substr(0, kMaxLayerName);
}

std::string FormatDxf(const CadDrawing &drawing)
{
    // One layer per feature, names made unique.
    std::vector<LayerInfo> layers;
    // "0" is reserved from the start, so no feature can take the default layer.
    std::set<std::string> used {"0"};
    for (const CadGroup &group : drawing.groups) {
        const std::string base
            = group.kind == SceneFeatureKind::Outline ? "OUTLINE" : DxfLayerName(group.label);
        std::string name = base;
        // Duplicates get "_2", "_3" and so on. The base is shortened so that name and suffix still
        // fit in 31 characters.
        for (int n = 2; used.count(name); ++n) {
            const std::string suffix = "_" + std::to_string(n);
            name = base.substr(0, kMaxLayerName - suffix.size()) + suffix;
        }
        used.insert(name);
        layers.push_back({name, AciColor(group.palette), group.kind == SceneFeatureKind::Outline});
    }
    // The touch layer gets a suffix too when a feature already uses "TOUCH".
    std::string touchLayer = "TOUCH";
    for (int n = 2; used.count(touchLayer); ++n)
        touchLayer = "TOUCH_" + std::to_string(n);

    Vec3 low, high;
    // An empty drawing gets a zero box at the origin.
    if (!drawing.Bounds(low, high))
        low = high = {};
    const double diagonal = Length(high - low);
    // Text height is 1/60 of the box diagonal with a minimum of 0.5; a diagonal of 120 gives 2.
    const double textHeight = std::max(0.5, diagonal / 60.0);

    DxfWriter w;
    w.Pair(999, "Part graphic exported by KorvelTeacher");
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, "AC1009");
    w.Pair(9, "$DWGCODEPAGE");
    w.Pair(3, "ANSI_1252");
    w.Pair(9, "$INSBASE");
    w.Point(10, {});
    w.Pair(9, "$EXTMIN");
    w.Point(10, low);
    w.Pair(9, "$EXTMAX");
    w.Point(10, high);
    w.Pair(0, "ENDSEC");

    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LTYPE");
    w.Pair(70, 2);
    // The DASHED pattern is 0.75 long: a 0.5 dash, then a 0.25 gap, since a negative length is a
    // gap. 72 = 65 is the alignment code 'A'.
    w.Pair(0, "LTYPE");
    w.Pair(2, "CONTINUOUS");
    w.Pair(70, 0);
    w.Pair(3, "Solid line");
    w.Pair(72, 65);
    w.Pair(73, 0);
    w.Real(40, 0);
    w.Pair(0, "LTYPE");
    w.Pair(2, "DASHED");
    w.Pair(70, 0);
    w.Pair(3, "__ __ __ __");
    w.Pair(72, 65);
    w.Pair(73, 2);
    w.Real(40, 0.75);
    w.Real(49, 0.5);
    w.Real(49, -0.25);
    w.Pair(0, "ENDTAB");
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    // The count covers the feature layers plus layer "0" and the touch layer.
    w.Pair(70, static_cast<int>(layers.size()) + 2);
    auto layer = [&](const std::string &name, int color, bool dashed) {
        w.Pair(0, "LAYER");
        w.Pair(2, name);
        w.Pair(70, 0);
        w.Pair(62, color);
        w.Pair(6, dashed ? "DASHED" : "CONTINUOUS");
    };
    layer("0", 7, false);
    for (const LayerInfo &info : layers)
        layer(info.name, info.color, info.dashed);
    layer(touchLayer, AciColor(drawing.touchPalette), false);
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");

    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    for (size_t i = 0; i < drawing.groups.size(); ++i) {
        const CadGroup &group = drawing.groups[i];
        // Relies on layers having been filled in group order above.
        const std::string &name = layers[i].name;
        for (const ShapeSegment &line : group.lines) {
            w.Pair(0, "LINE");
            w.Pair(8, name);
            w.Point(10, line.a);
            w.Point(11, line.b);
        }
        for (const ShapeArc &arc : group.arcs)
            WriteArc(w, name, arc);
        for (const Vec3 &point : group.points) {
            w.Pair(0, "POINT");
            w.Pair(8, name);
            w.Point(10, point);
        }
        // Outline groups and labels that are blank after conversion get no text. The text sits
        // half a text height right of and above the anchor, with its leading blanks cut.
        const std::string text = DxfText(group.label);
        if (group.kind != SceneFeatureKind::Outline
            && text.find_first_not_of(' ') != std::string::npos) {
            w.Pair(0, "TEXT");
            w.Pair(8, name);
            w.Point(10, group.anchor + Vec3 {textHeight * 0.5, textHeight * 0.5, 0});
            w.Real(40, textHeight);
            // Release 12 readers take at most 255 characters of a text.
            w.Pair(1, text.substr(text.find_first_not_of(' '), 250));
        }
    }
    // Touch markers come after all groups, on their own layer.
    for (const Vec3 &touch : drawing.touches) {
        w.Pair(0, "POINT");
        w.Pair(8, touchLayer);
        w.Point(10, touch);
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
    return w.Take();
}

} // namespace korvel
