/*
 * Tests ReportHandler against fakes: a fake report engine, a ReportWriter store, a fake printer
 * system and a QPushButton. The fake engine is registered in the component registry under the
 * handler's engine prog id. The store draws to a fake surface and scroll bar. The button's click
 * runs the handler's ReportInterrupt. SetUp writes registry settings before the handler is built.
 * Start initializes the handler, pumps away the step that Initialize queues, and zeroes the
 * counters. Tests then feed agent, report and temperature events, or engine output lines through
 * Output. Each test then checks the lines posted to the engine, the store's items, the printed
 * documents or the events sent to the host context.
 */
#include "monitors/ui/ReportHandler.h"
#include "monitors/ui/ReportWriter.h"

#include "ReportTestFakes.h"
#include "automation/ComponentRegistry.h"
#include "results/ResultsLocation.h"
#include "results/ResultsStore.h"
#include "services/IniFile.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/ui/QtPrinter.h"
#include "support/EventPump.h"
#include "support/PdfInfo.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <QCoreApplication>
#include <QPushButton>

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace korvel;
using namespace korvel::test;

namespace {

using Lines = std::vector<std::string>;

// Members are built in declaration order before SetUp runs, so registry comes first and the
// folder, surface, scroll bar and button already exist when SetUp writes settings and wires the
// store to them.
class ReportHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown resets the program folder to empty, so one test's folder does not leak into the
        // next.
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        // The handler reads these keys. The install directory becomes the "!V GT <install>/Temp/"
        // chart folder, and the user's Name becomes UserName and the "!V UN" header line.
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("InstallDirectory", install.Path());
        RegEntry user;
        user.CreateKey("Users\\Tester");
        user.SetString("Name", "Operator Jane");

        engine = std::make_shared<FakeReportEngine>();
        // The factory hands out the fixture's own engine, so tests can read what the handler
        // posted and set what it will return.
        ComponentRegistry::Instance().Register(ReportHandler::kEngineProgId,
                                               [this] { return engine; });
        // The store is bound to the fake surface and scroll bar before any handler sees it.
        store = std::make_shared<ReportWriter>();
        store->Initialize(&surface, &scrollBar);
        for (int i = 0; i < 4; ++i)
            store->AddCachePicture();
        printers = std::make_shared<FakePrinterSystem>();
        handler = std::make_shared<ReportHandler>(printers);
        // Each click counts as one deferred step and runs ReportInterrupt, which is why tests
        // compare clicks with engine->timeSlices.
        QObject::connect(&button, &QPushButton::clicked, [this] {
            ++clicks;
            handler->ReportInterrupt();
        });
    }

    void TearDown() override
    {
        // Terminate comes before the engine factory is unregistered, while the handler may still
        // hold the engine.
        handler->Terminate();
        ComponentRegistry::Instance().Unregister(ReportHandler::kEngineProgId);
        SetProgramFolder("");
    }

    void Start()
    {
        // An ASSERT in a helper only returns from the helper, so a failed Initialize does not stop
        // the calling test by itself.
        ASSERT_TRUE(handler->Initialize(context, store, &button));
        // Initialize queues one deferred step (see InitializeStartsTheEngine). It is pumped here
        // and the counters are zeroed, so later counts hold only what the test itself triggers.
        Pump();
        engine->posted.clear();
        clicks = 0;
        engine->timeSlices = 0;
    }

    // One call delivers the deferred steps that the tests expect after queuing events; every click
    // count below is read after it.
    static void Pump() { Settle(3); }

    // The engine output of one time slice, then the deferred step that drains it.
    void Output(const Lines &lines)
    {
        // The lines are appended before PostInterrupt so that the deferred step finds them waiting
        // in the engine.
        for (const std::string &line : lines)
            engine->reportLines.push_back(line);
        handler->PostInterrupt();
        Pump();
    }

    // The file is written under the install folder and its full path is returned, ready to be the
    // third element of an agent start event.
    std::string InfoFile(const std::string &contents)
    {
        return install.Write("parts/P1/partinfo.ini", contents);
    }

    // Returns the slice from "!I" to "!S" with both markers included. If "!S" is missing it runs
    // to the end of posted and the EXPECT records a failure.
    Lines Header(const Lines &posted)
    {
        // From "!I" to "!S".
        auto begin = std::find(posted.begin(), posted.end(), "!I");
        auto end = std::find(posted.begin(), posted.end(), "!S");
        EXPECT_NE(begin, posted.end());
        EXPECT_NE(end, posted.end());
        return Lines(begin, end == posted.end() ? end : end + 1);
    }

    TempRegistry registry;
    TempDir install;
    FakeSurface surface;
    FakeScrollBar scrollBar;
    // The button is passed to Initialize as the target of the deferred steps.
    QPushButton button;
    int clicks = 0;
    std::shared_ptr<FakeHostContext> context = std::make_shared<FakeHostContext>();
    std::shared_ptr<FakeReportEngine> engine;
    std::shared_ptr<ReportWriter> store;
    std::shared_ptr<FakePrinterSystem> printers;
    std::shared_ptr<ReportHandler> handler;
};

