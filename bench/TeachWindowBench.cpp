// The teach window at 1920 x 1080: a mode switch, a sidebar rebuild and a full repaint, each
// against an empty repaint of a plain window of the same size (the baseline) in the same run.
// Goals: a mode switch under 50 ms, a repaint under 16 ms.
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/ScreenResWidgets.h"
#include "teachwin/FormMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Built once through Shared(), so every benchmark uses the same application, teach window and
// plain window.
struct Setting
{
    Setting()
    {
        // The offscreen platform must be set before the QApplication is built, because Qt picks
        // the platform at construction.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("KORVEL_REGISTRY", (folder.path() + "/registry.sqlite3").toLocal8Bit());
        // Static because QApplication keeps argc and argv and needs them valid for its whole life.
        static int argc = 1;
        static char name[] = "TeachWindowBench";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        SetProgramFolder(QCoreApplication::applicationDirPath().toStdString() + "/../bin");
        SetResLanguage(1033);
        auto screenRes = std::make_unique<ScreenRes>();
        screenRes->SetShellProbe([] { return false; });
        InitializeFromScreen(*screenRes, 1920, 15);
        screenRes->SetXAspect(1);
        screenRes->SetYAspect(1.3f);
        ScreenRes::SetShared(std::move(screenRes));
        window = new FormMain();
        window->SetScreenSize(QSize(1920, 1080));
        window->CommandSetMeasure();
        plain = new QWidget();
        plain->resize(1920, 1080);
        plain->show();
        // Handles the pending show and layout events, so no benchmark times the first showing.
        QCoreApplication::processEvents();
    }
    QTemporaryDir folder;
    QApplication *app = nullptr;
    FormMain *window = nullptr;
    QWidget *plain = nullptr;
};

Setting &Shared()
{
    static Setting setting;
    return setting;
}

void BM_EmptyRepaintBaseline(benchmark::State &state)
{
    QWidget *plain = Shared().plain;
    for (auto _ : state)
        plain->repaint();
}
BENCHMARK(BM_EmptyRepaintBaseline)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State &state)
{
    FormMain *window = Shared().window;
    // Button 1 and the "report" tab are set once, outside the timed loop, so each iteration
    // repaints the same state.
    window->SelectMainButton(1);
    window->TabSet("report");
    for (auto _ : state)
        window->repaint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_SidebarRebuild(benchmark::State &state)
{
    FormMain *window = Shared().window;
    int next = 1;
    for (auto _ : state) {
        // Alternates 6 and 1, starting with 6, so every iteration changes the selection and forces
        // a rebuild.
        next = next == 1 ? 6 : 1;
        window->SelectMainButton(next);
        window->repaint();
    }
}
BENCHMARK(BM_SidebarRebuild)->Unit(benchmark::kMillisecond);

void BM_ModeSwitch(benchmark::State &state)
{
    FormMain *window = Shared().window;
    bool run = false;
    for (auto _ : state) {
        // Odd iterations switch to run mode and even ones back to measure. The window starts in
        // measure mode from Setting, so the first iteration is a real switch.
        run = !run;
        if (run) {
            std::string nothing;
            window->CommandSetRun(nothing, false);
        } else {
            window->CommandSetMeasure();
        }
        window->repaint();
    }
}
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond);

} // namespace
