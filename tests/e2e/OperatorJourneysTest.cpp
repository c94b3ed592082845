// The operator's journeys through korvel-teacher, each as the steps an operator takes at the
// touch screen: taps on the window's buttons and answers to the dialogs that come up.
#include "JourneyFixture.h"

#include "language/VBDebug.h"
#include "monitors/ui/DrawObject.h"
#include "monitors/ui/FormExportCAD.h"
#include "monitors/ui/ReportWriter.h"
#include "monitors/ui/TrendsView.h"
#include "repository/FormPartInfo.h"
#include "repository/FormSelectPart.h"
#include "results/ResultsLocation.h"
#include "results/ResultsStore.h"
#include "server/ProgramInformation.h"
#include "support/PdfInfo.h"
#include "support/RunProgram.h"
#include "support/qt/PartSelection.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace korvel::test {
namespace {

std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Trimmed(const std::vector<std::string> &lines)
{
    std::vector<std::string> trimmed;
    for (const std::string &line : lines)
        trimmed.push_back(Trimmed(line));
    return trimmed;
}

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> FilesIn(const std::string &folder, const std::string &extension)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class OperatorJourney : public JourneyFixture
{
protected:
    static void TapItem(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(found.front()).center());
    }
    // The part selection dialog: the customer's folder tapped, then the program tapped in
    // the list (or its name typed when it is new), then OK.
    void ChooseInCustomerFolder(const std::string &name, bool typed, const QString &shot = {})
    {
        WhenPartSelection([this, name, typed, shot](FormSelectPart *form) {
            TapNode(form->tvMain(), form->NodeOf(CustomerFolder()));
            ActWhenIdle(form, [this, name, typed, shot](FormSelectPart *form) {
                if (typed) {
                    form->txtName()->clear();
                    QTest::keyClicks(form->txtName(), QString::fromStdString(name));
                } else {
                    TapItem(form->lvParts(), QString::fromStdString(name));
                }
                if (!shot.isEmpty())
                    ShotOverWindow(form, shot);
                ASSERT_TRUE(form->cmdOK()->isEnabled());
                Tap(form->cmdOK());
            });
        });
    }

    // The information dialog of a run: the report, the log and the CSV file into folders of
    // the operator's choice, then OK.
    void WhenInformationDialog(const std::string &files, const QString &shot = {})
    {
        WhenModal([this, files, shot](QWidget *dialog) {
            auto *form = dynamic_cast<FormPartInfo *>(dialog);
            ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
            auto type = [](QLineEdit *box, const std::string &text) {
                box->clear();
                QTest::keyClicks(box, QString::fromStdString(text));
            };
            for (int page = 0; page < form->tsMain()->count(); ++page) {
                QTest::mouseClick(form->tsMain(), Qt::LeftButton, Qt::NoModifier,
                                  form->tsMain()->tabRect(page).center());
                if (form->txtReportFolder()->isVisible()) {
                    type(form->txtReportFolder(), files + "/reports");
                    if (!shot.isEmpty())
                        ShotOverWindow(form, shot);
                }
                if (form->optLog(1)->isVisible()) {
                    Tap(form->optLog(1));
                    Tap(form->optLogFull());
                    type(form->txtLogFolder(), files + "/logs");
                }
                if (form->optCsv(1)->isVisible()) {
                    Tap(form->optCsv(1));
                    type(form->txtCsvFile(), files + "/results.csv");
                }
            }
            Tap(form->cmdOK());
        });
    }

    // The program of journey 2, taught in Program mode through the sidebars: the part aligned,
    // a plane, a circle, a point constructed from them and the distance between circle and
    // point. Returns the names taught.
    void TeachTheBracket()
    {
        TapSidebar(kUserModesButton, 44152); // Program
        ASSERT_TRUE(Idle());
        ASSERT_EQ(window->Mode(), OperatingMode::Program);
        TapSidebar(kOrientButton, 44112); // Auto Datum
        ASSERT_TRUE(Idle());
        TapSidebar(kMeasureButton, 44048); // Plane
        ASSERT_TRUE(Idle());
        TapSidebar(kMeasureButton, 44046); // Circle
        ASSERT_TRUE(Idle());
        TapSidebar(kConstructButton, 44066); // Point
        ASSERT_TRUE(Idle());
        TapSidebar(kRelationsButton, 44086); // Distance
        ASSERT_TRUE(Idle());
    }

