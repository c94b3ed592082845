#include "server/TeacherAgent.h"

#include "automation/NumberedError.h"
#include "server/FormController.h"
#include "server/Pump.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

std::weak_ptr<FormController> g_startingController;

// The line as text for the failure message: a batch is shown as its commands joined by ";".
std::string LineText(const Variant &line)
{
    std::string text;
    const bool shown = Contained("TeacherAgent.LineText", [&] {
        if (!line.IsArray()) {
            text = line.ToString();
            return;
        }
        for (const Variant &element : line.Elements()) {
            if (!text.empty())
                text += ";";
            text += element.ToString();
        }
    });
    return shown ? text : "?";
}

} // namespace

void SetStartingController(const std::shared_ptr<FormController> &controller)
{
    g_startingController = controller;
}

std::shared_ptr<FormController> StartingController()
{
    return g_startingController.lock();
}

void TeacherAgent::StopChildren()
{
    if (m_context)
        m_context->StopChildren();
}

void TeacherAgent::CommandComplete(int32_t)
{
    m_awaitingCompletion = false;
    if (!m_synchronousSend) {
        if (auto controller = Controller())
            controller->CommandPost("INSTRUCTIONS");
    }
}

bool TeacherAgent::IsCommandComplete(int32_t) const
{
    return !m_awaitingCompletion;
}

void TeacherAgent::ReportPostFailure(const Variant &line, const std::string &description)
{
    Contained("TeacherAgent.ReportPostFailure", [&] {
        Dialogs().MessageBox(GetResStringFormat(44226, LineText(line), description), kOkOnly,
                             GetResString(kTextNoticeTitle));
    });
}

int32_t TeacherAgent::CommandPost(const std::string &line, bool acknowledge)
{
    m_synchronousSend = false;
    m_lastPostRefused = false;
    if (acknowledge)
        m_awaitingCompletion = true;
    try {
        if (!m_context)
            throw NumberedError(kGeneralError, "TeacherAgent.CommandPost",
                                "The task agent has no agent context.");
        return m_context->CommandPost(Variant(line), acknowledge, false);
    } catch (const NumberedError &error) {
        m_awaitingCompletion = false;
        m_lastPostRefused = true;
        ReportPostFailure(Variant(line), error.Description());
    } catch (const std::exception &error) {
        m_awaitingCompletion = false;
        m_lastPostRefused = true;
        ReportPostFailure(Variant(line), error.what());
    }
    return 0;
}

void TeacherAgent::CommandSend(const Variant &line)
{
    // The host may release the agent (Terminate) while this waits.
    auto self = weak_from_this().lock();
    auto setBusy = [this](bool busy) {
        if (auto controller = Controller())
            controller->SetBusy(busy);
    };
    setBusy(true);
    // An earlier acknowledged line is still out: wait for it first.
    while (m_awaitingCompletion) {
        if (m_terminatePending) {
            // The host has ended the agent and will not complete the earlier line: give up
            // waiting for it so that the termination takes effect now.
            setBusy(false);
            m_awaitingCompletion = false;
            Terminate();
            return;
        }
        PumpWhile([this] { return m_awaitingCompletion && !m_terminatePending; });
    }
    m_awaitingCompletion = true;
    m_synchronousSend = true;
    try {
        if (!m_context)
            throw NumberedError(kGeneralError, "TeacherAgent.CommandSend",
                                "The task agent has no agent context.");
        m_lastCommandId = m_context->CommandPost(line, true, true);
    } catch (const std::exception &error) {
        m_awaitingCompletion = false;
        const auto *numbered = dynamic_cast<const NumberedError *>(&error);
        ReportPostFailure(line, numbered ? numbered->Description() : std::string(error.what()));
        setBusy(false);
        // The host ended the agent while the failing call was out.
        if (m_terminatePending)
            Terminate();
        return;
    }
    PumpWhile([this] { return m_awaitingCompletion && !m_terminatePending; });
    setBusy(false);
    m_awaitingCompletion = false;
    if (m_terminatePending)
        Terminate();
}

bool TeacherAgent::Initialize(std::shared_ptr<AgentContext> context, const std::string &)
{
    m_context = std::move(context);
    auto controller = StartingController();
    auto self = weak_from_this().lock();
    if (!controller || !self)
        return false;
    m_controller = controller;
    controller->AgentInitialize(self);
    return true;
}

void TeacherAgent::PostDisable()
{
    if (auto controller = Controller())
        controller->AgentDisable();
}

void TeacherAgent::PostEnable()
{
    if (auto controller = Controller())
        controller->AgentEnable();
}

void TeacherAgent::SignalComplete(bool &abort)
{
    Contained("TeacherAgent.SignalComplete", [&] {
        if (m_context)
            m_context->AgentComplete(abort);
    });
    // The host has ended the agent: a line still awaited will never be completed, so a send
    // waiting for it gives up and finishes the end instead of waiting for ever.
    if (m_awaitingCompletion)
        m_terminatePending = true;
}

std::shared_ptr<korvel::CommonData> TeacherAgent::CommonData() const
{
    auto controller = Controller();
    return controller ? controller->CommonData() : nullptr;
}

void TeacherAgent::Terminate()
{
    if (m_awaitingCompletion) {
        m_terminatePending = true;
        return;
    }
    auto self = weak_from_this().lock();
    Contained("TeacherAgent.Terminate", [&] {
        if (auto controller = Controller())
            controller->AgentTerminate();
    });
    m_controller.reset();
    m_context.reset();
}

} // namespace korvel
