/*
 * Builds features from feature-command numbers and back, makes reproducible simulated
 * measurements, converts features between machine millimetres and current units, and turns a
 * nominal and a measured feature into report characteristics and text lines. Every type-dependent
 * choice goes through the type's GeometryLayout: which vectors and sizes carry a length and get
 * scaled, which characteristics are reported and which form name applies. ReportLines calls
 * Characteristics and formats each value with FormatFixed, which rounds exactly and never prints a
 * negative zero.
 */
#include "controller/Feature.h"

#include "automation/GeometryRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvel::controller {

namespace {

GeometryLayout LayoutOf(int16_t type)
{
    return FeatureKindOf(type).layout;
}

bool IsSlot(int16_t type)
{
    // Both slot layouts are treated alike here and in every later slot test.
    return LayoutOf(type) == GeometryLayout::Slot || LayoutOf(type) == GeometryLayout::SlotSkip9;
}

} // namespace

bool IsKnownFeatureType(int16_t type)
{
    return HasFeatureGeometry(type);
}

Feature FeatureFromValues(const std::string &name, int16_t type, const std::vector<double> &values)
{
    // Missing values read as 0 and values past the eleventh are ignored: {1, 2, 3} gives position
    // (1, 2, 3) and everything else 0.
    auto at = [&](size_t index) {
        return index < values.size() ? values[index] : 0.0;
    };
    Feature feature;
    feature.name = name;
    feature.type = type;
    feature.position = {at(0), at(1), at(2)};
    feature.direction = {at(3), at(4), at(5)};
    feature.size1 = at(6);
    feature.size2 = at(7);
    feature.second = {at(8), at(9), at(10)};
    return feature;
}

std::vector<double> FeatureValues(const Feature &f)
{
    // Same order as FeatureFromValues reads, so the two round-trip.
    return {f.position.x, f.position.y, f.position.z, f.direction.x, f.direction.y, f.direction.z,
            f.size1,      f.size2,      f.second.x,   f.second.y,    f.second.z};
}

namespace {

// FNV-1a over the name and the rounded nominal values: a stable seed for the deviations.
uint64_t Seed(const Feature &f)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](uint64_t value) {
        // Each value is fed as eight bytes, lowest first; a name character therefore contributes
        // one byte followed by seven zero bytes.
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (i * 8)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    for (char c : f.name)
        mix(static_cast<unsigned char>(c));
    mix(static_cast<uint64_t>(f.type));
    for (double v : FeatureValues(f))
        mix(static_cast<uint64_t>(static_cast<int64_t>(std::llround(v * 1000.0))));
    return hash;
}

// A deviation in -limit .. +limit, the n-th of the feature's sequence.
double Deviation(uint64_t seed, int n, double limit)
{
    // Adding a multiple of a constant per n and then shifting and multiplying scatters the bits so
    // neighbouring n give unrelated values.
    uint64_t x = seed + 0x9e3779b97f4a7c15ull * static_cast<uint64_t>(n + 1);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    // x % 20001 is 0 .. 20000, so unit runs -1 .. 1 in steps of 0.0001: 15000 gives 0.5, which
    // times a limit of 0.012 gives 0.006.
    double unit = static_cast<double>(x % 20001) / 10000.0 - 1.0; // -1 .. 1
    return unit * limit;
}

bool HasDiameter(int16_t type)
{
    const GeometryLayout layout = LayoutOf(type);
    return layout == GeometryLayout::Circle || layout == GeometryLayout::Sphere
        || layout == GeometryLayout::Cylinder;
}

} // namespace

Feature WithDeviations(const Feature &nominal, double scale)
{
    Feature measured = nominal;
    uint64_t seed = Seed(nominal);
    // Limits are millimetres, converted by scale; Z gets a smaller limit than X and Y.
    measured.position.x += Deviation(seed, 0, 0.012) * scale;
    measured.position.y += Deviation(seed, 1, 0.012) * scale;
    measured.position.z += Deviation(seed, 2, 0.008) * scale;
    // Zero sizes stay zero, so features without a size are not given one.
    if (nominal.size1 != 0) {
        if (LayoutOf(nominal.type) == GeometryLayout::Cone)
            measured.size1 += Deviation(seed, 3, 0.05); // cone angle in degrees
        else
            measured.size1 += Deviation(seed, 3, 0.01) * scale;
    }
    if (nominal.size2 != 0)
        measured.size2 += Deviation(seed, 4, 0.01) * scale;
    return measured;
}

