// How Run mode starts the operator's choice: a utility, nothing, a missing file, a declined part
// information, a program with its registered agent, with its own executable, or under the
// debugger, which may fail to load it.
#include "teachwin/RunStart.h"

#include "server/ProgramInformation.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace korvel;

namespace {

// What a row installs before starting: nothing; the registered agent with its server file; the
// registration alone, with its server file never created; or the program's own executable.
enum class Installed { Nothing, Agent, AgentWithoutServerFile, Executable };

struct StartRow
{
    const char *name;
    std::string entry; // "{pif}" is the program's information file, "{missing}" one not there
    Installed installed;
    std::optional<bool> partInformation; // the operator's answer, when asked
    // What debugRun returns, which decides whether the debugger loaded the program.
    bool debuggerLoads;
    // The outcome, run name and call sequence the row expects back.
    RunStart::Outcome outcome;
    std::string runName;
    std::vector<std::string> calls; // "{pif}" and "{exe}" as above
    // The expected answers of RunStart::KeepsChoice and RunStart::ProgramInHand for the outcome.
    bool keepsChoice;
    bool inHand;
};

// A settings store, a program folder "Bracket" and scripted answers, fresh for each row.
struct Workstation
{
    // Members are built in declaration order, so dir exists before pif and the other paths taken
    // from it, and before this body writes the Bracket information file.
    Workstation()
    {
        QDir().mkpath(QString::fromStdString(dir.File("Bracket")));
        WriteScratchInformationFile(pif, "Bracket");
    }

    // Each placeholder is replaced at every occurrence, searching again from the start after each
    // replacement: "agent {pif}" becomes "agent " followed by the information file's path.
    std::string Expand(std::string text) const
    {
        for (const auto &[key, value] : {std::pair<std::string, std::string> {"{pif}", pif},
                                         {"{missing}", missing},
                                         {"{exe}", exe},
                                         {"{server}", server}})
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    }

    void Install(Installed installed)
    {
        // Both agent kinds register Bracket.Agent with the server path. Only Agent also creates
        // that file, so AgentWithoutServerFile leaves a registration whose server file is absent.
        if (installed == Installed::Agent || installed == Installed::AgentWithoutServerFile)
            RegisterComponentServer("Bracket.Agent", server, true);
        // An empty file is enough: the server file for Agent, and the executable beside the
        // information file for Executable.
        if (installed == Installed::Agent || installed == Installed::Executable) {
            QFile file(QString::fromStdString(installed == Installed::Agent ? server : exe));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    RunStart::Actions Recording(bool debuggerLoads)
    {
        // Each action appends an entry to calls, so the order in which RunStart invokes them
        // becomes the sequence a row compares.
        RunStart::Actions actions;
        actions.programStart = [this] {
            calls.push_back("start");
        };
        actions.programEnd = [this] {
            calls.push_back("end");
        };
        actions.runUtility = [this](const std::string &id) {
            calls.push_back("utility " + id);
        };
        actions.runAgent = [this](const std::string &file) {
            calls.push_back("agent " + file);
        };
        actions.startExecutable = [this](const std::string &file) {
            calls.push_back("executable " + file);
        };
        // debugRun also reports back, so each row chooses whether the load works.
        actions.debugRun = [this, debuggerLoads](const std::string &file) {
            calls.push_back("debug " + file);
            return debuggerLoads;
        };
        return actions;
    }

    // Each Workstation gets its own settings store, folders and scripted dialogs.
    test::TempRegistry registry;
    test::TempDir dir;
    test::ScriptedOperatorDialogs dialogs;
    std::string pif = dir.File("Bracket/partinfo.ini");
    std::string missing = dir.File("Gone/partinfo.ini");
    std::string exe = dir.File("Bracket/Bracket.exe");
    std::string server = dir.File("bracket-agent");
    std::vector<std::string> calls;
};

TEST(RunStartTest, EachChoiceStartsItsWay)
{
    using O = RunStart::Outcome;
    // A leading ! marks a utility; the text after [ is its run name, and Utility when there is
    // none. Each row that reaches a start action calls programStart first, and each row that stops
    // calls programEnd last. Only the missing file and the declined part information give up the
    // choice.
    const StartRow rows[] = {
        {"nothing ends the program",
         "",
         Installed::Nothing,
         {},
         true,
         O::Nothing,
         "",
         {"end"},
         true,
         false},
        {"a named utility runs under its list text",
         "!Tools.Calibrate[Calibration",
         Installed::Nothing,
         {},
         true,
         O::Utility,
         "Calibration",
         {"start", "utility Tools.Calibrate"},
         true,
         true},
        {"an unnamed utility is a utility",
         "!Tools.Calibrate",
         Installed::Nothing,
         {},
         true,
         O::Utility,
         "Utility",
         {"start", "utility Tools.Calibrate"},
         true,
         true},
        {"a missing file is told and ends",
         "{missing}",
         Installed::Nothing,
         {},
         true,
         O::Missing,
         "",
         {"end"},
         false,
         false},
        {"a declined part information ends",
         "{pif}",
         Installed::Agent,
         false,
         true,
         O::Declined,
         "",
         {"end"},
         false,
         false},
        {"a registered agent runs the program",
         "{pif}",
         Installed::Agent,
         true,
         true,
         O::Agent,
         "Bracket",
         {"start", "agent {pif}"},
         true,
         true},
        {"an agent without its server file falls to the debugger",
         "{pif}",
         Installed::AgentWithoutServerFile,
         true,
         true,
         O::Debugged,
         "Bracket",
         {"start", "debug {pif}"},
         true,
         true},
        {"the program's own executable starts",
         "{pif}",
         Installed::Executable,
         true,
         true,
         O::Executable,
         "Bracket",
         {"start", "executable {exe}"},
         true,
         true},
        {"otherwise the debugger runs it",
         "{pif}",
         Installed::Nothing,
         true,
         true,
         O::Debugged,
         "Bracket",
         {"start", "debug {pif}"},
         true,
         true},
        {"a program the debugger cannot load ends",
         "{pif}",
         Installed::Nothing,
         true,
         false,
         O::NotLoaded,
         "",
         {"start", "debug {pif}", "end"},
         true,
         false},
    };
    for (const StartRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh workstation for each row, so nothing one row installs reaches the next.
        Workstation fresh;
        fresh.Install(row.installed);
        // An answer is scripted only where the row expects the part information question.
        if (row.partInformation)
            fresh.dialogs.AnswerPartInformation(*row.partInformation);
        // The missing-file notice needs one scripted answer to be dismissed.
        if (row.outcome == O::Missing)
            fresh.dialogs.AnswerMessageBox(1);
        RunStart start(fresh.Recording(row.debuggerLoads));
        const RunStart::Result result = start.Start(fresh.Expand(row.entry));
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.runName, row.runName);
        std::vector<std::string> expected;
        // The expected calls get the same placeholders filled in as the entry.
        for (const std::string &call : row.calls)
            expected.push_back(fresh.Expand(call));
        EXPECT_EQ(fresh.calls, expected);
        EXPECT_EQ(RunStart::KeepsChoice(result.outcome), row.keepsChoice);
        EXPECT_EQ(RunStart::ProgramInHand(result.outcome), row.inHand);
        // No answer left over means that each scripted question was really asked.
        EXPECT_EQ(fresh.dialogs.PendingAnswers(), 0u) << "every answer was asked for";
        if (row.outcome == O::Missing) {
            ASSERT_EQ(fresh.dialogs.Questions().size(), 1u);
            EXPECT_EQ(fresh.dialogs.Questions()[0].text, GetResString(44263));
        }
    }
}

} // namespace
