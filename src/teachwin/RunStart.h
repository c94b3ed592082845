#pragma once

#include <functional>
#include <string>

namespace korvel {

// How Run mode starts what the operator chose: a utility component ("!ProgID[Name" or
// "!ProgID"), nothing (""), or a program information file, which runs through the program's
// registered agent, else its own executable beside it, else under the window's debugger.
class RunStart
{
public:
    enum class Outcome {
        Nothing, // no program: its end is signalled
        Utility, // a utility component runs
        Declined, // the operator closed the part information without going on
        Missing, // the file is not there; the operator was told
        Agent, // the program's registered agent runs it
        Executable, // the program's own executable was started
        Debugged, // the window's debugger runs it
        NotLoaded, // the debugger could not load it; the program's end is signalled
    };
    struct Result
    {
        Outcome outcome = Outcome::Nothing;
        // The name the title shows ("" when nothing runs).
        std::string runName;
    };
    // What a start does outside: the controller's signals and runs, the executable's start and
    // the window's debugger. An action left empty does nothing (debugRun: the program is not
    // loaded).
    struct Actions
    {
        std::function<void()> programStart;
        std::function<void()> programEnd;
        std::function<void(const std::string &progId)> runUtility;
        std::function<void(const std::string &partPif)> runAgent;
        std::function<void(const std::string &executable)> startExecutable;
        // Runs the program under the window's debugger; false when it could not be loaded.
        std::function<bool(const std::string &partPif)> debugRun;
    };

    explicit RunStart(Actions actions);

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

    Actions m_actions;
};

} // namespace korvel
