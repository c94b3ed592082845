// The operator's journeys with the workstation's machine behind the machine link:
// korvel-ippserver, in a process of its own, serves the virtual machine over I++ DME, and the
// teach window drives it through the workstation as it drives the virtual machine in process.
#include "JourneyFixture.h"

#include "machine/ipp/MachineChoice.h"
#include "monitors/ui/DrawObject.h"
#include "monitors/ui/ReportWriter.h"
#include "repository/FormPartInfo.h"
#include "repository/FormSelectPart.h"
#include "server/ProgramInformation.h"
#include "sim/MachineSetting.h"
#include "support/IppServerProcess.h"
#include "support/RunProgram.h"
#include "support/qt/PartSelection.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace korvel::test {
namespace {

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The lines of each named feature's block in a report: from "Feature: NAME" to the next blank,
// feature or rule line.
std::map<std::string, std::vector<std::string>> FeatureBlocks(const std::vector<std::string> &lines,
                                                              const std::vector<std::string> &names)
{
    std::map<std::string, std::vector<std::string>> blocks;
    std::vector<std::string> *block = nullptr;
    for (const std::string &line : lines) {
        if (line.rfind("Feature: ", 0) == 0) {
            block = nullptr;
            for (const std::string &name : names)
                if (line.rfind("Feature: " + name + " ", 0) == 0)
                    block = &blocks[name];
        } else if (line.empty() || line[0] == '-' || line[0] == '=') {
            block = nullptr;
        }
        if (block)
            block->push_back(line);
    }
    return blocks;
}

class JourneyOverIpp : public JourneyFixture
{
protected:
    void SetUp() override
    {
        server = std::make_unique<IppServerProcess>(std::vector<std::string> {"--seed", "1"});
        ASSERT_TRUE(server->Started()) << server->Output();
        JourneyFixture::SetUp();
        std::filesystem::create_directories(CustomerFolder());
    }

    void ChooseMachine(sim::SimHostOptions &options) override
    {
        const auto choice = ipp::ParseMachineChoice(server->Url());
        ASSERT_TRUE(choice);
        options.machine = *choice;
    }

    // Program mode: the part aligned, a plane, a circle, a point constructed from them and the
    // distance between circle and point; then saved as bracket-a in the customer's folder.
    void TeachAndSaveTheBracket()
    {
        TapSidebar(kUserModesButton, 44152); // Program
        ASSERT_TRUE(Idle());
        ASSERT_EQ(window->Mode(), OperatingMode::Program);
        for (const auto &[button, caption] : std::vector<std::pair<int, int32_t>> {
                 {kOrientButton, 44112}, // Auto Datum
                 {kMeasureButton, 44048}, // Plane
                 {kMeasureButton, 44046}, // Circle
                 {kConstructButton, 44066}, // Point
                 {kRelationsButton, 44086}, // Distance
             }) {
            TapSidebar(button, caption);
            ASSERT_TRUE(Idle());
        }
        WhenPartSelection([this](FormSelectPart *form) {
            TapNode(form->tvMain(), form->NodeOf(CustomerFolder()));
            ActWhenIdle(form, [](FormSelectPart *form) {
                form->txtName()->clear();
                QTest::keyClicks(form->txtName(), QStringLiteral("bracket-a"));
                Tap(form->cmdOK());
            });
        });
        TapSidebar(kFileButton, 44030); // Save As
        ASSERT_TRUE(Idle());
        ASSERT_TRUE(std::filesystem::exists(BracketA()));
    }

