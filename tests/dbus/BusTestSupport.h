#pragma once
// Helpers of the bus tests: waiting on the event loop against a deadline, a program started in
// the background (korvel-simhost, korvel-teacher, a raw client) and the simulated host in
// another process.

#include "dbus/BusNames.h"
#include "support/EventPump.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace korvel::dbus::test {

using korvel::test::PumpFor;
using korvel::test::PumpUntil;

inline bool NameOnBus(const QString &name,
                      QDBusConnection connection = QDBusConnection::sessionBus())
{
    QDBusConnectionInterface *bus = connection.interface();
    return bus && bus->isServiceRegistered(name).value();
}

// A program of the build run in the background; its output goes to the test's output.
class Program
{
public:
    explicit Program(const QString &name)
    {
        m_process.setProgram(QStringLiteral(KORVEL_BIN_DIR "/") + name);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Program() { Stop(); }

    bool Start(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        m_process.start();
        return m_process.waitForStarted(10000);
    }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 Pid() const { return m_process.processId(); }
    void Kill() { ::kill(pid_t(m_process.processId()), SIGKILL); }
    // Waits (running the event loop) until the program has ended; its exit status, or -1 when
    // it is still running after `ms` or did not end normally.
    int WaitEnd(int ms = 20000)
    {
        PumpUntil([this] { return !Running(); }, ms);
        if (Running() || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    void Stop()
    {
        if (!Running())
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &Process() { return m_process; }

private:
    QProcess m_process;
};

// korvel-simhost in immediate pacing, waiting for a teach server to attach.
class SimHostProgram : public Program
{
public:
    SimHostProgram()
        : Program(QStringLiteral("korvel-simhost"))
    {
    }
    // Starts it and waits until its name is on the bus.
    bool StartWaiting(const QStringList &extra = {})
    {
        QStringList arguments {QStringLiteral("--pacing"), QStringLiteral("immediate"),
                               QStringLiteral("--no-teacher")};
        if (!Start(arguments + extra))
            return false;
        return PumpUntil([this] { return !Running() || NameOnBus(QLatin1String(kSimHostBusName)); })
            && Running();
    }
};

} // namespace korvel::dbus::test
