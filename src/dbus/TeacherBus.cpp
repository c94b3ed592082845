/*
 * Runs the teach server's side of the bus: it connects to a host by bus name, exports the Teacher,
 * the agent factory, each task agent and each monitor in a BusObjectTree, and reaches the host
 * through the proxies, whose factories it also puts in the component registry.
 * RunTeacherWithBusHost fixes the order: connect, register the host components, export the Teacher
 * and attach, initialize the Teacher, tell the host the result, then run the event loop. A timer
 * polls the Teacher's State, Mode and ProgramName and emits only the changes. DeliverEvent keeps
 * m_runOpen in step with run events, and HostVanished uses it to close an open run as aborted
 * before ending the agents.
 */
#include "dbus/TeacherBus.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "automation/TextUtil.h"
#include "dbus/BusNames.h"
#include "dbus/BusPeer.h"
#include "dbus/BusValue.h"
#include "dbus/HostProxies.h"
#include "dbus/HostToken.h"
#include "server/FormController.h"
#include "server/HostCalls.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"
#include "services/Contain.h"
#include "services/StringRes.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <cstdio>

namespace korvel::dbus {

namespace {

constexpr const char *kCommonDataProgId = "TqbCoreData.TqbCoreData";
constexpr const char *kContextServerProgId = "MachineHost.Application";
// Property changes reach watchers up to this many milliseconds late, since they are found by
// polling.
constexpr int kPropertyPollMs = 200;

QVariant Short(int16_t value)
{
    return QVariant::fromValue(short(value));
}

int16_t ShortFrom(const QVariant &argument)
{
    return int16_t(argument.value<short>());
}

const char *StateName(FormController::State state)
{
    switch (state) {
    case FormController::State::Created:
        return "Created";
    case FormController::State::Ready:
        return "Ready";
    case FormController::State::Closed:
        return "Closed";
    }
    // Reached only for a value outside the enum, which is reported as Closed.
    return "Closed";
}

// The folder that holds the information file names the program.
QString ProgramNameOf(const std::string &informationFile)
{
    const QString path = ToText(informationFile);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // No slash, or only a leading one as in "/info", gives no program name; "/parts/P100/info"
    // gives "P100", the last folder above the file.
    if (slash <= 0)
        return {};
    return path.left(slash).section(QLatin1Char('/'), -1);
}

} // namespace

TeacherBus::TeacherBus(QDBusConnection connection, std::shared_ptr<BusPeer> host)
    : m_connection(connection)
    , m_host(std::move(host))
    , m_tree(connection)
{
    // The timer is started only by ExportTeacher, once the Teacher is exported.
    m_propertyTimer.setInterval(kPropertyPollMs);
    connect(&m_propertyTimer, &QTimer::timeout, this, &TeacherBus::PollProperties);
}

TeacherBus::~TeacherBus()
{
    // The well-known name is given back only when this instance took it; a second teach server
    // never held it.
    if (m_ownsTeacherName)
        m_connection.unregisterService(QLatin1String(kTeacherBusName));
}

std::shared_ptr<TeacherBus> TeacherBus::Connect(const QString &hostName, std::string &error,
                                                QDBusConnection connection)
{
    RegisterBusTypes();
    // An empty owner means the host name has no owner; error then says why.
    const QString owner = BusPeer::ResolveOwner(connection, hostName, error);
    if (owner.isEmpty())
        return nullptr;
    auto host = std::make_shared<BusPeer>(connection, owner, hostName);
    std::shared_ptr<TeacherBus> bus(new TeacherBus(connection, host));
    bus->m_tree.SetPeer(owner);
    if (!bus->m_tree.Register()) {
        error = "The teach server's objects cannot be put on the session bus.";
        return nullptr;
    }
    // weak_from_this works here because bus is already owned by a shared_ptr; the proxy holds the
    // bus weakly so there is no cycle through m_context.
    bus->m_context = std::make_shared<HostContextProxy>(host, bus->weak_from_this());
    bus->m_callback = std::make_shared<TeacherCallbackProxy>(host);
    std::weak_ptr<TeacherBus> weak = bus;
    // The hook captures the bus weakly because the callback is owned by the bus.
    // m_teacherCompleted is set before the outer hook runs, so a host leaving afterwards is taken
    // as a normal end.
    bus->m_callback->onTeacherComplete = [weak] {
        if (auto alive = weak.lock()) {
            alive->m_teacherCompleted = true;
            if (alive->m_onTeacherComplete)
                alive->m_onTeacherComplete();
        }
    };
    // Weak for the same reason: HostVanished runs only while this bus still exists.
    host->OnVanished([weak] {
        if (auto alive = weak.lock())
            alive->HostVanished();
    });
    return bus;
}

std::shared_ptr<TeacherCallback> TeacherBus::Callback() const
{
    return m_callback;
}

void TeacherBus::SetOnTeacherComplete(std::function<void()> hook)
{
    m_onTeacherComplete = std::move(hook);
}

void TeacherBus::RegisterHostComponents()
{
    ComponentRegistry &registry = ComponentRegistry::Instance();
    std::shared_ptr<BusPeer> host = m_host;
    std::shared_ptr<HostContext> context = m_context;
    // The factories capture the peer and the host context by value, so every component created
    // later shares this one connection.
    registry.Register(kCommonDataProgId,
                      [host] { return std::make_shared<CommonDataProxy>(host); });
    registry.Register(kContextServerProgId, [host, context] {
        return std::make_shared<ContextServerProxy>(host, context);
    });
}

void TeacherBus::UnregisterHostComponents()
{
    ComponentRegistry::Instance().Unregister(kCommonDataProgId);
    ComponentRegistry::Instance().Unregister(kContextServerProgId);
}

bool TeacherBus::ExportTeacher(std::shared_ptr<Teacher> teacher,
                               std::function<int16_t(MainWindow *)> mode, std::string &error)
{
    m_teacher = teacher;
    m_mode = std::move(mode);
    // The objects are in the tree before the host is asked to attach, so the host can call them as
    // soon as it accepts.
    AddTeacherObject();
    AddServerObject();
    // Watchers find a teach server under the well-known name; a second one goes without it.
    m_ownsTeacherName = m_connection.registerService(QLatin1String(kTeacherBusName));
    try {
        // The host let us in by the token it handed over, else by our process id.
        const QString token = HostTokenFor(m_host->Label());
        if (!token.isEmpty())
            m_host->Call(QLatin1String(kHostPath), kHostInterface, "AttachWithToken", {token},
                         "Host.Attach");
        else
            m_host->Call(QLatin1String(kHostPath), kHostInterface, "Attach", {}, "Host.Attach");
    } catch (const NumberedError &refused) {
        // Any numbered error from the attach call counts as a refusal; its description goes into
        // error.
        error = "The host " + m_host->Label().toStdString()
            + " refused the teach server: " + refused.Description();
        return false;
    }
    // The snapshot is taken before the timer starts, so the first poll reports only what changed
    // since the attach.
    m_lastProperties = TeacherProperties();
    m_propertyTimer.start();
    return true;
}

void TeacherBus::SignalInitialized(bool initialized)
{
    Contained("TeacherBus.SignalInitialized", [&] {
        m_host->Call(QLatin1String(kHostPath), kHostInterface, "Initialized", {initialized},
                     "Host.Initialized");
    });
}

// ---------------------------------------------------------------- the Teacher

void TeacherBus::AddTeacherObject()
{
    // Each member looks the Teacher up anew; once it has ended, every call raises a numbered error
    // instead of reaching it.
    auto teacher = [this] {
        std::shared_ptr<Teacher> alive = m_teacher.lock();
        if (!alive)
            throw NumberedError(kGeneralError, "Teacher", "The teacher has ended.");
        return alive;
    };
    using Args = const QVariantList &;
    BusObject object;
    object.interface = QLatin1String(kTeacherInterface);
    // The members are the host's alone; watchers read the properties.
    object.peerOnly = true;
    object.propertiesOpen = true;
    object.methods = {
        {"Terminate",
         [=, this](Args) {
             teacher(); // an ended teacher is refused now
             // Queued like the other requests: it runs from the event loop once no host call
             // is waiting for its answer, never inside one.
             RunWhenNoHostCall([weak = m_teacher] {
                 // The queued work holds the Teacher weakly, so a Teacher that ends before the
                 // queue runs is skipped.
                 if (auto alive = weak.lock())
                     alive->Terminate();
             });
             return QVariantList();
         }},
        {"EditPart",
         [=](Args a) {
             teacher()->EditPart(TextFrom(a[0]));
             return QVariantList();
         }},
        {"Measure",
         [=](Args) {
             teacher()->Measure();
             return QVariantList();
         }},
        {"RunMode",
         [=](Args) {
             teacher()->RunMode();
             return QVariantList();
         }},
        {"ClosePart",
         [=](Args) {
             teacher()->ClosePart();
             return QVariantList();
         }},
        {"CloseTeacher",
         [=](Args) {
             teacher()->CloseTeacher();
             return QVariantList();
         }},
        {"TeacherActive",
         [=](Args) {
             return QVariantList {teacher()->TeacherActive()};
         }},
        {"ReadyToClose",
         [=](Args) {
             return QVariantList {teacher()->ReadyToClose()};
         }},
        {"TeacherShow",
         [=](Args) {
             teacher()->TeacherShow();
             return QVariantList();
         }},
        {"SignalEditStart",
         [=](Args a) {
             teacher()->SignalEditStart(TextFrom(a[0]));
             return QVariantList();
         }},
        {"SignalEditStop",
         [=](Args) {
             teacher()->SignalEditStop();
             return QVariantList();
         }},
        {"SignalExitRequest",
         [=](Args) {
             teacher()->SignalExitRequest();
             return QVariantList();
         }},
        {"SignalShellShow",
         [=](Args) {
             teacher()->SignalShellShow();
             return QVariantList();
         }},
        {"MonitorMessagePost",
         [=](Args a) {
             teacher()->MonitorMessagePost(ShortFrom(a[0]), FromBus(a[1]));
             return QVariantList();
         }},
    };
    // Reads of the properties compute them fresh; the timer only decides when change signals go
    // out.
    object.properties = [this] {
        return TeacherProperties();
    };
    m_tree.Add(QLatin1String(kTeacherPath), std::move(object));
}

QVariantMap TeacherBus::TeacherProperties() const
{
    QString state = QStringLiteral("Closed");
    short mode = 0;
    QString program;
    // Without a Teacher or a controller the defaults stand: State "Closed", Mode 0 and no program
    // name.
    if (std::shared_ptr<Teacher> teacher = m_teacher.lock()) {
        if (std::shared_ptr<FormController> controller = teacher->Controller()) {
            state = QLatin1String(StateName(controller->GetState()));
            // Mode needs both the mode function given to ExportTeacher and a window; otherwise it
            // stays 0.
            if (m_mode && controller->Window())
                mode = m_mode(controller->Window());
            program = ProgramNameOf(controller->Session().CurrentInformationFile());
        }
    }
    return {{QStringLiteral("State"), state},
            {QStringLiteral("Mode"), QVariant::fromValue(mode)},
            {QStringLiteral("ProgramName"), program}};
}

void TeacherBus::PollProperties()
{
    QVariantMap now;
    // If reading fails, now stays empty: nothing is emitted and m_lastProperties becomes empty, so
    // the next good poll reports all three properties as changed.
    Contained("TeacherBus.PollProperties", [&] { now = TeacherProperties(); });
    QVariantMap changed;
    // Only keys whose value differs from the last poll go out, e.g. State going from Created to
    // Ready emits State alone.
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (m_lastProperties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    m_lastProperties = now;
    m_tree.EmitPropertiesChanged(QLatin1String(kTeacherPath), changed);
}

// ---------------------------------------------------------------- the task agents

void TeacherBus::AddServerObject()
{
    BusObject object;
    object.interface = QLatin1String(kTeacherServerInterface);
    object.methods = {{"CreateAgent", [this](const QVariantList &a) {
                           return CreateAgent(a);
                       }}};
    m_tree.Add(QLatin1String(kTeacherServerPath), std::move(object));
}

QVariantList TeacherBus::CreateAgent(const QVariantList &arguments)
{
    const std::string progId = TextFrom(arguments[0]);
    const QString contextPath = arguments[1].value<QDBusObjectPath>().path();
    const std::string commandLine = TextFrom(arguments[2]);
    // Only the teach server's own agent is made here; any other ProgID, compared without case, is
    // refused as an object that cannot be created.
    if (!EqualsNoCase(progId, FormController::kAgentProgId))
        throw NumberedError::Vb(VbError::CannotCreateObject, progId);
    // The context path must lie below the host's agents folder, e.g. kHostAgentsPath + "/3"; the
    // folder itself or any other path is an invalid argument.
    if (!contextPath.startsWith(QLatin1String(kHostAgentsPath) + QLatin1Char('/')))
        throw BusArgumentError(
            kInvalidArgs, "The agent context must be below " + std::string(kHostAgentsPath) + ".");
    auto agent = ComponentRegistry::Instance().CreateAs<TeacherAgent>(progId);
    const QString path
        = QStringLiteral("%1/%2").arg(QLatin1String(kTeacherAgentsPath)).arg(m_nextAgent++);
    // The object is exported before Initialize runs and taken off again if Initialize fails; the
    // path is returned either way with the result beside it.
    AddAgentObject(path, agent);
    const bool initialized
        = agent->Initialize(std::make_shared<AgentContextProxy>(m_host, contextPath), commandLine);
    if (!initialized) {
        m_tree.Remove(path);
        m_agents.erase(path);
    }
    return {QVariant::fromValue(QDBusObjectPath(path)), initialized};
}

void TeacherBus::AddAgentObject(const QString &path, const std::shared_ptr<TeacherAgent> &agent)
{
    m_agents[path] = agent;
    // find looks the agent up by path on every call, so a call arriving after the agent was
    // removed raises a numbered error instead of reaching it.
    auto find = [this, path] {
        auto found = m_agents.find(path);
        if (found == m_agents.end())
            throw NumberedError(kGeneralError, "TeacherAgent", "The task agent has ended.");
        return found->second;
    };
    using Args = const QVariantList &;
    BusObject object;
    object.interface = QLatin1String(kTeacherAgentInterface);
    object.methods = {
        {"StopChildren",
         [=](Args) {
             find()->StopChildren();
             return QVariantList();
         }},
        {"CommandComplete",
         [=](Args a) {
             find()->CommandComplete(a[0].toInt());
             return QVariantList();
         }},
        {"IsCommandComplete",
         [=](Args a) {
             return QVariantList {find()->IsCommandComplete(a[0].toInt())};
         }},
        {"CommandPost",
         [=](Args a) {
             return QVariantList {int(find()->CommandPost(TextFrom(a[0]), a[1].toBool()))};
         }},
        {"CommandSend",
         [=](Args a) {
             find()->CommandSend(FromBus(a[0]));
             return QVariantList();
         }},
        {"Name",
         [=](Args) {
             return QVariantList {ToText(find()->Name())};
         }},
        {"PostDisable",
         [=](Args) {
             find()->PostDisable();
             return QVariantList();
         }},
        {"PostEnable",
         [=](Args) {
             find()->PostEnable();
             return QVariantList();
         }},
        {"SignalComplete",
         [=](Args a) {
             // abort goes in and comes back as SignalComplete left it.
             bool abort = a[0].toBool();
             find()->SignalComplete(abort);
             return QVariantList {abort};
         }},
        {"Terminate",
         [=, this](Args) {
             find()->Terminate();
             // The host has let the agent go: its object goes once this call has returned.
             QTimer::singleShot(0, this, [this, path] {
                 m_tree.Remove(path);
                 m_agents.erase(path);
             });
             return QVariantList();
         }},
    };
    m_tree.Add(path, std::move(object));
}

// ---------------------------------------------------------------- the monitors

QString TeacherBus::ExportMonitor(const std::shared_ptr<MonitorObject> &monitor)
{
    // A monitor already on the bus keeps its path, so exporting twice makes no second object.
    const QString existing = MonitorPath(monitor.get());
    if (!existing.isEmpty())
        return existing;
    const QString path
        = QStringLiteral("%1/%2").arg(QLatin1String(kMonitorsPath)).arg(m_nextMonitor++);
    m_monitors[path] = monitor;
    // The bus methods hold the monitor weakly, so the tree's object does not keep it alive after
    // RemoveMonitor.
    std::weak_ptr<MonitorObject> weak = monitor;
    using Args = const QVariantList &;
    BusObject object;
    object.interface = QLatin1String(kMonitorInterface);
    object.methods = {
        {"ProcessMessage",
         [weak](Args a) {
             // Arguments are converted before the monitor is looked up; a monitor that has gone
             // makes the call do nothing but still answer.
             const int16_t id = ShortFrom(a[0]);
             const Variant data = FromBus(a[1]);
             if (auto alive = weak.lock())
                 Contained("Monitor.ProcessMessage", [&] { alive->ProcessMessage(id, data); });
             return QVariantList();
         }},
        {"SignalError",
         [this](Args a) {
             // The error code, source and text arrive as three arguments, are packed into the
             // array an Error event carries, and are posted to the host context rather than to
             // this monitor.
             const Variant data = Variant::ArrayOf(
                 {Variant(ShortFrom(a[0])), Variant(TextFrom(a[1])), Variant(TextFrom(a[2]))});
             Contained("Monitor.SignalError",
                       [&] { m_context->MonitorEventPost(ToId(MonitorEvent::Error), data); });
             return QVariantList();
         }},
        {"ProcessEvent",
         [this, weak, path](Args a) {
             const int16_t id = ShortFrom(a[0]);
             const Variant data = FromBus(a[1]);
             if (auto alive = weak.lock())
                 DeliverEvent(alive, path, id, data);
             return QVariantList();
         }},
    };
    m_tree.Add(path, std::move(object));
    return path;
}

QString TeacherBus::MonitorPath(const MonitorObject *monitor) const
{
    // A linear search by identity; "" means the monitor is not exported.
    for (const auto &[path, exported] : m_monitors)
        if (exported.get() == monitor)
            return path;
    return {};
}

void TeacherBus::RemoveMonitor(const MonitorObject *monitor)
{
    const QString path = MonitorPath(monitor);
    if (path.isEmpty())
        return;
    m_tree.Remove(path);
    m_monitors.erase(path);
}

void TeacherBus::DeliverEvent(const std::shared_ptr<MonitorObject> &monitor, const QString &path,
                              int16_t id, const Variant &data)
{
    // The first element of a Run event's data is its kind: Start opens a run, End or Abort closes
    // it, any other kind leaves m_runOpen as it was.
    if (id == ToId(MonitorEvent::Run)) {
        Contained("TeacherBus.DeliverEvent", [&] {
            const int16_t kind = data.At(0).ToInteger();
            if (kind == ToId(RunKind::Start))
                m_runOpen = true;
            else if (kind == ToId(RunKind::End) || kind == ToId(RunKind::Abort))
                m_runOpen = false;
        });
    }
    // Each step runs in its own Contained call, so a failure in one does not skip the next, and
    // the signal still goes out when the monitor fails.
    Contained("Monitor.ProcessEvent", [&] { monitor->ProcessEvent(id, data); });
    // Watchers outside follow every routed event in the order of arrival.
    Contained("TeacherBus.EventProcessed", [&] {
        // The signal is sent on the monitor's own path, so watchers can tell monitors apart.
        QDBusMessage signal = QDBusMessage::createSignal(path, QLatin1String(kMonitorInterface),
                                                         QStringLiteral("EventProcessed"));
        signal << Short(id) << ToBus(data);
        m_connection.send(signal);
    });
}

// ---------------------------------------------------------------- the host goes

void TeacherBus::HostVanished()
{
    // A host that ends after the teacher has completed is the normal end of the work.
    if (m_teacherCompleted)
        return;
    const std::string host = m_host->Label().toStdString();
    // Read once: the injected Abort event clears m_runOpen through DeliverEvent, so with two
    // monitors the second would otherwise get no Abort.
    const bool runOpen = m_runOpen;
    // The error panel shows the host's name as the error's source beside the text.
    const std::string text = GetResString(runOpen ? 47001 : 47002);
    // Also written to standard error, with one of two resource texts chosen by whether a run was
    // open.
    std::fprintf(stderr, "korvel-teacher: %s: %s\n", host.c_str(), text.c_str());
    // A run in progress ends as aborted, so that the report closes with what was measured, and
    // the error panel says why.
    const auto monitors = m_monitors;
    // The loop walks a copy, so monitors removed while events are delivered do not disturb the
    // iteration.
    for (const auto &[path, monitor] : monitors) {
        if (runOpen)
            DeliverEvent(monitor, path, ToId(MonitorEvent::Run),
                         Variant::ArrayOf({Variant(ToId(RunKind::Abort))}));
        DeliverEvent(
            monitor, path, ToId(MonitorEvent::Error),
            Variant::ArrayOf({Variant(int32_t(kGeneralError)), Variant(host), Variant(text)}));
    }
    // Cleared again for the case of no monitors, where no Abort event passed through DeliverEvent.
    m_runOpen = false;
    // The host would have terminated the agents it had started: a send waiting for a completion
    // that will never come gives up.
    const auto agents = m_agents;
    // m_agents is emptied before any agent is terminated, so a call arriving meanwhile finds no
    // agent and gets an error.
    m_agents.clear();
    for (const auto &[path, agent] : agents) {
        // The bus object goes first; the copied pointer keeps each agent alive until its Terminate
        // has run.
        m_tree.Remove(path);
        // A send still out takes the end when it returns (also when its post fails).
        Contained("TeacherBus.HostVanished", [&, agent = agent] { agent->Terminate(); });
    }
}

// ---------------------------------------------------------------- the program

int RunTeacherWithBusHost(const QString &hostName, std::function<int16_t(MainWindow *)> mode)
{
    std::string error;
    std::shared_ptr<TeacherBus> bus = TeacherBus::Connect(hostName, error);
    if (!bus) {
        std::fprintf(stderr, "korvel-teacher: %s\n", error.c_str());
        return 1;
    }
    bus->RegisterHostComponents();
    auto teacher = std::make_shared<Teacher>();
    bool completed = false;
    // completed lives in this frame, which outlasts the event loop the hook runs in; quit is
    // queued so the current call finishes before the loop ends.
    bus->SetOnTeacherComplete([&completed] {
        completed = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    });
    if (!bus->ExportTeacher(teacher, std::move(mode), error)) {
        std::fprintf(stderr, "korvel-teacher: %s\n", error.c_str());
        // Components are unregistered on every way out, so the registry keeps no factories bound
        // to this connection.
        bus->UnregisterHostComponents();
        return 1;
    }
    // The Teacher gets the context proxy and callback only after attaching, so host calls made
    // during Initialize reach an attached host.
    const bool started = teacher->Initialize(bus->Context(), bus->Callback());
    // The host hears the outcome, failure included, before this process gives up.
    bus->SignalInitialized(started);
    if (!started) {
        std::fprintf(stderr, "korvel-teacher: the teacher could not start\n");
        bus->UnregisterHostComponents();
        return 1;
    }
    const int status = QCoreApplication::exec();
    // A loop that ended without the completion hook still terminates the Teacher.
    if (!completed)
        teacher->Terminate();
    bus->UnregisterHostComponents();
    return status;
}

} // namespace korvel::dbus
