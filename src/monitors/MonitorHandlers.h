#pragma once

// The entry points through which Monitor reaches its eight handlers.
//
// Monitor (Monitor.h) routes every monitor event by its id to one or more handlers. It keeps one
// counted reference per handler through the interfaces below, so a handler class derives from
// its interface and implements the entry points; nothing else of the handler is seen here.
//
//   handler class           interface        entry points the monitor calls
//   ReportHandler           ReportEvents     ProcessAgentEvent(data)    event 2
//                                            ProcessReportEvent(data)   event 11
//                                            ProcessTempCompEvent(data) event 12
//   GraphicHandler          GraphicEvents    ProcessEvent(id, data)     events 1, 2, 5, 17, 18, 21
//                                            ProcessMessage(id, data)   every host message
//   XYZHandler              PositionEvents   ProcessData(text)          event 4, the data as text
//   ActivePlaneHandler      PlaneEvents      ProcessData(plane)         event 15, element (0) as a
//                                                                       16-bit integer
//   ActiveTipHandler        TipEvents        ProcessData(data)          event 6
//   ErrorHandler            ErrorEvents      ProcessData(data)          event 9
//   ActiveRefFrameHandler   RefFrameEvents   ProcessData(data)          event 7
//   FeatureHandler          FeatureEvents    ProcessEvent(id, data)     events 1, 2, 5
//                                            ProcessMessage(id, data)   (not called by the monitor)
//
// "data" is the event's data array unchanged. An entry point may throw (NumberedError or any
// other exception): the monitor ignores the failure and goes on with the next handler of the id.
// Handlers keep their own Initialize/Terminate; the main window calls those, not the monitor.

#include "automation/Variant.h"

#include <cstdint>
#include <string>

namespace korvel {

class ReportEvents : public virtual AutomationObject
{
public:
    // Monitor event 2: start (kind 0), end (1) and abort (2) of a run.
    virtual void ProcessAgentEvent(const Variant &data) = 0;
    // Monitor event 11: one report input line in element (0).
    virtual void ProcessReportEvent(const Variant &data) = 0;
    // Monitor event 12: one temperature compensation text in element (0).
    virtual void ProcessTempCompEvent(const Variant &data) = 0;
};

class GraphicEvents : public virtual AutomationObject
{
public:
    virtual void ProcessEvent(int16_t id, const Variant &data) = 0;
    virtual void ProcessMessage(int16_t id, const Variant &data) = 0;
};

class FeatureEvents : public virtual AutomationObject
{
public:
    virtual void ProcessEvent(int16_t id, const Variant &data) = 0;
    virtual void ProcessMessage(int16_t id, const Variant &data) = 0;
};

class PositionEvents : public virtual AutomationObject
{
public:
    // The position readout text of event 4.
    virtual void ProcessData(const std::string &text) = 0;
};

class PlaneEvents : public virtual AutomationObject
{
public:
    // The working plane number of event 15 (2 XY, 3 YZ, 4 ZX).
    virtual void ProcessData(int16_t plane) = 0;
};

class TipEvents : public virtual AutomationObject
{
public:
    virtual void ProcessData(const Variant &data) = 0;
};

class ErrorEvents : public virtual AutomationObject
{
public:
    virtual void ProcessData(const Variant &data) = 0;
};

class RefFrameEvents : public virtual AutomationObject
{
public:
    virtual void ProcessData(const Variant &data) = 0;
};

} // namespace korvel