TEST_F(ReportHandlerTest, InitializeStartsTheEngine)
{
    ASSERT_TRUE(handler->Initialize(context, store, &button));
    EXPECT_EQ(engine->initHandle, 11);
    EXPECT_EQ(engine->initProcess, 22);
    EXPECT_GT(engine->languageResource, 0);
    EXPECT_EQ(engine->languageResource, FindResLibrary(105000));
    // The only line posted during Initialize is the chart folder: the install directory plus
    // "/Temp/", which the store also reports as its temporary folder.
    EXPECT_EQ(engine->posted, (Lines {"!V GT " + install.Path() + "/Temp/"}));
    EXPECT_EQ(store->TemporaryFolder(), install.Path() + "/Temp/");
    EXPECT_EQ(handler->UserName(), "Operator Jane");
    EXPECT_EQ(engine->timeSlices, 0); // deferred, not run inside the call
    // Pumping delivers the step that Initialize queued: one click and one engine time slice.
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(engine->timeSlices, 1);
}

TEST_F(ReportHandlerTest, InitializeFailsWhenTheEngineIsNotReady)
{
    // Every initialize result except Variant(true) counts as not ready. That covers int16 0, int16
    // 1, a string and an empty variant. Each attempt uses a fresh handler and posts nothing.
    for (Variant result : {Variant(int16_t(0)), Variant(int16_t(1)), Variant("yes"), Variant()}) {
        engine->initializeResult = result;
        auto other = std::make_shared<ReportHandler>(printers);
        EXPECT_FALSE(other->Initialize(context, store, &button)) << result.ToString();
        EXPECT_TRUE(engine->posted.empty());
    }
    // With a true result a null button is still accepted.
    engine->initializeResult = Variant(true);
    auto accepted = std::make_shared<ReportHandler>(printers);
    EXPECT_TRUE(accepted->Initialize(context, store, nullptr));

    // With no factory registered, Initialize fails.
    ComponentRegistry::Instance().Unregister(ReportHandler::kEngineProgId);
    auto missing = std::make_shared<ReportHandler>(printers);
    EXPECT_FALSE(missing->Initialize(context, store, &button));
    // The factory is registered again so TearDown's Unregister still finds it.
    ComponentRegistry::Instance().Register(ReportHandler::kEngineProgId, [this] { return engine; });
}

TEST_F(ReportHandlerTest, HeaderWithoutInformationFileHasEveryDefault)
{
    Start();
    // Agent event type 0 carries the program name and the info file path, which is empty here.
    // With no file, PG falls back to the program name and the printer line to the printer system's
    // current one.
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Bracket-7", ""}));
    EXPECT_EQ(Header(engine->posted),
              (Lines {
                  "!I",
                  "!V MN Bench CMM",
                  "!V LN ",
                  "!V PI ",
                  "!V PG Bracket-7",
                  "!V UN Operator Jane",
                  "!V GG 0",
                  "!V GM 0",
                  "!V GP Office Laser",
                  "!V RS 1",
                  "!V RF ",
                  "!V LS 0",
                  "!V LM 0",
                  "!V LF ",
                  "!V CS 0",
                  "!V CM 0",
                  "!V CF ",
                  "!S",
              }));
    // ReportGraphics follows the posted GG value, 0 here.
    EXPECT_FALSE(handler->ReportGraphics());
    // Posting the header queues exactly one deferred step.
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ReportHandlerTest, HeaderTakesTheInformationFile)
{
    // Values with a bar take what comes before it: "true|x" gives GG 1 and "1|2" gives GM 1.
    // LogMode=TRUE also becomes 1, while CSVMaxRecord 100000 passes through unchanged.
    const std::string info = InfoFile("[Part]\r\nName=Housing\r\nLibraryName=Lib A\r\n"
                                      "SerialNumber=SN-0042\r\n"
                                      "[Report]\r\nGraphics=true|x\r\nPrintMode=1|2\r\n"
                                      "DefaultPrinter=Shop Floor\r\nReportStatus=3\r\n"
                                      "ReportFile=/r/out.txt\r\nLogStatus=2\r\nLogMode=TRUE\r\n"
                                      "LogFile=/r/log.txt\r\nCSVStatus=1\r\nCSVMaxRecord=100000\r\n"
                                      "CSVFile=/r/out.csv\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Bracket-7", info}));
    EXPECT_EQ(Header(engine->posted),
              (Lines {
                  "!I",
                  "!V MN Bench CMM",
                  "!V LN Lib A",
                  "!V PI SN-0042",
                  "!V PG Housing",
                  "!V UN Operator Jane",
                  "!V GG 1",
                  "!V GM 1",
                  "!V GP Shop Floor",
                  "!V RS 3",
                  "!V RF /r/out.txt",
                  "!V LS 2",
                  "!V LM 1",
                  "!V LF /r/log.txt",
                  "!V CS 1",
                  "!V CM 100000",
                  "!V CF /r/out.csv",
                  "!S",
              }));
    // GG 1 turns on ReportGraphics, and the info path given in the event is kept as
    // ProgramInformationFile.
    EXPECT_TRUE(handler->ReportGraphics());
    EXPECT_EQ(handler->ProgramInformationFile(), info);
}

