// korvel fit: fits a feature to a point file and prints its geometry, residuals and form.
#include "Commands.h"

#include "automation/NumberedError.h"
#include "metrology/Geometry.h"
#include "metrology/Measure.h"
#include "metrology/PointReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace korvel::cli {

namespace {

using namespace korvel::metrology;

// Printed on standard output for --help, and after a usage problem on standard error through
// Usage.
const char *const kFitUsage
    = "usage: korvel fit KIND FILE [--json] [--tip-radius R] [--side inward|outward]\n"
      "                            [--plane xy|yz|zx] [--form minimum-zone]\n"
      "\n"
      "Fits a feature to the probe points of FILE (\"-\" for standard input) by least\n"
      "squares and prints its geometry and the residuals (RMS, minimum, maximum).\n"
      "KIND: point, line, plane, circle, sphere, cylinder, cone, ellipse, slot.\n"
      "\n"
      "FILE has one point a line: x,y,z or x,y,z,i,j,k (probe centre and approach\n"
      "direction); blank lines and lines starting with # are skipped. Millimetres.\n"
      "\n"
      "  --json               print one JSON object instead of text\n"
      "  --tip-radius R       compensate by the probe tip radius R along the fitted\n"
      "                       normal, on the material side (from the approach vectors\n"
      "                       unless --side says it)\n"
      "  --side S             inward: material towards centre or axis (a boss), or\n"
      "                       against a plane's normal; outward: the other side\n"
      "  --plane P            fit lines, circles, ellipses and slots in the working\n"
      "                       plane XY, YZ or ZX through the points' centroid\n"
      "  --form minimum-zone  also give the minimum-zone form (straightness in a\n"
      "                       working plane, flatness, roundness, sphericity,\n"
      "                       cylindricity) beside the Gaussian range\n"
      "\n"
      "Exit status: 0 success, 1 the file cannot be read or the points give no\n"
      "feature (error NUMBER (SOURCE): DESCRIPTION on standard error), 2 usage error.\n";

// Returns kUsage, so every option error exits with 2.
int Usage(const std::string &problem)
{
    return UsageError("fit", problem, kFitUsage);
}

// The shortest text that reads back as the same double.
std::string Number(double v)
{
    // to_chars without a format writes the shortest text that round-trips, which fits in 64
    // characters. A whole number has no decimals: 2.0 prints "2", which is why counts also go
    // through here.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::string Triple(const Vector3 &v, bool json)
{
    // A JSON array, or the three numbers separated by spaces.
    if (json)
        return "[" + Number(v.x()) + "," + Number(v.y()) + "," + Number(v.z()) + "]";
    return Number(v.x()) + " " + Number(v.y()) + " " + Number(v.z());
}

// Named fields in order, printed as text lines or one JSON object.
class Output
{
public:
    explicit Output(bool json)
        : m_json(json)
    {
    }
    // The quoted flag adds quotes only in JSON, so text lines show the value bare.
    void Add(const std::string &name, const std::string &value, bool quoted = false)
    {
        m_fields.push_back({name, quoted && m_json ? "\"" + value + "\"" : value});
    }
    void Add(const std::string &name, double value) { Add(name, Number(value)); }
    void Add(const std::string &name, const Vector3 &value) { Add(name, Triple(value, m_json)); }
    std::string Text() const
    {
        std::string out;
        if (m_json) {
            out = "{";
            // Fields keep their insertion order, names are quoted, and values go in verbatim, so
            // each value must already be JSON.
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                out += (i ? "," : "") + std::string("\"") + m_fields[i].first
                    + "\":" + m_fields[i].second;
            return out + "}\n";
        }
        for (const auto &[name, value] : m_fields) {
            out += name;
            // Names are padded to 14 columns. "rms" gets 11 spaces, while a name of 14 or more
            // characters gets one.
            out += std::string(name.size() < 14 ? 14 - name.size() : 1, ' ');
            out += value + "\n";
        }
        return out;
    }

private:
    bool m_json;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

double Degrees(double radians)
{
    // Only the cone's half-angle is converted. Lengths stay in the file's millimetres.
    return radians * 180 / std::numbers::pi;
}

void Describe(Output &out, const Feature &feature)
{
    // Each alternative adds its own fields in a fixed order; a type not listed adds nothing.
    std::visit(
        [&](const auto &f) {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, Vector3>) {
                out.Add("position", f);
            } else if constexpr (std::is_same_v<T, Line>) {
                out.Add("point", f.point);
                out.Add("direction", f.direction);
                out.Add("length", f.length);
            } else if constexpr (std::is_same_v<T, Plane>) {
                out.Add("point", f.point);
                out.Add("normal", f.normal);
            } else if constexpr (std::is_same_v<T, Circle>) {
                out.Add("centre", f.centre);
                out.Add("normal", f.normal);
                out.Add("radius", f.radius);
                // The diameter is printed beside the radius: a radius of 5 gives 10.
                out.Add("diameter", 2 * f.radius);
            } else if constexpr (std::is_same_v<T, Sphere>) {
                out.Add("centre", f.centre);
                out.Add("radius", f.radius);
                out.Add("diameter", 2 * f.radius);
            } else if constexpr (std::is_same_v<T, Cylinder>) {
                out.Add("point", f.point);
                out.Add("axis", f.axis);
                out.Add("radius", f.radius);
                out.Add("diameter", 2 * f.radius);
                out.Add("length", f.length);
            } else if constexpr (std::is_same_v<T, Cone>) {
                out.Add("point", f.point);
                out.Add("axis", f.axis);
                out.Add("radius", f.radius);
                out.Add("halfAngle", Degrees(f.halfAngle));
                out.Add("apex", f.Apex());
                out.Add("length", f.length);
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                out.Add("centre", f.centre);
                out.Add("normal", f.normal);
                out.Add("majorAxis", f.majorAxis);
                out.Add("semiMajor", f.semiMajor);
                out.Add("semiMinor", f.semiMinor);
            } else if constexpr (std::is_same_v<T, Slot>) {
                out.Add("centre", f.centre);
                out.Add("normal", f.normal);
                out.Add("axis", f.axis);
                out.Add("length", f.length);
                out.Add("width", f.width);
            }
        },
        feature);
}

bool ParseDouble(const std::string &text, double &value)
{
    // The whole text must parse, and infinities and NaN are refused. "0.5" passes; "0.5mm", " 0.5"
    // and "inf" fail.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

} // namespace

int RunFit(const std::vector<std::string> &args)
{
    // Help anywhere in the arguments wins, before any option is checked.
    if (WantsHelp(args)) {
        std::fputs(kFitUsage, stdout);
        return kSuccess;
    }
    std::vector<std::string> positional;
    bool json = false;
    MeasureOptions options;
    std::string plane;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Consumes the next argument as the value and advances i past it. It returns false when
        // the option comes last.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--json") {
            json = true;
        } else if (a == "--tip-radius") {
            // A radius of 0 is allowed and means no compensation; the tipRadius field is then left
            // out.
            if (!value(v) || !ParseDouble(v, options.tipRadius) || options.tipRadius < 0)
                return Usage("--tip-radius needs a radius of zero or more");
        } else if (a == "--side") {
            if (!value(v) || (v != "inward" && v != "outward"))
                return Usage("--side needs inward or outward");
            options.side = v == "inward" ? MaterialSide::Inward : MaterialSide::Outward;
        } else if (a == "--plane") {
            // Both all-lower and all-upper case work, but mixed case such as "Xy" is refused.
            if (!value(v)
                || (v != "xy" && v != "yz" && v != "zx" && v != "XY" && v != "YZ" && v != "ZX"))
                return Usage("--plane needs xy, yz or zx");
            plane = v;
        } else if (a == "--form") {
            if (!value(v) || v != "minimum-zone")
                return Usage("--form needs minimum-zone");
            options.minimumZone = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage("unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    // Exactly KIND and FILE; positionals may come before, after or between the options.
    if (positional.size() != 2)
        return Usage("give KIND and FILE");
    const auto kind = FitKindFromName(positional[0]);
    if (!kind)
        return Usage("unknown feature kind '" + positional[0] + "'");
    const std::string &file = positional[1];

    // Errors from reading or fitting end with status 1 and a message on standard error, never a
    // partial result.
    try {
        std::vector<Touch> touches;
        if (file == "-") {
            touches = ReadPoints(std::cin);
        } else {
            std::ifstream in(file, std::ios::binary);
            // An unopenable file also exits with 1, like a failed fit.
            if (!in)
                return Failure("fit", "cannot open '" + file + "'");
            touches = ReadPoints(in);
        }
        if (!plane.empty() && !touches.empty()) {
            // The centroid is the mean of each point's offset from the first point, added back to
            // it. For x of 1000 and 1002 the offsets 0 and 2 average 1, giving 1001.
            Vector3 centroid = Vector3::Zero();
            for (const auto &t : touches)
                centroid += t.position - touches.front().position;
            centroid = touches.front().position + centroid / static_cast<double>(touches.size());
            // The plane's first letter picks the normal: xy gives Z, yz gives X, and zx gives Y.
            const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(plane[0])));
            const Vector3 normal
                = p == 'x' ? Vector3::UnitZ() : (p == 'y' ? Vector3::UnitX() : Vector3::UnitY());
            options.workingPlane = Plane {centroid, normal};
        }
        // Throws NumberedError when the points give no feature, which the catch below turns into
        // status 1.
        const Measured m = Measure(*kind, touches, options);
        Output out(json);
        out.Add("kind", FitKindName(*kind), true);
        // Formatted through Number, so the count prints as a whole number.
        out.Add("points", Number(static_cast<double>(touches.size())));
        Describe(out, m.feature);
        out.Add("rms", m.statistics.rms);
        out.Add("min", m.statistics.minimum);
        out.Add("max", m.statistics.maximum);
        out.Add("range", m.statistics.Range());
        out.Add("iterations", Number(m.statistics.iterations));
        if (options.tipRadius > 0)
            out.Add("tipRadius", options.tipRadius);
        // A computed form gives both values. If minimum zone was asked for a kind without one,
        // JSON gets null and text gets a note.
        if (m.form) {
            out.Add("minimumZone", m.form->minimumZone);
            out.Add("gaussianRange", m.form->gaussianRange);
        } else if (options.minimumZone) {
            out.Add("minimumZone", json ? "null" : "(not defined for this kind)");
        }
        // The whole output is built before anything is written, so a failure leaves standard
        // output empty.
        std::fputs(out.Text().c_str(), stdout);
        return kSuccess;
    } catch (const NumberedError &e) {
        std::fprintf(stderr, "korvel fit: error %d (%s): %s\n", static_cast<int>(e.Number()),
                     e.Source().c_str(), e.Description().c_str());
        return kNotFound;
    }
}

} // namespace korvel::cli
