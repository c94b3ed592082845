/*
 * Puts the host's objects on the session bus and lets one teach server attach and be called back.
 * Export builds a HostBus and adds the host, context, common data, callback and context server
 * objects to m_tree. It then registers the tree, writes the token file and claims the bus name,
 * returning null with an error text if any step fails. A teach server attaches through Attach
 * (checked by process id) or AttachWithToken. The BusPeer made for it becomes the tree's peer, and
 * RemoteTeacher, RemoteMonitor and RemoteTeacherAgent send their calls through it. Each agent's
 * context is exported under kHostAgentsPath. When the peer vanishes, TeacherVanished detaches the
 * monitors, aborts the agents and clears the peer.
 */
#include "dbus/HostBus.h"

#include "automation/ComponentRegistry.h"
#include "automation/TextUtil.h"
#include "dbus/BusNames.h"
#include "dbus/BusPeer.h"
#include "dbus/BusValue.h"
#include "dbus/HostToken.h"
#include "server/AgentHost.h"
#include "services/Contain.h"
#include "services/Trace.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>

namespace korvel::dbus {

namespace {

// Wrapping the value as short makes QtDBus marshal it as n rather than as a 32-bit i.
QVariant Short(int16_t value)
{
    return QVariant::fromValue(short(value));
}

int16_t ShortFrom(const QVariant &argument)
{
    return int16_t(argument.value<short>());
}

// A monitor of the teach server, as the host calls it. Events are sent without waiting for an
// answer, in the order they are posted: a monitor never fails towards the host.
class RemoteMonitor : public MonitorObject
{
public:
    // The peer is fixed when the monitor is made, so the monitor keeps sending to the teach server
    // that was attached at that time.
    RemoteMonitor(std::shared_ptr<BusPeer> teacher, QString path)
        : m_teacher(std::move(teacher))
        , m_path(std::move(path))
    {
    }
    void ProcessEvent(int16_t id, const Variant &data) override
    {
        // ToBus is applied to the event data before sending, so an object reference in it is
        // refused with TypeMismatch.
        m_teacher->Send(m_path, kMonitorInterface, "ProcessEvent", {Short(id), ToBus(data)});
    }
    void ProcessMessage(int16_t id, const Variant &data) override
    {
        m_teacher->Send(m_path, kMonitorInterface, "ProcessMessage", {Short(id), ToBus(data)});
    }

private:
    std::shared_ptr<BusPeer> m_teacher;
    QString m_path;
};

// The teach server's task agent "KorvelTeacher.TeacherAgent", created in the teach server's
// process by Initialize. Its agent context is exported while the agent lives.
class RemoteTeacherAgent : public TaskAgent
{
public:
    // A weak reference is held so that an agent kept by the registry's users does not keep the
    // HostBus alive.
    explicit RemoteTeacherAgent(std::weak_ptr<HostBus> bus)
        : m_bus(std::move(bus))
    {
    }
    // The agent context is removed from the bus only if it was exported and the HostBus still
    // exists.
    ~RemoteTeacherAgent() override
    {
        if (auto bus = m_bus.lock(); bus && !m_contextPath.isEmpty())
            bus->RemoveAgentContext(m_contextPath);
    }