TEST_F(ReportHandlerTest, EmptyOrUnreadableValuesKeepTheDefaults)
{
    // Each bad value falls back. An empty Name keeps "Bracket-7", the unknown printer "Nowhere"
    // keeps "Office Laser", "abc" keeps RS 1, "yes" keeps GG 0 and 99999 keeps GM 0. Only presence
    // is checked, not position.
    const std::string info = InfoFile("[Part]\r\nName=\r\n[Report]\r\nDefaultPrinter=Nowhere\r\n"
                                      "ReportStatus=abc\r\nGraphics=yes\r\nPrintMode=99999\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Bracket-7", info}));
    const Lines header = Header(engine->posted);
    const Lines expected {"!V PG Bracket-7", "!V GP Office Laser", "!V RS 1", "!V GG 0", "!V GM 0"};
    for (const std::string &line : expected)
        EXPECT_NE(std::find(header.begin(), header.end(), line), header.end()) << line;
}

TEST_F(ReportHandlerTest, DatabaseLabelsAndValues)
{
    // Labels come from the machine key as DBLabel<n>, and the number n becomes the index in the
    // "!V DL n" and "!V DV n" lines.
    RegEntry labels;
    labels.CreateKey("Machines\\Bench\\DatabaseLabels");
    labels.SetString("DBLabel0", "Customer");
    labels.SetString("DBLabel3", "Order");
    RegEntry relations;
    relations.CreateKey("Users\\Tester\\DatabaseRelations");
    relations.SetString("Customer", "ACME");
    relations.SetString("Order", "from registry");
    // A value in the info file's Report section wins over the user's DatabaseRelations. Order
    // gives 4711, not "from registry", while Customer has only the registry value ACME.
    const std::string info = InfoFile("[Report]\r\nOrder=4711\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", info}));
    Lines database;
    // rfind with position 0 is a starts-with test.
    for (const std::string &line : engine->posted) {
        if (line.rfind("!V DL", 0) == 0 || line.rfind("!V DV", 0) == 0)
            database.push_back(line);
    }
    // All label lines are posted first, then all value lines, each group in index order.
    EXPECT_EQ(database,
              (Lines {"!V DL 0 Customer", "!V DL 3 Order", "!V DV 0 ACME", "!V DV 3 4711"}));
    // They come after "!V CF " and before "!S".
    const auto cf = std::find(engine->posted.begin(), engine->posted.end(), "!V CF ");
    // The database block follows "!V CF " directly, and "!S" stays the last line posted.
    EXPECT_EQ(*(cf + 1), "!V DL 0 Customer");
    EXPECT_EQ(engine->posted.back(), "!S");
}

TEST_F(ReportHandlerTest, NoLabelLinesWithoutMachineKey)
{
    RegEntry labels;
    labels.CreateKey("Machines\\Bench\\DatabaseLabels");
    labels.SetString("DBLabel0", "Customer");
    // With an empty machine key no label key is read, so no line starting "!V D" appears even
    // though labels exist.
    context->machineKey = "";
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", ""}));
    for (const std::string &line : engine->posted)
        EXPECT_NE(line.rfind("!V D", 0), 0u) << line;
}

TEST_F(ReportHandlerTest, TheReportPrinterOfTheSettingsBecomesCurrent)
{
    RegEntry reports;
    reports.CreateKey("Reports");
    // The registry's report printer becomes the printer system's current printer and the header's
    // GP value.
    reports.SetString("DefaultPrinter", "Shop Floor");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", ""}));
    EXPECT_EQ(printers->current, "Shop Floor");
    const Lines header = Header(engine->posted);
    EXPECT_NE(std::find(header.begin(), header.end(), "!V GP Shop Floor"), header.end());

    // A printer that is not installed leaves the current printer unchanged.
    reports.SetString("DefaultPrinter", "Gone");
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", ""}));
    EXPECT_EQ(printers->current, "Shop Floor");
}

