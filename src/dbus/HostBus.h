#pragma once

#include "automation/HostContext.h"
#include "dbus/BusObjectTree.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace korvel::dbus {

class BusPeer;

// The members of the attached teach server's Teacher that a host shell sends. They are sent
// without waiting for an answer (the requests only queue commands and never fail).
class RemoteTeacher
{
public:
    explicit RemoteTeacher(std::shared_ptr<BusPeer> teacher);
    void EditPart(const std::string &informationFile);
    void Measure();
    void RunMode();
    void ClosePart();
    void CloseTeacher();
    void TeacherShow();
    void Terminate();

private:
    void Send(const char *member, const QVariantList &arguments = {});
    std::shared_ptr<BusPeer> m_teacher;
};

// A host's side of the bus: exports the host's objects (host context, common data, callback,
// context server) under a well-known name, lets one teach server attach itself, and stands in
// the host for that teach server's objects: the monitors it attaches and the task agent
// "KorvelTeacher.TeacherAgent" that the host starts.
//
// When the teach server's connection goes, the monitors it attached are detached, every agent
// is stopped (HostContext::AgentAbort) and onTeacherVanished runs.
class HostBus : public QObject, public std::enable_shared_from_this<HostBus>
{
    Q_OBJECT
public:
    struct Objects
    {
        std::shared_ptr<HostContext> context;
        std::shared_ptr<TeacherCallback> callback;
        std::shared_ptr<CommonData> commonData;
        std::shared_ptr<ContextServer> contextServer; // may be null
        // Where to keep the attach token for a teach server started by hand ("" = nowhere);
        // written before the bus name is taken, again at every renewal, removed with the host.
        QString tokenFile;
    };

    // Exports the objects and takes `busName`; nullptr with the reason when the name is taken
    // or the bus cannot be reached.
    static std::shared_ptr<HostBus>
    Export(const QString &busName, Objects objects, std::string &error,
           QDBusConnection connection = QDBusConnection::sessionBus());
    ~HostBus() override;

    // Registers "KorvelTeacher.TeacherAgent" in the component registry: the agent of the
    // attached teach server, created there over the bus.
    void RegisterTeacherAgent();
    void UnregisterTeacherAgent();

    // The teach server this host started: Attach is accepted from that process only.
    void ExpectTeacher(qint64 pid) { m_expectedPid = pid; }
    // The one-time token AttachWithToken takes; a new one is made after every attach.
    const QString &AttachToken() const { return m_token; }

    bool TeacherAttached() const;
    QString TeacherName() const;
    // The attached teach server's Teacher; nullptr while none is attached.
    std::shared_ptr<RemoteTeacher> Teacher() const { return m_remoteTeacher; }
    // The path of the agent context exported for an agent (for RemoteTeacherAgent).
    QString ExportAgentContext(const std::shared_ptr<AgentContext> &context);
    void RemoveAgentContext(const QString &path);
    std::shared_ptr<BusPeer> TeacherPeer() const { return m_teacher; }

    // A teach server has attached itself.
    std::function<void()> onTeacherAttached;
    // It has run Teacher.Initialize (with the result).
    std::function<void(bool)> onTeacherInitialized;
    // Its connection has gone (after the agents were ended).
    std::function<void()> onTeacherVanished;

private:
    HostBus(QDBusConnection connection, Objects objects);
    void AddHostObject();
    void AddContextObject();
    void AddCommonDataObject();
    void AddCallbackObject();
    void AddContextServerObject();
    void TeacherVanished();
    QVariantList Attach(const QString &caller);
    void RenewToken();
    std::shared_ptr<MonitorObject> MonitorFor(const QString &path, bool create);

    QDBusConnection m_connection;
    QString m_busName;
    Objects m_objects;
    BusObjectTree m_tree;
    std::shared_ptr<BusPeer> m_teacher;
    std::shared_ptr<RemoteTeacher> m_remoteTeacher;
    std::map<QString, std::shared_ptr<MonitorObject>> m_monitors; // by the teacher's path
    std::map<QString, std::weak_ptr<AgentContext>> m_agentContexts; // by our path
    int m_nextAgentContext = 1;
    qint64 m_expectedPid = 0;
    QString m_token;
    QString m_tokenFile;
};

} // namespace korvel::dbus
