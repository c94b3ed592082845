/*
 * Writes a CadDrawing as fixed-column IGES text. FormatIges turns each group into entities: 110
 * lines, 116 points, and 100 circular or 104 conic arcs, each arc with its own 124 plane matrix.
 * When a group has entities and a printable name, a 406 name property and a 402 set that gathers
 * them follow. Touch points come last as 116 points. IgesBuilder numbers entities in the order
 * they are added, so an entity can only point to one added before it. Write then emits the Start,
 * Global, Directory Entry and Parameter Data sections and the Terminate line, each line ending in
 * its section letter and sequence number.
 */
#include "components/CadExportIges.h"

#include "components/CadExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace korvel {

namespace {

constexpr const char *kEol = "\r\n";
// Parameter lines hold data in columns 1 to 64 and the directory back pointer in 65 to 72.
constexpr size_t kParameterWidth = 64;
constexpr size_t kGlobalWidth = 72;

// IGES colour numbers: 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 magenta, 7 cyan, 8 white.
int IgesColor(int32_t palette)
{
    // Palette 0, the outline, and any value outside 1..7 get 0, which leaves the colour
    // unassigned.
    static constexpr int kColors[8] = {0, 2, 3, 4, 6, 7, 8, 5};
    return palette >= 1 && palette <= 7 ? kColors[palette] : 0;
}

// A real in IGES form: always with a decimal point, exponents written with "E".
std::string Real(double value)
{
    // "2" becomes "2.0", and "1e-07" becomes "1.0E-07".
    std::string text = CadReal(value);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = e == std::string::npos ? "" : "E" + text.substr(e + 1);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    return mantissa + exponent;
}

// Right-aligns the text in width columns. Longer text keeps its last width characters, so
// "ABCDEFGHIJ" becomes "CDEFGHIJ", and an empty text gives eight blanks.
std::string Field(const std::string &text, size_t width = 8)
{
    if (text.size() >= width)
        return text.substr(text.size() - width);
    return std::string(width - text.size(), ' ') + text;
}

std::string Field(long value)
{
    return Field(std::to_string(value));
}

// Fills columns 73 to 80, for example ('P', 12) gives "P0000012".
std::string Sequence(char section, size_t number)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%07zu", section, number);
    return buffer;
}

// Lays out delimited tokens in lines of at most width characters; a token longer than a line
// (only a long text can be) runs on over the next lines, as Hollerith constants may.
std::vector<std::string> Wrap(const std::vector<std::string> &tokens, size_t width)
{
    // Begins with one empty line, so an empty token list still gives one line. A token that would
    // overflow a non-empty line starts a new one. A token wider than a whole line is then cut into
    // pieces of width characters.
    std::vector<std::string> lines(1);
    for (const std::string &token : tokens) {
        if (lines.back().size() + token.size() > width && !lines.back().empty())
            lines.emplace_back();
        std::string_view rest = token;
        while (lines.back().size() + rest.size() > width) {
            const size_t room = width - lines.back().size();
            lines.back() += rest.substr(0, room);
            rest.remove_prefix(room);
            lines.emplace_back();
        }
        lines.back() += rest;
    }
    return lines;
}

// Tokens of a parameter list: each value followed by its delimiter, the last by ";".
std::vector<std::string> Delimited(const std::vector<std::string> &values)
{
    // {"110", "1.0", "2.0"} becomes {"110,", "1.0,", "2.0;"}.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < values.size(); ++i)
        tokens.push_back(values[i] + (i + 1 == values.size() ? ";" : ","));
    return tokens;
}

// The status is the eight digits of the status field. The label fills an eight-column field.
struct Entity
{
    int type = 0;
    int form = 0;
    std::vector<std::string> parameters; // after the type number
    int transform = 0; // directory pointer of a 124 matrix
    int color = 0;
    int lineFont = 1;
    std::string status = "00000000";
    std::string label;
};

class IgesBuilder
{
public:
    // Adds an entity and returns its directory pointer.
    int Add(Entity entity)
    {
        m_entities.push_back(std::move(entity));
        // Each entity takes two directory lines, so the pointers run 1, 3, 5 and so on.
        return static_cast<int>(m_entities.size()) * 2 - 1;
    }