TEST_F(ReportHandlerTest, RunEventsAndReportLines)
{
    Start();
    // Agent event 1 posts "!T", event 2 posts "!A", and event 7 posts nothing.
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(1)}));
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(2)}));
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(7)}));
    // Lines starting with "UK" in any letter case are dropped. "U" and "TUK" pass because the
    // prefix must be all of U and K at the start.
    for (const char *line :
         {"R|C1|X|1.000|1.002||", "UK something", "uk lower", "Uk mixed", "U", "TUK"})
        handler->ProcessReportEvent(Variant::ArrayOf({line}));
    // Temperature texts go to the engine's tempComp list, not to posted.
    handler->ProcessTempCompEvent(Variant::ArrayOf({"T 20.1"}));
    EXPECT_EQ(engine->posted, (Lines {"!T", "!A", "R|C1|X|1.000|1.002||", "U", "TUK"}));
    EXPECT_EQ(engine->tempComp, (Lines {"T 20.1"}));
    EXPECT_EQ(engine->timeSlices, 0);
    Pump();
    // One deferred step per queued event: 2 run events, 3 lines, 1 temperature text.
    EXPECT_EQ(clicks, 6);
    EXPECT_EQ(engine->timeSlices, 6);
}

TEST_F(ReportHandlerTest, LinesTheEngineRefusesStillQueueTheDeferredStep)
{
    Start();
    test::TraceCapture trace;
    // With posts refused, the handler logs a trace and carries on instead of throwing. A refused
    // report line gives two trace lines and a temperature text gives one.
    engine->refusePosts = true;
    EXPECT_NO_THROW(handler->ProcessReportEvent(Variant::ArrayOf({"R|C1|X|1.000|1.002||"})));
    EXPECT_NO_THROW(handler->ProcessTempCompEvent(Variant::ArrayOf({"T 20.1"})));
    EXPECT_EQ(
        trace.Lines(),
        (Lines {"ReportHandler.Post: error 5000 (TQBReport): The report engine is not running.",
                "ReportHandler.Post: the report engine refused \"R|C1|X|1.000|1.002||\"",
                "ReportHandler.ProcessTempCompEvent: error 5000 (TQBReport): The report "
                "engine is not running."}));
    // Even refused lines queued their deferred step: 2 clicks, 2 slices.
    Pump();
    // The engine's own errors of those lines come out in the deferred steps.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(engine->timeSlices, 2);
}

TEST_F(ReportHandlerTest, WithoutInstallFolderChartsGoToTheTemporaryFolder)
{
    RegEntry settings;
    settings.OpenKey("Korvel\\Settings");
    // An empty InstallDirectory makes the chart folder the system temp path plus "/".
    settings.SetString("InstallDirectory", "");
    ASSERT_TRUE(handler->Initialize(context, store, &button));
    ASSERT_FALSE(engine->posted.empty());
    // Initialize is called directly rather than through Start, so the posted lines have not been
    // cleared yet.
    EXPECT_EQ(engine->posted.front(), "!V GT " + QDir::tempPath().toStdString() + "/");
}

// One row of the output-prefix table, with the fields expected on the resulting store item.
struct DispatchRow
{
    const char *name;
    const char *line;
    // Expected nType. In the rows below it is 2 for "!G" metafiles, 1 for "~B" bitmaps and 0 for
    // text.
    int16_t type;
    const char *text;
    bool displayOnly;
    // Expected bDelete, which is set only on the metafile rows.
    bool deleteFile;
    // Expected nRtCntrLft: 0 for a bitmap with the ",C" suffix and 1 for every other row.
    int16_t alignment;
};

// Runs the fixture once per DispatchRow.
class ReportHandlerDispatchTest : public ReportHandlerTest,
                                  public ::testing::WithParamInterface<DispatchRow>
{
};

TEST_P(ReportHandlerDispatchTest, OutputLinesBecomeItems)
{
    const DispatchRow &row = GetParam();
    Start();
    // A plain "first" line fills item 1, so the row's line becomes item 2. Item indexes start at
    // 1.
    Output({"first", row.line});
    ASSERT_EQ(store->Count(), 2);
    const DrawObject &item = store->Item(2);
    EXPECT_EQ(item.nType, row.type);
    EXPECT_EQ(item.sText, row.text);
    EXPECT_EQ(item.bDisplayOnly, row.displayOnly);
    EXPECT_EQ(item.bDelete, row.deleteFile);
    EXPECT_EQ(item.nRtCntrLft, row.alignment);
}

