// korvel-teacher: the teach server as a program on the simulated workstation. It sets up the
// process as the server's start-up does, makes the workstation the host, starts a Teacher and
// ends when the teacher completes.
#include "dbus/TeacherBus.h"
#include "dialogs/QtOperatorDialogs.h"
#include "dialogs/modMessageBox.h"
#include "machine/ipp/IppMachine.h"
#include "repository/RepositoryDialogs.h"
#include "server/FormController.h"
#include "server/ServerStartup.h"
#include "server/Teacher.h"
#include "services/ConfigStore.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/ui/FingerScrollBars.h"
#include "services/ui/Twips.h"
#include "sim/MachineSetting.h"
#include "sim/SimTeacherCallback.h"
#include "sim/ui/SimWindow.h"
#include "sim/ui/SimWorkstation.h"
#include "teachwin/DefaultSettings.h"
#include "teachwin/FormMain.h"
#include "teachwin/ProgramEditorView.h"
#include "teachwin/TeachComponents.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

using namespace korvel;

namespace {

// The user's data folder of the program: $XDG_DATA_HOME/korvel.
QString DataFolder()
{
    // An unset and an empty XDG_DATA_HOME both fall back to ~/.local/share.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/korvel");
}

// Imports the first-run settings for every value the store does not have yet.
void ImportDefaults()
{
    // defaults.reg is looked for beside the executable. If it is missing, a warning is printed and
    // start-up goes on without defaults.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/defaults.reg"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "korvel-teacher: no defaults.reg beside the program\n");
        return;
    }
    // A store that is missing or unusable gets no import, and the program still starts.
    auto store = ConfigStore::Default();
    if (!store || !store->IsUsable()) {
        std::fprintf(stderr, "korvel-teacher: the configuration store cannot be opened\n");
        return;
    }
    const QString data = DataFolder();
    // mkpath also creates the missing parent folders, so the Parts folder exists before the
    // imported values point into it.
    QDir().mkpath(data + QStringLiteral("/Parts"));
    std::vector<std::string> imported;
    std::string error;
    // Only values the store lacks are written, so settings the operator has changed survive. DATA
    // stands for the user's data folder in the file's values.
    if (!ImportMissingValues(*store, file.readAll().toStdString(), {{"DATA", data.toStdString()}},
                             imported, error))
        std::fprintf(stderr, "korvel-teacher: defaults.reg: %s\n", error.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before parsing, so --version and --help print these names.
    QCoreApplication::setApplicationName(QStringLiteral("korvel-teacher"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The teach window of KorvelTeacher on the simulated workstation (Virtual CMM)."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption pacing(QStringLiteral("pacing"),
                              QStringLiteral("Machine pacing: interactive (default) or immediate."),
                              QStringLiteral("mode"), QStringLiteral("interactive"));
    QCommandLineOption language(QStringLiteral("language"),
                                QStringLiteral("Language id of the texts, e.g. 1033 or 1031."),
                                QStringLiteral("id"));
    QCommandLineOption screen(QStringLiteral("screen"),
                              QStringLiteral("Lay the window out for a WxH screen, e.g. 800x600."),
                              QStringLiteral("WxH"));
    QCommandLineOption hostName(
        QStringLiteral("host"),
        QStringLiteral("Take the host from the session bus under this name (see korvel-simhost)."),
        QStringLiteral("name"));
    QCommandLineOption settingsStore(
        QStringList {QStringLiteral("settings")},
        QStringLiteral("The settings store to use (default: $KORVEL_REGISTRY, else "
                       "$XDG_DATA_HOME/korvel/registry.sqlite3)."),
        QStringLiteral("file"));
    QCommandLineOption command(
        QStringLiteral("command"),
        QStringLiteral("Start with this teach command instead of the mode of last time, e.g. "
                       "NEW or \"TEACH MeasureTasks.Measure Plane\". May be given more than once: "
                       "each waits for the task the one before it started."),
        QStringLiteral("text"));
    QCommandLineOption reportReady(
        QStringLiteral("report-ready"),
        QStringLiteral("Print \"ready\" on standard output once the teach window is shown in a "
                       "mode and waits for the operator (for scripts and benchmarks)."));
    QCommandLineOption machine(QStringLiteral("machine"),
                               QString::fromUtf8(korvel::sim::kMachineOptionHelp),
                               QStringLiteral("machine"));
    parser.addOptions(
        {pacing, language, screen, settingsStore, command, reportReady, hostName, machine});

    // --help and --version are answered before any window system is touched: they work in a
    // terminal without a display.
    {
        // A first parse of the raw arguments, with no application object. Errors here are ignored,
        // because the full process below reports them.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        parser.parse(arguments);
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
            || parser.isSet(QStringLiteral("version"))) {
            // A console-only application exists just long enough for process to print the text and
            // exit, so no display is opened.
            QCoreApplication core(argc, argv);
            parser.process(core); // prints and ends the program
        }
    }

    // The real application is created only once help and version are out of the way.
    QApplication app(argc, argv);
    // The program ends when the teacher completes, not when a dialog happens to be the last
    // window that closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Unknown options and missing values end the program here with the parser's own message.
    parser.process(app);

    if (parser.isSet(hostName)) {
        // With a host on the bus the machine and the first requests are the host's.
        for (const QCommandLineOption *option : {&pacing, &command, &reportReady, &machine}) {
            if (parser.isSet(*option)) {
                std::fprintf(stderr,
                             "korvel-teacher: --%s cannot be used with --host (the host drives "
                             "the machine and sends the first requests)\n",
                             qPrintable(option->names().constFirst()));
                return 2;
            }
        }
    }
    // Pacing is checked even with --host; its default value "interactive" always passes.
    const QString pacingText = parser.value(pacing).toLower();
    if (pacingText != QLatin1String("interactive") && pacingText != QLatin1String("immediate")) {
        std::fprintf(stderr, "korvel-teacher: --pacing takes interactive or immediate\n");
        return 2;
    }
    QSize screenSize;
    if (parser.isSet(screen)) {
        // The text is lowered before the split, so "800X600" also works. "800x" gives a height of
        // 0, and non-numbers give 0, so both fail the 640x400 minimum: 1024x768 passes, 640x399
        // does not.
        const QStringList parts = parser.value(screen).toLower().split(QLatin1Char('x'));
        if (parts.size() == 2)
            screenSize = QSize(parts[0].toInt(), parts[1].toInt());
        if (screenSize.width() < 640 || screenSize.height() < 400) {
            std::fprintf(stderr, "korvel-teacher: --screen takes WxH, at least 640x400\n");
            return 2;
        }
    }
    // 0 means no language was given. It stays 0 unless --language sets it.
    int32_t languageId = 0;
    if (parser.isSet(language)) {
        bool ok = false;
        languageId = parser.value(language).toInt(&ok);
        if (!ok || languageId <= 0) {
            std::fprintf(stderr, "korvel-teacher: --language takes a language id such as 1031\n");
            return 2;
        }
    }

    if (parser.isSet(settingsStore)) {
        // The path is made absolute and exported before ImportDefaults opens the store. The store
        // then uses it even if the working directory changes.
        const QString path = QFileInfo(parser.value(settingsStore)).absoluteFilePath();
        qputenv("KORVEL_REGISTRY", QFile::encodeName(path));
    }
    // A machine that is named wrongly stops the start before anything is written.
    std::optional<ipp::MachineChoice> machineChoice;
    if (!parser.isSet(hostName)) {
        std::string error;
        machineChoice = sim::ChooseMachine(parser.isSet(machine)
                                               ? std::optional(parser.value(machine).toStdString())
                                               : std::nullopt,
                                           error);
        if (!machineChoice) {
            std::fprintf(stderr, "korvel-teacher: %s\n", error.c_str());
            return 2;
        }
    }
    // The program folder is set before the defaults are imported and the server starts.
    SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    ImportDefaults();

    // The process start-up: dialog sizing, the language, the shared screen metrics.
    QScreen *primary = QGuiApplication::primaryScreen();
    // The screen width goes to the start-up in twips: 800 pixels at 15 twips per pixel gives 12000
    // twips.
    const double twipsPerPixel = TwipsPerPixel(primary);
    // A --screen size overrides the real screen width. With no primary screen the width falls back
    // to 1024.
    const int widthPixels = screenSize.isValid() ? screenSize.width()
                                                 : (primary ? primary->geometry().width() : 1024);
    ServerStartupEnvironment environment;
    environment.screenWidthTwips = widthPixels * twipsPerPixel;
    environment.twipsPerPixel = twipsPerPixel;
    // Handed to the start-up, which decides when to switch message and input boxes to their touch
    // sizing.
    environment.enableDialogSizing = [] {
        SetMessageBoxTouch(true);
        SetInputBoxTouch(true);
    };
    StartServerProcess(environment);
    // The language is applied after StartServerProcess, and only when --language was given;
    // otherwise the start-up keeps its own choice.
    if (languageId)
        ApplyStartupLanguage(languageId);
    InstallQtOperatorDialogs();
    InstallRepositoryDialogs();
    UseFingerScrollBars();

    RegisterTeachComponents();
    InstallProgramEditor();
    // The factory captures screenSize by value. That size is invalid when --screen was not given.
    SetMainWindowFactory([screenSize] {
        auto window = std::make_unique<FormMain>();
        window->SetScreenSize(screenSize);
        return window;
    });

    if (parser.isSet(hostName)) {
        // The host is another program on the session bus instead of the simulated workstation.
        const int status = dbus::RunTeacherWithBusHost(parser.value(hostName), [](MainWindow *w) {
            auto *form = dynamic_cast<FormMain *>(w);
            return form ? form->ModeOfOperation() : int16_t(0);
        });
        // The factory is cleared before returning, as on the path without a host.
        SetMainWindowFactory(nullptr);
        return status;
    }

    sim::SimHostOptions options;
    options.pacing = pacingText == QLatin1String("immediate") ? sim::SimPacing::Immediate
                                                              : sim::SimPacing::Interactive;
    options.language = languageId;
    options.machineStateFile = sim::DefaultMachineStateFile();
    options.machine = *machineChoice;
    // A workstation built from the options checked above.
    sim::SimWorkstation workstation(options);
    if (auto *link = dynamic_cast<ipp::IppMachine *>(&workstation.Host().Controller().Machine())) {
        // Off line is no reason not to start: the window says so, and the next command tries
        // again.
        std::string why;
        if (!link->Connect(&why))
            std::fprintf(stderr, "korvel-teacher: %s\n", why.c_str());
    }

    // The teacher is shared so that the exit-request lambda's copy keeps it alive as long as the
    // callback holds it.
    auto teacher = std::make_shared<Teacher>();
    bool completed = false;
    // The quit is deferred through the event loop, so the callback returns before exec ends.
    // completed tells the end of main not to terminate a teacher that has already finished.
    workstation.Callback()->onTeacherComplete = [&] {
        completed = true;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };
    workstation.Callback()->onTeacherExitRequest = [teacher] {
        teacher->CloseTeacher();
    };
    // If the teacher does not initialize, the program exits with 1 before any first request is
    // sent.
    if (!teacher->Initialize(workstation.Context(), workstation.Callback())) {
        std::fprintf(stderr, "korvel-teacher: the teacher could not start\n");
        return 1;
    }

    // The host's first request: the mode the operator left last time, unless the commands
    // given say what to do.
    const QStringList commands = parser.values(command);
    // CreateKey makes sure the key exists before it is read.
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    if (!commands.isEmpty()) {
        // The commands are posted in the order given. According to the option's help, each waits
        // for the task the one before it started.
        for (const QString &text : commands)
            teacher->Controller()->CommandPostOwn(text.toStdString());
    } else if (settings.GetString("LastMode") == "Run") {
        teacher->RunMode();
    } else {
        teacher->Measure();
    }

    if (sim::SimWindow *window = workstation.Window()) {
        // Beside the teach window: at the right edge of the screen.
        window->adjustSize();
        // The window is placed 20 pixels in from the right edge and 60 below the top. With a right
        // edge of 1919 and a width of 300, x is 1599.
        const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
        window->move(available.right() - window->width() - 20, available.top() + 60);
        window->show();
    }

    if (parser.isSet(reportReady)) {
        // Ready: the window shows a mode, and the controller has nothing left to do or waits
        // for the operator's answer to a question.
        auto *poll = new QTimer(&app);
        // A 5 ms poll, parented to the application so it is deleted with it.
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, &app, [poll, teacher] {
            const auto controller = teacher->Controller();
            auto *window = controller ? dynamic_cast<FormMain *>(controller->Window()) : nullptr;
            // Not ready until the main window is visible and shows a mode.
            if (!window || !window->isVisible() || window->Mode() == OperatingMode::None)
                return;
            // Busy means commands are still queued or draining. A modal dialog counts as ready,
            // because the controller is then waiting for the operator.
            const bool idle = controller->Commands().Empty() && !controller->Commands().Draining();
            if (!idle && !QApplication::activeModalWidget())
                return;
            // Stopped first, so "ready" is printed once.
            poll->stop();
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        poll->start();
    }

    // If the event loop ended without the teacher completing, for example after an error exit, the
    // teacher is terminated here.
    const int status = app.exec();
    if (!completed)
        teacher->Terminate();
    // The factory is cleared before main returns.
    SetMainWindowFactory(nullptr);
    return status;
}