    // Parameter lines are wrapped before the directory is written, because each directory entry
    // needs its first parameter line and line count. pointer starts at 1 and grows by each count,
    // so an entity of two lines at P1 puts the next one at P3.
    std::string Write(const std::string &start, const std::vector<std::string> &global) const
    {
        std::string out;
        size_t s = 0;
        for (const std::string &line : Wrap({start}, kGlobalWidth))
            out += Field72(line) + Sequence('S', ++s) + kEol;
        size_t g = 0;
        for (const std::string &line : Wrap(Delimited(global), kGlobalWidth))
            out += Field72(line) + Sequence('G', ++g) + kEol;

        std::vector<std::vector<std::string>> parameterLines;
        for (const Entity &entity : m_entities) {
            std::vector<std::string> values {std::to_string(entity.type)};
            values.insert(values.end(), entity.parameters.begin(), entity.parameters.end());
            parameterLines.push_back(Wrap(Delimited(values), kParameterWidth));
        }
        size_t d = 0;
        size_t pointer = 1;
        for (size_t i = 0; i < m_entities.size(); ++i) {
            const Entity &e = m_entities[i];
            const size_t count = parameterLines[i].size();
            // The first line holds type, parameter pointer, structure, line font, level, view,
            // transform, label display and status. The second holds type, line weight, colour,
            // line count, form, two reserved fields, label and subscript.
            out += Field(e.type) + Field(static_cast<long>(pointer)) + Field(0L) + Field(e.lineFont)
                + Field(0L) + Field(0L) + Field(e.transform) + Field(0L) + e.status
                + Sequence('D', ++d) + kEol;
            out += Field(e.type) + Field(0L) + Field(e.color) + Field(static_cast<long>(count))
                + Field(e.form) + Field("") + Field("") + Field(e.label) + Field(0L)
                + Sequence('D', ++d) + kEol;
            pointer += count;
        }
        size_t p = 0;
        for (size_t i = 0; i < m_entities.size(); ++i) {
            // The back pointer is the entity's first directory line, 2i + 1.
            const std::string back = Field(static_cast<long>(2 * i + 1));
            for (const std::string &line : parameterLines[i]) {
                out += line + std::string(kParameterWidth - line.size(), ' ') + back
                    + Sequence('P', ++p) + kEol;
            }
        }
        char terminate[40];
        // The Terminate line records how many lines each section has.
        std::snprintf(terminate, sizeof terminate, "S%07zuG%07zuD%07zuP%07zu", s, g, d, p);
        out += Field72(terminate) + Sequence('T', 1) + kEol;
        return out;
    }

private:
    // Pads to 72 columns so that the sequence number starts in column 73.
    static std::string Field72(const std::string &text)
    {
        return text + std::string(kGlobalWidth - std::min(text.size(), kGlobalWidth), ' ');
    }

    std::vector<Entity> m_entities;
};

// The matrix that carries a curve's own plane (x along its x axis, z along its normal, origin
// at its centre) into the model.
int AddPlaneMatrix(IgesBuilder &builder, const ShapeArc &arc)
{
    // The matrix is written row by row, R11 R12 R13 T1 and so on. Its columns are the plane's x, y
    // and z axes and its translation is the centre, so a point (u, v, 0) maps to centre + u x + v
    // y. It is added before the curve, which then points back to it.
    const Vec3 x = arc.xAxis;
    const Vec3 y = arc.YAxis();
    const Vec3 z = arc.normal;
    const Vec3 t = arc.centre;
    Entity matrix;
    matrix.type = 124;
    matrix.parameters = {Real(x.x), Real(y.x), Real(z.x), Real(t.x), Real(x.y), Real(y.y),
                         Real(z.y), Real(t.y), Real(x.z), Real(y.z), Real(z.z), Real(t.z)};
    return builder.Add(std::move(matrix));
}

int AddArc(IgesBuilder &builder, const ShapeArc &arc, int color, const std::string &label)
{
    const int matrix = AddPlaneMatrix(builder, arc);
    Entity curve;
    curve.transform = matrix;
    curve.color = color;
    curve.label = label;
    // The end points are in plane coordinates: (radiusX cos t, radiusY sin t) around the origin
    // that the matrix moves to the centre.
    const double startX = arc.radiusX * std::cos(arc.start);
    const double startY = arc.radiusY * std::sin(arc.start);
    // A closed curve ends exactly where it starts, as readers expect of a full circle.
    const double endX = arc.IsClosed() ? startX : arc.radiusX * std::cos(arc.end);
    const double endY = arc.IsClosed() ? startY : arc.radiusY * std::sin(arc.end);
    if (arc.IsCircular()) {
        curve.type = 100;
        // The 100 parameters are the plane offset, the centre (0, 0), the start point and the end
        // point.
        curve.parameters
            = {"0.0", "0.0", "0.0", Real(startX), Real(startY), Real(endX), Real(endY)};
    } else {
        // x^2 / a^2 + y^2 / b^2 = 1 as A x^2 + C y^2 + F = 0, scaled by a^2 b^2.
        const double a2 = arc.radiusX * arc.radiusX;
        const double b2 = arc.radiusY * arc.radiusY;
        // With a = 2 and b = 1 the coefficients are A = 1, C = 4 and F = -4, which is x^2 + 4 y^2
        // - 4 = 0. Form 1 marks an ellipse.
        curve.type = 104;
        curve.form = 1;
        curve.parameters
            = {Real(b2), "0.0",        Real(a2),     "0.0",      "0.0",     Real(-a2 * b2),
               "0.0",    Real(startX), Real(startY), Real(endX), Real(endY)};
    }
    return builder.Add(std::move(curve));
}