namespace {

// Whether the direction and the second direction carry a length.
bool DirectionHasLength(int16_t t)
{
    // These layouts store a length in the direction vector; in the other layouts it is a unit
    // vector and is left unscaled.
    const GeometryLayout layout = LayoutOf(t);
    return layout == GeometryLayout::Line || layout == GeometryLayout::Cylinder
        || layout == GeometryLayout::Cone;
}
bool SecondHasLength(int16_t t)
{
    return IsSlot(t);
}
bool SizeIsLength(int16_t t)
{
    // A cone's size1 is its angle, not a length.
    return LayoutOf(t) != GeometryLayout::Cone;
}

} // namespace

Feature Transformed(const Feature &f, Vec3 origin, double scale)
{
    Feature out = f;
    out.position = (f.position - origin) * scale;
    if (DirectionHasLength(f.type))
        out.direction = f.direction * scale;
    if (SecondHasLength(f.type))
        out.second = f.second * scale;
    if (SizeIsLength(f.type))
        out.size1 = f.size1 * scale;
    // size2 is scaled for every type.
    out.size2 = f.size2 * scale;
    return out;
}

Feature Untransformed(const Feature &f, Vec3 origin, double scale)
{
    double back = 1.0 / scale;
    Feature out = f;
    // Exact reverse of Transformed: with origin (10, 0, 0) and scale 1/25.4, 35.4 mm goes to 1 and
    // back to 1 × 25.4 + 10 = 35.4.
    out.position = f.position * back + origin;
    if (DirectionHasLength(f.type))
        out.direction = f.direction * back;
    if (SecondHasLength(f.type))
        out.second = f.second * back;
    if (SizeIsLength(f.type))
        out.size1 = f.size1 * back;
    out.size2 = f.size2 * back;
    return out;
}

Variant GeometryEventData(const Feature &f)
{
    GeometryRecord record;
    record.kind = f.type;
    record.position = {f.position.x, f.position.y, f.position.z};
    record.label = Variant(f.name);
    record.direction = {f.direction.x, f.direction.y, f.direction.z};
    record.second = {f.second.x, f.second.y, f.second.z};
    record.size = f.size1;
    record.size2 = f.size2;
    return record.Encode();
}

std::vector<Characteristic> Characteristics(const Feature &n, const Feature &m, double scale)
{
    std::vector<Characteristic> list;
    list.reserve(6);
    // Position tolerance 0.1 mm and size tolerance 0.05 mm, expressed in the current units.
    double positionTolerance = 0.1 * scale;
    double sizeTolerance = 0.05 * scale;
    list.push_back({"X", n.position.x, m.position.x, positionTolerance});
    list.push_back({"Y", n.position.y, m.position.y, positionTolerance});
    list.push_back({"Z", n.position.z, m.position.z, positionTolerance});
    int16_t t = n.type;
    if (HasDiameter(t))
        list.push_back({"D", n.size1, m.size1, sizeTolerance});
    else if (LayoutOf(t) == GeometryLayout::Cone)
        list.push_back({"A", n.size1, m.size1, 0.5});
    else if (LayoutOf(t) == GeometryLayout::Ellipse) {
        list.push_back({"MAJ", n.size1, m.size1, sizeTolerance});
        list.push_back({"MIN", n.size2, m.size2, sizeTolerance});
    } else if (IsSlot(t)) {
        list.push_back({"W", n.size1, m.size1, sizeTolerance});
        // The slot length is the length of the second vector; it is reported only when the nominal
        // has one.
        double length = Length(n.second);
        if (length > 0)
            list.push_back({"L", length, Length(m.second), sizeTolerance});
    }
    if (m.hasForm && !FormName(t).empty())
        list.push_back({FormName(t), 0, m.form * scale, 0.01 * scale, true});
    return list;
}

std::string FormName(int16_t type)
{
    switch (LayoutOf(type)) {
    case GeometryLayout::Plane:
        return "FLAT";
    case GeometryLayout::Line:
        return "STR";
    case GeometryLayout::Circle:
        return "ROUND";
    case GeometryLayout::Cylinder:
        return "CYL";
    case GeometryLayout::Sphere:
        return "SPH";
    case GeometryLayout::Cone:
    case GeometryLayout::Ellipse:
    case GeometryLayout::Slot:
    case GeometryLayout::SlotSkip9:
        return "FORM";
    default:
        // Point and any other layout not listed have no form.
        return {};
    }
}

