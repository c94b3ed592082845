// korvel-simhost: the simulated workstation (Virtual CMM) as a host in its own program. It puts
// its host context, common data, callback and context server on the session bus under a
// well-known name and starts "korvel-teacher --host NAME" as a host shell starts its teach
// server. It ends when the teach server completes (status 0), or when the teach server's
// connection vanishes: then it stops its agents and ends with status 3 (4 if agents are left).
#include "automation/ComponentRegistry.h"
#include "dbus/BusNames.h"
#include "dbus/HostBus.h"
#include "dbus/HostToken.h"
#include "machine/ipp/IppMachine.h"
#include "services/Contain.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "sim/MachineSetting.h"
#include "sim/SimCommonData.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "sim/ui/SimWindow.h"
#include "sim/ui/SimWorkstation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace korvel;

namespace {

// The teach server vanished and every agent has been stopped.
constexpr int kTeacherVanishedStatus = 3;
// The teach server vanished and agents are still running (they could not be stopped).
constexpr int kAgentsLeftStatus = 4;
constexpr int kTeacherEndWaitMs = 10000;
// Ended by SIGTERM or SIGINT (after its teach server has been ended).
constexpr int kSignalledStatus = 128 + SIGTERM;

int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    (void)written;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel-simhost"));
    QApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The simulated workstation (Virtual CMM) as a host on the session bus; starts "
        "korvel-teacher with it as its host. Arguments after -- go to korvel-teacher."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption name(QStringLiteral("name"),
                            QStringLiteral("The host's bus name (default org.korvel.SimHost)."),
                            QStringLiteral("name"), QLatin1String(dbus::kSimHostBusName));
    QCommandLineOption pacing(QStringLiteral("pacing"),
                              QStringLiteral("Machine pacing: interactive (default) or immediate."),
                              QStringLiteral("mode"), QStringLiteral("interactive"));
    QCommandLineOption language(QStringLiteral("language"),
                                QStringLiteral("Language id of the texts, e.g. 1033 or 1031."),
                                QStringLiteral("id"));
    QCommandLineOption teacherProgram(
        QStringLiteral("teacher"),
        QStringLiteral("The teach server program (default: korvel-teacher beside this one)."),
        QStringLiteral("path"));
    QCommandLineOption noTeacher(
        QStringLiteral("no-teacher"),
        QStringLiteral("Start no teach server; wait for one to attach (korvel-teacher --host)."));
    QCommandLineOption machine(QStringLiteral("machine"),
                               QString::fromUtf8(korvel::sim::kMachineOptionHelp),
                               QStringLiteral("machine"));
    parser.addOptions({name, pacing, language, teacherProgram, noTeacher, machine});
    parser.addPositionalArgument(QStringLiteral("teacher-arguments"),
                                 QStringLiteral("Passed on to korvel-teacher, e.g. --screen."),
                                 QStringLiteral("[-- arguments...]"));
    parser.process(app);

    const QString pacingText = parser.value(pacing).toLower();
    if (pacingText != QLatin1String("interactive") && pacingText != QLatin1String("immediate")) {
        std::fprintf(stderr, "korvel-simhost: --pacing takes interactive or immediate\n");
        return 2;
    }
    int32_t languageId = 0;
    if (parser.isSet(language)) {
        bool ok = false;
        languageId = parser.value(language).toInt(&ok);
        if (!ok || languageId <= 0) {
            std::fprintf(stderr, "korvel-simhost: --language takes a language id such as 1031\n");
            return 2;
        }
    }
    const QString busName = parser.value(name);

    SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    if (!languageId) {
        // The configured language, as the teach server reads it.
        try {
            RegEntry settings;
            settings.OpenKey("Korvel\\Settings");
            languageId = std::atoi(settings.GetString("DefaultLanguage").c_str());
        } catch (const NumberedError &) {
            languageId = 1033;
        }
    }
    SetResLanguage(languageId > 0 ? languageId : 1033);
    std::string machineError;
    const std::optional<ipp::MachineChoice> machineChoice = sim::ChooseMachine(
        parser.isSet(machine) ? std::optional(parser.value(machine).toStdString()) : std::nullopt,
        machineError);
    if (!machineChoice) {
        std::fprintf(stderr, "korvel-simhost: %s\n", machineError.c_str());
        return 2;
    }

    sim::SimHostOptions options;
    options.pacing = pacingText == QLatin1String("immediate") ? sim::SimPacing::Immediate
                                                              : sim::SimPacing::Interactive;
    options.language = languageId;
    options.machineStateFile = sim::DefaultMachineStateFile();
    options.machine = *machineChoice;
    sim::SimWorkstation workstation(options);
    if (auto *link = dynamic_cast<ipp::IppMachine *>(&workstation.Host().Controller().Machine())) {
        // Off line is no reason not to start: the window says so, and the next command tries
        // again.
        std::string why;
        if (!link->Connect(&why))
            std::fprintf(stderr, "korvel-simhost: %s\n", why.c_str());
    }

