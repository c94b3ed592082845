/*
 * Checks run before teaching: whether tip 0 still needs calibrating, and whether an offline
 * session has no real measure wizard chosen. CheckTip0 returns when the handler or the machine
 * property reports tip 0 calibrated, only informs when offline, and otherwise sets the controller
 * units, asks the operator and posts the calibration lines. CheckOfflineTeach reads both wizard
 * settings and lets OfflineTeachNeedsWarning decide. The host supplies machine properties, the
 * on-line state, the user key and the controller post.
 */
#include "teachwin/catalogue/TeachChecks.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace korvel {

namespace {

// Millimetres; in inch units it becomes 19.05 / 25.4 = 0.75.
constexpr double kDefaultSphereDiameter = 19.05;

// The number the text begins with after leading blanks; nullopt when there is none.
std::optional<double> LeadingNumber(const std::string &text)
{
    // Scans an optional sign, digits and an optional fraction, so " 12.5mm" gives 12.5, while "."
    // or "abc" gives nullopt because no digit was seen.
    std::string_view rest = TrimBlanks(text);
    size_t end = 0;
    if (end < rest.size() && (rest[end] == '+' || rest[end] == '-'))
        ++end;
    bool digits = false;
    while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) {
        ++end;
        digits = true;
    }
    if (end < rest.size() && rest[end] == '.') {
        ++end;
        while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    const char *first = rest.data();
    // std::from_chars rejects a leading '+', so it is stepped over; a '-' is passed on.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, rest.data() + end, value);
    // A digit run too long for a double fails here rather than yielding a value.
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string ReadUserValue(const std::string &userKey, const std::string &name)
{
    RegEntry entry;
    // TestKey comes before OpenKey, so an empty or missing user key reads as "", like a missing
    // value.
    if (userKey.empty() || !entry.TestKey(userKey))
        return {};
    entry.OpenKey(userKey);
    return entry.GetString(name);
}

} // namespace

bool PropertyIsTrue(const Variant &value)
{
    try {
        return !value.IsNull() && !value.IsEmpty() && value.ToBoolean();
    } catch (const NumberedError &) {
        // A text that is no number ("Yes", "") is no answer of a machine that has it.
        return false;
    }
}

double CalibrationSphereDiameter(const std::string &setting, bool inch)
{
    // A sphere of diameter 0 (a text that is no number) would calibrate every tip wrong: such a
    // setting counts as missing.
    const std::optional<double> number = LeadingNumber(setting);
    // "0", "-3" or "abc" fall back to 19.05; "25.4" in inch units gives 1.0.
    const double diameter = number && *number > 0 ? *number : kDefaultSphereDiameter;
    return inch ? diameter / 25.4 : diameter;
}

std::vector<std::string> Tip0CalibrationLines(double diameter, bool dcc,
                                              const std::vector<std::string> &prompts)
{
    std::vector<std::string> lines;
    // Each run has the diameter line first and "TQB GT 0" last: with DCC one line per prompt plus
    // "TQB AH", 3 + n lines, otherwise "TQB CH", 3 lines.
    lines.push_back("TQB CF FX, " + Variant(diameter).StrForm());
    if (dcc) {
        for (const std::string &prompt : prompts)
            lines.push_back("TQB PM @" + prompt + "@");
        lines.push_back("TQB AH");
    } else {
        lines.push_back("TQB CH");
    }
    lines.push_back("TQB GT 0");
    return lines;
}

void CheckTip0(TeachCheckHost &host)
{
    if (host.Tip0CalibratedByHandler() || PropertyIsTrue(host.MachineProperty("Tip0Calibrated")))
        return;
    if (!host.OnLine()) {
        Dialogs().MessageBox(GetResString(44275), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        return;
    }
    const bool dcc = PropertyIsTrue(host.MachineProperty("DCCAVAILABLE"));
    const std::string userKey = host.UserKey();
    const bool inch = ReadUserValue(userKey, "Units") == "Inch";
    const double diameter
        = CalibrationSphereDiameter(ReadUserValue(userKey, "TipCalibrationSphereDiameter"), inch);
    // Units are posted before the question, so answering No still leaves them set.
    host.ControllerPost(inch ? "TQB IN" : "TQB ME");
    if (Dialogs().MessageBox(GetResString(44271), kYesNo, GetResString(42178)) != kResultYes)
        return;
    const std::vector<std::string> prompts
        = {GetResString(44272), GetResString(44273), GetResString(44274)};
    for (const std::string &line : Tip0CalibrationLines(diameter, dcc, prompts))
        host.ControllerPost(line);
}

bool OfflineTeachNeedsWarning(bool onLine, const std::string &storedWizard,
                              const std::string &simpleWizard)
{
    if (onLine)
        return false;
    // The stored value is compared raw, not through MeasureWizardOrDefault, so "" warns.
    return storedWizard.empty() || storedWizard == simpleWizard;
}

void CheckOfflineTeach(TeachCheckHost &host)
{
    if (host.OnLine())
        return;
    // When the settings key is missing both stay "", and the warning shows.
    std::string stored, simple;
    RegEntry entry;
    if (entry.TestKey("Korvel\\Settings")) {
        entry.OpenKey("Korvel\\Settings");
        stored = entry.GetString("MeasureWizard");
        simple = entry.GetString("SimpleMeasureWizard");
    }
    if (OfflineTeachNeedsWarning(false, stored, simple))
        Dialogs().MessageBox(GetResString(44276), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
}

} // namespace korvel
