/*
 * Maps an event id to its name by scanning kMonitorEvents; an unlisted id gives "".
 */
#include "automation/MonitorEvent.h"

namespace korvel {

const char *MonitorEventName(int16_t id)
{
    for (const MonitorEventInfo &info : kMonitorEvents) {
        if (ToId(info.id) == id)
            return info.name;
    }
    return "";
}

} // namespace korvel