    dbus::HostBus::Objects objects;
    objects.context = workstation.Context();
    objects.callback = workstation.Callback();
    objects.commonData = workstation.Host().CommonDataObject();
    objects.contextServer
        = ComponentRegistry::Instance().CreateAs<ContextServer>("MachineHost.Application");
    // A teach server started by hand proves with the token in this file, which only our user
    // can read, that it may attach (korvel-teacher --host reads it).
    if (parser.isSet(noTeacher))
        objects.tokenFile = dbus::HostTokenFile(busName);
    std::string error;
    std::shared_ptr<dbus::HostBus> bus = dbus::HostBus::Export(busName, objects, error);
    if (!bus) {
        std::fprintf(stderr, "korvel-simhost: %s\n", error.c_str());
        return 1;
    }
    bus->RegisterTeacherAgent();

    bool completed = false;
    workstation.Callback()->onTeacherComplete = [&] {
        completed = true;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };
    workstation.Callback()->onTeacherExitRequest = [&] {
        if (auto teacher = bus->Teacher())
            teacher->CloseTeacher();
    };
    // The host's first request: the mode the operator left last time.
    bus->onTeacherInitialized = [&](bool initialized) {
        auto teacher = bus->Teacher();
        if (!initialized || !teacher)
            return;
        // No settings key yet: the first start, which begins in Measure mode.
        std::string lastMode;
        Contained("korvel-simhost.LastMode", [&] {
            RegEntry settings;
            settings.OpenKey("Korvel\\Settings");
            lastMode = settings.GetString("LastMode");
        });
        if (lastMode == "Run")
            teacher->RunMode();
        else
            teacher->Measure();
    };
    bool vanished = false;
    bus->onTeacherVanished = [&] {
        if (completed)
            return;
        vanished = true;
        const int32_t left = workstation.Host().AgentCount();
        std::fprintf(stderr, "korvel-simhost: %s\n", GetResString(47004).c_str());
        if (left != 0)
            std::fprintf(stderr, "korvel-simhost: %d agents are still running\n", int(left));
        app.exit(left == 0 ? kTeacherVanishedStatus : kAgentsLeftStatus);
    };

    // SIGTERM and SIGINT end the host the orderly way: its teach server goes with it.
    bool signalled = false;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            char byte = 0;
            const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
            (void)got;
            signalled = true;
            app.exit(kSignalledStatus);
        });
        struct sigaction action = {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    // The teach server, started as the host shell starts it.
    QProcess teacher;
    if (!parser.isSet(noTeacher)) {
        QString program = parser.value(teacherProgram);
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + QStringLiteral("/korvel-teacher");
        QStringList arguments {QStringLiteral("--host"), busName};
        // The teach window speaks the host's language.
        if (parser.isSet(language))
            arguments << QStringLiteral("--language") << QString::number(languageId);
        arguments += parser.positionalArguments();
        teacher.setProgram(program);
        teacher.setArguments(arguments);
        // The one-time token that lets this child, and only it, attach.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(dbus::kHostTokenVariable), bus->AttachToken());
        teacher.setProcessEnvironment(environment);
        teacher.setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(&teacher, &QProcess::finished, &app, [&](int status) {
            // A teach server that never attached: nothing else will end the host.
            if (!completed && !vanished && !bus->TeacherAttached()) {
                std::fprintf(stderr, "korvel-simhost: the teach server ended (status %d)\n",
                             status);
                app.exit(1);
            }
        });
        teacher.start();
        if (!teacher.waitForStarted()) {
            std::fprintf(stderr, "korvel-simhost: %s cannot be started: %s\n", qPrintable(program),
                         qPrintable(teacher.errorString()));
            return 1;
        }
        bus->ExpectTeacher(teacher.processId());
    }

    if (sim::SimWindow *window = workstation.Window()) {
        window->adjustSize();
        QScreen *primary = QGuiApplication::primaryScreen();
        const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
        window->move(available.right() - window->width() - 20, available.top() + 60);
        window->show();
    }

    const int status = app.exec();
    bus->UnregisterTeacherAgent();
    if (signalled && teacher.state() != QProcess::NotRunning)
        teacher.terminate(); // asked to end: the teach server does not outlive its host
    if (teacher.state() != QProcess::NotRunning && !teacher.waitForFinished(kTeacherEndWaitMs)) {
        teacher.terminate();
        if (!teacher.waitForFinished(kTeacherEndWaitMs)) {
            teacher.kill();
            teacher.waitForFinished(kTeacherEndWaitMs);
        }
    }
    return status;
}
