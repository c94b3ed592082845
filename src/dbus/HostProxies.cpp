/*
 * Carries out the host-side contracts for the teach server by turning each member into a bus call
 * through BusPeer::Call and converting the answer back. Host context, common data, callback and
 * context server calls go to fixed paths and interfaces, while each agent context proxy calls the
 * path the host gave for that agent. Result, TextResult and ValueResult all insist on exactly one
 * returned value and report a bad answer under the member's source name. Monitor attach and detach
 * also export or withdraw the monitor through the TeacherBus, which is held weakly: once it is
 * gone, attach raises an error and detach does nothing.
 */
#include "dbus/HostProxies.h"

#include "dbus/BusNames.h"
#include "dbus/BusPeer.h"
#include "dbus/BusValue.h"
#include "dbus/TeacherBus.h"

#include <QDBusObjectPath>

namespace korvel::dbus {

namespace {

// The result of a member that returns one value of the given type; a host that answers with
// another type raises error 13.
template<typename T>
T Result(const QVariantList &results, const char *source)
{
    // Both the conversion and the exact type are required: a host answering an int where a short
    // is expected is rejected with the type mismatch error rather than converted, and so is an
    // answer with zero or two values.
    if (results.size() != 1 || !results[0].canConvert<T>()
        || results[0].metaType() != QMetaType::fromType<T>())
        throw NumberedError::Vb(VbError::TypeMismatch, source);
    return results[0].value<T>();
}

std::string TextResult(const QVariantList &results, const char *source)
{
    // A wrong count is a type mismatch, but a single value that TextFrom cannot read becomes a
    // general numbered error carrying the conversion's own message.
    if (results.size() != 1)
        throw NumberedError::Vb(VbError::TypeMismatch, source);
    try {
        return TextFrom(results[0]);
    } catch (const BusArgumentError &error) {
        throw NumberedError(kGeneralError, source, error.what());
    }
}

Variant ValueResult(const QVariantList &results, const char *source)
{
    if (results.size() != 1)
        throw NumberedError::Vb(VbError::TypeMismatch, source);
    try {
        return FromBus(results[0]);
    } catch (const BusArgumentError &error) {
        throw NumberedError(kGeneralError, source, error.what());
    }
}

QVariant Short(int16_t value)
{
    // Wrapped as short so QtDBus marshals a 16-bit integer rather than a 32-bit one.
    return QVariant::fromValue(short(value));
}

} // namespace

// ---------------------------------------------------------------- host context

HostContextProxy::HostContextProxy(std::shared_ptr<BusPeer> host, std::weak_ptr<TeacherBus> bus)
    : m_host(std::move(host))
    , m_bus(std::move(bus))
{
}

QVariantList HostContextProxy::Call(const char *member, const QVariantList &arguments,
                                    const char *source)
{
    // Every host-context member goes to the single object at kHostContextPath on the host.
    return m_host->Call(QLatin1String(kHostContextPath), kHostContextInterface, member, arguments,
                        source);
}

void HostContextProxy::MonitorEventPost(int16_t id, const Variant &data)
{
    Call("MonitorEventPost", {Short(id), ToBus(data)}, "HostContext.MonitorEventPost");
}

void HostContextProxy::MonitorEventPost()
{
    // The bus has no overloading, so the argument-less form goes out under its own member name
    // while errors still name HostContext.MonitorEventPost.
    Call("MonitorEventPostNoArguments", {}, "HostContext.MonitorEventPost");
}

void HostContextProxy::CommandAbortCurrent()
{
    Call("CommandAbortCurrent", {}, "HostContext.CommandAbortCurrent");
}

void HostContextProxy::AgentShowTop()
{
    Call("AgentShowTop", {}, "HostContext.AgentShowTop");
}

void HostContextProxy::AgentInterrupt(std::string &taskLine)
{
    const char *source = "HostContext.AgentInterrupt";
    // The task line is sent and replaced by the host's answer; if the call or the conversion
    // throws, taskLine keeps its old value because the assignment never happens.
    taskLine = TextResult(Call("AgentInterrupt", {ToText(taskLine)}, source), source);
}

void HostContextProxy::AgentAbort()
{
    Call("AgentAbort", {}, "HostContext.AgentAbort");
}

int32_t HostContextProxy::AgentCount()
{
    const char *source = "HostContext.AgentCount";
    return Result<int>(Call("AgentCount", {}, source), source);
}

void HostContextProxy::AgentStart(const std::string &progId)
{
    Call("AgentStart", {ToText(progId)}, "HostContext.AgentStart");
}

Variant HostContextProxy::InstructionAccumulator()
{
    const char *source = "HostContext.InstructionAccumulator";
    return ValueResult(Call("InstructionAccumulator", {}, source), source);
}

Variant HostContextProxy::MachineProperty(const std::string &name)
{
    const char *source = "HostContext.MachineProperty";
    return ValueResult(Call("MachineProperty", {ToText(name)}, source), source);
}

std::string HostContextProxy::UserKey()
{
    const char *source = "HostContext.UserKey";
    return TextResult(Call("UserKey", {}, source), source);
}

std::string HostContextProxy::MachineKey()
{
    const char *source = "HostContext.MachineKey";
    return TextResult(Call("MachineKey", {}, source), source);
}

int32_t HostContextProxy::Language()
{
    const char *source = "HostContext.Language";
    return Result<int>(Call("Language", {}, source), source);
}

std::string HostContextProxy::Name()
{
    const char *source = "HostContext.Name";
    return TextResult(Call("Name", {}, source), source);
}

int32_t HostContextProxy::CommonDataHandle()
{
    const char *source = "HostContext.CommonDataHandle";
    return Result<int>(Call("CommonDataHandle", {}, source), source);
}

int32_t HostContextProxy::CommonDataProcess()
{
    const char *source = "HostContext.CommonDataProcess";
    return Result<int>(Call("CommonDataProcess", {}, source), source);
}

void HostContextProxy::SetProgramInformationFile(const std::string &path)
{
    Call("SetProgramInformationFile", {ToText(path)}, "HostContext.ProgramInformationFile");
}

void HostContextProxy::MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids)
{
    const char *source = "HostContext.MonitorAttach";
    // The TeacherBus is locked first: without it the monitor cannot be exported, so the attach
    // fails instead of telling the host about a path nobody serves.
    auto bus = m_bus.lock();
    if (!bus || !monitor)
        throw NumberedError(kGeneralError, source, "There is no monitor to attach.");
    // ExportMonitor returns the existing path for a monitor already exported, so attaching twice
    // reuses one object.
    const QString path = bus->ExportMonitor(monitor);
    try {
        Call("MonitorAttach", {QVariant::fromValue(QDBusObjectPath(path)), ToBus(ids)}, source);
    } catch (...) {
        // When the host refuses or cannot be reached, the export is undone before the error goes
        // on, so no monitor object stays on the bus that the host never took.
        bus->RemoveMonitor(monitor.get());
        throw;
    }
}