// Upper and lower "!G" both give a metafile. "!G!R" marks it display-only, but lowercase "!g!r"
// does not, and its text keeps "r ". "~B...,C" drops the suffix, and "~I/H" drops "/H". An unknown
// "!Z" line stays whole as text. The lambda names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, ReportHandlerDispatchTest,
    ::testing::Values(
        DispatchRow {"Metafile", "!G /t/a.emf", 2, "/t/a.emf", false, true, 1},
        DispatchRow {"MetafileLower", "!g /t/a.emf", 2, "/t/a.emf", false, true, 1},
        DispatchRow {"DisplayOnlyMetafile", "!G!R /t/b.emf", 2, "/t/b.emf", true, true, 1},
        DispatchRow {"DisplayOnlyIsExactUpperCase", "!g!r /t/c.emf", 2, "r /t/c.emf", false, true,
                     1},
        DispatchRow {"Bitmap", "~B/t/p.bmp,C", 1, "/t/p.bmp", false, false, 0},
        DispatchRow {"BitmapLower", "~b/t/p.bmp", 1, "/t/p.bmp", false, false, 1},
        DispatchRow {"DisplayOnlyText", "!Rscreen text", 0, "screen text", true, false, 1},
        DispatchRow {"Text", "~IDiameter 10.002", 0, "Diameter 10.002", false, false, 1},
        DispatchRow {"TextLower", "~iabc", 0, "abc", false, false, 1},
        DispatchRow {"Highlighted", "~I/HOut of tolerance", 0, "Out of tolerance", false, false, 1},
        DispatchRow {"Whole", "Plain line", 0, "Plain line", false, false, 1},
        DispatchRow {"UnknownBang", "!Zzz", 0, "!Zzz", false, false, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportHandlerTest, StartClearsTheStoreAndTheViewFollowsTheEnd)
{
    Start();
    Lines lines;
    for (int i = 1; i <= 30; ++i)
        lines.push_back("~Iline " + std::to_string(i));
    const int before = surface.refreshes;
    Output(lines);
    EXPECT_EQ(store->Count(), 30);
    // With 30 items the view follows the end. Top 21 leaves items 21 to 30, ten lines, in view,
    // and the scroll bar's maximum matches that top.
    EXPECT_EQ(store->Top(), 21);
    EXPECT_TRUE(scrollBar.visible);
    EXPECT_EQ(scrollBar.maximum, 21);
    EXPECT_EQ(surface.refreshes, before + 1);
    // "!I" clears the store within the same step, so "new" becomes item 1.
    Output({"!I", "~Inew"});
    EXPECT_EQ(store->Count(), 1);
    EXPECT_EQ(store->Item(1).sText, "new");
    // A step without output does not repaint.
    const int after = surface.refreshes;
    Output({});
    EXPECT_EQ(surface.refreshes, after);
}

TEST_F(ReportHandlerTest, ContinuousPrintingPrintsFullPagesAndTheRestAtTheEnd)
{
    Start();
    FakePrinter &printer = *printers->printer;
    Lines lines {"!C"};
    for (int i = 1; i <= 25; ++i) // two and a half pages of ten lines
        lines.push_back("~Iline " + std::to_string(i));
    Output(lines);
    EXPECT_TRUE(handler->ContinuousPrinting());
    ASSERT_EQ(printer.documents.size(), 2u);
    EXPECT_EQ(printer.documents[0][0].size(), 10u);
    EXPECT_EQ(printer.documents[1][0].front().text, "line 11");
    EXPECT_EQ(store->PrintedPosition(), 20);

    // "!T" ends continuous printing and prints the remaining five lines, 21 to 25, as a third
    // document.
    Output({"!T"});
    EXPECT_FALSE(handler->ContinuousPrinting());
    ASSERT_EQ(printer.documents.size(), 3u);
    EXPECT_EQ(printer.documents[2][0].size(), 5u);
    EXPECT_EQ(printer.documents[2][0].back().text, "line 25");

    // Without continuous printing "!T" prints nothing and "!P" prints what is new.
    Output({"~Iextra", "!T"});
    // Once continuous printing is off, "!T" prints nothing.
    EXPECT_EQ(printer.documents.size(), 3u);
    // "!P" prints only what came after the printed position, so the last text printed is "extra".
    Output({"!P"});
    ASSERT_EQ(printer.documents.size(), 4u);
    EXPECT_EQ(printer.AllTexts().back(), "extra");
}

TEST_F(ReportHandlerTest, PrintCommandsOfTheOutput)
{
    Start();
    FakePrinter &printer = *printers->printer;
    // "!P" during continuous printing sends a and b as one final document.
    Output({"!C", "~Ia", "~Ib", "!P"});
    ASSERT_EQ(printer.documents.size(), 1u); // "!P" while continuous: the rest as a final page
    EXPECT_EQ(printer.AllTexts(), (Lines {"a", "b"}));
    // "~F" prints what is new, here only "c".
    Output({"~Ic", "~F"});
    EXPECT_EQ(printer.AllTexts(), (Lines {"a", "b", "c"}));

    // "!N" clears and ends continuous printing, closing the document.
    Output({"!C", "~Id"});
    // "!N" clears the store and ends continuous printing with one EndDoc call. It does not print
    // "d", so the texts stay a, b, c.
    const int ends = printer.endDocCalls;
    Output({"!N"});
    EXPECT_FALSE(handler->ContinuousPrinting());
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(printer.endDocCalls, ends + 1);
    EXPECT_EQ(printer.AllTexts(), (Lines {"a", "b", "c"}));
    // "!I" also ends continuous printing.
    Output({"!C", "~Ie", "!I"});
    EXPECT_FALSE(handler->ContinuousPrinting());
}

TEST_F(ReportHandlerTest, EngineErrorsBecomeErrorEvents)
{
    Start();
    // Each error line is a number, spaces, then text. It becomes event 9 with the number, a source
    // name and the trimmed text. "x" has no number, so it yields 0 and empty text.
    engine->errorLines = {"42     Probe not found", "  7    short", "x"};
    handler->ReportInterrupt();
    const auto errors = context->EventsWithId(9);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].At(0).ToLong(), 42);
    EXPECT_EQ(errors[0].At(1).ToString(), "TestTeacherReportMonitor");
    EXPECT_EQ(errors[0].At(2).ToString(), "Probe not found");
    EXPECT_EQ(errors[1].At(0).ToLong(), 7);
    EXPECT_EQ(errors[1].At(2).ToString(), "short");
    EXPECT_EQ(errors[2].At(0).ToLong(), 0);
    EXPECT_EQ(errors[2].At(2).ToString(), "");
}

