// Export of the part display to IGES, DXF and SMD: each file is read back (with readers written
// here from the formats' public descriptions, and with ezdxf where it is installed) and the
// geometry in it must be the geometry shown.
#include "components/CadExport.h"
#include "components/CadExportDxf.h"
#include "components/CadExportIges.h"
#include "components/CadExportSmd.h"
#include "components/ui/PartDisplayGraphics.h"
#include "services/AtomicFile.h"
#include "support/Raised.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace korvel {
namespace {

using testing::HasSubstr;

// Splits on '\n' and drops one trailing '\r' per line. allCrLf ends false if any line lacks it.
// Text ending in '\n' yields no empty last line, and empty text yields no lines while allCrLf
// stays true.
std::vector<std::string> Lines(const std::string &text, bool *allCrLf = nullptr)
{
    std::vector<std::string> lines;
    bool crlf = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else
            crlf = false;
        lines.push_back(line);
        start = end + 1;
    }
    if (allCrLf)
        *allCrLf = crlf;
    return lines;
}

void ExpectNear(Vec3 actual, Vec3 expected, double eps = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// A scene with one of each kind, a label that needs quoting, and touch markers.
PartScene SampleScene()
{
    // The later tests read back parameters from these rows: the circle's size 10 comes back as
    // radius 5, C2's size 6 as radius 3, and E1's sizes 20 and 10 as semi-axes 10 and 5.
    PartScene scene;
    scene.AddFeature({SceneFeatureKind::Point, "P1", {1, 2, 3}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Line, "L1", {0, 0, 0}, {10, 0, 0}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Plane, "PL1", {0, 0, 0}, {0, 0, 1}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Circle, "C1", {5, 5, 0}, {0, 0, 1}, {}, 10, 0});
    scene.AddFeature({SceneFeatureKind::Circle, "C2", {1, 2, 3}, {1, 1, 1}, {}, 6, 0});
    scene.AddFeature({SceneFeatureKind::Sphere, "S1", {20, 0, 0}, {}, {}, 8, 0});
    scene.AddFeature({SceneFeatureKind::Cylinder, "Z1", {0, 20, 0}, {0, 0, 15}, {}, 6, 0});
    scene.AddFeature({SceneFeatureKind::Cone, "K1", {30, 30, 10}, {0, 0, -10}, {}, 60, 0});
    scene.AddFeature({SceneFeatureKind::Ellipse, "E1", {0, 0, 5}, {0, 0, 1}, {1, 1, 0}, 20, 10});
    scene.AddFeature({SceneFeatureKind::Slot, "SL1", {40, 0, 0}, {0, 0, 1}, {0, 30, 0}, 10, 0});
    scene.AddFeature({SceneFeatureKind::Outline, "BOX", {-5, -5, -5}, {50, 50, 20}, {}, 0, 0});
    // A label with a double quote and bytes outside ASCII exercises quoting in SMD, layer naming
    // and text encoding in DXF, and name encoding in IGES.
    scene.AddFeature({SceneFeatureKind::Point, "A\"\xc3\x9f", {7, 7, 7}, {}, {}, 0, 0});
    // Touch points are exported apart from the features: as TOUCH lines in SMD and as extra POINT
    // entities in DXF and IGES.
    scene.AddTouchPoint({1, 1, 1});
    scene.AddTouchPoint({2, 2, 2});
    return scene;
}

// Sums the straight segments of every group, which is the number of LINE entities in DXF and of
// type 110 entities in IGES.
size_t CountSegments(const CadDrawing &drawing)
{
    size_t count = 0;
    for (const CadGroup &group : drawing.groups)
        count += group.lines.size();
    return count;
}

// ---- SMD ------------------------------------------------------------------------------------

// Fields of an SMD line: words and quoted texts.
std::vector<std::string> SmdFields(const std::string &line)
{
    // Splits on blanks; a quoted field runs to the next lone quote, and a doubled quote stands for
    // one. An unclosed quote runs to the end of the line. For example, FEATURE POINT "A""b" gives
    // FEATURE, POINT and A"b.
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string field;
        if (line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += line[i++];
                }
            }
        } else {
            while (i < line.size() && line[i] != ' ')
                field += line[i++];
        }
        fields.push_back(field);
    }
    return fields;
}

