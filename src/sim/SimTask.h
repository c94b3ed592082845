#pragma once

#include "automation/HostContext.h"
#include "sim/TaskPlanner.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>

namespace korvel::sim {

class SimAgentContext;

// A task component of the simulated workstation. Initialize plans the task line on the
// controller's present state; the task then (interactive pacing) waits for the operator's
// Complete or a short delay, sends its command batches one after the other through its agent
// context, each acknowledged, leaves its code records in the host's instruction store and
// tells the host that it has finished. Cancel and Terminate end it without records.
class SimTask : public QObject, public TaskAgent
{
    Q_OBJECT
public:
    explicit SimTask(std::string progId);
    ~SimTask() override;

    bool Initialize(std::shared_ptr<AgentContext> context, const std::string &commandLine) override;
    void CommandComplete(int32_t commandId) override;
    void Terminate() override;
    void PostDisable() override { }
    void PostEnable() override { }

    // The operator's buttons in the workstation window.
    void OperatorComplete();
    void OperatorCancel();

    const TaskPlan &Plan() const { return m_plan; }
    const std::string &ProgId() const { return m_progId; }
    const std::string &CommandLine() const { return m_commandLine; }
    bool Finished() const { return m_finished; }

private:
    void Start();
    void Run();
    void SendNext();
    void Finish(bool abort);

    std::string m_progId;
    std::string m_commandLine;
    std::shared_ptr<SimAgentContext> m_context;
    TaskPlan m_plan;
    size_t m_nextBatch = 0;
    int32_t m_awaited = 0;
    bool m_running = false;
    bool m_finished = false;
    QTimer m_autoComplete;
};

} // namespace korvel::sim