// Start now has an info file, so the latest log can be written into it.
TEST_F(ReportHandlerTest, LogNoticesBecomeEventsAndTheLatestLogIsRecorded)
{
    const std::string info = InfoFile("[Report]\r\nLogFile=x\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", info}));
    // The log lines come in pairs. "!LO" gives kind 0, "!LC" kind 1 and "!LE" kind 2. The "!LX"
    // pair and the "!LE" pair with an empty name give no event, which leaves three.
    engine->logLines = {"!LO", "opened.log", "!LX",        "dropped", "!LE",
                        "",    "!LC",        "closed.log", "!LE",     "error.log"};
    handler->ReportInterrupt();
    const auto logs = context->EventsWithId(14);
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].At(0).ToInteger(), 0);
    EXPECT_EQ(logs[0].At(1).ToString(), "opened.log");
    EXPECT_EQ(logs[1].At(0).ToInteger(), 1);
    EXPECT_EQ(logs[1].At(1).ToString(), "closed.log");
    EXPECT_EQ(logs[2].At(0).ToInteger(), 2);
    // The last closed log is written as LatestLog in the info file, and LogFile keeps its own
    // value.
    EXPECT_EQ(ReadIniString(info, "Report", "LatestLog"), "closed.log");
    EXPECT_EQ(ReadIniString(info, "Report", "LogFile"), "x");
}

// With no agent start event there is no info file, yet the close notice still becomes an event.
TEST_F(ReportHandlerTest, NoLatestLogIsWrittenBeforeAStart)
{
    Start();
    engine->logLines = {"!LC", "closed.log"};
    handler->ReportInterrupt();
    EXPECT_EQ(context->EventsWithId(14).size(), 1u);
}

TEST_F(ReportHandlerTest, AFailingPrinterBecomesAnErrorEventAndDrainingStops)
{
    Start();
    // The store's draining is checked directly below, so the failing print is what stops the rest
    // of the step.
    printers->printer->failPrinting = true;
    engine->errorLines = {"11     still reported"};
    // "~F" fails, giving error 5000 from "ReportMonitor.Notify". Draining stops there, so "~Ib" is
    // left in the engine while item "a" is stored.
    Output({"~Ia", "~F", "~Ib"});
    auto errors = context->EventsWithId(9);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].At(0).ToLong(), 5000);
    EXPECT_EQ(errors[0].At(1).ToString(), "ReportMonitor.Notify");
    EXPECT_EQ(errors[0].At(2).ToString(), "Printer error");
    EXPECT_EQ(errors[1].At(0).ToLong(), 11); // the later steps still run
    // The engine's own error line is still reported in the same step, after the printer error.
    EXPECT_EQ(store->Count(), 1);
    // The rest comes with the next step.
    handler->ReportInterrupt();
    EXPECT_EQ(store->Count(), 2);

    context->posted.clear();
    // PrintAll and PrintScreen report a failing printer with their own source names.
    handler->PrintAll();
    handler->PrintScreen();
    errors = context->EventsWithId(9);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].At(1).ToString(), "ReportMonitor.Print");
    EXPECT_EQ(errors[1].At(1).ToString(), "ReportMonitor.PrintScreen");
    EXPECT_EQ(errors[1].At(0).ToLong(), 5000);
}

