/*
 * Decides how Run mode starts the operator's choice. The choice is an empty entry, a "!" utility
 * entry, or a program information file. A program is started by its registered agent, else by its
 * executable, else by the debugger. Every path signals the program's start or its end through
 * Actions, and the result gives the outcome and the title's name.
 */
#include "teachwin/RunStart.h"

#include "server/ProgramInformation.h"
#include "services/CommonTexts.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

namespace korvel {

RunStart::RunStart(Actions actions)
    : m_actions(std::move(actions))
{
}

RunStart::Result RunStart::Start(const std::string &partPif)
{
    // The "!" test comes first and is guarded against an empty entry.
    if (!partPif.empty() && partPif[0] == '!')
        return StartUtility(partPif);
    if (partPif.empty()) {
        SignalEnd();
        return {Outcome::Nothing, ""};
    }
    if (!FileExists(partPif)) {
        Dialogs().MessageBox(GetResString(44263), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        SignalEnd();
        return {Outcome::Missing, ""};
    }
    // The operator is shown the part information; closing it without going on ends the attempt.
    if (!Dialogs().PartInformation(InformationFolder(partPif), partPif)) {
        SignalEnd();
        return {Outcome::Declined, ""};
    }
    return StartProgram(partPif);
}

bool RunStart::KeepsChoice(Outcome outcome)
{
    // Nothing and NotLoaded keep the choice; only Declined and Missing drop it.
    return outcome != Outcome::Declined && outcome != Outcome::Missing;
}

bool RunStart::ProgramInHand(Outcome outcome)
{
    return outcome == Outcome::Utility || outcome == Outcome::Agent
        || outcome == Outcome::Executable || outcome == Outcome::Debugged;
}

// "!ProgID[Name" runs the component under that name, "!ProgID" as "Utility".
RunStart::Result RunStart::StartUtility(const std::string &entry)
{
    SignalStart();
    const size_t bracket = entry.find('[');
    // "!Calib[Probe check" gives progId "Calib" and name "Probe check"; "!Calib" gives progId
    // "Calib" and name "Utility".
    const std::string progId
        = bracket == std::string::npos ? entry.substr(1) : entry.substr(1, bracket - 1);
    const std::string name = bracket == std::string::npos ? "Utility" : entry.substr(bracket + 1);
    if (m_actions.runUtility)
        m_actions.runUtility(progId);
    return {Outcome::Utility, name};
}

RunStart::Result RunStart::StartProgram(const std::string &partPif)
{
    // The start is signalled before the way to run is known, so a failed load signals the end
    // after it.
    SignalStart();
    const std::string name = ReadPartName(partPif);
    const std::string server = RegEntry().GetServer(name + ".Agent");
    // The agent counts only when its registered server file exists on disk.
    if (!server.empty() && FileExists(server)) {
        if (m_actions.runAgent)
            m_actions.runAgent(partPif);
        return {Outcome::Agent, name};
    }
    // The executable sits beside the information file: part name "Bracket" gives that folder plus
    // "Bracket.exe".
    const std::string executable = InformationFolderWithSeparator(partPif) + name + ".exe";
    if (FileExists(executable)) {
        if (m_actions.startExecutable)
            m_actions.startExecutable(executable);
        return {Outcome::Executable, name};
    }
    // An empty debugRun counts as a failed load.
    if (!m_actions.debugRun || !m_actions.debugRun(partPif)) {
        SignalEnd();
        return {Outcome::NotLoaded, ""};
    }
    return {Outcome::Debugged, name};
}

void RunStart::SignalStart()
{
    if (m_actions.programStart)
        m_actions.programStart();
}

void RunStart::SignalEnd()
{
    if (m_actions.programEnd)
        m_actions.programEnd();
}

} // namespace korvel