TEST(CadExportSmd, EveryFeatureReadsBackWithItsParametersAndCurves)
{
    const PartScene scene = SampleScene();
    const CadDrawing drawing = CollectDrawing(scene, 0);
    bool crlf = false;
    const std::vector<std::string> lines = Lines(FormatSmd(drawing), &crlf);
    EXPECT_TRUE(crlf);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "SMD 1");
    EXPECT_EQ(lines.back(), "EOF");
    EXPECT_EQ(lines[2], "CREATED 1970-01-01T00:00:00Z");

    // values keeps only the last line of each keyword, so repeated ARC, SEGMENT and MARK lines are
    // counted separately.
    struct ReadFeature
    {
        std::string kind, label;
        std::map<std::string, std::vector<double>> values;
        int arcs = 0, segments = 0, marks = 0;
    };
    std::vector<ReadFeature> features;
    int touches = 0;
    bool inside = false;
    for (const std::string &line : lines) {
        const std::vector<std::string> f = SmdFields(line);
        // Blank lines and lines starting with '#' are skipped.
        if (f.empty() || f[0][0] == '#')
            continue;
        if (f[0] == "FEATURE") {
            // FEATURE blocks must not nest; each needs an END before the next.
            ASSERT_FALSE(inside);
            ASSERT_EQ(f.size(), 3u) << line;
            features.push_back({f[1], f[2], {}, 0, 0, 0});
            inside = true;
        } else if (f[0] == "END") {
            inside = false;
        } else if (f[0] == "TOUCH") {
            ++touches;
        } else if (inside) {
            // Every field after the keyword inside a block is taken as a number, so any
            // non-numeric field there makes std::stod throw.
            std::vector<double> numbers;
            for (size_t i = 1; i < f.size(); ++i)
                numbers.push_back(std::stod(f[i]));
            features.back().values[f[0]] = numbers;
            features.back().arcs += f[0] == "ARC";
            features.back().segments += f[0] == "SEGMENT";
            features.back().marks += f[0] == "MARK";
            if (f[0] == "ARC") {
                // An ARC line has 13 numbers. The test reads the centre from the first three, the
                // radius from index 9, and the start and end angles from indices 11 and 12.
                EXPECT_EQ(f.size(), 14u) << line;
            }
        }
    }
    EXPECT_FALSE(inside);
    EXPECT_EQ(touches, 2);
    ASSERT_EQ(features.size(), scene.Features().size());
    const std::vector<std::string> kinds
        = {"POINT",    "LINE", "PLANE",   "CIRCLE", "CIRCLE",  "SPHERE",
           "CYLINDER", "CONE", "ELLIPSE", "SLOT",   "OUTLINE", "POINT"};
    for (size_t i = 0; i < features.size(); ++i) {
        const SceneFeature &expected = scene.Features()[i];
        EXPECT_EQ(features[i].kind, kinds[i]);
        EXPECT_EQ(features[i].label, expected.label);
        const std::vector<double> &position = features[i].values["POSITION"];
        ASSERT_EQ(position.size(), 3u);
        ExpectNear({position[0], position[1], position[2]}, expected.position, 1e-9);
        // Every feature is written with colour 2 except the outline box, which uses 0.
        EXPECT_EQ(features[i].values["COLOR"].at(0),
                  expected.kind == SceneFeatureKind::Outline ? 0 : 2);
    }
    EXPECT_EQ(features[3].values["SIZE"], std::vector<double> {10});
    EXPECT_EQ(features[8].values["SIZE"], (std::vector<double> {20, 10}));
    EXPECT_EQ(features[8].values["SECOND"], (std::vector<double> {1, 1, 0}));
    // The slot is two half circles joined by two straight sides; the outline box is drawn as its
    // 12 edges; a point gets one MARK.
    EXPECT_EQ(features[9].arcs, 2);
    EXPECT_EQ(features[9].segments, 2);
    EXPECT_EQ(features[10].segments, 12);
    EXPECT_EQ(features[0].marks, 1);
    // The full circle C1: centre, radius and a whole turn.
    const std::vector<double> &arc = features[3].values["ARC"];
    EXPECT_EQ(std::vector<double>(arc.begin(), arc.begin() + 3), (std::vector<double> {5, 5, 0}));
    // C1 was given size 10, so the radius 5 shows that the size is a diameter.
    EXPECT_EQ(arc[9], 5);
    EXPECT_EQ(arc[12] - arc[11], 360);
}