TEST_F(ReportHandlerTest, PrintAllStartsFromTheFirstItem)
{
    Start();
    Output({"~Ia", "~Ib", "~F"});
    FakePrinter &printer = *printers->printer;
    printer.documents.clear();
    handler->PrintAll();
    EXPECT_EQ(printer.AllTexts(), (Lines {"a", "b"}));
    printer.documents.clear();
    // PrintAll starts at item 1 whatever the view shows, while PrintScreen starts at Top. With top
    // 2 only "b" is printed.
    store->SetTop(2);
    handler->PrintScreen();
    EXPECT_EQ(printer.AllTexts(), (Lines {"b"}));
}

TEST_F(ReportHandlerTest, TerminateEndsTheEngineAndTheStore)
{
    Start();
    Output({"~Ia"});
    // Terminate ends the engine, empties the store and detaches its view.
    handler->Terminate();
    EXPECT_TRUE(engine->terminated);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(store->View(), nullptr);
    // A click still queued does no harm.
    handler->PostInterrupt();
    Pump();
    EXPECT_NO_THROW(handler->ReportInterrupt());
}

// Lists every entry in the folder, not only PDFs. Sorting by name puts the files in the order used
// by the index checks.
std::vector<std::string> PdfFilesIn(const std::string &folder)
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(ReportHandlerTest, ContinuousPrintingToPdfGivesOnePagePerFullPage)
{
    if (!HavePdfInfo())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir pdfFolder;
    // The environment variable sends printing to PDF files in this folder.
    setenv("KORVEL_PRINT_TO_PDF", pdfFolder.Path().c_str(), 1);
    // Restore unsets the variable when the test leaves, even when an ASSERT returns early.
    struct Restore
    {
        ~Restore() { unsetenv("KORVEL_PRINT_TO_PDF"); }
    } restore;

    // Lines per page of the real printer in the report font.
    QtPrinterSystem measure;
    auto paper = measure.Printer();
    paper->SetFontName("Courier New");
    paper->SetFontSize(12);
    const long pageHeight = std::lround(paper->ScaleHeight());
    const long lineHeight = std::lround(paper->TextHeight("line"));
    // Lines per page is the page height divided by the line height, truncated. The check needs
    // more than ten, so that the page is larger than the fake printer's.
    const int perPage = static_cast<int>(pageHeight / lineHeight);
    ASSERT_GT(perPage, 10);

    // The handler is replaced with one using the system's printers, and Start initializes this new
    // one.
    handler = std::make_shared<ReportHandler>(); // the system's printers
    Start();
    Lines lines {"!C"};
    // With 60 lines a page, total is 2*60+30 = 150. Two full pages print as two one-page PDFs, and
    // the printed position becomes 120.
    const int total = 2 * perPage + perPage / 2;
    for (int i = 1; i <= total; ++i)
        lines.push_back("~Iline " + std::to_string(i));
    Output(lines);
    auto files = PdfFilesIn(pdfFolder.Path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(PdfPages(files[0]), 1);
    EXPECT_EQ(PdfPages(files[1]), 1);
    EXPECT_EQ(store->PrintedPosition(), 2 * perPage);

    // "!T" prints the remaining half page as a third one-page file.
    Output({"!T"});
    files = PdfFilesIn(pdfFolder.Path());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(PdfPages(files[2]), 1);
    EXPECT_FALSE(handler->ContinuousPrinting());

    // The whole report on request: one document of three pages.
    handler->PrintAll();
    // A fourth file appears, and exactly one file in the folder has three pages.
    files = PdfFilesIn(pdfFolder.Path());
    ASSERT_EQ(files.size(), 4u);
    int threePages = 0;
    for (const std::string &file : files)
        threePages += PdfPages(file) == 3;
    EXPECT_EQ(threePages, 1);
    EXPECT_TRUE(context->EventsWithId(9).empty());
}

} // namespace

namespace {

TEST_F(ReportHandlerTest, WithoutAnyPrinterTheReportBecomesOnePdfBesideTheReportFile)
{
    if (!HavePdfInfo())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // The variable is cleared so that printing does not go to a fixed PDF folder.
    unsetenv("KORVEL_PRINT_TO_PDF");
    // With no printer installed, the report falls back to a PDF.
    printers->installed.clear(); // a workstation without a printer
    TempDir reports;
    std::vector<std::string> told;
    // The status line records every text shown, so the test can check for exactly one message.
    handler->SetStatusLine([&](const std::string &text) { told.push_back(text); });
    // PrintMode=1 asks for continuous printing, and ReportFile names a folder that becomes the PDF
    // fallback folder.
    const std::string info
        = InfoFile("[Part]\r\nName=Housing\r\n[Report]\r\nPrintMode=1\r\nReportFile="
                   + reports.Path() + "\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Housing", info}));
    EXPECT_EQ(handler->PdfFallbackFolder(), reports.Path());

    // Continuous printing as the default print mode asks, three pages and more of lines.
    Lines lines {"!C"};
    // 200 lines take three pages and more.
    for (int i = 1; i <= 200; ++i)
        lines.push_back("~Iline " + std::to_string(i));
    Output(lines);
    // In the fallback nothing is written while lines arrive; the PDF is written once, when the
    // report ends.
    EXPECT_TRUE(PdfFilesIn(reports.Path()).empty()) << "a PDF takes the report at its end";
    Output({"!T"});

    EXPECT_TRUE(context->EventsWithId(9).empty()) << "no printer is no error";
    EXPECT_TRUE(printers->printer->documents.empty());
    const auto files = PdfFilesIn(reports.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".pdf");
    // The one PDF holds the whole report, and the fake printer never got a document.
    EXPECT_GE(PdfPages(files[0]), 3);
    ASSERT_EQ(told.size(), 1u);
    // The status line reports the PDF path through resource string 44965.
    EXPECT_EQ(told[0], GetResStringFormat(44965, files[0]));
}

