#pragma once

#include "automation/HostContext.h"

#include <QString>

#include <functional>
#include <memory>

namespace korvel::dbus {

class BusPeer;
class TeacherBus;

// The host-side contracts of the teach server, carried out by a host in another program. Each
// member calls the host and waits for its answer (BusPeer::Call); a numbered error the host
// raised is raised again here, and once the host has gone every member raises error 5000.

class HostContextProxy : public HostContext
{
public:
    HostContextProxy(std::shared_ptr<BusPeer> host, std::weak_ptr<TeacherBus> bus);

    void MonitorEventPost(int16_t id, const Variant &data) override;
    void MonitorEventPost() override;
    void CommandAbortCurrent() override;
    void AgentShowTop() override;
    void AgentInterrupt(std::string &taskLine) override;
    void AgentAbort() override;
    int32_t AgentCount() override;
    void AgentStart(const std::string &progId) override;
    Variant InstructionAccumulator() override;
    Variant MachineProperty(const std::string &name) override;
    std::string UserKey() override;
    std::string MachineKey() override;
    int32_t Language() override;
    std::string Name() override;
    int32_t CommonDataHandle() override;
    int32_t CommonDataProcess() override;
    void SetProgramInformationFile(const std::string &path) override;
    // The monitor is exported on the bus and the host is told its path.
    void MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids) override;
    void MonitorDetach(std::shared_ptr<MonitorObject> monitor) override;
    void MonitorMessagePost(const std::string &monitorKey, int16_t id,
                            const Variant &data) override;
    void CommandPostPriority(const std::string &command) override;

private:
    QVariantList Call(const char *member, const QVariantList &arguments, const char *source);

    std::shared_ptr<BusPeer> m_host;
    std::weak_ptr<TeacherBus> m_bus;
};

class AgentContextProxy : public AgentContext
{
public:
    AgentContextProxy(std::shared_ptr<BusPeer> host, QString path);

    int32_t CommandPost(const Variant &line, bool acknowledge, bool synchronous) override;
    void AgentComplete(bool &abort) override;
    void StopChildren() override;

private:
    std::shared_ptr<BusPeer> m_host;
    QString m_path;
};

class CommonDataProxy : public CommonData
{
public:
    explicit CommonDataProxy(std::shared_ptr<BusPeer> host);

    void Initialize(int32_t process, int32_t handle) override;
    double s7() override;
    double S8() override;
    double S10() override;
    int16_t S6A(int16_t index) override;
    bool Inches() override;
    bool MpOnLine() override;

private:
    QVariantList Call(const char *member, const QVariantList &arguments, const char *source);
    std::shared_ptr<BusPeer> m_host;
};

// The callback; TeacherComplete also runs a hook of the teach server's own program (ending it),
// whether or not the host can still be told.
class TeacherCallbackProxy : public TeacherCallback
{
public:
    explicit TeacherCallbackProxy(std::shared_ptr<BusPeer> host);

    void EditStop() override;
    void TeacherComplete() override;
    void TeacherExitRequest() override;

    std::function<void()> onTeacherComplete;

private:
    std::shared_ptr<BusPeer> m_host;
};

// "MachineHost.Application": answers the host context when the host knows the name.
class ContextServerProxy : public ContextServer
{
public:
    ContextServerProxy(std::shared_ptr<BusPeer> host, std::shared_ptr<HostContext> context);
    std::shared_ptr<HostContext> GetContext(const std::string &name) override;

private:
    std::shared_ptr<BusPeer> m_host;
    std::shared_ptr<HostContext> m_context;
};

} // namespace korvel::dbus
