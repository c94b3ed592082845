/*
 * Routes monitor events and host messages to handlers held as shared pointers behind their
 * interfaces. The setters only store handlers, Initialize stores the host context that SignalError
 * posts through, and Terminate drops them all. Each handler call runs inside Contained, so a
 * failing handler neither stops the next handler of the same id nor reaches the caller. Run events
 * go to the report, graphic and feature handlers in that order; clear and feature events go to
 * graphic then feature.
 */
#include "monitors/Monitor.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "services/Contain.h"

namespace korvel {

Variant Monitor::AttachmentList()
{
    using E = MonitorEvent;
    // Nineteen ids in attachment order; the list has 22 elements, so elements 19 to 21 stay empty.
    static const MonitorEvent ids[] = {
        E::Run,        E::ReportLine,     E::TempComp,   E::Position, E::WorkPlane,
        E::Tip,        E::Error,          E::Unrouted10, E::RefFrame, E::Unrouted13,
        E::ReportLog,  E::Unrouted16,     E::Geometry,   E::ItemList, E::Unrouted19,
        E::Unrouted20, E::Transformation, E::Clear,      E::Feature,
    };
    Variant list = Variant::MakeArray(22);
    for (size_t i = 0; i < std::size(ids); ++i)
        list.At(i) = Variant(ToId(ids[i]));
    return list;
}

void Monitor::ProcessMessage(int16_t id, const Variant &data)
{
    // The local copy keeps the handler alive for the whole call even if Terminate runs meanwhile.
    if (auto graphic = m_graphic)
        Contained("Monitor.ProcessMessage", [&] { graphic->ProcessMessage(id, data); });
}

void Monitor::SignalError(int16_t number, const std::string &source, const std::string &description)
{
    Contained("Monitor.SignalError", [&] {
        // Before Initialize or after Terminate there is no context and the error is dropped.
        if (!m_context)
            return;
        // Same layout ErrorHandler::ProcessData reads: number, source, description.
        Variant error = Variant::ArrayOf({Variant(number), Variant(source), Variant(description)});
        m_context->MonitorEventPost(ToId(MonitorEvent::Error), error);
    });
}

void Monitor::Initialize(std::shared_ptr<HostContext> context)
{
    m_context = std::move(context);
}

void Monitor::ProcessEvent(int16_t id, const Variant &data)
{
    // Local copies keep every handler alive through its call, even if a handler's work reaches
    // back into Terminate.
    auto report = m_report;
    auto graphic = m_graphic;
    auto feature = m_feature;
    switch (static_cast<MonitorEvent>(id)) {
    case MonitorEvent::Clear:
    case MonitorEvent::Feature:
        // Each call has its own Contained, so a graphic failure still lets the feature handler
        // run.
        if (graphic)
            Contained("Monitor.ProcessEvent", [&] { graphic->ProcessEvent(id, data); });
        if (feature)
            Contained("Monitor.ProcessEvent", [&] { feature->ProcessEvent(id, data); });
        break;
    case MonitorEvent::Run:
        if (report)
            Contained("Monitor.ProcessEvent", [&] { report->ProcessAgentEvent(data); });
        if (graphic)
            Contained("Monitor.ProcessEvent", [&] { graphic->ProcessEvent(id, data); });
        if (feature)
            Contained("Monitor.ProcessEvent", [&] { feature->ProcessEvent(id, data); });
        break;
    case MonitorEvent::Position:
        if (auto position = m_position)
            Contained("Monitor.ProcessEvent", [&] { position->ProcessData(data.ToString()); });
        break;
    case MonitorEvent::Tip:
        if (auto tip = m_tip)
            Contained("Monitor.ProcessEvent", [&] { tip->ProcessData(data); });
        break;
    case MonitorEvent::RefFrame:
        if (auto refFrame = m_refFrame)
            Contained("Monitor.ProcessEvent", [&] { refFrame->ProcessData(data); });
        break;
    case MonitorEvent::Error:
        if (auto error = m_error)
            Contained("Monitor.ProcessEvent", [&] { error->ProcessData(data); });
        break;
    case MonitorEvent::ReportLine:
        if (report)
            Contained("Monitor.ProcessEvent", [&] { report->ProcessReportEvent(data); });
        break;
    case MonitorEvent::TempComp:
        if (report)
            Contained("Monitor.ProcessEvent", [&] { report->ProcessTempCompEvent(data); });
        break;
    case MonitorEvent::WorkPlane:
        if (auto plane = m_plane)
            Contained("Monitor.ProcessEvent", [&] { plane->ProcessData(data.At(0).ToInteger()); });
        break;
    case MonitorEvent::Geometry:
    case MonitorEvent::ItemList:
    case MonitorEvent::Transformation:
        if (graphic)
            Contained("Monitor.ProcessEvent", [&] { graphic->ProcessEvent(id, data); });
        break;
    // None of these ids reach a handler, even those AttachmentList attaches for.
    case MonitorEvent::HostShown:
    case MonitorEvent::Unrouted10:
    case MonitorEvent::Unrouted13:
    case MonitorEvent::ReportLog:
    case MonitorEvent::Unrouted16:
    case MonitorEvent::Unrouted19:
    case MonitorEvent::Unrouted20:
        break;
    default:
        // Ids no event uses are not routed either.
        break;
    }
}

void Monitor::Terminate()
{
    // Resetting drops only the monitor's references; a ProcessEvent in progress keeps its own
    // copies until it returns.
    m_report.reset();
    m_graphic.reset();
    m_position.reset();
    m_plane.reset();
    m_tip.reset();
    m_error.reset();
    m_refFrame.reset();
    m_feature.reset();
    // Without the context, SignalError does nothing from here on.
    m_context.reset();
}

void Monitor::SetReportHandler(std::shared_ptr<ReportEvents> handler)
{
    // Passing nullptr unsets the handler; its events are then skipped.
    m_report = std::move(handler);
}

void Monitor::SetGraphicsHandler(std::shared_ptr<GraphicEvents> handler)
{
    m_graphic = std::move(handler);
}

void Monitor::SetFeatureHandler(std::shared_ptr<FeatureEvents> handler)
{
    m_feature = std::move(handler);
}

void Monitor::SetErrorHandler(std::shared_ptr<ErrorEvents> handler)
{
    m_error = std::move(handler);
}

void Monitor::SetActiveTipHandler(std::shared_ptr<TipEvents> handler)
{
    m_tip = std::move(handler);
}

void Monitor::SetXYZHandler(std::shared_ptr<PositionEvents> handler)
{
    m_position = std::move(handler);
}

void Monitor::SetActiveRefFrameHandler(std::shared_ptr<RefFrameEvents> handler)
{
    m_refFrame = std::move(handler);
}

void Monitor::SetActivePlaneHandler(std::shared_ptr<PlaneEvents> handler)
{
    m_plane = std::move(handler);
}

void RegisterMonitorComponent()
{
    // Each create request gets a new Monitor with no handlers and no context.
    ComponentRegistry::Instance().Register(Monitor::kProgId,
                                           [] { return std::make_shared<Monitor>(); });
}

} // namespace korvel
