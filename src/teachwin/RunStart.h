#pragma once

#include <functional>
#include <string>

namespace korvel {

class FormController;

// How Run mode starts what the operator chose: a utility component ("!ProgID[Name" or
// "!ProgID"), nothing (""), or a program information file, which runs through the program's
// registered agent, else its own executable beside it, else under the window's debugger.
class RunStart
{
public:
    enum class Outcome {
        Nothing,    // no program: its end is signalled
        Utility,    // a utility component runs
        Declined,   // the operator closed the part information without going on
        Missing,    // the file is not there; the operator was told
        Agent,      // the program's registered agent runs it
        Executable, // the program's own executable was started
        Debugged,   // the window's debugger runs it
        NotLoaded,  // the debugger could not load it; the program's end is signalled
    };
    struct Result
    {
        Outcome outcome = Outcome::Nothing;
        // The name the title shows ("" when nothing runs).
        std::string runName;
    };
    // Runs the program under the window's debugger; false when it could not be loaded.
    using DebugRun = std::function<bool(const std::string &partPif)>;

    // controller: where the program's start and end are signalled (none in a bare window).
    RunStart(FormController *controller, DebugRun debugRun);

    Result Start(const std::string &partPif);
    // False when the choice is dropped (declined or missing): the caller's choice is cleared.
    static bool KeepsChoice(Outcome outcome);
    // True when a program is in hand afterwards.
    static bool ProgramInHand(Outcome outcome);

private:
    Result StartUtility(const std::string &entry);
    Result StartProgram(const std::string &partPif);
    void SignalStart();
    void SignalEnd();

    FormController *m_controller;
    DebugRun m_debugRun;
};

} // namespace korvel