void HostContextProxy::MonitorDetach(std::shared_ptr<MonitorObject> monitor)
{
    const char *source = "HostContext.MonitorDetach";
    auto bus = m_bus.lock();
    // Detach is quiet: a gone TeacherBus, a null monitor or one that was never exported (empty
    // path) ends here without calling the host.
    if (!bus || !monitor)
        return;
    const QString path = bus->MonitorPath(monitor.get());
    if (path.isEmpty())
        return;
    // The monitor stops receiving at once, whether or not the host can still be told.
    bus->RemoveMonitor(monitor.get());
    // The path was read before RemoveMonitor, since afterwards MonitorPath no longer finds it; if
    // this call throws, the monitor is already unexported.
    Call("MonitorDetach", {QVariant::fromValue(QDBusObjectPath(path))}, source);
}

void HostContextProxy::MonitorMessagePost(const std::string &monitorKey, int16_t id,
                                          const Variant &data)
{
    Call("MonitorMessagePost", {ToText(monitorKey), Short(id), ToBus(data)},
         "HostContext.MonitorMessagePost");
}

void HostContextProxy::CommandPostPriority(const std::string &command)
{
    Call("CommandPostPriority", {ToText(command)}, "HostContext.CommandPostPriority");
}

// ---------------------------------------------------------------- agent context

AgentContextProxy::AgentContextProxy(std::shared_ptr<BusPeer> host, QString path)
    : m_host(std::move(host))
    , m_path(std::move(path))
{
}

int32_t AgentContextProxy::CommandPost(const Variant &line, bool acknowledge, bool synchronous)
{
    const char *source = "AgentContext.CommandPost";
    // Agent contexts are separate objects on the host, one per agent, so the call uses the path
    // stored at construction rather than a fixed one.
    return Result<int>(m_host->Call(m_path, kAgentContextInterface, "CommandPost",
                                    {ToBus(line), acknowledge, synchronous}, source),
                       source);
}

