// The whole program, as the operator meets it:
// - start to ready: korvel-teacher from process start until its window shows Measure mode and
//   waits for the operator, against a bare Qt Widgets program that shows one window (goal: at
//   most 3 times the baseline). Three seconds of it are the controller's fixed waits: its first
//   tick comes 2 s after the start, and the window lets the monitor's first events come in for
//   1 s after attaching it;
// - idle: CPU over 30 s (KORVEL_BENCH_IDLE_SECONDS) in Program mode with the controller ticking,
//   goal under 0.5 % of one core, and resident memory, goal under 150 MB, each beside the bare
//   program's figure;
// - a 200,000-line program open in the editor: resident memory, goal under 400 MB;
// - teach latency: from the tap on the Plane button to the code line in the editor, in
//   immediate pacing, goal under 100 ms, against a tap on a plain button that adds a line to a
//   plain list after one pass of the event loop.
// The programs run offscreen on a temporary settings store and repository.
#include "components/ProjectStoreComponent.h"
#include "language/EditorList.h"
#include "server/FormController.h"
#include "server/Teacher.h"
#include "services/RegEntry.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/ScreenResWidgets.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "teachwin/CommandBar.h"
#include "teachwin/CommandBarFrame.h"
#include "teachwin/FormMain.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/ProgramEditorView.h"
#include "teachwin/TeachComponents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvel;

