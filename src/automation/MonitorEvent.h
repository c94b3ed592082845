#pragma once

// The ids of monitor events: what the host broadcasts to attached monitors and what the teach
// server and the simulated workstation post (HostContext::MonitorEventPost). The host carries
// an id as a 16-bit integer; an id that is not listed here is passed along and ignored.
//
// Keep MonitorEvent and kMonitorEvents in MonitorEvent.cpp in the same order (grep ORDER ME).

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel {

// ORDER ME
enum class MonitorEvent : int16_t {
    Clear = 1, // (0) kind; kind 3 (ClearKind::All) clears the part display and the feature list
    Run = 2, // (0) RunKind; Start also (1) program name and (2) information file
    Position = 4, // the position readout text (a single string, not an array)
    Feature = 5, // (0) FeatureEventKind; (1) feature name; Added also (2) feature type code
    Tip = 6, // (0) kind (0 tip set, 1, 3, 4 tip selected, 2 nothing), (1) name
    RefFrame = 7, // (0) kind, (1) reference frame number
    HostShown = 8, // (0) = 4: the host shell is shown; posted by Teacher, never attached
    Error = 9, // (0) number, (1) source, (2) description
    Unrouted10 = 10, // attached for, not routed
    ReportLine = 11, // (0) one report input line
    TempComp = 12, // (0) temperature compensation text
    Unrouted13 = 13, // attached for, not routed
    ReportLog = 14, // (0) log kind (0 "!LO", 1 "!LC", 2 "!LE"), (1) text; posted by the report
                    // handler, attached for, not routed
    WorkPlane = 15, // (0) working plane number (2 XY, 3 YZ, 4 ZX)
    Unrouted16 = 16, // attached for, not routed
    Geometry = 17, // a geometry record (automation/GeometryRecord.h)
    ItemList = 18, // (0) sub-kind (kItemListKind), (1) count n, (2) .. (n + 1) items
    Unrouted19 = 19, // attached for, not routed
    Unrouted20 = 20, // attached for, not routed
    Transformation = 21, // (0) .. (2) translation, (3) .. (11) rotation matrix row by row
};

// Element (0) of a Run event.
enum class RunKind : int16_t {
    Start = 0, // a new report begins, the part display and the feature list are cleared
    End = 1,
    Abort = 2,
};

// Element (0) of a Feature event.
enum class FeatureEventKind : int16_t {
    Added = 0, // (1) name, (2) type code
    Removed = 1, // (1) name
    AllRemoved = 2,
};

// Element (0) of a Clear event that clears the part display and the feature list.
constexpr int16_t kClearAllKind = 3;
// Element (0) of an ItemList event whose items go to the part display as one list.
constexpr int16_t kItemListKind = 106;
// Element (0) of the HostShown event.
constexpr int16_t kHostShownKind = 4;

constexpr int16_t ToId(MonitorEvent event)
{
    return static_cast<int16_t>(event);
}

constexpr int16_t ToId(RunKind kind)
{
    return static_cast<int16_t>(kind);
}

constexpr int16_t ToId(FeatureEventKind kind)
{
    return static_cast<int16_t>(kind);
}

struct MonitorEventInfo
{
    MonitorEvent id;
    const char *name;
};

// ORDER ME: every monitor event in ascending id order, with its name.
inline constexpr std::array<MonitorEventInfo, 20> kMonitorEvents = {{
    {MonitorEvent::Clear, "Clear"},
    {MonitorEvent::Run, "Run"},
    {MonitorEvent::Position, "Position"},
    {MonitorEvent::Feature, "Feature"},
    {MonitorEvent::Tip, "Tip"},
    {MonitorEvent::RefFrame, "RefFrame"},
    {MonitorEvent::HostShown, "HostShown"},
    {MonitorEvent::Error, "Error"},
    {MonitorEvent::Unrouted10, "Unrouted10"},
    {MonitorEvent::ReportLine, "ReportLine"},
    {MonitorEvent::TempComp, "TempComp"},
    {MonitorEvent::Unrouted13, "Unrouted13"},
    {MonitorEvent::ReportLog, "ReportLog"},
    {MonitorEvent::WorkPlane, "WorkPlane"},
    {MonitorEvent::Unrouted16, "Unrouted16"},
    {MonitorEvent::Geometry, "Geometry"},
    {MonitorEvent::ItemList, "ItemList"},
    {MonitorEvent::Unrouted19, "Unrouted19"},
    {MonitorEvent::Unrouted20, "Unrouted20"},
    {MonitorEvent::Transformation, "Transformation"},
}};

namespace detail {
constexpr bool MonitorEventsInOrder()
{
    for (std::size_t i = 1; i < kMonitorEvents.size(); ++i) {
        if (ToId(kMonitorEvents[i].id) <= ToId(kMonitorEvents[i - 1].id))
            return false;
    }
    return ToId(kMonitorEvents.front().id) == 1 && ToId(kMonitorEvents.back().id) == 21;
}
} // namespace detail
static_assert(detail::MonitorEventsInOrder(),
              "kMonitorEvents in the order of MonitorEvent (ORDER ME)");

// The name of the event ("Geometry"); "" for an id that is not listed.
const char *MonitorEventName(int16_t id);

} // namespace korvel
