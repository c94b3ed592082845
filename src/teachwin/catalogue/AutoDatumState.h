#pragma once

#include <functional>
#include <string>

namespace korvel {

// The automatic datum flags of the teach window: "check auto datum" (the user's "AutoDatum"
// setting must be re-read) and "auto datum" (a reference frame is to be set up before the next
// taught or measured feature). A true answer is given once.
//
// FormMain keeps one and forwards:
//   Initialize:                 m_autoDatum.Reset();
//   CheckAutoDatum / Set...:    m_autoDatum.CheckAutoDatum() / SetCheckAutoDatum(v);
//   SetAutoDatum(v):            m_autoDatum.SetAutoDatum(v);
//   AutoDatum():                return m_autoDatum.TakeAutoDatum(
//                                   [&] { return ReadUserAutoDatum(host.UserKey()); });
//   GetAutoDatumCommand():      AutoDatumTaskLine(ReadMeasureWizard()) (errors: report, return "")
//   CommandAutoDatum(b16):      PostCommand(AutoDatumCommandLine(mode, ReadMeasureWizard(), b16))
class AutoDatumState
{
public:
    // The state after initialisation: check true, auto datum false.
    void Reset();

    bool CheckAutoDatum() const { return m_check; }
    void SetCheckAutoDatum(bool value) { m_check = value; }
    // The flag as it stands, without the one-shot read (for display and tests).
    bool PeekAutoDatum() const { return m_autoDatum; }
    void SetAutoDatum(bool value) { m_autoDatum = value; }

    // The one-shot read: when check is set, readSetting() gives the user's setting and check is
    // cleared. Returns the flag and clears it. readSetting is called at most once per check;
    // when it throws, the flags stay as they were and the error passes to the caller.
    bool TakeAutoDatum(const std::function<bool()> &readSetting);

private:
    bool m_check = true;
    bool m_autoDatum = false;
};

// The boolean value "AutoDatum" of the user key (false when the key or value is missing or
// unreadable). Never raises.
bool ReadUserAutoDatum(const std::string &userKey);

} // namespace korvel
