// The program editor with a main procedure of 200,000 lines: opening it into lvEditor (the
// debugger refills the list) against filling a plain string list with the same lines, and one
// step with the current line moving against the same step of a debugger without a list, all in
// one run. Goals: open under 300 ms, a step's list update under 1 ms.
#include "language/MachineAgent.h"
#include "language/VBDebug.h"
#include "language/VBProcedure.h"
#include "language/VBScanComponent.h"
#include "services/StringRes.h"
#include "teachwin/EditorListView.h"
#include "teachwin/EditorModel.h"
#include "teachwin/ProgramEditor.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

using namespace korvel;

namespace {

constexpr int kLines = 200000;

class SilentAgent : public MachineAgent
{
public:
    void AgentSendCommand(const Variant &) override { }
    std::shared_ptr<korvel::CommonData> CommonData() override { return nullptr; }
};

class BenchHost : public EditorHost
{
public:
    VBDebug *Debug() override { return debug; }
    void SignalPartChanged() override { }
    bool ProgramRunning() override { return false; }
    std::string ClipboardText(bool &isText) override
    {
        isText = false;
        return {};
    }
    void SetClipboardText(const std::string &) override { }
    std::string ShowModify(const std::string &line) override { return line; }
    std::shared_ptr<PrinterObject> Printer() override { return nullptr; }
    VBDebug *debug = nullptr;
};

struct Setting
{
    Setting()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("KORVEL_REGISTRY", (folder.path() + "/registry.sqlite3").toLocal8Bit());
        static int argc = 1;
        static char name[] = "EditorBench";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        SetProgramFolder(QCoreApplication::applicationDirPath().toStdString() + "/../bin");
        RegisterScannerComponent();
        const std::string dir = folder.path().toStdString();
        {
            std::ofstream main(dir + "/ModMain.bas", std::ios::binary);
            main << "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nSub Main()\r\n"
                 << "    Startup\r\n";
            for (int i = 0; i < kLines - 4; ++i)
                main << "    SPEED " << (i % 90 + 10) << "\r\n";
            main << "    Shutdown\r\nEnd Sub\r\n";
            std::ofstream support(dir + "/ModSupport.bas", std::ios::binary);
            support << "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n";
            std::ofstream info(dir + "/partinfo.ini", std::ios::binary);
            info << "[Part]\r\nName=Long\r\nLanguage=VisualBasic\r\n";
        }
        host.debug = &debug;
        view = new EditorListView();
        view->resize(1200, 700);
        view->SetEditorModel(&model);
        view->show();
        debug.Initialize(&editor.List());
        if (!debug.DebugStart(dir + "/partinfo.ini", &agent))
            std::abort();
        bare.Initialize(nullptr);
        if (!bare.DebugStart(dir + "/partinfo.ini", &agent))
            std::abort();
        QCoreApplication::processEvents();
    }
    QTemporaryDir folder;
    QApplication *app = nullptr;
    SilentAgent agent;
    BenchHost host;
    EditorModel model;
    ProgramEditor editor {host, model};
    EditorListView *view = nullptr;
    VBDebug debug;
    VBDebug bare; // the same program without a list
};

Setting &Shared()
{
    static Setting setting;
    return setting;
}

void BM_OpenBaselineStringList(benchmark::State &state)
{
    const std::vector<std::string> &lines = Shared().debug.Main()->Lines();
    for (auto _ : state) {
        QStringList list;
        for (const std::string &line : lines)
            list.append(QString::fromStdString(line));
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_OpenBaselineStringList)->Unit(benchmark::kMillisecond);

void BM_OpenIntoEditor(benchmark::State &state)
{
    Setting &s = Shared();
    for (auto _ : state) {
        s.debug.DebugStartMain(); // refills the list and selects the first line
        QCoreApplication::processEvents(); // the view takes the rows and paints
    }
    state.counters["lines"] = s.model.Count();
}
BENCHMARK(BM_OpenIntoEditor)->Unit(benchmark::kMillisecond);

template<bool WithList>
void StepOnce(benchmark::State &state)
{
    Setting &s = Shared();
    VBDebug &debug = WithList ? s.debug : s.bare;
    for (auto _ : state) {
        if (!debug.IsRunning() || debug.CurrentLine() > kLines - 10) {
            state.PauseTiming();
            debug.DebugStartMain();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        debug.DebugStep();
        if (WithList)
            QCoreApplication::processEvents();
    }
}

void BM_StepBaselineWithoutList(benchmark::State &state)
{
    StepOnce<false>(state);
}
BENCHMARK(BM_StepBaselineWithoutList)->Unit(benchmark::kMicrosecond);

void BM_StepInEditor(benchmark::State &state)
{
    StepOnce<true>(state);
}
BENCHMARK(BM_StepInEditor)->Unit(benchmark::kMicrosecond);

// The list's part of a step alone: the mark moves one line and the line is kept in view.
void BM_StepListUpdate(benchmark::State &state)
{
    Setting &s = Shared();
    int32_t line = 1000;
    for (auto _ : state) {
        s.model.SetIcon(line, 1);
        line = line >= kLines - 1 ? 1000 : line + 1;
        s.model.SetIcon(line, 2);
        if (state.range(0) >= 1)
            s.model.Select(line);
        if (state.range(0) >= 2)
            QCoreApplication::processEvents();
    }
}
// 0: the icons only, 1: and the selection kept in view, 2: and the view repainted.
BENCHMARK(BM_StepListUpdate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
