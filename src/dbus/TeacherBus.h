#pragma once

#include "automation/HostContext.h"
#include "dbus/BusObjectTree.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace korvel {
class MainWindow;
class Teacher;
class TeacherAgent;
} // namespace korvel

namespace korvel::dbus {

class BusPeer;
class TeacherCallbackProxy;

// The teach server's side of the bus: the host it was given (a well-known name, fixed to the
// unique name that owned it at the start), the proxies of the host's objects that the Teacher
// sees as its contracts, and the teach server's own exported objects: the Teacher, the task
// agents the host creates, and the monitors the window attaches.
//
// When the host's connection goes, the teach server stays: a run in progress ends as aborted
// on the monitors (the report keeps what was measured), the error panel tells the operator,
// the task agents are terminated as the host would have done, and every later host call raises
// error 5000.
class TeacherBus : public QObject, public std::enable_shared_from_this<TeacherBus>
{
    Q_OBJECT
public:
    // Reaches the host under `hostName`; nullptr with the reason in `error` when the name has no
    // owner of our user or the objects cannot be exported.
    static std::shared_ptr<TeacherBus> Connect(const QString &hostName, std::string &error,
                                               QDBusConnection connection
                                               = QDBusConnection::sessionBus());
    ~TeacherBus() override;

    std::shared_ptr<HostContext> Context() const { return m_context; }
    std::shared_ptr<TeacherCallback> Callback() const;
    BusPeer &Host() const { return *m_host; }
    BusObjectTree &Tree() { return m_tree; }
    // Runs once the teacher has completed (its callback's TeacherComplete).
    void SetOnTeacherComplete(std::function<void()> hook);

    // Registers "TqbCoreData.TqbCoreData" and "MachineHost.Application" in the component
    // registry as the host's objects (the Teacher creates its common data from there).
    void RegisterHostComponents();
    void UnregisterHostComponents();

    // Exports the Teacher (org.korvel.Teacher1) and the agent factory, takes the name
    // org.korvel.Teacher1 when it is free and attaches to the host. `mode` gives the window's
    // operating mode for the Mode property. False, with the reason, when the host refuses.
    bool ExportTeacher(std::shared_ptr<Teacher> teacher, std::function<int16_t(MainWindow *)> mode,
                       std::string &error);
    // Tells the host what Teacher.Initialize returned; the host then sends its first request.
    void SignalInitialized(bool initialized);

    // The monitors the teach window attaches, each exported as org.korvel.Monitor1.
    QString ExportMonitor(const std::shared_ptr<MonitorObject> &monitor);
    QString MonitorPath(const MonitorObject *monitor) const;
    void RemoveMonitor(const MonitorObject *monitor);

    // A run is open on the monitors (a run start seen, its end not yet).
    bool RunOpen() const { return m_runOpen; }

private:
    TeacherBus(QDBusConnection connection, std::shared_ptr<BusPeer> host);
    void AddTeacherObject();
    void AddServerObject();
    QVariantList CreateAgent(const QVariantList &arguments);
    void AddAgentObject(const QString &path, const std::shared_ptr<TeacherAgent> &agent);
    void DeliverEvent(const std::shared_ptr<MonitorObject> &monitor, const QString &path,
                      int16_t id, const Variant &data);
    QVariantMap TeacherProperties() const;
    void PollProperties();
    void HostVanished();

    QDBusConnection m_connection;
    std::shared_ptr<BusPeer> m_host;
    BusObjectTree m_tree;
    std::shared_ptr<HostContext> m_context;
    std::shared_ptr<TeacherCallbackProxy> m_callback;
    std::weak_ptr<Teacher> m_teacher;
    std::function<int16_t(MainWindow *)> m_mode;
    std::map<QString, std::shared_ptr<MonitorObject>> m_monitors; // by path
    std::map<QString, std::shared_ptr<TeacherAgent>> m_agents; // by path
    int m_nextMonitor = 1;
    int m_nextAgent = 1;
    bool m_runOpen = false;
    bool m_ownsTeacherName = false;
    bool m_teacherCompleted = false;
    std::function<void()> m_onTeacherComplete;
    QVariantMap m_lastProperties;
    QTimer m_propertyTimer;
};

// Runs the teach server as a program whose host is the program owning `hostName` on the session
// bus: connects, exports, initialises a Teacher and runs the event loop until the teacher has
// completed. The teach window factory must be installed. Returns the program's exit status
// (1 when the host cannot be reached or the teacher cannot start).
int RunTeacherWithBusHost(const QString &hostName, std::function<int16_t(MainWindow *)> mode);

} // namespace korvel::dbus