    void SaveAsBracketA(const QString &shot = {})
    {
        ChooseInCustomerFolder("bracket-a", true, shot);
        TapSidebar(kFileButton, 44030); // Save As
        ASSERT_TRUE(Idle());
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

    // User modes > Run, then File > Run with bracket-a chosen and the information dialog
    // answered: the run goes on by itself.
    void RunBracketAInRunMode(const std::string &files, const QString &shot = {})
    {
        if (window->Mode() != OperatingMode::Run) {
            TapSidebar(kUserModesButton, 44156); // Run mode
            ASSERT_TRUE(Idle());
            ASSERT_EQ(window->Mode(), OperatingMode::Run);
        }
        WhenPartSelection([this, files, shot](FormSelectPart *form) {
            TapNode(form->tvMain(), form->NodeOf(CustomerFolder()));
            ActWhenIdle(form, [this, files, shot](FormSelectPart *form) {
                TapItem(form->lvParts(), "bracket-a");
                WhenInformationDialog(files, shot);
                Tap(form->cmdOK());
            });
        });
        TapSidebar(kFileButton, 44034); // Run
    }

    // A program to run: journeys 2's bracket, taught and saved.
    void PrepareBracketA()
    {
        StartInMeasureMode();
        TeachTheBracket();
        SaveAsBracketA();
    }

    void SetUp() override
    {
        JourneyFixture::SetUp();
        std::filesystem::create_directories(CustomerFolder());
    }
};

// Journey 1, as the program itself does it: korvel-teacher started on an empty home imports
// its first-run settings, makes the scratch program in the new repository and opens the window
// in Measure mode (the mode it records for the next start), where it waits for the operator.
TEST_F(OperatorJourney, FirstStartOfTheProgramOnAnEmptyHome)
{
    TempDir fresh;
    const std::string data = fresh.Path() + "/.local/share";
    const std::string store = fresh.Path() + "/registry.sqlite3";
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(fresh.Path()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(data));
    environment.insert("KORVEL_REGISTRY", QString::fromStdString(store));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVEL_BIN_DIR "/korvel-teacher"), {"--pacing", "immediate"});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The mode is recorded when the window has switched to it.
    auto lastMode = [&] {
        if (!std::filesystem::exists(store))
            return std::string();
        RegEntry settings(ConfigStore::Open(store));
        if (!settings.TestKey("Korvel\\Settings"))
            return std::string();
        settings.OpenKey("Korvel\\Settings");
        return settings.GetString("LastMode");
    };
    QDeadlineTimer deadline(60000);
    while (lastMode() != "Measure" && !deadline.hasExpired()
           && program.state() == QProcess::Running)
        program.waitForFinished(100);
    const bool measuring = lastMode() == "Measure";
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(measuring) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(running) << "the window stays up, waiting for the operator";

    RegEntry common(ConfigStore::Open(store));
    common.OpenKey("Common");
    EXPECT_EQ(common.GetString("RepositoryRoot"), data + "/korvel/Parts");
    RegEntry machine(ConfigStore::Open(store));
    machine.OpenKey("Korvel\\Machine");
    EXPECT_EQ(machine.GetString("Name"), "Virtual CMM");
    EXPECT_TRUE(std::filesystem::exists(data + "/korvel/Parts/QuickTeach/partinfo.ini"));
}