std::string FormatFixed(double value, int decimals)
{
    // Clamped to 0 .. 12, the range kPowers covers.
    if (decimals < 0)
        decimals = 0;
    if (decimals > 12)
        decimals = 12;
    // Most values: the scaled value's whole part and the exact remainder (one fused
    // multiply-add) decide the rounding; a remainder too near one half to be sure of is left
    // to to_chars, so the text is always the correctly rounded one.
    static constexpr double kPowers[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    const double magnitude = std::fabs(value);
    const double power = kPowers[decimals];
    // Below 1e15 the scaled value is a whole number exactly representable in a double and fits the
    // uint64 and the 24-character buffer.
    if (magnitude * power < 1e15) {
        double whole = std::floor(magnitude * power);
        // fma computes magnitude × power − whole with one rounding, so rest is the true remainder
        // even when the rounded product floored to the wrong integer; the two branches below
        // correct that off-by-one.
        double rest = std::fma(magnitude, power, -whole);
        if (rest < 0) {
            whole -= 1;
            rest += 1;
        } else if (rest >= 1) {
            whole += 1;
            rest -= 1;
        }
        if (std::fabs(rest - 0.5) > 1e-9) {
            // Example: 1.237 with 2 decimals gives whole 123 and rest 0.7, so digits is 124 and
            // the text "1.24".
            auto digits = static_cast<uint64_t>(whole) + (rest > 0.5 ? 1 : 0);
            char buffer[24];
            char *end = buffer + sizeof buffer;
            char *begin = end;
            // Digits are written right to left, with '.' after decimals of them, and the loop runs
            // at least decimals + 1 times: digits 5 with 2 decimals gives "0.05"; with 0 decimals,
            // 7 gives "7".
            for (int place = 0; place <= decimals || digits != 0; ++place) {
                if (place == decimals && decimals > 0)
                    *--begin = '.';
                *--begin = static_cast<char>('0' + digits % 10);
                digits /= 10;
            }
            // no "-0.0000"
            const bool zero = std::all_of(begin, end, [](char c) { return c == '0' || c == '.'; });
            if (std::signbit(value) && !zero)
                *--begin = '-';
            return std::string(begin, end);
        }
    }
    // to_chars writes "." whatever the locale, and is exact like printf's "%.*f"
    char buffer[64];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text;
    if (error == std::errc()) {
        text.assign(buffer, end);
    } else {
        // beyond the buffer (or not finite): printf, which follows the unchanged C locale
        text.resize(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)) + 1);
        text.resize(
            static_cast<size_t>(std::snprintf(text.data(), text.size(), "%.*f", decimals, value)));
    }
    // A text made only of '-', '0' and '.' that starts with '-' is a negative zero; the sign is
    // dropped.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
        text.erase(0, 1); // no "-0.0000"
    return text;
}

std::string FormatShort(double value)
{
    // Both +0 and -0 give "0".
    if (value == 0)
        return "0";
    char buffer[64];
    // Precision rises until the text reads back as the same double; 17 significant digits always
    // do, so the loop ends with the shortest exact text, e.g. 0.1 at precision 1.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    std::string text = buffer;
    // Replaces a comma in case the C locale's decimal separator is one.
    for (char &c : text)
        if (c == ',')
            c = '.';
    return text;
}

std::vector<std::string> ReportLines(const Feature &nominal, const Feature &measured, double scale,
                                     int decimals, bool actualsOnly)
{
    const std::vector<Characteristic> characteristics = Characteristics(nominal, measured, scale);
    std::vector<std::string> lines;
    lines.reserve(characteristics.size() + 1);
    lines.push_back("F|" + measured.name + "|" + std::to_string(measured.type));
    for (const Characteristic &c : characteristics) {
        std::string line;
        line.reserve(measured.name.size() + c.name.size() + 64);
        line.append("R|").append(measured.name).append("|").append(c.name).append("|");
        // Gives "R|name|X||measured||": nominal, lower and upper left empty.
        if (actualsOnly) {
            line += '|';
            line += FormatFixed(c.measured, decimals);
            line += "||";
        } else {
            line += FormatFixed(c.nominal, decimals);
            line += '|';
            line += FormatFixed(c.measured, decimals);
            line += '|';
            // A form gives "nominal|measured||upper"; a two-sided tolerance gives "-tol|tol", e.g.
            // "R|P1|X|10.000|10.004|-0.100|0.100" at 3 decimals; no tolerance leaves both empty.
            if (c.tolerance > 0 && c.upperOnly) {
                line += '|';
                line += FormatFixed(c.tolerance, decimals);
            } else if (c.tolerance > 0) {
                line += FormatFixed(-c.tolerance, decimals);
                line += '|';
                line += FormatFixed(c.tolerance, decimals);
            } else {
                line += '|';
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace korvel::controller
