#pragma once

#include <string>
#include <vector>

namespace korvel {

// The operator's preferred working state, read from the user's configuration key. A missing
// value reads as "".
struct TeachSettings
{
    std::string units; // "Inch" = inch work, anything else metric
    std::string toleranceMode; // "Limit" = limit tolerances, anything else bilateral
    bool remeasure = false;
    std::string truePosition; // "RFS", anything else maximum material condition
    std::string defaultProbeFile; // "" = the standard tip file
    std::string displayMode; // "Polar", anything else Cartesian
    // Motion settings, metric texts holding a number.
    std::string probeSpeed, tableSpeed, overDrive, touchSpeed, backoff, clearance, altitude;
    std::string moveToleranceX, moveToleranceY, moveToleranceZ;
    std::string touchToleranceX, touchToleranceY, touchToleranceZ;

    bool Inch() const { return units == "Inch"; }
};

// Reads the settings from the configuration key userKey (a key that does not exist reads as
// all values ""). Raises NumberedError when the store cannot be read.
TeachSettings ReadTeachSettings(const std::string &userKey);

// The leading number of value (0 when there is none; "." is the decimal point), divided by
// 25.4 when inch is set, written with exactly decimals decimals and "." as decimal point.
// "10", 4, metric -> "10.0000"; "10", 4, inch -> "0.3937"; "2.5", 3, metric -> "2.500".
std::string FormatSetting(const std::string &value, int decimals, bool inch);

// A controller command (possibly empty) and the program line that reproduces it.
struct HeaderLine
{
    std::string command;
    std::string line;
    bool operator==(const HeaderLine &) const = default;
};

// The six lines of units, remeasure, tolerance mode, true position, display mode and tip file.
std::vector<HeaderLine> SettingsHeaderLines(const TeachSettings &settings);

// "RD" or "PF": the coordinate display command of the settings.
std::string DisplayModeCommand(const TeachSettings &settings);

// The motion lines of a machine under computer control. linearDecimals and rotaryDecimals are
// the decimals to write (already defaulted); the table speed line only with a rotary table.
std::vector<HeaderLine> MotionHeaderLines(const TeachSettings &settings, int linearDecimals,
                                          int rotaryDecimals, bool rotaryTable);

} // namespace korvel
