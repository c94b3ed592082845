#pragma once
// What the D-Bus benchmarks share: an application object, a session bus (a private one when the
// environment names none), and korvel-simhost started in its own process with the teach
// server's side of the bus attached to it, as korvel-teacher --host does.

#include "dbus/BusNames.h"
#include "dbus/BusPeer.h"
#include "dbus/TeacherBus.h"
#include "server/Teacher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace korvel::bench {

inline QCoreApplication &Application()
{
    static int argc = 1;
    static char name[] = "dbus-bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs the event loop until done() holds or ms have passed.
inline bool PumpUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// The resident memory of a process in KiB (from /proc), 0 when unknown.
inline long ResidentKiB(qint64 pid)
{
    const std::string path
        = "/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/statm";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A session bus of our own when none is given, korvel-simhost on it (immediate pacing, its
// settings in a temporary folder) and the teach server's side attached to it.
class BusHostSetup
{
public:
    BusHostSetup()
    {
        Application();
        qputenv("KORVEL_REGISTRY", m_folder.filePath(QStringLiteral("registry.sqlite3")).toUtf8());
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
        // korvel-simhost shows the Virtual CMM window: offscreen unless a platform is chosen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            m_daemon.start(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
            if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000)) {
                error = "dbus-daemon cannot be started";
                return;
            }
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
        }
        m_host.setProgram(QCoreApplication::applicationDirPath()
                          + QStringLiteral("/../bin/korvel-simhost"));
        m_host.setArguments({QStringLiteral("--pacing"), QStringLiteral("immediate"),
                             QStringLiteral("--no-teacher"), QStringLiteral("--name"),
                             QStringLiteral("org.korvel.BenchHost")});
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start();
        if (!m_host.waitForStarted(10000)) {
            error = "build/bin/korvel-simhost cannot be started (build it first)";
            return;
        }
        const QString name = QStringLiteral("org.korvel.BenchHost");
        PumpUntil(
            [&] {
                QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
                return bus && bus->isServiceRegistered(name).value();
            },
            20000);
        bus = dbus::TeacherBus::Connect(name, error);
        if (!bus)
            return;
        m_teacher = std::make_shared<Teacher>();
        if (!bus->ExportTeacher(m_teacher, nullptr, error))
            bus.reset();
    }
    ~BusHostSetup()
    {
        bus.reset();
        m_host.terminate();
        m_host.waitForFinished(5000);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    qint64 HostPid() const { return m_host.processId(); }

    std::string error;
    std::shared_ptr<dbus::TeacherBus> bus;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_host;
    std::shared_ptr<Teacher> m_teacher;
};

} // namespace korvel::bench