TEST_F(ReportHandlerTest, WithoutAReportFolderThePdfGoesBesideTheProgram)
{
    printers->installed.clear();
    // With no ReportFile, the fallback folder is the folder of the info file.
    const std::string info = InfoFile("[Part]\r\nName=Housing\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Housing", info}));
    EXPECT_EQ(handler->PdfFallbackFolder(), std::filesystem::path(info).parent_path().string());
    // With a printer installed, paper it is.
    printers->installed = {"Office Laser"};
    // Start initializes the same handler again, and the agent event is resent so the installed
    // printer is used.
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "Housing", info}));
    // "!P" prints one paper document, and no PDF appears beside the info file.
    Output({"~Ia", "!P"});
    EXPECT_EQ(printers->printer->documents.size(), 1u);
    for (const std::string &file : PdfFilesIn(std::filesystem::path(info).parent_path().string()))
        EXPECT_NE(file.substr(file.size() - 4), ".pdf");
}

} // namespace

// The runs the handler reports are kept in the configured results database with their header,
// each feature as soon as the deferred step after it runs.
TEST_F(ReportHandlerTest, RunsGoToTheConfiguredResultsDatabase)
{
    // The database file lies inside the install folder, and its path is stored under
    // Korvel\Results.
    const std::string database = install.File("Results/results.sqlite3");
    RegEntry results;
    results.CreateKey("Korvel\\Results");
    results.SetString("Database", database);
    RegEntry labels;
    labels.CreateKey("Machines\\Bench\\DatabaseLabels");
    labels.SetString("DBLabel2", "Customer");
    RegEntry relations;
    relations.CreateKey("Users\\Tester\\DatabaseRelations");
    relations.SetString("Customer", "ACME");
    const std::string info = InfoFile("[Part]\r\nName=Bracket 4711\r\nSerialNumber=SN-5\r\n");
    Start();
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(0), "P1", info}));
    // "R" lines carry nominal, measured and tolerances. X measures 20.004 against 20.000 ±0.1,
    // which is in tolerance. D measures 12.080 against 12.000, a deviation of 0.080, beyond 0.05.
    // That gives 2 characteristics and 1 out of tolerance.
    for (const char *line : {"F|CIR1|4", "R|CIR1|X|20.000|20.004|-0.1|0.1",
                             "R|CIR1|D|12.000|12.080|-0.05|0.05", "T|note"})
        handler->ProcessReportEvent(Variant::ArrayOf({line}));
    Pump();
    // This local store is the results reader, and it hides the fixture's ReportWriter member in
    // this test.
    auto store = results::OpenReader(results::ParseLocation(database));
    auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    // Measured and kept before the run ends: a crash now loses nothing of it.
    EXPECT_EQ(runs[0].characteristics, 2);
    EXPECT_EQ(runs[0].outOfTolerance, 1);
    EXPECT_EQ(runs[0].outcome, results::RunOutcome::Running);
    // Agent event 1 ends the run, turning its outcome from Running to Complete.
    handler->ProcessAgentEvent(Variant::ArrayOf({int16_t(1)}));
    Pump();
    const auto run = store->LoadRun(runs[0].header.uid);
    ASSERT_TRUE(run);
    // The header takes Name and SerialNumber from the info file and the user's name from the
    // registry. It also gets one label with its index, 2, and its value from DatabaseRelations.
    EXPECT_EQ(run->summary.outcome, results::RunOutcome::Complete);
    EXPECT_EQ(run->summary.header.program, "Bracket 4711");
    EXPECT_EQ(run->summary.header.serial, "SN-5");
    EXPECT_EQ(run->summary.header.operatorName, "Operator Jane");
    ASSERT_EQ(run->summary.header.labels.size(), 1u);
    EXPECT_EQ(run->summary.header.labels[0].index, 2);
    EXPECT_EQ(run->summary.header.labels[0].label, "Customer");
    EXPECT_EQ(run->summary.header.labels[0].value, "ACME");
}