    // The context is exported before CreateAgent so the teach server can be given its path.
    // Because m_contextPath is set first, the destructor also unexports the context when the call
    // or the result check throws.
    bool Initialize(std::shared_ptr<AgentContext> context, const std::string &commandLine) override
    {
        const char *source = "TeacherAgent.Initialize";
        auto bus = m_bus.lock();
        m_teacher = bus ? bus->TeacherPeer() : nullptr;
        if (!m_teacher)
            throw NumberedError(kGeneralError, source, "No teach server is attached.");
        m_context = context;
        m_contextPath = bus->ExportAgentContext(context);
        const QVariantList results = m_teacher->Call(
            QLatin1String(kTeacherServerPath), kTeacherServerInterface, "CreateAgent",
            {ToText(AgentHost::kAgentProgId), QVariant::fromValue(QDBusObjectPath(m_contextPath)),
             ToText(commandLine)},
            source);
        // The reply must be exactly (object path, boolean). Anything else is TypeMismatch, and
        // m_agentPath then stays empty.
        if (results.size() != 2 || results[0].metaType() != QMetaType::fromType<QDBusObjectPath>()
            || results[1].metaType().id() != QMetaType::Bool)
            throw NumberedError::Vb(VbError::TypeMismatch, source);
        m_agentPath = results[0].value<QDBusObjectPath>().path();
        // The teach server's boolean is the result of Initialize.
        return results[1].toBool();
    }
    void CommandComplete(int32_t commandId) override { Send("CommandComplete", {int(commandId)}); }
    void Terminate() override { Send("Terminate"); }
    void PostDisable() override { Send("PostDisable"); }
    void PostEnable() override { Send("PostEnable"); }

private:
    // Before Initialize has succeeded there is no agent path, and these notifications are dropped
    // without error.
    void Send(const char *member, const QVariantList &arguments = {})
    {
        if (m_teacher && !m_agentPath.isEmpty())
            m_teacher->Send(m_agentPath, kTeacherAgentInterface, member, arguments);
    }