TEST(CadExportSmd, QuotesAndControlCharactersAreEscaped)
{
    // Quotes are doubled, control characters become blanks, and an empty text still gets its pair
    // of quotes.
    EXPECT_EQ(SmdQuote("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(SmdQuote("x\ny\tz"), "\"x y z\"");
    EXPECT_EQ(SmdQuote(""), "\"\"");
}

// ---- DXF ------------------------------------------------------------------------------------

struct DxfEntity
{
    // Codes are kept in a multimap in file order. Real expects the code to be present and reads
    // its first value, whereas Text returns an empty string when the code is absent.
    std::string type;
    std::multimap<int, std::string> codes;
    double Real(int code) const { return std::stod(codes.find(code)->second); }
    std::string Text(int code) const
    {
        auto found = codes.find(code);
        return found == codes.end() ? "" : found->second;
    }
};

struct DxfFile
{
    std::vector<std::string> sections;
    std::vector<DxfEntity> tableEntries;
    std::vector<DxfEntity> entities;
};

// Reads the file as code/value line pairs. A 0 code starts an entity, which is kept only inside
// the ENTITIES or TABLES section. The SECTION, TABLE, ENDTAB, ENDSEC and EOF markers close the
// current entity. Pairs with other codes attach to the last open entity.
DxfFile ReadDxf(const std::string &text)
{
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines.size() % 2, 0u);
    DxfFile file;
    std::string section;
    std::vector<DxfEntity> *target = nullptr;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        const std::string &value = lines[i + 1];
        if (code == 0) {
            if (value == "SECTION") {
                const int nameCode = std::stoi(lines[i + 2]);
                EXPECT_EQ(nameCode, 2);
                section = lines[i + 3];
                file.sections.push_back(section);
                // The extra 2 plus the loop's step skip the section-name pair.
                i += 2;
                target = nullptr;
                continue;
            }
            if (value == "ENDSEC" || value == "EOF" || value == "TABLE" || value == "ENDTAB") {
                target = nullptr;
                continue;
            }
            target = section == "ENTITIES" ? &file.entities
                                           : (section == "TABLES" ? &file.tableEntries : nullptr);
            if (target)
                target->push_back({value, {}});
            continue;
        }
        if (target)
            target->back().codes.emplace(code, value);
    }
    EXPECT_EQ(lines[lines.size() - 1], "EOF");
    return file;
}

// Turns DXF object coordinates into world coordinates with PlaneAxes' in-plane axes and the unit
// normal as z. The checks below hold only if the exporter builds its plane axes the same way.
Vec3 ObjectToWorld(Vec3 object, Vec3 normal)
{
    Vec3 ax, ay;
    PlaneAxes(normal, ax, ay);
    return ax * object.x + ay * object.y + Normalized(normal) * object.z;
}

TEST(CadExportDxf, EntitiesReadBackAsTheShownGeometry)
{
    const PartScene scene = SampleScene();
    const CadDrawing drawing = CollectDrawing(scene, 0);
    const DxfFile file = ReadDxf(FormatDxf(drawing));
    EXPECT_EQ(file.sections, (std::vector<std::string> {"HEADER", "TABLES", "ENTITIES"}));

    std::set<std::string> layers;
    for (const DxfEntity &entry : file.tableEntries)
        if (entry.type == "LAYER")
            layers.insert(entry.Text(2));
    std::map<std::string, int> counts;
    for (const DxfEntity &entity : file.entities) {
        ++counts[entity.type];
        // VERTEX and SEQEND entries are left out of the layer check.
        if (entity.type != "VERTEX" && entity.type != "SEQEND") {
            EXPECT_TRUE(layers.count(entity.Text(8))) << entity.type << " on " << entity.Text(8);
        }
    }
    EXPECT_EQ(counts["LINE"], static_cast<int>(CountSegments(drawing)));
    // C1, C2, three great circles of S1, both ends of Z1, the base of K1.
    EXPECT_EQ(counts["CIRCLE"], 8);
    EXPECT_EQ(counts["ARC"], 2); // the ends of the slot
    EXPECT_EQ(counts["POLYLINE"], 1); // the ellipse
    EXPECT_EQ(counts["POINT"], 2 + 2); // P1, the quoted label and two touches
    EXPECT_EQ(counts["TEXT"], 11); // every label but the outline box's

    for (const DxfEntity &entity : file.entities) {
        // C2's normal must be the unit (1, 1, 1). Its centre, given in object coordinates, must
        // map back to (1, 2, 3), and its radius must be half of size 6.
        if (entity.type == "CIRCLE" && entity.Text(8) == "C2") {
            const Vec3 normal {entity.Real(210), entity.Real(220), entity.Real(230)};
            ExpectNear(normal, Normalized({1, 1, 1}), 1e-9);
            ExpectNear(ObjectToWorld({entity.Real(10), entity.Real(20), entity.Real(30)}, normal),
                       {1, 2, 3}, 1e-9);
            EXPECT_EQ(entity.Real(40), 3);
        }
        // SL1 is centred at (40, 0, 0), width 10 and length 30 along y. Each half circle therefore
        // has radius 5 about y = ±10, its ends are at x = 35 and 45, and its apex is at |y| = 15
        // and x = 40.
        if (entity.type == "ARC") {
            // Both ends of each half circle touch the slot's straight sides (x = 35 or 45).
            const Vec3 normal {entity.Real(210), entity.Real(220), entity.Real(230)};
            const Vec3 centre
                = ObjectToWorld({entity.Real(10), entity.Real(20), entity.Real(30)}, normal);
            for (int code : {50, 51}) {
                const double angle = entity.Real(code) * kPi / 180;
                Vec3 ax, ay;
                PlaneAxes(normal, ax, ay);
                const Vec3 end
                    = centre + (ax * std::cos(angle) + ay * std::sin(angle)) * entity.Real(40);
                EXPECT_TRUE(std::fabs(end.x - 35) < 1e-9 || std::fabs(end.x - 45) < 1e-9) << end.x;
                EXPECT_NEAR(std::fabs(end.y), 10, 1e-9);
            }
            // Counter-clockwise from start to end, the arc passes the end of the slot (y = 15).
            double sweep = entity.Real(51) - entity.Real(50);
            // Angles wrap at 360, so a start of 270 and an end of 90 give a sweep of 180.
            if (sweep < 0)
                sweep += 360;
            EXPECT_NEAR(sweep, 180, 1e-9);
            const double middle = (entity.Real(50) + sweep / 2) * kPi / 180;
            Vec3 ax, ay;
            PlaneAxes(normal, ax, ay);
            const Vec3 apex
                = centre + (ax * std::cos(middle) + ay * std::sin(middle)) * entity.Real(40);
            EXPECT_NEAR(std::fabs(apex.y), 15, 1e-9);
            EXPECT_NEAR(apex.x, 40, 1e-9);
        }
        // The layer name replaces each unsafe byte of the label with '_', hence three underscores
        // after the A.
        if (entity.type == "TEXT" && entity.Text(8) == "A___") {
            EXPECT_EQ(entity.Text(1), "A\"\xdf"); // Windows-1252
        }
    }
}