void AgentContextProxy::AgentComplete(bool &abort)
{
    const char *source = "AgentContext.AgentComplete";
    // abort is in and out: the host sees the caller's value and its bool answer replaces it.
    abort = Result<bool>(
        m_host->Call(m_path, kAgentContextInterface, "AgentComplete", {abort}, source), source);
}

void AgentContextProxy::StopChildren()
{
    m_host->Call(m_path, kAgentContextInterface, "StopChildren", {}, "AgentContext.StopChildren");
}

// ---------------------------------------------------------------- common data

CommonDataProxy::CommonDataProxy(std::shared_ptr<BusPeer> host)
    : m_host(std::move(host))
{
}

QVariantList CommonDataProxy::Call(const char *member, const QVariantList &arguments,
                                   const char *source)
{
    return m_host->Call(QLatin1String(kCommonDataPath), kCommonDataInterface, member, arguments,
                        source);
}

void CommonDataProxy::Initialize(int32_t process, int32_t handle)
{
    Call("Initialize", {int(process), int(handle)}, "CommonData.Initialize");
}

double CommonDataProxy::s7()
{
    return Result<double>(Call("s7", {}, "CommonData.s7"), "CommonData.s7");
}

double CommonDataProxy::S8()
{
    return Result<double>(Call("S8", {}, "CommonData.S8"), "CommonData.S8");
}

double CommonDataProxy::S10()
{
    return Result<double>(Call("S10", {}, "CommonData.S10"), "CommonData.S10");
}

int16_t CommonDataProxy::S6A(int16_t index)
{
    // The host must answer with a short; it is narrowed back to int16_t for the contract.
    return int16_t(Result<short>(Call("S6A", {Short(index)}, "CommonData.S6A"), "CommonData.S6A"));
}

bool CommonDataProxy::Inches()
{
    return Result<bool>(Call("Inches", {}, "CommonData.Inches"), "CommonData.Inches");
}

bool CommonDataProxy::MpOnLine()
{
    return Result<bool>(Call("MpOnLine", {}, "CommonData.MpOnLine"), "CommonData.MpOnLine");
}

// ---------------------------------------------------------------- callback

TeacherCallbackProxy::TeacherCallbackProxy(std::shared_ptr<BusPeer> host)
    : m_host(std::move(host))
{
}

void TeacherCallbackProxy::EditStop()
{
    m_host->Call(QLatin1String(kCallbackPath), kCallbackInterface, "EditStop", {},
                 "Callback.EditStop");
}

void TeacherCallbackProxy::TeacherComplete()
{
    // RunHook calls onTeacherComplete from its destructor, so the hook runs after the host call
    // returns, while an exception from that call unwinds, and also when the host is no longer
    // alive and is not called at all.
    struct RunHook
    {
        std::function<void()> &hook;
        ~RunHook()
        {
            if (hook)
                hook();
        }
    } runHook {onTeacherComplete};
    if (m_host->Alive())
        m_host->Call(QLatin1String(kCallbackPath), kCallbackInterface, "TeacherComplete", {},
                     "Callback.TeacherComplete");
}

void TeacherCallbackProxy::TeacherExitRequest()
{
    m_host->Call(QLatin1String(kCallbackPath), kCallbackInterface, "TeacherExitRequest", {},
                 "Callback.TeacherExitRequest");
}

// ---------------------------------------------------------------- context server

ContextServerProxy::ContextServerProxy(std::shared_ptr<BusPeer> host,
                                       std::shared_ptr<HostContext> context)
    : m_host(std::move(host))
    , m_context(std::move(context))
{
}

std::shared_ptr<HostContext> ContextServerProxy::GetContext(const std::string &name)
{
    const char *source = "ContextServer.GetContext";
    const QVariantList results
        = m_host->Call(QLatin1String(kContextServerPath), kContextServerInterface, "GetContext",
                       {ToText(name)}, source);
    // A reply that is not an object path is a type mismatch; any object path other than the host
    // context's gives nullptr, so the only context ever handed out is the one given at
    // construction.
    const QDBusObjectPath path = Result<QDBusObjectPath>(results, source);
    return path.path() == QLatin1String(kHostContextPath) ? m_context : nullptr;
}

} // namespace korvel::dbus
