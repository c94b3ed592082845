#pragma once

#include <array>
#include <string>

namespace korvel::sim {

// Builds the compact position text of monitor event 4: for each axis whose display changed, its
// marker ("a" X, "b" Y, "c" Z), then the changed trailing characters of the nine-character value
// in reverse order. A whole field (the nine characters reversed and the status character, for X
// also the unit character "m" or "i") is sent the first time, after Reset and whenever the
// status or the unit changes.
class PositionText
{
public:
    // The nine-character display value of a coordinate: right-aligned with the given decimals,
    // "*********" when it does not fit.
    static std::string DisplayValue(double value, int decimals);

    // The text that brings a reader from the last encoded state to these values; "" when
    // nothing changed.
    std::string Encode(const std::array<double, 3> &position, char status, bool inches);
    // The same for display values given as text (nine characters each, "      SET" for an
    // axis whose zero is not set).
    std::string EncodeTexts(const std::array<std::string, 3> &values, char status, bool inches);
    // The next Encode sends every axis whole.
    void Reset();

private:
    std::array<std::string, 3> m_values;
    char m_status = 0;
    char m_unit = 0;
};

} // namespace korvel::sim
