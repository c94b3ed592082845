#pragma once

#include "automation/HostContext.h"
#include "monitors/MonitorHandlers.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// The one monitor the teach server attaches to the host. It does no work of its own: each event
// goes, by its id, to the handler or handlers that feed the matching display (MonitorHandlers.h
// lists the entry points). Nothing raised by a handler ever reaches the host.
class Monitor : public MonitorObject
{
public:
    // The ProgID under which hosts create the monitor.
    static constexpr const char *kProgId = "KorvelTeacher.Monitor";

    // The ids the main window attaches for, in attachment order: a 22-element array whose
    // elements 19 to 21 are empty.
    static Variant AttachmentList();

    // Passes a host message to the graphic handler's ProcessMessage; nothing else gets messages.
    void ProcessMessage(int16_t id, const Variant &data) override;
    // Posts event 9 (number, source, description) through the host; failures are ignored.
    void SignalError(int16_t number, const std::string &source, const std::string &description);
    // Keeps the host context (used only by SignalError).
    void Initialize(std::shared_ptr<HostContext> context);
    // Routes the event to its handlers, skipping handlers not set and ignoring their failures.
    void ProcessEvent(int16_t id, const Variant &data) override;
    // Releases every handler and the host context; afterwards no handler receives anything.
    void Terminate();

    void SetReportHandler(std::shared_ptr<ReportEvents> handler);
    void SetGraphicsHandler(std::shared_ptr<GraphicEvents> handler);
    void SetFeatureHandler(std::shared_ptr<FeatureEvents> handler);
    void SetErrorHandler(std::shared_ptr<ErrorEvents> handler);
    void SetActiveTipHandler(std::shared_ptr<TipEvents> handler);
    void SetXYZHandler(std::shared_ptr<PositionEvents> handler);
    void SetActiveRefFrameHandler(std::shared_ptr<RefFrameEvents> handler);
    void SetActivePlaneHandler(std::shared_ptr<PlaneEvents> handler);

private:
    std::shared_ptr<HostContext> m_context;
    std::shared_ptr<ReportEvents> m_report;
    std::shared_ptr<GraphicEvents> m_graphic;
    std::shared_ptr<PositionEvents> m_position;
    std::shared_ptr<PlaneEvents> m_plane;
    std::shared_ptr<TipEvents> m_tip;
    std::shared_ptr<ErrorEvents> m_error;
    std::shared_ptr<RefFrameEvents> m_refFrame;
    std::shared_ptr<FeatureEvents> m_feature;
};

// Registers Monitor as a creatable class under Monitor::kProgId in the component registry
// (the program's start-up calls it beside RegisterServerComponents).
void RegisterMonitorComponent();

} // namespace korvel
