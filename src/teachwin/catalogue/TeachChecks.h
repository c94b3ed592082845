#pragma once

#include "automation/Variant.h"

#include <string>
#include <vector>

namespace korvel {

// What the tip 0 check and the offline teach check need from the window and the controller.
class TeachCheckHost
{
public:
    virtual ~TeachCheckHost() = default;
    // The active tip handler reports tip 0 calibrated (false without a handler).
    virtual bool Tip0CalibratedByHandler() = 0;
    // The host's machine property; null when the call fails (FormMain::MachineProperty).
    virtual Variant MachineProperty(const std::string &name) = 0;
    // The common data's MpOnLine.
    virtual bool OnLine() = 0;
    // The host's user key ("" when there is none).
    virtual std::string UserKey() = 0;
    // Posts straight to the controller's CommandPost (not through PostCommand).
    virtual void ControllerPost(const std::string &command) = 0;
};

// A machine property that holds a true-ish value (null and failures count as false).
bool PropertyIsTrue(const Variant &value);

// The calibration sphere diameter from the user's "TipCalibrationSphereDiameter" text: the
// number it begins with, 19.05 mm when it is empty or does not begin with a positive number;
// divided by 25.4 for inch work.
double CalibrationSphereDiameter(const std::string &setting, bool inch);

// The lines the tip 0 calibration posts after the operator said Yes, each beginning with "TQB":
// " CF FX, " + the diameter in Str form, then the three prompts (" PM @text@") and " AH" on a
// DCC machine or " CH" on a manual one, then " GT 0". prompts are texts 44272, 44273, 44274.
std::vector<std::string> Tip0CalibrationLines(double diameter, bool dcc,
                                              const std::vector<std::string> &prompts);

// The tip 0 check, run for "TIP0" (FormMain::CommandCheckTip0 forwards to it): nothing when tip
// 0 is calibrated; off line a note (44275); otherwise the units command, the question 44271 and
// on Yes the calibration lines. Questions go through the operator-dialog seam. Errors (settings,
// host) pass to the caller, which reports them.
void CheckTip0(TeachCheckHost &host);

// True when teaching off line needs the warning: the machine is off line and the measure
// wizard is unset or is the simple one.
bool OfflineTeachNeedsWarning(bool onLine, const std::string &storedWizard,
                              const std::string &simpleWizard);

// The offline teach check, run for "OFFLINETEACH" (FormMain::CommandCheckOfflineTeach forwards
// to it): shows text 44276 when OfflineTeachNeedsWarning holds for the stored settings.
void CheckOfflineTeach(TeachCheckHost &host);

} // namespace korvel