    std::weak_ptr<HostBus> m_bus;
    std::shared_ptr<BusPeer> m_teacher;
    std::shared_ptr<AgentContext> m_context;
    QString m_contextPath;
    QString m_agentPath;
};

} // namespace

// ---------------------------------------------------------------- remote teacher

RemoteTeacher::RemoteTeacher(std::shared_ptr<BusPeer> teacher)
    : m_teacher(std::move(teacher))
{
}

// Every RemoteTeacher method is a one-way send to the single teacher object on the attached peer.
void RemoteTeacher::Send(const char *member, const QVariantList &arguments)
{
    m_teacher->Send(QLatin1String(kTeacherPath), kTeacherInterface, member, arguments);
}

void RemoteTeacher::EditPart(const std::string &informationFile)
{
    Send("EditPart", {ToText(informationFile)});
}

void RemoteTeacher::Measure()
{
    Send("Measure");
}

void RemoteTeacher::RunMode()
{
    Send("RunMode");
}

void RemoteTeacher::ClosePart()
{
    Send("ClosePart");
}

void RemoteTeacher::CloseTeacher()
{
    Send("CloseTeacher");
}

void RemoteTeacher::TeacherShow()
{
    Send("TeacherShow");
}

void RemoteTeacher::Terminate()
{
    Send("Terminate");
}

// ---------------------------------------------------------------- host bus

HostBus::HostBus(QDBusConnection connection, Objects objects)
    : m_connection(connection)
    , m_objects(std::move(objects))
    , m_tree(connection)
    , m_token(NewHostToken())
{
}

// m_tokenFile and m_busName are set only after their step succeeded, so a HostBus dropped partway
// through Export removes only what it created.
HostBus::~HostBus()
{
    if (!m_tokenFile.isEmpty())
        QFile::remove(m_tokenFile);
    if (!m_busName.isEmpty())
        m_connection.unregisterService(m_busName);
}

// The steps run in order: objects, tree registration, token file, bus name. The name therefore
// appears on the bus only once everything else is ready. For example, if registerService fails,
// the returned null drops the bus, and its destructor deletes the token file already written.
std::shared_ptr<HostBus> HostBus::Export(const QString &busName, Objects objects,
                                         std::string &error, QDBusConnection connection)
{
    RegisterBusTypes();
    if (!connection.isConnected()) {
        error = "The session bus cannot be reached: "
            + connection.lastError().message().toStdString();
        return nullptr;
    }
    // The method bodies below dereference these three objects without checking, so Export refuses
    // to continue without them.
    if (!objects.context || !objects.callback || !objects.commonData) {
        error = "The host has no context, callback or common data to export.";
        return nullptr;
    }
    std::shared_ptr<HostBus> bus(new HostBus(connection, std::move(objects)));
    bus->AddHostObject();
    bus->AddContextObject();
    bus->AddCommonDataObject();
    bus->AddCallbackObject();
    bus->AddContextServerObject();
    if (!bus->m_tree.Register()) {
        error = "The host's objects cannot be put on the session bus.";
        return nullptr;
    }
    if (!bus->m_objects.tokenFile.isEmpty()) {
        std::string reason;
        if (!WriteHostToken(bus->m_objects.tokenFile, bus->m_token, reason)) {
            error = "The attach token cannot be kept: " + reason;
            return nullptr;
        }
        bus->m_tokenFile = bus->m_objects.tokenFile;
    }
    if (!connection.registerService(busName)) {
        error = "The bus name " + busName.toStdString() + " is taken.";
        return nullptr;
    }
    bus->m_busName = busName;
    return bus;
}

void HostBus::RegisterTeacherAgent()
{
    // The factory captures only a weak reference, so the registry does not keep the bus alive.
    // Each agent it creates receives that same weak reference.
    std::weak_ptr<HostBus> weak = weak_from_this();
    ComponentRegistry::Instance().Register(
        AgentHost::kAgentProgId, [weak] { return std::make_shared<RemoteTeacherAgent>(weak); });
}

void HostBus::UnregisterTeacherAgent()
{
    ComponentRegistry::Instance().Unregister(AgentHost::kAgentProgId);
}

bool HostBus::TeacherAttached() const
{
    // A peer that has gone counts as detached even though m_teacher still holds it.
    return m_teacher && m_teacher->Alive();
}

QString HostBus::TeacherName() const
{
    return TeacherAttached() ? m_teacher->UniqueName() : QString();
}

void HostBus::AddHostObject()
{
    BusObject object;
    object.interface = QLatin1String(kHostInterface);
    // Setting peerOnly to false lets callers other than the attached peer reach these methods,
    // which is what allows a teach server to attach before any peer is set.
    object.peerOnly = false;
    object.methods = {
        {"Attach",
         [this](const QVariantList &) {
             const QString caller = m_tree.CurrentCall().service();
             // While a teach server is attached, Attach throws its "already attached" error, so a
             // second caller gets that numbered error instead of an access refusal.
             if (TeacherAttached())
                 return Attach(caller); // refused as a second teach server
             QDBusConnectionInterface *bus = m_connection.interface();
             // The bus daemon is asked for the caller's process id, which must equal
             // m_expectedPid. With no expected id (zero or less), every caller is refused.
             const QDBusReply<uint> pid = bus ? bus->servicePid(caller) : QDBusReply<uint>();
             if (m_expectedPid <= 0 || !pid.isValid() || qint64(pid.value()) != m_expectedPid)
                 throw BusArgumentError(kAccessDenied,
                                        "Only the teach server this host started may attach.");
             return Attach(caller);
         }},
        {"AttachWithToken",
         [this](const QVariantList &a) {
             const QString caller = m_tree.CurrentCall().service();
             if (TeacherAttached())
                 return Attach(caller);
             if (!SameToken(a[0].toString(), m_token))
                 throw BusArgumentError(kAccessDenied,
                                        "The token does not let this caller attach.");
             // After a successful match the token is replaced and the file rewritten, so the same
             // token cannot attach a second time.
             RenewToken(); // good for one attach
             return Attach(caller);
         }},
        {"Initialized",
         [this](const QVariantList &a) {
             // Only the caller currently set as the tree's peer may report initialisation.
             if (m_tree.CurrentCall().service() != m_tree.Peer())
                 throw BusArgumentError(kAccessDenied, "Only the attached teach server may.");
             if (onTeacherInitialized)
                 onTeacherInitialized(a[0].toBool());
             return QVariantList();
         }},
    };
    object.properties = [this] {
        // Teacher is the attached peer's unique name, or an empty text when none is attached.
        return QVariantMap {{QStringLiteral("Teacher"), TeacherName()}};
    };
    m_tree.Add(QLatin1String(kHostPath), std::move(object));
}

QVariantList HostBus::Attach(const QString &caller)
{
    if (TeacherAttached())
        throw NumberedError(kGeneralError, "Host.Attach",
                            "A teach server is attached to this host already.");
    // The caller's unique name becomes the peer. Calls from any other sender to peer-only objects
    // are then judged against it.
    m_teacher = std::make_shared<BusPeer>(m_connection, caller, caller);
    m_remoteTeacher = std::make_shared<RemoteTeacher>(m_teacher);
    m_tree.SetPeer(caller);
    std::weak_ptr<HostBus> weak = weak_from_this();
    // The callback captures a weak reference because the bus owns m_teacher, which holds this
    // callback.
    m_teacher->OnVanished([weak] {
        if (auto alive = weak.lock())
            alive->TeacherVanished();
    });
    if (onTeacherAttached)
        onTeacherAttached();
    return {};
}

void HostBus::RenewToken()
{
    m_token = NewHostToken();
    if (m_tokenFile.isEmpty())
        return;
    std::string error;
    // A failed write is only traced, so the file may still hold the token that was just used.
    if (!WriteHostToken(m_tokenFile, m_token, error))
        WriteTrace("The host's token file could not be written: " + error);
}

std::shared_ptr<MonitorObject> HostBus::MonitorFor(const QString &path, bool create)
{
    // The path must start with kMonitorsPath followed by "/". For example, kMonitorsPath + "/3" is
    // accepted, but kMonitorsPath alone is refused.
    if (!path.startsWith(QLatin1String(kMonitorsPath) + QLatin1Char('/')))
        throw BusArgumentError(kInvalidArgs,
                               "A monitor must be below " + std::string(kMonitorsPath) + ".");
    auto found = m_monitors.find(path);
    // One RemoteMonitor is kept per path, so attaching the same path twice hands the context the
    // same object.
    if (found != m_monitors.end())
        return found->second;
    if (!create)
        return nullptr;
    auto monitor = std::make_shared<RemoteMonitor>(m_teacher, path);
    m_monitors[path] = monitor;
    return monitor;
}

void HostBus::AddContextObject()
{
    using Args = const QVariantList &;
    // Export has refused a null context, so this dereference relies on that check.
    auto context = [this]() -> HostContext & {
        return *m_objects.context;
    };
    BusObject object;
    object.interface = QLatin1String(kHostContextInterface);
    object.methods = {
        {"MonitorEventPost",
         [=](Args a) {
             context().MonitorEventPost(ShortFrom(a[0]), FromBus(a[1]));
             return QVariantList();
         }},
        {"MonitorEventPostNoArguments",
         [=](Args) {
             context().MonitorEventPost();
             return QVariantList();
         }},
        {"CommandAbortCurrent",
         [=](Args) {
             context().CommandAbortCurrent();
             return QVariantList();
         }},
        {"AgentShowTop",
         [=](Args) {
             context().AgentShowTop();
             return QVariantList();
         }},
        {"AgentInterrupt",
         [=](Args a) {
             // The line is sent back after AgentInterrupt has run, as the method's result.
             std::string line = TextFrom(a[0]);
             context().AgentInterrupt(line);
             return QVariantList {ToText(line)};
         }},
        {"AgentAbort",
         [=](Args) {
             context().AgentAbort();
             return QVariantList();
         }},
        {"AgentCount",
         [=](Args) {
             return QVariantList {int(context().AgentCount())};
         }},
        {"AgentStart",
         [=](Args a) {
             context().AgentStart(TextFrom(a[0]));
             return QVariantList();
         }},
        {"InstructionAccumulator",
         [=](Args) {
             return QVariantList {ToBus(context().InstructionAccumulator())};
         }},
        {"MachineProperty",
         [=](Args a) {
             return QVariantList {ToBus(context().MachineProperty(TextFrom(a[0])))};
         }},
        {"UserKey",
         [=](Args) {
             return QVariantList {ToText(context().UserKey())};
         }},
        {"MachineKey",
         [=](Args) {
             return QVariantList {ToText(context().MachineKey())};
         }},
        {"Language",
         [=](Args) {
             return QVariantList {int(context().Language())};
         }},
        {"Name",
         [=](Args) {
             return QVariantList {ToText(context().Name())};
         }},
        {"CommonDataHandle",
         [=](Args) {
             return QVariantList {int(context().CommonDataHandle())};
         }},
        {"CommonDataProcess",
         [=](Args) {
             return QVariantList {int(context().CommonDataProcess())};
         }},
        {"SetProgramInformationFile",
         [=](Args a) {
             context().SetProgramInformationFile(TextFrom(a[0]));
             return QVariantList();
         }},
        {"MonitorAttach",
         [=, this](Args a) {
             // The monitor's object path is both the key in m_monitors and the target of its event
             // sends.
             const QString path = a[0].value<QDBusObjectPath>().path();
             const Variant ids = FromBus(a[1]);
             context().MonitorAttach(MonitorFor(path, true), ids);
             return QVariantList();
         }},
        {"MonitorDetach",
         [=, this](Args a) {
             const QString path = a[0].value<QDBusObjectPath>().path();
             // A path with no monitor is ignored. A known one is removed from the map before the
             // context is told to detach it.
             if (std::shared_ptr<MonitorObject> monitor = MonitorFor(path, false)) {
                 m_monitors.erase(path);
                 context().MonitorDetach(monitor);
             }
             return QVariantList();
         }},
        {"MonitorMessagePost",
         [=](Args a) {
             context().MonitorMessagePost(TextFrom(a[0]), ShortFrom(a[1]), FromBus(a[2]));
             return QVariantList();
         }},
        {"CommandPostPriority",
         [=](Args a) {
             context().CommandPostPriority(TextFrom(a[0]));
             return QVariantList();
         }},
    };
    m_tree.Add(QLatin1String(kHostContextPath), std::move(object));
}

void HostBus::AddCommonDataObject()
{
    using Args = const QVariantList &;
    auto data = [this]() -> CommonData & {
        return *m_objects.commonData;
    };
    BusObject object;
    object.interface = QLatin1String(kCommonDataInterface);
    object.methods = {
        {"Initialize",
         [=](Args a) {
             // Both arguments are converted with toInt, so the method works on integer values
             // only.
             data().Initialize(a[0].toInt(), a[1].toInt());
             return QVariantList();
         }},
        {"s7",
         [=](Args) {
             // These getters return their values through QVariant without Short, so they are
             // marshalled by their C++ type.
             return QVariantList {data().s7()};
         }},
        {"S8",
         [=](Args) {
             return QVariantList {data().S8()};
         }},
        {"S10",
         [=](Args) {
             return QVariantList {data().S10()};
         }},
        {"S6A",
         [=](Args a) {
             return QVariantList {Short(data().S6A(ShortFrom(a[0])))};
         }},
        {"Inches",
         [=](Args) {
             return QVariantList {data().Inches()};
         }},
        {"MpOnLine",
         [=](Args) {
             return QVariantList {data().MpOnLine()};
         }},
    };
    m_tree.Add(QLatin1String(kCommonDataPath), std::move(object));
}

void HostBus::AddCallbackObject()
{
    using Args = const QVariantList &;
    auto callback = [this]() -> TeacherCallback & {
        return *m_objects.callback;
    };
    BusObject object;
    object.interface = QLatin1String(kCallbackInterface);
    object.methods = {
        {"EditStop",
         [=](Args) {
             callback().EditStop();
             return QVariantList();
         }},
        {"TeacherComplete",
         [=](Args) {
             callback().TeacherComplete();
             return QVariantList();
         }},
        {"TeacherExitRequest",
         [=](Args) {
             callback().TeacherExitRequest();
             return QVariantList();
         }},
    };
    m_tree.Add(QLatin1String(kCallbackPath), std::move(object));
}

void HostBus::AddContextServerObject()
{
    BusObject object;
    object.interface = QLatin1String(kContextServerInterface);
    object.methods = {
        {"GetContext",
         [this](const QVariantList &a) {
             const std::string name = TextFrom(a[0]);
             // Without a context server, every name resolves to "/".
             std::shared_ptr<HostContext> found;
             if (m_objects.contextServer)
                 found = m_objects.contextServer->GetContext(name);
             // Only the exported context can be named over the bus.
             const bool ours = found && found == m_objects.context;
             // The path "/" stands for Nothing, the same convention BusValue uses for object
             // values.
             return QVariantList {QVariant::fromValue(
                 QDBusObjectPath(QLatin1String(ours ? kHostContextPath : "/")))};
         }},
    };
    m_tree.Add(QLatin1String(kContextServerPath), std::move(object));
}

QString HostBus::ExportAgentContext(const std::shared_ptr<AgentContext> &context)
{
    // The counter only grows, so a path is never reused for a later agent on this bus.
    const QString path
        = QStringLiteral("%1/%2").arg(QLatin1String(kHostAgentsPath)).arg(m_nextAgentContext++);
    std::weak_ptr<AgentContext> weak = context;
    // The methods hold the context weakly. Once the agent's context is gone, any call raises "The
    // agent has ended." instead of reaching it.
    auto agentContext = [weak]() {
        std::shared_ptr<AgentContext> alive = weak.lock();
        if (!alive)
            throw NumberedError(kGeneralError, "AgentContext", "The agent has ended.");
        return alive;
    };
    using Args = const QVariantList &;
    BusObject object;
    object.interface = QLatin1String(kAgentContextInterface);
    object.methods = {
        {"CommandPost",
         [=](Args a) {
             return QVariantList {
                 int(agentContext()->CommandPost(FromBus(a[0]), a[1].toBool(), a[2].toBool()))};
         }},
        {"AgentComplete",
         [=](Args a) {
             bool abort = a[0].toBool();
             agentContext()->AgentComplete(abort);
             // The abort flag is returned after AgentComplete has run with it.
             return QVariantList {abort};
         }},
        {"StopChildren",
         [=](Args) {
             agentContext()->StopChildren();
             return QVariantList();
         }},
    };
    m_tree.Add(path, std::move(object));
    m_agentContexts[path] = context;
    return path;
}

void HostBus::RemoveAgentContext(const QString &path)
{
    m_tree.Remove(path);
    m_agentContexts.erase(path);
}

void HostBus::TeacherVanished()
{
    // The teach server has gone: nothing of it is called any more, and the agents end.
    auto monitors = std::move(m_monitors);
    // A moved-from map is valid but its contents are unspecified, so it is cleared explicitly.
    m_monitors.clear();
    // Each detach is wrapped in Contained on its own, under the same source name as the AgentAbort
    // that follows.
    for (auto &[path, monitor] : monitors)
        Contained("HostBus.TeacherVanished",
                  [&, monitor = monitor] { m_objects.context->MonitorDetach(monitor); });
    Contained("HostBus.TeacherVanished", [&] { m_objects.context->AgentAbort(); });
    // With the peer cleared, the old caller no longer matches m_tree.Peer(), so its Initialized
    // calls are refused.
    m_tree.SetPeer(QString());
    if (onTeacherVanished)
        onTeacherVanished();
}

} // namespace korvel::dbus
