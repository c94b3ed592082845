/*
 * Turns three coordinates into the incremental position text, remembering the last nine-character
 * value of each axis together with the last status and unit. Encode formats the numbers through
 * DisplayValue and hands them to EncodeTexts, which compares against that remembered state, builds
 * the text and then replaces the state. The next call therefore sends only what differs from the
 * previous one.
 */
#include "sim/PositionText.h"

#include "controller/Feature.h"

namespace korvel::sim {

std::string PositionText::DisplayValue(double value, int decimals)
{
    std::string text = controller::FormatFixed(value, decimals);
    // A value wider than nine characters, such as "-12345.6789" at four decimals, shows as nine
    // asterisks instead of being cut.
    if (text.size() > 9)
        return std::string(9, '*');
    return std::string(9 - text.size(), ' ') + text;
}

void PositionText::Reset()
{
    m_values = {};
    m_status = 0;
    m_unit = 0;
}

std::string PositionText::Encode(const std::array<double, 3> &position, char status, bool inches)
{
    int decimals = inches ? 4 : 3;
    return EncodeTexts({DisplayValue(position[0], decimals), DisplayValue(position[1], decimals),
                        DisplayValue(position[2], decimals)},
                       status, inches);
}

std::string PositionText::EncodeTexts(const std::array<std::string, 3> &values, char status,
                                      bool inches)
{
    static const char markers[3] = {'a', 'b', 'c'};
    char unit = inches ? 'i' : 'm';
    // A new status or unit makes every axis go out whole, because the unit character travels only
    // in the X field.
    bool whole = status != m_status || unit != m_unit;
    std::string text;
    for (size_t axis = 0; axis < 3; ++axis) {
        std::string value = values[axis];
        value.resize(9, ' ');
        const std::string &last = m_values[axis];
        std::string field;
        // A stored value that is not nine characters long means nothing has been sent since Reset,
        // so the whole field is needed.
        if (whole || last.size() != 9) {
            field.assign(value.rbegin(), value.rend());
            field += status;
            if (axis == 0)
                field += unit;
        } else {
            // Only the tail from the first differing character is sent, reversed. For example, "
            // 12.345" after "   12.340" differs first at index 8, so the field is just "5".
            size_t first = 0;
            while (first < 9 && value[first] == last[first])
                ++first;
            if (first == 9)
                continue; // unchanged: the axis is left out
            std::string changed = value.substr(first);
            field.assign(changed.rbegin(), changed.rend());
        }
        text += markers[axis];
        text += field;
        m_values[axis] = value;
    }
    m_status = status;
    m_unit = unit;
    return text;
}

} // namespace korvel::sim