    // User modes > Run, then File > Run with bracket-a chosen and the information dialog
    // taken as it comes: the run goes on by itself.
    void RunBracketA()
    {
        if (window->Mode() != OperatingMode::Run) {
            TapSidebar(kUserModesButton, 44156); // Run mode
            ASSERT_TRUE(Idle());
            ASSERT_EQ(window->Mode(), OperatingMode::Run);
        }
        WhenPartSelection([this](FormSelectPart *form) {
            TapNode(form->tvMain(), form->NodeOf(CustomerFolder()));
            ActWhenIdle(form, [](FormSelectPart *form) {
                const auto found = form->lvParts()->findItems("bracket-a", Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                QTest::mouseClick(form->lvParts()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  form->lvParts()->visualItemRect(found.front()).center());
                WhenModal([](QWidget *dialog) {
                    auto *info = dynamic_cast<FormPartInfo *>(dialog);
                    ASSERT_NE(info, nullptr) << dialog->metaObject()->className();
                    Tap(info->cmdOK());
                });
                Tap(form->cmdOK());
            });
        });
        TapSidebar(kFileButton, 44034); // Run
    }

    // The text lines of the report view, in order.
    std::vector<std::string> ReportLines() const
    {
        std::vector<std::string> lines;
        const ReportView *view = Child<ReportView>(window, "picReport");
        ReportWriter *report = view ? view->Writer() : nullptr;
        if (!report) {
            ADD_FAILURE() << "the report view shows no report";
            return lines;
        }
        for (int32_t i = 1; i <= report->Count(); ++i)
            if (report->Item(i).nType == DrawObject::kText)
                lines.push_back(report->Item(i).sText);
        return lines;
    }

    // The calibrations the machine got ("CF" with arguments): what a run in another process
    // needs to find the machine as the window left it.
    static std::string Calibrations(const std::vector<std::string> &transcript)
    {
        std::string commands;
        for (const std::string &command : transcript)
            if (command.rfind("CF ", 0) == 0)
                commands += (commands.empty() ? "" : ";") + command;
        return commands;
    }

    std::unique_ptr<IppServerProcess> server;
};

// Teach, save and run over the link: the machine gets what `korvel run` sends for the saved
// program, and the report shows what the virtual machine in process measures with the same
// seed and the same calibration.
TEST_F(JourneyOverIpp, TaughtSavedAndRunAsOnTheVirtualMachineInProcess)
{
    StartInMeasureMode();
    EXPECT_TRUE(Machine().Tip0Calibrated()) << "tip 0 calibrated over the link";
    const sim::MachineLink link = sim::LinkOf(Machine().Machine());
    EXPECT_TRUE(link.overLink && link.online);
    EXPECT_EQ(link.host, "127.0.0.1");
    EXPECT_FALSE(link.machineClass.empty());
    const std::string calibrations = Calibrations(Machine().Transcript());
    ASSERT_FALSE(calibrations.empty());

    TeachAndSaveTheBracket();
    Machine().ClearTranscript();
    RunBracketA();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(window->Mode(), OperatingMode::Run);
    const std::vector<std::string> report = ReportLines();

    const std::string reportFile = dir.Path() + "/in-process-report.txt";
    const ProgramResult cli = RunKorvel({"run", "--no-results", "--seed", "1", "--controller-init",
                                         calibrations, "--report", reportFile, BracketA()});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(ProgramCommands(Machine().Transcript()), KorvelRunCommands(cli.out));
    // Each taught feature's block of the report, every result with its measured value, is in
    // the report view as in the in-process report.
    const std::vector<std::string> names {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"};
    const auto shown = FeatureBlocks(report, names);
    const auto expected = FeatureBlocks(Lines(ReadFile(reportFile)), names);
    for (const std::string &name : names) {
        ASSERT_TRUE(expected.count(name)) << name << " in\n" << ReadFile(reportFile);
        EXPECT_GE(expected.at(name).size(), 3u) << name;
        ASSERT_TRUE(shown.count(name)) << name;
        EXPECT_EQ(shown.at(name), expected.at(name)) << name;
    }
}

// The operator aborts a run over the link half way: the run ends as aborted with what was
// measured before, the machine's session survives, and the next run goes to its end.
TEST_F(JourneyOverIpp, RunAbortedHalfWayThenRunAgainToItsEnd)
{
    StartInMeasureMode();
    TeachAndSaveTheBracket();
    bool tapped = false;
    QObject::connect(&Host(), &sim::SimHost::TranscriptLine, window, [&](const QString &line) {
        if (tapped || !line.startsWith("MF PLANE4"))
            return;
        tapped = true;
        QTimer::singleShot(0, window, [this] {
            WhenMessageBox("Yes"); // Abort the running part program?
            TapStrip("report", 44172); // Abort Program
        });
    });
    Machine().ClearTranscript();
    RunBracketA();
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(tapped);
    for (const std::string &command : Machine().Transcript())
        EXPECT_EQ(command.find("DISTANCE7"), std::string::npos) << "after the abort: " << command;
    std::string all;
    for (const std::string &line : ReportLines())
        all += line + "\n";
    EXPECT_NE(all.find(GetResString(105018)), std::string::npos) << all;
    EXPECT_NE(all.find("PLANE4"), std::string::npos) << "measured before the abort: " << all;
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);

    Machine().ClearTranscript();
    RunBracketA();
    ASSERT_TRUE(Idle());
    const std::vector<std::string> sent = ProgramCommands(Machine().Transcript());
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().find("DISTANCE7"), std::string::npos) << sent.back();
    all.clear();
    for (const std::string &line : ReportLines())
        all += line + "\n";
    EXPECT_NE(all.find("Feature: DISTANCE7"), std::string::npos) << all;
    EXPECT_TRUE(sim::LinkOf(Machine().Machine()).online);
}

} // namespace
} // namespace korvel::test
