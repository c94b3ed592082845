/*
 * Writes a drawing as SMD text. A header holds the creation time and the scene transformation.
 * Then comes one FEATURE block per group, giving its kind, quoted label, palette, the parameters
 * it was drawn from and the segments, arcs and marks shown for it, closed by END. Touches and
 * texts follow, and EOF ends the text. SmdWriter collects the lines, and every number goes through
 * CadReal with one blank before it.
 */
#include "components/CadExportSmd.h"

#include "components/CadExport.h"

#include <ctime>

namespace korvel {

namespace {

// Every line ends with CR LF on any platform.
constexpr const char *kEol = "\r\n";

// The keyword of a FEATURE line; a value outside the listed kinds falls back to POINT.
const char *KindName(SceneFeatureKind kind)
{
    switch (kind) {
    case SceneFeatureKind::Point:
        return "POINT";
    case SceneFeatureKind::Line:
        return "LINE";
    case SceneFeatureKind::Plane:
        return "PLANE";
    case SceneFeatureKind::Circle:
        return "CIRCLE";
    case SceneFeatureKind::Sphere:
        return "SPHERE";
    case SceneFeatureKind::Cylinder:
        return "CYLINDER";
    case SceneFeatureKind::Cone:
        return "CONE";
    case SceneFeatureKind::Ellipse:
        return "ELLIPSE";
    case SceneFeatureKind::Slot:
        return "SLOT";
    case SceneFeatureKind::Outline:
        return "OUTLINE";
    }
    return "POINT";
}

// Each value gets one blank before it, so the result joins straight onto a keyword: {1, 2} gives a
// blank, CadReal(1), a blank, CadReal(2).
std::string Numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values) {
        text += ' ';
        text += CadReal(value);
    }
    return text;
}

std::string Vector(Vec3 v)
{
    return Numbers({v.x, v.y, v.z});
}

// Collects the output lines; Take moves the text out, so it is called once, after the last line.
class SmdWriter
{
public:
    void Line(const std::string &text)
    {
        m_out += text;
        m_out += kEol;
    }
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

// POSITION is written for every kind; the other lines only for the kinds that use them. DIRECTION
// goes with oriented kinds and SECOND with ellipse and slot. SIZE has one number, or size and
// size2 for an ellipse, so a point has POSITION alone.
void WriteParameters(SmdWriter &w, const SceneFeature &f)
{
    w.Line("POSITION" + Vector(f.position));
    switch (f.kind) {
    case SceneFeatureKind::Point:
        break;
    case SceneFeatureKind::Line:
    case SceneFeatureKind::Plane:
    case SceneFeatureKind::Outline:
        w.Line("DIRECTION" + Vector(f.direction));
        break;
    case SceneFeatureKind::Circle:
    case SceneFeatureKind::Cylinder:
    case SceneFeatureKind::Cone:
        w.Line("DIRECTION" + Vector(f.direction));
        w.Line("SIZE" + Numbers({f.size}));
        break;
    case SceneFeatureKind::Sphere:
        w.Line("SIZE" + Numbers({f.size}));
        break;
    case SceneFeatureKind::Ellipse:
        w.Line("DIRECTION" + Vector(f.direction));
        w.Line("SECOND" + Vector(f.second));
        w.Line("SIZE" + Numbers({f.size, f.size2}));
        break;
    case SceneFeatureKind::Slot:
        w.Line("DIRECTION" + Vector(f.direction));
        w.Line("SECOND" + Vector(f.second));
        w.Line("SIZE" + Numbers({f.size}));
        break;
    }
}

// Formats the time in UTC as year-month-day, T, hours:minutes:seconds and Z; the 32-byte buffer
// holds those 20 characters and the terminator.
std::string IsoTime(std::time_t time)
{
    std::tm tm {};
    gmtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

} // namespace

// Quotes byte by byte. A double quote is doubled, and bytes below 0x20 and DEL become a blank so a
// value never breaks its line. Other bytes, those above 0x7F too, pass unchanged, so a"b gives
// "a""b".
std::string SmdQuote(const std::string &text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"')
            quoted += "\"\"";
        else if (c < 0x20 || c == 0x7f)
            quoted += ' ';
        else
            quoted += static_cast<char>(c);
    }
    return quoted + "\"";
}

// Writes the header, then the groups in their stored order, then touches and texts. The TRANSFORM
// line carries the translation and then the rotation's three rows, twelve numbers in all.
std::string FormatSmd(const CadDrawing &drawing)
{
    SmdWriter w;
    w.Line("SMD 1");
    w.Line("# Part graphic exported by KorvelTeacher");
    w.Line("CREATED " + IsoTime(drawing.created));
    const Mat3 &r = drawing.rotation;
    w.Line("TRANSFORM" + Vector(drawing.translation) + Vector(r.row[0]) + Vector(r.row[1])
           + Vector(r.row[2]));
    for (const CadGroup &group : drawing.groups) {
        w.Line(std::string("FEATURE ") + KindName(group.kind) + " " + SmdQuote(group.label));
        w.Line("COLOR " + std::to_string(group.palette));
        WriteParameters(w, group.feature);
        for (const ShapeSegment &line : group.lines)
            w.Line("SEGMENT" + Vector(line.a) + Vector(line.b));
        for (const ShapeArc &arc : group.arcs) {
            // Arc angles are held in radians and written in degrees: an end of kPi is written as
            // 180.
            w.Line("ARC" + Vector(arc.centre) + Vector(arc.normal) + Vector(arc.xAxis)
                   + Numbers(
                       {arc.radiusX, arc.radiusY, arc.start * 180.0 / kPi, arc.end * 180.0 / kPi}));
        }
        for (const Vec3 &point : group.points)
            w.Line("MARK" + Vector(point));
        w.Line("END");
    }
    for (const Vec3 &touch : drawing.touches)
        w.Line("TOUCH" + Vector(touch));
    for (const std::string &text : drawing.texts)
        w.Line("TEXT " + SmdQuote(text));
    w.Line("EOF");
    return w.Take();
}

} // namespace korvel
