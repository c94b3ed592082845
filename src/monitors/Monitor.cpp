#include "monitors/Monitor.h"

#include "automation/ComponentRegistry.h"

namespace korvel {

namespace {

// Runs one handler call; a failure of any kind stays here.
template<typename Call>
void Guarded(Call &&call)
{
    try {
        call();
    } catch (...) {
    }
}

} // namespace

Variant Monitor::AttachmentList()
{
    static const int16_t ids[]
        = {2, 11, 12, 4, 15, 6, 9, 10, 7, 13, 14, 16, 17, 18, 19, 20, 21, 1, 5};
    Variant list = Variant::MakeArray(22);
    for (size_t i = 0; i < std::size(ids); ++i)
        list.At(i) = Variant(ids[i]);
    return list;
}

void Monitor::ProcessMessage(int16_t id, const Variant &data)
{
    if (auto graphic = m_graphic)
        Guarded([&] { graphic->ProcessMessage(id, data); });
}

void Monitor::SignalError(int16_t number, const std::string &source, const std::string &description)
{
    Guarded([&] {
        if (!m_context)
            return;
        Variant error = Variant::ArrayOf({Variant(number), Variant(source), Variant(description)});
        m_context->MonitorEventPost(9, error);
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
    switch (id) {
    case 1:
    case 5:
        if (graphic)
            Guarded([&] { graphic->ProcessEvent(id, data); });
        if (feature)
            Guarded([&] { feature->ProcessEvent(id, data); });
        break;
    case 2:
        if (report)
            Guarded([&] { report->ProcessAgentEvent(data); });
        if (graphic)
            Guarded([&] { graphic->ProcessEvent(id, data); });
        if (feature)
            Guarded([&] { feature->ProcessEvent(id, data); });
        break;
    case 4:
        if (auto position = m_position)
            Guarded([&] { position->ProcessData(data.ToString()); });
        break;
    case 6:
        if (auto tip = m_tip)
            Guarded([&] { tip->ProcessData(data); });
        break;
    case 7:
        if (auto refFrame = m_refFrame)
            Guarded([&] { refFrame->ProcessData(data); });
        break;
    case 9:
        if (auto error = m_error)
            Guarded([&] { error->ProcessData(data); });
        break;
    case 11:
        if (report)
            Guarded([&] { report->ProcessReportEvent(data); });
        break;
    case 12:
        if (report)
            Guarded([&] { report->ProcessTempCompEvent(data); });
        break;
    case 15:
        if (auto plane = m_plane)
            Guarded([&] { plane->ProcessData(data.At(0).ToInteger()); });
        break;
    case 17:
    case 18:
    case 21:
        if (graphic)
            Guarded([&] { graphic->ProcessEvent(id, data); });
        break;
    default:
        // 8, 10, 13, 14, 16, 19, 20 and unknown ids are not routed.
        break;
    }
}

void Monitor::Terminate()
{
    m_report.reset();
    m_graphic.reset();
    m_position.reset();
    m_plane.reset();
    m_tip.reset();
    m_error.reset();
    m_refFrame.reset();
    m_feature.reset();
    m_context.reset();
}

void Monitor::SetReportHandler(std::shared_ptr<ReportEvents> handler)
{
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
    ComponentRegistry::Instance().Register(Monitor::kProgId,
                                           [] { return std::make_shared<Monitor>(); });
}

} // namespace korvel