// Journey 1 at the window: the first start's questions answered, the window in Measure mode
// with the Virtual CMM on line.
TEST_F(OperatorJourney, FirstStartShowsMeasureModeWithTheVirtualCmmOnLine)
{
    ASSERT_FALSE(imported.empty()) << "the shipped settings went into the empty store";
    StartTeacher();
    // No part alignment yet: the operator continues with the machine's alignment; then tip 0,
    // never calibrated on a new workstation, is calibrated on the reference sphere.
    bool referenceFrameAsked = false;
    WhenModal([this, &referenceFrameAsked](QWidget *dialog) {
        auto *form = dynamic_cast<FormNoRef16 *>(dialog);
        ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
        referenceFrameAsked = true;
        ShotOverWindow(form, "guide-first-reference-frame");
        WhenMessageBox("Yes", [this] {
            ShotOverWindow(QApplication::activeModalWidget(), "guide-first-tip0");
        });
        Tap(form->cmdContinue());
    });
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(referenceFrameAsked);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Tip 0 is not calibrated. Calibrate tip 0 now?");
    EXPECT_TRUE(Machine().Tip0Calibrated());
    EXPECT_TRUE(Machine().FrameExists(16)) << "the machine's alignment as reference frame 16";

    EXPECT_EQ(window->Mode(), OperatingMode::Measure);
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(), GetResString(44196));
    EXPECT_EQ(LatchedMainButton(window), kMeasureButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Host().Name(), "Virtual CMM");
    EXPECT_TRUE(window->OnLine()) << "the bars are built for a machine on line";
    RegEntry settings;
    settings.OpenKey("Korvel\\Settings");
    EXPECT_EQ(settings.GetString("LastMode"), "Measure");

    // Measuring in Measure mode reports at once and teaches nothing.
    TapSidebar(kMeasureButton, 44046); // Circle
    ASSERT_TRUE(Idle());
    TapTab("report");
    std::string all;
    for (const std::string &line : ReportLines())
        all += line + "\n";
    EXPECT_TRUE(Contains(all, "CIRCLE")) << all;
    EXPECT_FALSE(window->PartChanged());
    SaveShot(window, "guide-measure-mode");
}