std::string AsciiLabel(const std::string &label)
{
    std::string text;
    for (char c : label) {
        if (c == ' ' && text.empty())
            continue;
        text += (c >= 0x21 && c <= 0x7e) ? c : (c == ' ' ? ' ' : '?');
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// UTC via gmtime_r, in the form YYYYMMDD.HHMMSS.
std::string Timestamp(std::time_t time)
{
    std::tm tm {};
    gmtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d.%H%M%S", &tm);
    return buffer;
}

} // namespace

// The count is of bytes after replacement, so "MM" gives "2HMM".
std::string IgesHollerith(const std::string &text)
{
    std::string clean;
    for (unsigned char c : text)
        clean += (c >= 0x20 && c <= 0x7e) ? static_cast<char>(c) : '?';
    return std::to_string(clean.size()) + "H" + clean;
}

std::string FormatIges(const CadDrawing &drawing, const std::string &fileName)
{
    IgesBuilder builder;
    for (const CadGroup &group : drawing.groups) {
        const int color = IgesColor(group.palette);
        // Cut to eight characters to fit the directory label field.
        const std::string shortLabel = AsciiLabel(group.label).substr(0, 8);
        std::vector<int> members;
        for (const ShapeSegment &line : group.lines) {
            Entity entity;
            entity.type = 110;
            entity.color = color;
            entity.label = shortLabel;
            // Line font 2, a dashed pattern, marks the outline.
            entity.lineFont = group.kind == SceneFeatureKind::Outline ? 2 : 1;
            entity.parameters = {Real(line.a.x), Real(line.a.y), Real(line.a.z),
                                 Real(line.b.x), Real(line.b.y), Real(line.b.z)};
            members.push_back(builder.Add(std::move(entity)));
        }
        for (const ShapeArc &arc : group.arcs)
            members.push_back(AddArc(builder, arc, color, shortLabel));
        for (const Vec3 &point : group.points) {
            Entity entity;
            entity.type = 116;
            entity.color = color;
            entity.label = shortLabel;
            // The last parameter 0 means the point has no display symbol.
            entity.parameters = {Real(point.x), Real(point.y), Real(point.z), "0"};
            members.push_back(builder.Add(std::move(entity)));
        }
        const std::string name = AsciiLabel(group.label);
        // A group without entities or without a printable name gets neither a name property nor a
        // set.
        if (members.empty() || name.empty())
            continue;
        Entity nameProperty;
        nameProperty.type = 406;
        nameProperty.form = 15;
        nameProperty.parameters = {"1", IgesHollerith(name)};
        const int nameDe = builder.Add(std::move(nameProperty));
        Entity set;
        set.type = 402;
        set.form = 7;
        set.label = shortLabel;
        // The 402 parameters are the member count and the member pointers, then 0 back pointers
        // and 1 property that points to the name entity. Everything the set points to was added
        // earlier.
        set.parameters.push_back(std::to_string(members.size()));
        for (int member : members)
            set.parameters.push_back(std::to_string(member));
        set.parameters.insert(set.parameters.end(), {"0", "1", std::to_string(nameDe)});
        builder.Add(std::move(set));
    }
    for (const Vec3 &touch : drawing.touches) {
        Entity entity;
        entity.type = 116;
        entity.color = IgesColor(drawing.touchPalette);
        entity.label = "TOUCH";
        entity.parameters = {Real(touch.x), Real(touch.y), Real(touch.z), "0"};
        builder.Add(std::move(entity));
    }

    Vec3 low, high;
    // The largest absolute coordinate goes into the Global section, or 0 when the drawing is
    // empty.
    double largest = 0;
    if (drawing.Bounds(low, high)) {
        for (double v : {low.x, low.y, low.z, high.x, high.y, high.z})
            largest = std::max(largest, std::fabs(v));
    }
    const std::string stamp = IgesHollerith(Timestamp(drawing.created));
    const std::string product = IgesHollerith("Part graphic");
    // The 25 Global values in standard order: delimiters, sender and file names, number sizes,
    // receiver name, scale, units (flag 2 named MM), line weights, file date, resolution, largest
    // coordinate, empty author and organisation (left to the default), two flags and the model
    // date.
    const std::vector<std::string> global = {"1H,",
                                             "1H;",
                                             product,
                                             IgesHollerith(fileName),
                                             IgesHollerith("KorvelTeacher"),
                                             IgesHollerith("1.0"),
                                             "32",
                                             "38",
                                             "6",
                                             "308",
                                             "15",
                                             product,
                                             "1.0",
                                             "2",
                                             IgesHollerith("MM"),
                                             "1",
                                             "1.0",
                                             stamp,
                                             "0.0001",
                                             Real(largest),
                                             "",
                                             "",
                                             "11",
                                             "0",
                                             stamp};
    // The Start section is this single line.
    return builder.Write("Part graphic exported by KorvelTeacher", global);
}

} // namespace korvel
