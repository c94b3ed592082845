// Edit initialisation: the machine's working state and the matching header of the program.
#include "server/FormController.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "server/MainWindow.h"
#include "server/TeacherAgent.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// A machine property that is "true"; Null counts as not true.
bool PropertyIsTrue(const Variant &value)
{
    // Only a present, true value counts; both Null and false give false.
    return !value.IsNull() && value.ToBoolean();
}

} // namespace

// Header lines go out only while an agent exists; without one the call does nothing at all.
void FormController::PostHeaderLine(const std::string &command, const std::string &line)
{
    if (!m_agent)
        return;
    // An empty command posts nothing to the agents, and only the line goes to the window.
    if (!command.empty())
        PostToAgent(command, false);
    // The line reaches the window as a two-element array: the int16 value 1 followed by the text.
    Window("FormController.PostHeaderLine")
        .CommandInstruction(Variant::ArrayOf({Variant(int16_t(1)), Variant(line)}));
}

// Clears the window and runs CommandRun, then posts header lines in a fixed order: the IL line,
// the teach-settings lines and, with DCC, the motion lines. Errors are reported and swallowed, so
// callers such as OpenForEdit carry on.
void FormController::EditInit()
{
    try {
        MainWindow &window = Window("FormController.EditInit");
        window.CommandClear();
        window.CommandRun();

        HostContext &host = Host("FormController.EditInit");
        const bool dcc = PropertyIsTrue(host.MachineProperty("DCCAVAILABLE"));
        const bool rotaryTable = PropertyIsTrue(host.MachineProperty("ROTARYTABLEAVAILABLE"));
        // SuppressIL is read raw rather than through PropertyIsTrue. Only an explicit false posts
        // the IL line; Null or true posts nothing.
        const Variant suppressIL = host.MachineProperty("SuppressIL");
        if (!suppressIL.IsNull() && !suppressIL.ToBoolean())
            PostHeaderLine("", "TQString \"IL\"");

        // m_settings is refreshed from the host's user key here. The display-mode command that
        // SendDisplayMode sends later comes from these settings too.
        m_settings = ReadTeachSettings(host.UserKey());
        for (const HeaderLine &header : SettingsHeaderLines(m_settings))
            PostHeaderLine(header.command, header.line);
        m_displayModeCommand = DisplayModeCommand(m_settings);

        if (dcc) {
            // The defaults are 4 linear and 3 rotary decimals. Values from the common data replace
            // them, but a zero falls back to the default, so 0 and 5 give 4 and 5. Without common
            // data both defaults stay.
            int linearDecimals = 4;
            int rotaryDecimals = 3;
            if (auto common = CommonData()) {
                linearDecimals = common->S6A(1);
                rotaryDecimals = common->S6A(2);
                if (linearDecimals == 0)
                    linearDecimals = 4;
                if (rotaryDecimals == 0)
                    rotaryDecimals = 3;
            }
            for (const HeaderLine &header :
                 MotionHeaderLines(m_settings, linearDecimals, rotaryDecimals, rotaryTable))
                PostHeaderLine(header.command, header.line);
        }
        // Reached only when nothing above threw; an error skips clearing the changed flag.
        window.PartChangedClear();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

// Sends the OW message and ZZ only when SetZeros returns true and the operator answers Yes, with
// the wait pointer shown in the meantime. Errors are reported here and are not passed to the
// caller.
void FormController::EditCheckZeros()
{
    // The window pointer is taken before anything runs, so the end can tell whether the same
    // window still exists.
    MainWindow *window = m_window.get();
    bool waiting = false;
    try {
        if (!SetZeros())
            return;
        if (Dialogs().MessageBox(GetResString(44270), kYesNo, GetResString(42178)) != kResultYes)
            return;
        if (window) {
            window->SetWaitPointer(true);
            // waiting records that this call set the pointer, and only then is it reset below.
            waiting = true;
        }
        AgentSendCommand(Variant("OW @" + GetResString(44277) + "@"));
        AgentSendCommand(Variant("ZZ"));
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
    // The window may have gone while the commands were waiting.
    if (waiting && m_window.get() == window) {
        Contained("FormController.EditCheckZeros", [&] { window->SetWaitPointer(false); });
    }
}

// Sends nothing without an agent, or when the settings gave no display-mode command.
void FormController::SendDisplayMode()
{
    if (m_agent && !m_displayModeCommand.empty())
        AgentSendCommand(Variant(m_displayModeCommand));
}

// Sends RT 16 first. Missing common data throws to the caller, which for StartMeasureMode means a
// reported error and false.
void FormController::CheckReferenceFrame16()
{
    AgentSendCommand(Variant("RT 16"));
    auto common = CommonData();
    if (!common)
        throw NumberedError(kGeneralError, "FormController.CheckReferenceFrame16",
                            "The common data object is not available.");
    // A zero from s7 establishes reference frame 16, repeats RT 16 and returns. Any other value
    // posts TIP0 and sends RR 16.
    if (common->s7() == 0) {
        EstablishReferenceFrame16();
        AgentSendCommand(Variant("RT 16"));
        return;
    }
    CommandPost("TIP0");
    AgentSendCommand(Variant("RR 16"));
}

} // namespace korvel
