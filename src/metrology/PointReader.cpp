/*
 * Parses point files with one touch per line, as x,y,z or x,y,z,i,j,k separated by commas; blank
 * lines and lines starting with # are skipped. The stream overload reads everything into a string
 * and hands it to the string_view overload, which splits on newlines, counts lines from 1 and
 * passes each to ParseLine. Any malformed line throws BadFile with its line number, so a file
 * yields all its touches or none.
 */
#include "metrology/PointReader.h"

#include "metrology/MetrologyError.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>

namespace korvel::metrology {

namespace {

std::string_view Trim(std::string_view s)
{
    // Trailing '\r' is stripped too, so files with CRLF line ends parse like LF files.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void Bad(std::size_t line, const std::string &what)
{
    Raise(MetrologyError::BadFile, "line " + std::to_string(line) + ": " + what);
}

// One line's numbers; false for a line to skip.
bool ParseLine(std::string_view text, std::size_t lineNumber, Touch &touch)
{
    text = Trim(text);
    if (text.empty() || text.front() == '#')
        return false;
    double values[6];
    std::size_t count = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view field = Trim(text.substr(0, comma));
        // Checked before parsing, so the error fires on the seventh field itself.
        if (count == 6)
            Bad(lineNumber, "more than six numbers");
        // Catches doubled or trailing commas, as in "1,,2" or "1,2,3,".
        if (field.empty())
            Bad(lineNumber, "an empty field");
        const char *begin = field.data();
        const char *end = field.data() + field.size();
        // std::from_chars does not accept a leading '+', so it is skipped here: "+1.5" parses as
        // 1.5.
        if (*begin == '+')
            ++begin;
        double v = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, v);
        // ptr != end rejects trailing text such as "1.5mm".
        if (ec != std::errc() || ptr != end)
            Bad(lineNumber, "\"" + std::string(field) + "\" is not a number");
        // std::from_chars accepts "inf" and "nan", which are rejected here.
        if (!std::isfinite(v))
            Bad(lineNumber, "\"" + std::string(field) + "\" is not a finite number");
        values[count++] = v;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (count != 3 && count != 6)
        Bad(lineNumber,
            "expected x,y,z or x,y,z,i,j,k, found " + std::to_string(count) + " numbers");
    touch.position = Vector3(values[0], values[1], values[2]);
    touch.approach = Vector3::Zero();
    if (count == 6) {
        const Vector3 a(values[3], values[4], values[5]);
        const double n = a.norm();
        // Components like 1e200 overflow the norm to infinity even though each is finite.
        if (!std::isfinite(n))
            Bad(lineNumber, "the approach vector is too long");
        // A zero vector stays zero and means no approach; any other is made unit length, so (0, 0,
        // -2) becomes (0, 0, -1).
        if (n > 0)
            touch.approach = a / n;
    }
    return true;
}

} // namespace

std::vector<Touch> ReadPoints(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Touch> touches;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // An embedded NUL marks binary data rather than text.
        if (line.find('\0') != std::string_view::npos)
            Bad(lineNumber, "not a text line");
        Touch t;
        if (ParseLine(line, lineNumber, t))
            touches.push_back(t);
        // A last line without a newline is still parsed, and a trailing newline ends the loop
        // without counting an extra empty line.
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return touches;
}

std::vector<Touch> ReadPoints(std::istream &in)
{
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    return ReadPoints(std::string_view(text));
}

} // namespace korvel::metrology