namespace {

// Creates the one QApplication on first call and returns it on every later call. The offscreen
// platform is set before construction, because the platform plugin is chosen then. argc and argv
// are static because QApplication keeps references to them for as long as it lives. The object is
// never deleted.
QApplication &App()
{
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ProgramBench";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::string BinFolder()
{
    // applicationDirPath needs a QCoreApplication instance, so one is made first. For a bench
    // binary in build/bench, this yields build/bench/../bin.
    App();
    return QCoreApplication::applicationDirPath().toStdString() + "/../bin";
}

std::string BenchFolder()
{
    App();
    return QCoreApplication::applicationDirPath().toStdString();
}

// A temporary home for the started programs: settings store, data folder, repository.
struct Home
{
    // The started program gets only the entries in env, because execve passes no inherited
    // environment, so PATH and the rest are absent. HOME, the XDG folders and the registry file
    // all point into the temporary folder, which QTemporaryDir removes when the Home is destroyed.
    Home()
    {
        App();
        const std::string path = folder.path().toStdString();
        env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + path, "XDG_DATA_HOME=" + path + "/data",
               "KORVEL_REGISTRY=" + path + "/registry.sqlite3", "XDG_RUNTIME_DIR=" + path};
    }
    QTemporaryDir folder;
    std::vector<std::string> env;
};

// A started program whose standard output is read for "ready".
class Child
{
public:
    // Forks and execs the program with its standard output on a pipe and its standard error on
    // /dev/null. If pipe fails, m_pid and m_out stay -1. If fork fails, m_pid is -1 and the parent
    // branch still runs.
    Child(const std::string &program, const std::vector<std::string> &args,
          const std::vector<std::string> &env)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = fork();
        // Here the code runs in the forked child. It writes to the pipe's write end and closes
        // both original descriptors.
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            // execve takes char *const arrays, and the strings are not written to, so the
            // const_cast only satisfies the signature. Both arrays end with nullptr as execve
            // requires.
            std::vector<char *> argv {const_cast<char *>(program.c_str())};
            for (const auto &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            std::vector<char *> envp;
            for (const auto &entry : env)
                envp.push_back(const_cast<char *>(entry.c_str()));
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            // Reached only when execve fails. Exit code 127 ends the child without running the
            // parent's destructors.
            _exit(127);
        }
        // The parent must close its copy of the write end. Otherwise read never sees end of file
        // when the child exits, and WaitReady would sit out its whole timeout.
        close(out[1]);
        m_out = out[0];
    }
    // SIGKILL followed by waitpid ends and reaps the child, so no zombie remains. Each benchmark's
    // Child goes out of scope only after its measurement is taken.
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Waits for the line "ready"; false after the timeout or when the program ended.
    bool WaitReady(int timeoutMs)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (text.find("ready\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd {m_out, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[256];
            const ssize_t got = read(m_out, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            text.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    // CPU time (user + system) in seconds so far.
    double CpuSeconds() const
    {
        // The command name in field 2 is in parentheses and may contain spaces, so parsing starts
        // after the last ')'. Skipping ") " makes the first token field 3. Fields 14 and 15 are
        // user and system time in clock ticks. For example, 150 ticks at 100 ticks per second
        // gives 1.5 s. An unreadable file leaves the line empty and returns -1.
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15)
                ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // Resident memory in MB.
    double ResidentMb() const
    {
        // Each line of the status file starts with its key, so a non-matching key has the rest of
        // its line skipped. VmRSS is given in kB, so 153600 kB gives 150 MB. If the key is absent
        // or the file cannot be read, the result is -1.
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                double kb = 0;
                status >> kb;
                return kb / 1024.0;
            }
            status.ignore(1 << 20, '\n');
        }
        return -1;
    }

private:
    // A value of -1 means there is nothing to kill or close.
    pid_t m_pid = -1;
    int m_out = -1;
};

int IdleSeconds()
{
    const char *value = std::getenv("KORVEL_BENCH_IDLE_SECONDS");
    // atoi gives 0 for text that is not a number. So non-numeric, zero and negative values all
    // fall back to 30.
    const int seconds = value ? std::atoi(value) : 30;
    return seconds > 0 ? seconds : 30;
}

// ---------------------------------------------------------------- start to ready

void StartToReady(benchmark::State &state, const std::string &program,
                  const std::vector<std::string> &args)
{
    // One Home serves all iterations, so settings written by the first start are seen by the later
    // ones. The clock starts before the fork, which puts process creation inside the measured
    // time. Killing the child happens after SetIterationTime, so shutdown is not counted.
    Home home;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Child child(program, args, home.env);
        if (!child.WaitReady(60000)) {
            state.SkipWithError("the program did not become ready");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_StartToReady_BareQtWindow(benchmark::State &state)
{
    StartToReady(state, BenchFolder() + "/bare-window", {"--report-ready"});
}
// With UseManualTime, the reported time is the one passed to SetIterationTime rather than the
// loop's wall time.
BENCHMARK(BM_StartToReady_BareQtWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_StartToReady_KorvelTeacher(benchmark::State &state)
{
    // The first start imports the defaults; the iterations after it are the everyday start.
    StartToReady(state, BinFolder() + "/korvel-teacher",
                 {"--pacing", "immediate", "--report-ready"});
}
BENCHMARK(BM_StartToReady_KorvelTeacher)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- idle

void Idle(benchmark::State &state, const std::string &program, const std::vector<std::string> &args)
{
    Home home;
    for (auto _ : state) {
        Child child(program, args, home.env);
        if (!child.WaitReady(60000)) {
            state.SkipWithError("the program did not become ready");
            return;
        }
        // CPU time is sampled before and after the idle window. For example, 0.15 s used over 30 s
        // reads as 0.5 %. Resident memory is read once, at the end of the window.
        std::this_thread::sleep_for(std::chrono::seconds(2)); // start-up work settles
        const double before = child.CpuSeconds();
        const int seconds = IdleSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double used = child.CpuSeconds() - before;
        state.counters["cpu_percent"] = 100.0 * used / seconds;
        state.counters["rss_mb"] = child.ResidentMb();
    }
}

void BM_Idle_BareQtWindow(benchmark::State &state)
{
    Idle(state, BenchFolder() + "/bare-window", {"--report-ready"});
}
BENCHMARK(BM_Idle_BareQtWindow)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Idle_KorvelTeacherProgramMode(benchmark::State &state)
{
    // The two --command arguments are passed in this order after start-up.
    Idle(state, BinFolder() + "/korvel-teacher",
         {"--pacing", "immediate", "--report-ready", "--command", "TQB CF FX, 25", "--command",
          "NEW"});
}
BENCHMARK(BM_Idle_KorvelTeacherProgramMode)->Iterations(1)->Unit(benchmark::kSecond);

// ---------------------------------------------------------------- a large program

void BM_Memory_KorvelTeacher200000LineProgram(benchmark::State &state)
{
    Home home;
    // The program is written as CRLF files in binary mode, so no newline translation happens. Main
    // holds 200,000 body lines, alternating an AddCommand line for even i with "Metric" for odd i.
    const std::string folder = home.folder.path().toStdString() + "/Large";
    std::filesystem::create_directories(folder);
    {
        std::ofstream main(folder + "/ModMain.bas", std::ios::binary);
        main << "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nSub Main()\r\n";
        for (int i = 0; i < 200000; ++i)
            main << (i % 2 ? "    Metric\r\n"
                           : "    AddCommand \"PM @Step " + std::to_string(i) + "@\"\r\n");
        main << "End Sub\r\n";
        std::ofstream(folder + "/ModSupport.bas", std::ios::binary)
            << "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n";
        std::ofstream(folder + "/partinfo.ini", std::ios::binary)
            << "[Part]\r\nName=Large\r\nLanguage=VisualBasic\r\n";
    }
    for (auto _ : state) {
        Child child(BinFolder() + "/korvel-teacher",
                    {"--pacing", "immediate", "--report-ready", "--command", "TQB CF FX, 25",
                     "--command", "EDIT " + folder + "/partinfo.ini"},
                    home.env);
        // The timeout is 300 s instead of 60 s, leaving room for loading the large program.
        if (!child.WaitReady(300000)) {
            state.SkipWithError("the program did not become ready");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["rss_mb"] = child.ResidentMb();
    }
}
BENCHMARK(BM_Memory_KorvelTeacher200000LineProgram)->Iterations(1)->Unit(benchmark::kSecond);

// ---------------------------------------------------------------- teach latency

void Press(QWidget *control)
{
    // Both events are delivered synchronously with sendEvent. So whatever the control does
    // directly on press and release has run before Press returns, and only queued work is left to
    // the event loop.
    const QPointF at = QRectF(control->rect()).center();
    const QPointF global = control->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QCoreApplication::sendEvent(control, &release);
}

void BM_TeachLatency_PlainButtonToList(benchmark::State &state)
{
    App();
    QPushButton button(QStringLiteral("Plane"));
    QListWidget list;
    // The queued invocation delays the addItem until the event loop runs again. That makes the
    // baseline take at least one loop pass, like the teach path. The list grows by one line on
    // each iteration.
    QObject::connect(&button, &QPushButton::clicked, &list, [&list] {
        QMetaObject::invokeMethod(
            &list, [&list] { list.addItem(QStringLiteral("    PLANE1")); }, Qt::QueuedConnection);
    });
    button.show();
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const int before = list.count();
        Press(&button);
        while (list.count() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
BENCHMARK(BM_TeachLatency_PlainButtonToList)->Unit(benchmark::kMillisecond);

void BM_TeachLatency_PlaneButtonToEditorLine(benchmark::State &state)
{
    App();
    QTemporaryDir folder;
    // The registry path is set before any RegEntry is created, so the keys written below land in
    // the temporary folder.
    qputenv("KORVEL_REGISTRY", (folder.path() + "/registry.sqlite3").toLocal8Bit());
    SetProgramFolder(BinFolder());
    SetResLanguage(1033);
    auto screenRes = std::make_unique<ScreenRes>();
    screenRes->SetShellProbe([] { return false; });
    InitializeFromScreen(*screenRes, 1024, 15);
    ScreenRes::SetShared(std::move(screenRes));
    const std::string repository = folder.path().toStdString() + "/repo";
    std::filesystem::create_directories(repository);
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("QuickTeach", repository + "/QuickTeach");
    settings.SetString("PartProjectManagerProgID", ProjectStoreComponent::kProgId);
    RegEntry common;
    common.CreateKey("Common");
    common.SetString("RepositoryRoot", repository);

    // The factories are installed before Teacher::Initialize, so the window and editor view it
    // creates are the ones built here. The check at 753 needs editorView to have been set by then.
    RegisterTeachComponents();
    sim::SimHostOptions options;
    options.pacing = sim::SimPacing::Immediate;
    auto host = std::make_unique<sim::SimHost>(options);
    host->SetMachineProperty("Tip0Calibrated", Variant(true));
    sim::RegisterSimComponents(*host);
    // The program editor korvel-teacher installs, kept at hand.
    ProgramEditorView *editorView = nullptr;
    // The factory stores the created view in editorView by reference. The factory is cleared at
    // the end of this function.
    SetEditorViewFactory([&editorView](FormMain &window, QWidget *editHost) {
        auto view = std::make_unique<ProgramEditorView>(window, editHost);
        editorView = view.get();
        return std::unique_ptr<EditorView>(std::move(view));
    });
    SetMainWindowFactory([] {
        FormMainOptions options;
        // An empty beep keeps the run silent.
        options.beep = [] {
        };
        auto window = std::make_unique<FormMain>(std::move(options));
        window->SetScreenSize(QSize(1024, 768));
        return window;
    });
    auto callback = std::make_shared<sim::SimTeacherCallback>();
    auto teacher = std::make_shared<Teacher>();
    if (!teacher->Initialize(host->Context(), callback)) {
        state.SkipWithError("the teacher did not start");
        return;
    }
    auto controller = teacher->Controller();
    // Alternates 20 controller ticks with event processing. This is a fixed count, not a wait on
    // any condition.
    auto idle = [&] {
        for (int i = 0; i < 20; ++i) {
            controller->Tick();
            QCoreApplication::processEvents();
        }
    };
    idle();
    controller->CommandPost("NEW");
    idle();
    // Each lookup may yield null: the cast, the sidebar by object name, and the command by
    // caption. The single check below skips the run if any of them, or Program mode, is missing.
    auto *window = dynamic_cast<FormMain *>(controller->Window());
    auto *sidebar
        = window ? window->findChild<CommandBarFrame *>(QStringLiteral("fraSidebar")) : nullptr;
    CustomCommand *plane = sidebar ? sidebar->Bar().FindByCaption("Plane") : nullptr;
    if (!plane || !plane->pic || !editorView || window->Mode() != OperatingMode::Program) {
        state.SkipWithError("no Plane button in Program mode");
        return;
    }
    EditorList &list = editorView->List();
    // The loop waits with WaitForMoreEvents, so it blocks until the controller's timer or another
    // event arrives instead of spinning. It gives up after 10 s. It then requires that the line
    // just above the selected index contains "PLANE".
    for (auto _ : state) {
        const int32_t before = list.Count();
        Press(plane->pic);
        QElapsedTimer limit;
        limit.start();
        // The controller's own timer carries the command on, as in the program.
        while (list.Count() == before && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (list.Count() == before
            || window->EditorLineText(list.SelectedIndex() - 1).find("PLANE")
                == std::string::npos) {
            state.SkipWithError("the tap taught no plane");
            break;
        }
    }
    // The teacher is terminated and released, and pending events are drained. Only then are the
    // factories cleared and the sim components unregistered, so later benchmarks in the process do
    // not inherit them.
    teacher->Terminate();
    teacher.reset();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    SetMainWindowFactory(nullptr);
    SetEditorViewFactory(nullptr);
    sim::UnregisterSimComponents();
}
// The iteration count is fixed at 20, and each iteration adds one line to the editor.
BENCHMARK(BM_TeachLatency_PlaneButtonToEditorLine)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