TEST(CadExportDxf, EllipseVerticesLieOnTheEllipse)
{
    PartScene scene;
    // With the second vector along x and sizes 20 and 10, the semi-axes are 10 along x and 5 along
    // y. Every vertex must then satisfy x²/100 + y²/25 = 1 at the ellipse's height z = 5.
    scene.AddFeature({SceneFeatureKind::Ellipse, "E1", {0, 0, 5}, {0, 0, 1}, {1, 0, 0}, 20, 10});
    const DxfFile file = ReadDxf(FormatDxf(CollectDrawing(scene, 0)));
    int vertices = 0;
    for (const DxfEntity &entity : file.entities) {
        if (entity.type != "VERTEX")
            continue;
        ++vertices;
        const double x = entity.Real(10), y = entity.Real(20);
        EXPECT_NEAR(x * x / 100 + y * y / 25, 1.0, 1e-9);
        EXPECT_EQ(entity.Real(30), 5);
    }
    EXPECT_GE(vertices, 48);
}

TEST(CadExportDxf, LayerNamesAreSafeAndUnique)
{
    // Names are trimmed and upper-cased; characters other than letters, digits, '-' and '_' become
    // '_'. An empty name becomes FEATURE, and names are cut to 31 characters.
    EXPECT_EQ(DxfLayerName("c 1"), "C_1");
    EXPECT_EQ(DxfLayerName("  pl-2_x "), "PL-2_X");
    EXPECT_EQ(DxfLayerName(""), "FEATURE");
    EXPECT_EQ(DxfLayerName("a/b:c"), "A_B_C");
    EXPECT_EQ(DxfLayerName(std::string(40, 'q')), std::string(31, 'Q'));
    PartScene scene;
    scene.AddFeature({SceneFeatureKind::Point, "a b", {0, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "a.b", {1, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "TOUCH", {2, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature(
        {SceneFeatureKind::Point, std::string(35, 'x') + "1", {3, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature(
        {SceneFeatureKind::Point, std::string(35, 'x') + "2", {4, 0, 0}, {}, {}, 0, 0});
    scene.AddTouchPoint({0, 0, 0});
    const DxfFile file = ReadDxf(FormatDxf(CollectDrawing(scene, 0)));
    std::vector<std::string> pointLayers;
    for (const DxfEntity &entity : file.entities)
        if (entity.type == "POINT")
            pointLayers.push_back(entity.Text(8));
    // Feature points come first, then touch points. A repeat gets "_2", cut so the total stays 31
    // (29 + "_2"). The touch layer TOUCH meets the feature labelled TOUCH, so it becomes TOUCH_2.
    EXPECT_EQ(pointLayers,
              (std::vector<std::string> {"A_B", "A_B_2", "TOUCH", std::string(31, 'X'),
                                         std::string(29, 'X') + "_2", "TOUCH_2"}));
}

TEST(CadExportDxf, AnOutsideReaderAcceptsTheFile)
{
    // ezdxf (Debian python3-ezdxf) reads and audits the file when it is installed.
    const test::ProgramResult probe = test::RunProgram("/usr/bin/python3", {"-c", "import ezdxf"});
    // The test is skipped, not failed, when python3 cannot import ezdxf.
    if (probe.exitCode != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    test::TempDir dir;
    const std::string path = dir.File("part.dxf");
    ExportScene(SampleScene(), CadExportFormat::Dxf, path);
    // The script prints the LINE, CIRCLE and ARC counts and C2's centre converted from object to
    // world coordinates. It exits 1 when the audit finds errors.
    const test::ProgramResult result = test::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys, ezdxf\n"
         "doc = ezdxf.readfile(sys.argv[1])\n"
         "auditor = doc.audit()\n"
         "msp = doc.modelspace()\n"
         "print(len(msp.query('LINE')), len(msp.query('CIRCLE')), len(msp.query('ARC')))\n"
         "c2 = [e for e in msp.query('CIRCLE') if e.dxf.layer == 'C2'][0]\n"
         "print('%.6f %.6f %.6f' % tuple(c2.ocs().to_wcs(c2.dxf.center)))\n"
         "sys.exit(1 if auditor.has_errors else 0)\n",
         path});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const CadDrawing drawing = CollectDrawing(SampleScene(), 0);
    EXPECT_THAT(result.out, HasSubstr(std::to_string(CountSegments(drawing)) + " 8 2"));
    EXPECT_THAT(result.out, HasSubstr("1.000000 2.000000 3.000000"));
}

// ---- IGES -----------------------------------------------------------------------------------

struct IgesEntity
{
    // de is the sequence number of the entity's first directory line, so entities are numbered 1,
    // 3, 5 and so on.
    int de = 0;
    int type = 0;
    int form = 0;
    int transform = 0;
    int color = 0;
    std::vector<std::string> parameters; // after the type; texts without their count and "H"
};

// Parameter tokens; Hollerith constants may hold delimiters.
std::vector<std::string> IgesTokens(const std::string &data)
{
    // A run of digits followed by 'H' is a Hollerith count: that many characters are taken
    // verbatim, delimiters included, so "4Hab,c;" gives "ab,c". Other tokens run to the next ','
    // or ';'. Reading stops at ';', the record end.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < data.size()) {
        size_t j = i;
        while (j < data.size() && std::isdigit(static_cast<unsigned char>(data[j])))
            ++j;
        if (j > i && j < data.size() && data[j] == 'H') {
            const size_t n = std::stoul(data.substr(i, j - i));
            tokens.push_back(data.substr(j + 1, n));
            i = j + 1 + n;
        } else {
            j = data.find_first_of(",;", i);
            tokens.push_back(data.substr(i, j - i));
            i = j;
        }
        if (i >= data.size() || data[i] == ';')
            break;
        ++i; // the ","
    }
    return tokens;
}

// Trailing blanks of a line are padding, not data (no text here ends in a blank).
std::string Unpadded(const std::string &part)
{
    const size_t last = part.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : part.substr(0, last + 1);
}

// Every line must be 80 columns. Column 73 holds the section letter and columns 74 to 80 a
// sequence number restarting at 1 in each section. The sections must appear in the order S, G, D,
// P, T. The T line lists each section's line count in 8-column fields.
std::vector<IgesEntity> ReadIges(const std::string &text, std::string *globalData = nullptr)
{
    bool crlf = false;
    std::vector<std::string> lines = Lines(text, &crlf);
    EXPECT_TRUE(crlf);
    std::map<char, std::vector<std::string>> sections;
    std::string order;
    for (const std::string &line : lines) {
        EXPECT_EQ(line.size(), 80u) << line;
        if (line.size() != 80)
            return {};
        const char section = line[72];
        if (order.empty() || order.back() != section)
            order += section;
        sections[section].push_back(line);
        EXPECT_EQ(std::stoul(line.substr(73)), sections[section].size()) << line;
    }
    EXPECT_EQ(order, "SGDPT");
    const std::string &t = sections['T'].at(0);
    for (const char s : std::string("SGDP")) {
        const size_t at = std::string("SGDP").find(s) * 8;
        EXPECT_EQ(t[at], s);
        EXPECT_EQ(std::stoul(t.substr(at + 1, 7)), sections[s].size()) << s;
    }
    if (globalData) {
        for (const std::string &line : sections['G'])
            *globalData += Unpadded(line.substr(0, 72));
    }
    const std::vector<std::string> &d = sections['D'];
    const std::vector<std::string> &p = sections['P'];
    EXPECT_EQ(d.size() % 2, 0u);
    std::vector<IgesEntity> entities;
    // Directory lines are ten 8-column fields. From the first line the reader takes the type,
    // parameter pointer and transform; from the second, the type again, colour, parameter line
    // count and form.
    auto field = [](const std::string &line, int index) {
        const std::string text = line.substr(index * 8, 8);
        const size_t start = text.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : text.substr(start);
    };
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        IgesEntity entity;
        entity.de = static_cast<int>(i + 1);
        entity.type = std::stoi(field(d[i], 0));
        EXPECT_EQ(std::stoi(field(d[i + 1], 0)), entity.type);
        const int pointer = std::stoi(field(d[i], 1));
        const int lineCount = std::stoi(field(d[i + 1], 3));
        entity.transform = std::stoi(field(d[i], 6));
        entity.color = std::stoi(field(d[i + 1], 2));
        entity.form = std::stoi(field(d[i + 1], 4));
        std::string data;
        for (int k = 0; k < lineCount; ++k) {
            const std::string &line = p.at(pointer - 1 + k);
            // Parameter lines carry 64 data columns, followed by the back-pointer to their
            // directory entry.
            EXPECT_EQ(std::stoi(line.substr(64, 8)), entity.de) << line;
            data += line.substr(0, 64);
        }
        std::string compact;
        for (int k = 0; k < lineCount; ++k)
            compact += Unpadded(data.substr(k * 64, 64));
        std::vector<std::string> tokens = IgesTokens(compact);
        EXPECT_EQ(std::stoi(tokens.at(0)), entity.type);
        entity.parameters.assign(tokens.begin() + 1, tokens.end());
        entities.push_back(entity);
    }
    return entities;
}

// Directory numbers 1, 3, 5 map to indices 0, 1, 2.
const IgesEntity &ByDe(const std::vector<IgesEntity> &entities, int de)
{
    return entities.at((de - 1) / 2);
}

// IGES reals may use a 'D' exponent, which std::stod does not read, so it is turned into 'E'
// first.
double Num(const IgesEntity &e, size_t i)
{
    std::string text = e.parameters.at(i);
    std::replace(text.begin(), text.end(), 'D', 'E');
    return std::stod(text);
}

TEST(CadExportIges, FileStructureAndGeometryReadBack)
{
    const PartScene scene = SampleScene();
    const CadDrawing drawing = CollectDrawing(scene, 0);
    std::string global;
    const std::vector<IgesEntity> entities = ReadIges(FormatIges(drawing, "part.igs"), &global);
    ASSERT_FALSE(entities.empty());
    const std::vector<std::string> g = IgesTokens(global);
    ASSERT_GE(g.size(), 25u);
    // The global section starts with its own delimiters as Hollerith texts; entries 3, 13, 14 and
    // 22 are the file name, unit flag, unit name and version flag.
    EXPECT_EQ(g[0], ",");
    EXPECT_EQ(g[1], ";");
    EXPECT_EQ(g[3], "part.igs");
    EXPECT_EQ(g[13], "2"); // millimetres
    EXPECT_EQ(g[14], "MM");
    EXPECT_EQ(g[22], "11"); // IGES 5.3

    std::map<int, int> counts;
    for (const IgesEntity &e : entities)
        ++counts[e.type];
    // Types 110, 100, 104 and 116 are lines, circular arcs, conic arcs and points. Each arc and
    // conic also gets its own type 124 matrix placing its plane.
    EXPECT_EQ(counts[110], static_cast<int>(CountSegments(drawing)));
    EXPECT_EQ(counts[100], 8 + 2); // full circles and the slot's half circles
    EXPECT_EQ(counts[104], 1);
    EXPECT_EQ(counts[124], counts[100] + counts[104]);
    EXPECT_EQ(counts[116], 2 + 2);

    std::map<std::string, const IgesEntity *> groups;
    for (const IgesEntity &e : entities) {
        if (e.type != 402)
            continue;
        EXPECT_EQ(e.form, 7);
        // The parameters of a 402 group are a member count, the member directory numbers, an
        // associativity count of 0, a property count of 1 and the directory number of its 406 name
        // property.
        const size_t n = std::stoul(e.parameters.at(0));
        for (size_t k = 1; k <= n; ++k) {
            const int member = std::stoi(e.parameters.at(k));
            EXPECT_NE(ByDe(entities, member).type, 402);
        }
        // No associativities, one property: the name.
        ASSERT_EQ(e.parameters.size(), n + 4);
        EXPECT_EQ(e.parameters[n + 1], "0");
        EXPECT_EQ(e.parameters[n + 2], "1");
        const IgesEntity &name = ByDe(entities, std::stoi(e.parameters[n + 3]));
        EXPECT_EQ(name.type, 406);
        EXPECT_EQ(name.form, 15);
        // Parameter 0 of the name property is its count, so the name itself is at index 1.
        groups[name.parameters.at(1)] = &e;
    }
    EXPECT_EQ(groups.size(), scene.Features().size());
    // Each byte outside ASCII is written as '?'.
    EXPECT_TRUE(groups.count("A\"??")); // outside ASCII: "?"

    // C2: one circle whose plane matrix puts it at (1, 2, 3) normal to (1, 1, 1), radius 3.
    const IgesEntity &c2Group = *groups.at("C2");
    ASSERT_EQ(c2Group.parameters.at(0), "1");
    const IgesEntity &circle = ByDe(entities, std::stoi(c2Group.parameters[1]));
    ASSERT_EQ(circle.type, 100);
    const IgesEntity &matrix = ByDe(entities, circle.transform);
    ASSERT_EQ(matrix.type, 124);
    // The matrix parameters run row by row, each row three rotation entries then a translation, so
    // indices 3, 7 and 11 are the translation and 2, 6 and 10 the third axis, the normal.
    ExpectNear({Num(matrix, 3), Num(matrix, 7), Num(matrix, 11)}, {1, 2, 3}, 1e-9);
    ExpectNear({Num(matrix, 2), Num(matrix, 6), Num(matrix, 10)}, Normalized({1, 1, 1}), 1e-9);
    // The arc's parameters are the plane offset, centre, start and end. The start lies 3 from the
    // local origin, which the matrix moves to (1, 2, 3).
    EXPECT_NEAR(std::hypot(Num(circle, 3), Num(circle, 4)), 3, 1e-9);
    EXPECT_EQ(Num(circle, 3), Num(circle, 5)); // a closed circle starts where it ends
    EXPECT_EQ(Num(circle, 4), Num(circle, 6));

    // E1: x^2/100 + y^2/25 = 1 scaled: A = 25, C = 100, F = -2500.
    const IgesEntity &ellipse = ByDe(entities, std::stoi(groups.at("E1")->parameters[1]));
    ASSERT_EQ(ellipse.type, 104);
    EXPECT_EQ(ellipse.form, 1);
    // The conic is A x² + B xy + C y² + D x + E y + F = 0. With semi-axes 10 and 5, this gives
    // 25x² + 100y² - 2500 = 0, which is x²/100 + y²/25 = 1.
    EXPECT_EQ(Num(ellipse, 0), 25);
    EXPECT_EQ(Num(ellipse, 2), 100);
    EXPECT_EQ(Num(ellipse, 5), -2500);

    // L1: the line from (0, 0, 0) to (10, 0, 0).
    const IgesEntity &line = ByDe(entities, std::stoi(groups.at("L1")->parameters[1]));
    ASSERT_EQ(line.type, 110);
    // The line's parameters are start then end, so index 3 is the end's x.
    EXPECT_EQ(Num(line, 3), 10);
    EXPECT_EQ(line.color, 3); // green
}

TEST(CadExportIges, LongNamesRunOverSeveralParameterLines)
{
    PartScene scene;
    const std::string name(150, 'N');
    // A 150-character name cannot fit in one 64-column parameter line, so it must be read back
    // whole across several.
    scene.AddFeature({SceneFeatureKind::Point, name, {1, 2, 3}, {}, {}, 0, 0});
    const std::vector<IgesEntity> entities
        = ReadIges(FormatIges(CollectDrawing(scene, 0), "x.igs"));
    bool found = false;
    for (const IgesEntity &e : entities)
        found |= e.type == 406 && e.parameters.at(1) == name;
    EXPECT_TRUE(found);
    EXPECT_EQ(IgesHollerith("ab,c"), "4Hab,c");
}

// ---- files ----------------------------------------------------------------------------------

TEST(CadExport, DisplayWritesEachFormatToItsFile)
{
    test::TempDir dir;
    PartDisplayGraphics display;
    Variant label("C1");
    display.DrawCircle(0, 0, 0, label, 0, 0, 1, 10);
    display.ExportIges(dir.File("a.igs"));
    display.ExportDxf(dir.File("a.dxf"));
    display.ExportSmd(dir.File("a.smd"));
    std::string iges, dxf, smd;
    ASSERT_TRUE(ReadWholeFile(dir.File("a.igs"), iges));
    ASSERT_TRUE(ReadWholeFile(dir.File("a.dxf"), dxf));
    ASSERT_TRUE(ReadWholeFile(dir.File("a.smd"), smd));
    // Each file is checked only by its opening: the first IGES line ends in S0000001, the DXF
    // carries its AC1009 version string, and the SMD starts with its CRLF header line.
    EXPECT_EQ(iges.substr(72, 8), "S0000001");
    EXPECT_THAT(dxf, HasSubstr("AC1009"));
    EXPECT_EQ(smd.rfind("SMD 1\r\n", 0), 0u);
    EXPECT_THAT(smd, HasSubstr("FEATURE CIRCLE \"C1\""));
}

TEST(CadExport, FailedWriteRaisesAndLeavesNoFile)
{
    test::TempDir dir;
    // The folder does not exist, so the write fails. The failure is raised as 5000 with the path
    // in its description, and no file is left. An empty path fails the same way.
    const std::string path = dir.File("missing/folder/a.dxf");
    const test::Raised raised
        = test::RaisedBy([&] { ExportScene(SampleScene(), CadExportFormat::Dxf, path); });
    EXPECT_EQ(raised.number, 5000);
    EXPECT_THAT(raised.description, HasSubstr(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::ErrorNumberOf([&] { ExportScene(SampleScene(), CadExportFormat::Smd, ""); }),
              5000);
}

TEST(CadExport, NothingToExportIsToldAndWritesNoFile)
{
    test::TempDir dir;
    const std::string path = dir.File("empty.igs");
    // A scene with nothing in it raises 5000 in every format before any file is created.
    for (CadExportFormat format :
         {CadExportFormat::Iges, CadExportFormat::Dxf, CadExportFormat::Smd})
        EXPECT_EQ(test::ErrorNumberOf([&] { ExportScene(PartScene(), format, path); }), 5000);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Touch points alone are something.
    PartScene touches;
    touches.AddTouchPoint({1, 2, 3});
    ExportScene(touches, CadExportFormat::Iges, path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(CadExport, ExportReplacesAnOlderFileWhole)
{
    test::TempDir dir;
    // The older file is 100000 'x' characters. After the export no run of eleven remains, and the
    // text ends in EOF, so nothing of the older content is left behind.
    const std::string path = dir.Write("a.smd", std::string(100000, 'x'));
    PartScene scene;
    scene.AddFeature({SceneFeatureKind::Point, "P", {0, 0, 0}, {}, {}, 0, 0});
    ExportScene(scene, CadExportFormat::Smd, path);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n");
}

TEST(CadExport, NumbersIgnoreTheLocaleAndCarryTwelveDigits)
{
    EXPECT_EQ(CadReal(0.1), "0.1");
    EXPECT_EQ(CadReal(-12.5), "-12.5");
    EXPECT_EQ(CadReal(1e-7), "1e-07");
    // Twelve significant digits turn 0.30000000000000004 into 0.3; negative zero and NaN are both
    // written as 0.
    EXPECT_EQ(CadReal(0.1 + 0.2), "0.3");
    EXPECT_EQ(CadReal(-0.0), "0");
    EXPECT_EQ(CadReal(NAN), "0");
}

TEST(CadExport, TransformedPartExportsWhereItIsShown)
{
    PartScene scene;
    scene.AddFeature({SceneFeatureKind::Line, "L", {1, 0, 0}, {5, 0, 0}, {}, 0, 0});
    // The rotation maps (x, y, z) to (-y, x, z) before the shift by 100 in x. The start (1, 0, 0)
    // lands at (100, 1, 0). The expected end (100, 6, 0) is where (6, 0, 0) lands, so the line's
    // second vector is read as an offset from the start.
    scene.SetTransformation(Mat3::FromRows({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), {100, 0, 0});
    const DxfFile file = ReadDxf(FormatDxf(CollectDrawing(scene, 0)));
    bool found = false;
    for (const DxfEntity &entity : file.entities) {
        if (entity.type != "LINE")
            continue;
        found = true;
        ExpectNear({entity.Real(10), entity.Real(20), entity.Real(30)}, {100, 1, 0}, 1e-12);
        ExpectNear({entity.Real(11), entity.Real(21), entity.Real(31)}, {100, 6, 0}, 1e-12);
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace korvel
