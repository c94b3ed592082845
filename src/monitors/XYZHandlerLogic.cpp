/*
 * Turns position updates into one text line per axis and raises a one-shot zero request.
 * ProcessData hands the text to ParsePositionText, which splits it at the markers 'a' to 'd' and
 * merges each field into m_values, m_status and m_unit. BuildLines then joins status, value and
 * unit for each axis and swaps in the locale's decimal separator. Repaint follows, and a "SET" in
 * the X, Y or Z line shows the panel and moves m_zeroSetState from 0 to 1, which SetZeros consumes
 * by moving it to 2. Initialize clears only the values, so statuses, unit and zero state carry
 * over.
 */
#include "monitors/XYZHandlerLogic.h"

#include "services/Contain.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace korvel {

namespace {

// A full field carries nine value characters; index 9 then holds the status and, for X only, index
// 10 the unit.
constexpr size_t kValueLength = 9;

bool ContainsSet(const std::string &line)
{
    // Looks for "SET" in any letter case anywhere in the line; the bound keeps i + 2 inside the
    // line, so lines shorter than three characters give false.
    for (size_t i = 0; i + 3 <= line.size(); ++i) {
        if ((line[i] == 'S' || line[i] == 's') && (line[i + 1] == 'E' || line[i + 1] == 'e')
            && (line[i + 2] == 'T' || line[i + 2] == 't'))
            return true;
    }
    return false;
}

} // namespace

XYZHandlerLogic::XYZHandlerLogic()
{
    // If the locale reports an empty separator, the default "." stays.
    const QString point = QLocale().decimalPoint();
    if (!point.isEmpty())
        m_decimalSeparator = point.toStdString();
}

bool XYZHandlerLogic::Initialize(std::shared_ptr<HostContext> context, PositionWindow *window)
{
    // Status, unit, lines and zero state are kept across a new Initialize.
    for (auto &value : m_values)
        value.clear();
    m_context = std::move(context);
    m_window = window;
    return true;
}

void XYZHandlerLogic::Terminate()
{
    m_window = nullptr;
    m_context.reset();
}

void XYZHandlerLogic::ReverseText(const char *field, size_t n, std::string &into)
{
    // The reverse iterators walk [field, field + n) from its end, so "321" becomes "123".
    into.assign(std::reverse_iterator(field + n), std::reverse_iterator(field));
}

void XYZHandlerLogic::UpdateAxisField(Axis axis, const char *field, size_t n)
{
    std::string &value = m_values[axis];
    // An empty field leaves the axis value as it was.
    if (n == 0)
        return;
    // Partial update, e.g. stored "  12.3450" and field "15": keep = 9 - 2 = 7, giving "  12.34" +
    // "51" = "  12.3451". If the stored text is shorter than n, it is replaced entirely.
    if (n <= 8) {
        // Only the trailing characters that changed are sent.
        const size_t keep = value.size() > n ? value.size() - n : 0;
        value.resize(keep);
        value.append(std::reverse_iterator(field + n), std::reverse_iterator(field));
        return;
    }
    // With nine or more characters the first nine replace the whole value; a nine-character field
    // keeps the previous status.
    ReverseText(field, kValueLength, value);
    if (n >= 10)
        m_status[axis].assign(1, field[9]);
}

void XYZHandlerLogic::UpdateXField(const char *field, size_t n)
{
    UpdateAxisField(kX, field, n);
    // Only an eleven-character X field sets the unit; any letter other than 'i' or 'm' gives a
    // single space.
    if (n == 11) {
        switch (field[10]) {
        case 'i':
            m_unit = "in";
            break;
        case 'm':
            m_unit = "mm";
            break;
        default:
            m_unit = " ";
            break;
        }
    }
}

void XYZHandlerLogic::ParsePositionText(const std::string &sXYZ)
{
    size_t positions[4];
    for (int axis = 0; axis < 4; ++axis)
        positions[axis] = sXYZ.find(static_cast<char>('a' + axis));
    for (int axis = 0; axis < 4; ++axis) {
        const size_t start = positions[axis];
        if (start == std::string::npos)
            continue;
        // A field runs to the nearest marker found after it, or to the end.
        size_t end = sXYZ.size();
        // Markers may come in any order: for "a12b3", X gets "12" (n = 2) and Y gets "3".
        for (size_t other : positions)
            if (other != std::string::npos && other > start && other < end)
                end = other;
        const char *field = sXYZ.data() + start + 1;
        const size_t n = end - start - 1;
        if (axis == kX)
            UpdateXField(field, n);
        else
            UpdateAxisField(static_cast<Axis>(axis), field, n);
    }
}

void XYZHandlerLogic::BuildLines()
{
    // Any separator other than "." switches the replacement on.
    const bool localSeparator = m_decimalSeparator != ".";
    for (int axis = 0; axis < 4; ++axis) {
        const std::string &status = m_status[axis];
        std::string &line = m_lines[axis];
        line.assign(status);
        line += ' ';
        line += m_values[axis];
        // An axis without a status (a machine without a fourth axis) shows no unit.
        if (!status.empty() && status != " " && status != "A" && status != "W") {
            line += ' ';
            line += m_unit;
        }
        // Only the first '.' of the line is replaced; an empty status still allows it, a " "
        // status does not.
        if (localSeparator && status != " ") {
            const size_t point = line.find('.');
            if (point != std::string::npos)
                line.replace(point, 1, m_decimalSeparator);
        }
    }
}

void XYZHandlerLogic::ProcessData(const std::string &sXYZ)
{
    // A malformed update is dropped; the previous values stay on the panel.
    Contained("XYZHandler.ProcessData", [&] {
        ParsePositionText(sXYZ);
        BuildLines();
        Repaint();
        // The fourth axis is not checked, and the search stops at the first matching line.
        for (int axis = kX; axis <= kZ; ++axis) {
            if (ContainsSet(m_lines[axis])) {
                if (m_window)
                    m_window->ShowXYZ();
                // Only the step from 0 to 1 is made here, so once SetZeros has moved it to 2,
                // later "SET" lines change nothing.
                if (m_zeroSetState == 0)
                    m_zeroSetState = 1;
                break;
            }
        }
    });
}

bool XYZHandlerLogic::SetZeros()
{
    // Nothing in this class resets the state, so after the single true every call returns false.
    if (m_zeroSetState != 1)
        return false;
    m_zeroSetState = 2;
    return true;
}

} // namespace korvel