// Journey 2: a new program taught through the sidebars and saved in a customer's folder.
TEST_F(OperatorJourney, NewProgramTaughtThroughTheSidebarsAndSavedInARepositoryFolder)
{
    StartInMeasureMode();

    // User modes > Program: Program mode with the scratch program and its header lines.
    TapSidebar(kUserModesButton, 44152);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(window->Mode(), OperatingMode::Program);
    EXPECT_TRUE(Contains(window->CurrentPif(), "/QuickTeach/"));
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(),
              GetResStringFormat(44191, std::string("QuickTeach")));
    TapTab("edit");
    std::vector<std::string> lines = Trimmed(EditorLines());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Sub Main()");
    EXPECT_EQ(lines[lines.size() - 2], "Shutdown");

    // Each tap teaches one feature: its line goes in where the program stands, before
    // Shutdown, and the program stands after it for the next one.
    struct Step
    {
        int mainButton;
        int32_t caption;
        const char *feature; // the name the last new line begins with; null: the alignment
    };
    const Step steps[] = {
        {kOrientButton, 44112, nullptr}, // Align: the alignment block, checked below
        {kMeasureButton, 44048, "PLANE"},   {kMeasureButton, 44046, "CIRCLE"},
        {kConstructButton, 44066, "POINT"}, {kRelationsButton, 44086, "DISTANCE"},
    };
    std::vector<std::string> taught;
    for (const Step &step : steps) {
        SCOPED_TRACE(GetResString(step.caption));
        const std::vector<std::string> before = Trimmed(EditorLines());
        TapSidebar(step.mainButton, step.caption);
        ASSERT_TRUE(Idle());
        const std::vector<std::string> after = Trimmed(EditorLines());
        ASSERT_GT(after.size(), before.size());
        // The new lines stand just before Shutdown; everything else is as it was.
        const size_t added = after.size() - before.size();
        const size_t at = before.size() - 2;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + at, after.begin()));
        EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
                  (std::vector<std::string> {"Shutdown", "End Sub"}));
        std::vector<std::string> inserted(after.begin() + at, after.begin() + at + added);
        if (step.feature) {
            EXPECT_EQ(inserted.back().rfind(step.feature, 0), 0u) << inserted.back();
        }
        taught.insert(taught.end(), inserted.begin(), inserted.end());
        EXPECT_EQ(SelectedTab(window), "edit");
    }
    SaveShot(window, "guide-program-taught");
    // What was measured shows in the feature list and in the report as it was taught.
    const std::vector<std::string> listed = FeatureNames();
    for (const char *name : {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    std::string report;
    for (const std::string &line : ReportLines())
        report += line + "\n";
    size_t at = 0;
    for (const char *name : {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"}) {
        at = report.find(std::string("Feature: ") + name, at);
        EXPECT_NE(at, std::string::npos) << name << " in order in\n" << report;
    }
    EXPECT_TRUE(window->PartChanged());
    ASSERT_GE(taught.size(), 5u);
    EXPECT_EQ(taught.front(), "TQString \"BB REPEAT\"") << "the alignment is skipped on repeats";
    EXPECT_NE(std::find(taught.begin(), taught.end(), "TQString \"EB\""), taught.end());
    const std::vector<std::string> features(taught.end() - 4, taught.end());
    EXPECT_EQ(features, (std::vector<std::string> {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"}));

    // File > Save As: the part selection dialog, the customer's folder, the name typed, OK.
    SaveAsBracketA("guide-save-as");
    EXPECT_FALSE(window->PartChanged());
    EXPECT_EQ(window->CurrentPif(), BracketA());
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(),
              GetResStringFormat(44191, std::string("bracket-a")));

    // The files on disk are a program of their own: korvel check loads it without a word.
    const ProgramResult check = RunKorvel({"check", BracketA()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
    const std::string main = ReadFile(CustomerFolder() + "/bracket-a/ModMain.bas");
    for (const std::string &line : taught)
        EXPECT_TRUE(Contains(main, line)) << line;
}

// Journey 3: the saved program reopened, stepped through and run on; the machine gets from
// the window exactly what `korvel run` prints for the saved files.
TEST_F(OperatorJourney, ReopenedProgramStepsAndRunsLikeTheCommandLine)
{
    StartInMeasureMode();
    TeachTheBracket();
    SaveAsBracketA();
    const ProgramResult cli = RunKorvel({"run", BracketA()});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::vector<std::string> expected = KorvelRunCommands(cli.out);
    ASSERT_GT(expected.size(), 20u);

    // Back to Measure mode, then File > Open in Program mode: the program from its folder.
    TapSidebar(kUserModesButton, 44154); // Measure
    ASSERT_TRUE(Idle());
    ASSERT_EQ(window->Mode(), OperatingMode::Measure);
    TapSidebar(kUserModesButton, 44152); // Program: a new scratch program
    ASSERT_TRUE(Idle());
    ChooseInCustomerFolder("bracket-a", false);
    TapSidebar(kFileButton, 44026); // Open
    ASSERT_TRUE(Idle());
    ASSERT_EQ(window->Mode(), OperatingMode::Program);
    ASSERT_EQ(window->CurrentPif(), BracketA());

    // Edit tab: Step, Step, Step... the marked line walks down the program.
    Machine().ClearTranscript();
    TapTab("edit");
    VBDebug *debug = window->DebugObj();
    ASSERT_NE(debug, nullptr);
    std::vector<int32_t> marked;
    for (int i = 0; i < 6; ++i) {
        TapStrip("edit", 44182); // Step
        ASSERT_TRUE(Idle());
        marked.push_back(debug->MarkedLine());
    }
    EXPECT_TRUE(std::is_sorted(marked.begin(), marked.end()));
    EXPECT_LT(marked.front(), marked.back());
    EXPECT_TRUE(debug->IsRunning());

    // Run: on to the end.
    TapStrip("edit", 44184); // Run
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(window->RunOn());
    EXPECT_FALSE(debug->IsRunning());
    // While a program is open for teaching, the window waits for the end of each move before
    // a lone command ("WM XI0"); apart from those waits the machine got what korvel run sends.
    std::vector<std::string> sent = Machine().Transcript();
    const auto waits = std::count(sent.begin(), sent.end(), "WM XI0");
    EXPECT_GT(waits, 0);
    sent.erase(std::remove(sent.begin(), sent.end(), "WM XI0"), sent.end());
    EXPECT_EQ(sent, expected);
}

// Journey 4: Run mode. The program runs with its information dialog; the report shows in the
// report view, prints to PDF, and lands in the report, log and CSV files. A repeated run skips
// the alignment.
TEST_F(OperatorJourney, RunModeReportsPrintsWritesItsFilesAndSkipsTheAlignmentOnRepeat)
{
    PrepareBracketA();
    const std::string files = dir.Path() + "/results";
    const std::string pdf = dir.Path() + "/pdf";
    std::filesystem::create_directories(pdf);
    // The workstation's printer writes PDF files into that folder.
    struct PdfPrinter
    {
        explicit PdfPrinter(const std::string &folder)
        {
            qputenv("KORVEL_PRINT_TO_PDF", QByteArray::fromStdString(folder));
        }
        ~PdfPrinter() { qunsetenv("KORVEL_PRINT_TO_PDF"); }
    } printer(pdf);

    Machine().ClearTranscript();
    RunBracketAInRunMode(files, "guide-run-information");
    ASSERT_TRUE(Idle());
    // The run has ended: Run mode with nothing loaded, ready for the next.
    EXPECT_EQ(window->Mode(), OperatingMode::Run);
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(), GetResString(44197));
    // The window sent what the command line sends for the saved program.
    const ProgramResult cli = RunKorvel({"run", BracketA()});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::vector<std::string> firstRun = Machine().Transcript();
    EXPECT_EQ(ProgramCommands(firstRun), KorvelRunCommands(cli.out));

    // The report view: a line for each feature and the verdict.
    TapTab("report");
    const std::vector<std::string> report = ReportLines();
    std::string all;
    for (const std::string &line : report)
        all += line + "\n";
    for (const char *name : {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"})
        EXPECT_TRUE(Contains(all, name)) << name << " in\n" << all;
    SaveShot(window, "guide-run-report");

    // The information dialog left "print the report" on: the report went to the printer as
    // the run went along.
    const std::vector<std::string> runPrints = FilesIn(pdf, ".pdf");
    EXPECT_FALSE(runPrints.empty());
    // Print > Yes (everything): one more PDF with the whole report.
    WhenMessageBox("Yes");
    TapStrip("report", 44164); // Print
    ASSERT_TRUE(Idle());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), GetResString(44199));
    std::vector<std::string> printed = FilesIn(pdf, ".pdf");
    for (const std::string &file : runPrints)
        printed.erase(std::remove(printed.begin(), printed.end(), file), printed.end());
    ASSERT_EQ(printed.size(), 1u);
    if (HavePdfInfo()) {
        EXPECT_GE(PdfPages(printed[0]), 1);
        for (const std::string &file : runPrints)
            EXPECT_GE(PdfPages(file), 1) << file;
    }

    // The files of the run.
    const std::vector<std::string> reports = FilesIn(files + "/reports", ".txt");
    const std::vector<std::string> logs = FilesIn(files + "/logs", ".log");
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadFile(logs[0]);
    for (const char *name : {"PLANE4", "CIRCLE5", "POINT6", "DISTANCE7"})
        EXPECT_TRUE(Contains(log, name)) << name << " in\n" << log;
    EXPECT_FALSE(Contains(log, GetResString(105018)));
    EXPECT_TRUE(Contains(ReadFile(reports[0]), "DISTANCE7"));
    const std::string csv = ReadFile(files + "/results.csv");
    EXPECT_TRUE(Contains(csv, "DISTANCE7")) << csv;
    const auto rows = std::count(csv.begin(), csv.end(), '\n');

    // File > Repeat > Yes: the same program again, without its alignment block.
    Machine().ClearTranscript();
    WhenMessageBox("Yes", [this] { WhenInformationDialog(dir.Path() + "/results"); });
    TapSidebar(kFileButton, 44036); // Repeat
    ASSERT_TRUE(Idle());
    EXPECT_EQ(asked.back(), GetResStringFormat(44202, std::string("bracket-a")));
    // A headless repeat starts a new controller, which has no part alignment from an earlier
    // run: the first feature after the skipped alignment is touched in the machine's frame,
    // misses the part and ends the run. Up to there it sends what the window sent.
    const ProgramResult repeat = RunKorvel({"run", "--repeat", BracketA()});
    EXPECT_EQ(repeat.exitCode, 2);
    EXPECT_TRUE(Contains(repeat.err, "error 1013 ")) << repeat.err;
    const std::vector<std::string> headless = KorvelRunCommands(repeat.out);
    const std::vector<std::string> windowed = ProgramCommands(Machine().Transcript());
    ASSERT_LT(headless.size(), windowed.size());
    EXPECT_TRUE(std::equal(headless.begin(), headless.end(), windowed.begin()));
    EXPECT_NE(std::find(headless.begin(), headless.end(), "S0"), headless.end());
    // The alignment goes to the machine inside skip marks ("S1" ... "S0"): the machine passes
    // over it, the part has not moved. The first run had no such marks.
    const std::vector<std::string> again = Machine().Transcript();
    const auto skip = std::find(again.begin(), again.end(), "S1");
    ASSERT_NE(skip, again.end());
    const auto resume = std::find(skip, again.end(), "S0");
    ASSERT_NE(resume, again.end());
    EXPECT_NE(std::find(skip, resume, "SR 1,@Part Alignment@"), resume);
    EXPECT_EQ(std::find(resume, again.end(), "SR 1,@Part Alignment@"), again.end());
    EXPECT_EQ(std::find(firstRun.begin(), firstRun.end(), "S1"), firstRun.end());
    EXPECT_EQ(FilesIn(files + "/logs", ".log").size(), 2u);
    const std::string more = ReadFile(files + "/results.csv");
    EXPECT_GT(std::count(more.begin(), more.end(), '\n'), rows);
}

// Journey 5: the operator aborts a run half way; the run ends as aborted, its files are
// whole, and the teacher takes the next command.
TEST_F(OperatorJourney, RunAbortedHalfWayEndsAsAbortedWithCompleteFiles)
{
    PrepareBracketA();
    const std::string files = dir.Path() + "/results";

    // While the machine measures the circle the operator taps Abort Program and confirms.
    bool tapped = false;
    QObject::connect(&Host(), &sim::SimHost::TranscriptLine, window, [&](const QString &line) {
        if (tapped || !line.startsWith("MF PLANE4"))
            return;
        tapped = true;
        QTimer::singleShot(0, window, [this] {
            WhenMessageBox("Yes", [this] {
                ShotOverWindow(QApplication::activeModalWidget(), "guide-abort-question");
            });
            TapStrip("report", 44172); // Abort Program
        });
    });
    Machine().ClearTranscript();
    RunBracketAInRunMode(files);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(tapped);
    EXPECT_NE(std::find(asked.begin(), asked.end(), GetResString(44009)), asked.end());
    for (const std::string &command : Machine().Transcript())
        EXPECT_FALSE(Contains(command, "DISTANCE7")) << "after the abort: " << command;

    // The report says so, in the view and in the log, which is whole.
    const std::string aborted = GetResString(105018);
    std::string all;
    for (const std::string &line : ReportLines())
        all += line + "\n";
    EXPECT_TRUE(Contains(all, aborted)) << all;
    const std::vector<std::string> logs = FilesIn(files + "/logs", ".log");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadFile(logs[0]);
    EXPECT_TRUE(Contains(log, aborted)) << log;
    EXPECT_TRUE(Contains(log, "PLANE4")) << "what was measured before the abort is kept";
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n") << "the file ends with its closing line";
    EXPECT_EQ(FilesIn(files + "/reports", ".txt").size(), 1u);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);

    // Ready for the next command: the program runs again to its end.
    Machine().ClearTranscript();
    RunBracketAInRunMode(files);
    ASSERT_TRUE(Idle());
    const std::vector<std::string> sent = ProgramCommands(Machine().Transcript());
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(Contains(sent.back(), "DISTANCE7")) << sent.back();
    const std::vector<std::string> logsAfter = FilesIn(files + "/logs", ".log");
    ASSERT_EQ(logsAfter.size(), 2u);
    EXPECT_FALSE(
        Contains(ReadFile(logsAfter[1] == logs[0] ? logsAfter[0] : logsAfter[1]), aborted));
}

// The workstation ends the teacher while a run measures (its shell closing): the run ends as
// aborted, its log is whole, and nothing waits for ever.
TEST_F(OperatorJourney, RunEndedByTheWorkstationEndsAsAborted)
{
    PrepareBracketA();
    const std::string files = dir.Path() + "/results";
    bool ended = false;
    QObject::connect(&Host(), &sim::SimHost::TranscriptLine, window, [&](const QString &line) {
        if (ended || !line.startsWith("MF PLANE4"))
            return;
        ended = true;
        QTimer::singleShot(0, [this] { teacher->Terminate(); });
    });
    Machine().ClearTranscript();
    RunBracketAInRunMode(files);
    ASSERT_TRUE(Until([this] { return completed; }));
    ASSERT_TRUE(ended);
    Settle(50);
    EXPECT_EQ(Host().AgentCount(), 0);
    EXPECT_FALSE(Host().RunOpen());
    for (const std::string &command : Machine().Transcript())
        EXPECT_FALSE(Contains(command, "DISTANCE7")) << "after the end: " << command;
    const std::vector<std::string> logs = FilesIn(files + "/logs", ".log");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ReadFile(logs[0]);
    EXPECT_TRUE(Contains(log, GetResString(105018))) << log;
    EXPECT_TRUE(Contains(log, "PLANE4"));
}

// Journey 6: after a run the part graphic goes out as DXF, which an independent reader reads
// without errors.
TEST_F(OperatorJourney, PartGraphicExportedAsDxfAfterARunReadsCleanly)
{
    PrepareBracketA();
    RunBracketAInRunMode(dir.Path() + "/results");
    ASSERT_TRUE(Idle());

    // Part tab > More > CAD Export: DXF, a file name, OK.
    TapTab("part");
    Settle();
    SaveShot(window, "guide-part-graphic");
    TapStrip("part", 44390); // More
    ASSERT_TRUE(Idle());
    WhenModal([this](QWidget *dialog) {
        auto *form = dynamic_cast<FormExportCAD *>(dialog);
        ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
        Tap(Child<QRadioButton>(form, QStringLiteral("optFormat%1").arg(FormExportCAD::kDxf)));
        Child<QLineEdit>(form, "txtFileName")->clear();
        QTest::keyClicks(Child<QLineEdit>(form, "txtFileName"), "bracket-a");
        ShotOverWindow(form, "guide-cad-export");
        Tap(Child<QPushButton>(form, "cmdOK"));
    });
    TapStrip("part", 44324); // CAD Export
    ASSERT_TRUE(Idle());
    const std::string file = repository + "/My Designs/bracket-a.dxf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;

    const ProgramResult read = RunProgram("/usr/bin/python3",
                                          {"-c",
                                           "import sys, ezdxf\n"
                                           "doc = ezdxf.readfile(sys.argv[1])\n"
                                           "auditor = doc.audit()\n"
                                           "print(len(auditor.errors), len(doc.modelspace()))\n",
                                           file});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    int errors = -1, entities = -1;
    std::istringstream(read.out) >> errors >> entities;
    EXPECT_EQ(errors, 0) << read.out;
    EXPECT_GT(entities, 0) << "the measured features are drawn";
}

// Journey 7: closing the window with unsaved changes. Yes saves, No discards. The prompt of a
// close offers Yes and No only (with the end of the work queued, a Cancel there would not stop
// it); the Cancel of the Save As dialog that Yes opens for a new program keeps the window and
// the work.
TEST_F(OperatorJourney, CloseWithUnsavedChangesSaveAsCancelledKeepsNoDiscards)
{
    StartInMeasureMode();
    TapSidebar(kUserModesButton, 44152); // Program: the scratch program
    ASSERT_TRUE(Idle());
    TapSidebar(kMeasureButton, 44046); // Circle
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(window->PartChanged());
    // The unsaved work is journalled against a crash.
    ASSERT_TRUE(Until([this] { return !WindowJournal().empty(); }));
    const std::string journal = WindowJournal();
    ASSERT_TRUE(Until([&journal] { return std::filesystem::exists(journal); }));

    // The close: Yes, and Cancel in the Save As dialog.
    asked.clear();
    WhenMessageBox("Yes", [this] {
        ShotOverWindow(QApplication::activeModalWidget(), "guide-save-prompt");
        QTimer::singleShot(0, [this] {
            WhenPartSelection([this](FormSelectPart *form) {
                QTimer::singleShot(0, [this] { WhenMessageBox("OK"); });
                Tap(form->cmdCancel());
            });
        });
    });
    window->close();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], GetResString(44007));
    EXPECT_EQ(asked[1], GetResString(44980)); // not saved, so the window stays
    EXPECT_FALSE(completed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Mode(), OperatingMode::Program);
    EXPECT_TRUE(window->PartChanged()) << "the work is still in hand";
    EXPECT_TRUE(std::filesystem::exists(journal));

    // Closed again: No. The window goes, and the work with its journal.
    WhenMessageBox("No");
    window->close();
    ASSERT_TRUE(Until([this] { return completed; }));
    EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(OperatorJourney, CloseWithUnsavedChangesAndYesSavesThem)
{
    PrepareBracketA();
    const std::string main = CustomerFolder() + "/bracket-a/ModMain.bas";
    TapSidebar(kMeasureButton, 44046); // Circle
    ASSERT_TRUE(Idle());
    const std::string circle = Trimmed(EditorLines()[EditorLines().size() - 3]);
    ASSERT_EQ(circle.rfind("CIRCLE", 0), 0u) << circle;
    EXPECT_FALSE(Contains(ReadFile(main), circle));

    WhenMessageBox("Yes");
    window->close();
    ASSERT_TRUE(Until([this] { return completed; }));
    EXPECT_TRUE(Contains(ReadFile(main), circle));
    const ProgramResult check = RunKorvel({"check", BracketA()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
}

// Journey 9: every run lands in the repository's results database as it goes; the Trends tab of
// Run mode shows a characteristic over the runs, and says how many more runs capability needs.
TEST_F(OperatorJourney, RunsAreKeptInTheResultsDatabaseAndTrendOnTheirTab)
{
    PrepareBracketA();
    const std::string files = dir.Path() + "/results";
    RunBracketAInRunMode(files);
    ASSERT_TRUE(Idle());
    for (int i = 0; i < 2; ++i) {
        WhenMessageBox("Yes", [this, files] { WhenInformationDialog(files); });
        TapSidebar(kFileButton, 44036); // Repeat
        ASSERT_TRUE(Idle());
    }
    auto store
        = results::OpenReader(results::ParseLocation(repository + "/Results/results.sqlite3"));
    // The teach session's own runs of the scratch program are kept too; these are the three.
    const auto runs = store->ListRuns({"bracket-a", "", "", "", 0});
    ASSERT_EQ(runs.size(), 3u);
    for (const results::RunSummary &run : runs)
        EXPECT_EQ(run.outcome, results::RunOutcome::Complete);
    // The repeated runs skip the alignment: fewer characteristics, the same ones each time.
    EXPECT_EQ(runs[0].characteristics, runs[1].characteristics);
    EXPECT_GT(runs[2].characteristics, runs[1].characteristics);
    const auto last = store->LoadRun(runs[0].header.uid);
    ASSERT_TRUE(last && !last->features.empty());
    const std::string characteristic
        = last->features[0].name + "." + last->features[0].characteristics.at(0).name;

    TapTab("trends");
    ASSERT_TRUE(Idle());
    auto *trends = window->findChild<TrendsView *>();
    ASSERT_TRUE(trends);
    EXPECT_TRUE(trends->isVisible());
    ASSERT_TRUE(trends->Select("bracket-a", characteristic));
    EXPECT_EQ(trends->Chart().Figures().count, 3);
    EXPECT_TRUE(trends->FiguresText().contains(
        QString::fromStdString(GetResStringFormat(49008, std::string("17")))))
        << trends->FiguresText().toStdString();
    SaveShot(window, "guide-trends");
}

} // namespace
} // namespace korvel::test
