/*
 * Test doubles for the sim tests: a monitor that stores every event and message it is given, and a
 * task agent that logs every call the host makes on it. Both keep their records in public fields,
 * so a test can read them after pumping the event loop. Nothing is ever cleared, so tests compare
 * counts or look at the last entry.
 */
#pragma once

#include "automation/HostContext.h"
#include "support/EventPump.h"

#include <functional>
#include <string>
#include <vector>

namespace korvel::sim::test {

using korvel::test::PumpUntil;
using korvel::test::Settle;

// A monitor that records what it receives.
class RecordingMonitor : public MonitorObject
{
public:
    struct Event
    {
        int16_t id;
        Variant data;
    };
    // The event is stored before onEvent runs, so a callback that reads events already sees this
    // one.
    void ProcessEvent(int16_t id, const Variant &data) override
    {
        events.push_back({id, data});
        if (onEvent)
            onEvent(id, data);
    }
    void ProcessMessage(int16_t id, const Variant &data) override
    {
        messages.push_back({id, data});
    }

    // Returns copies in arrival order; an id that never arrived gives an empty vector.
    std::vector<Event> Of(int16_t id) const
    {
        std::vector<Event> found;
        for (const Event &event : events)
            if (event.id == id)
                found.push_back(event);
        return found;
    }
    // The texts of the report line events (id 11).
    std::vector<std::string> ReportLines() const
    {
        std::vector<std::string> lines;
        for (const Event &event : Of(11))
            lines.push_back(event.data.At(0).ToString());
        return lines;
    }

    std::vector<Event> events;
    std::vector<Event> messages;
    std::function<void(int16_t, const Variant &)> onEvent;
};

// A task agent that records every call the host makes on it: the teacher's side of the
// protocol, without the teacher.
class RecordingAgent : public TaskAgent
{
public:
    // The context is kept so a test can post commands through it, and SimWindowTest's SetUp pumps
    // until this field is set. Always reports success.
    bool Initialize(std::shared_ptr<AgentContext> agentContext, const std::string &line) override
    {
        context = std::move(agentContext);
        commandLine = line;
        calls.push_back("Initialize");
        return true;
    }
    // completed holds only the ids, so a test can look for the id that CommandPost returned; calls
    // keeps their order among the other callbacks.
    void CommandComplete(int32_t commandId) override
    {
        completed.push_back(commandId);
        calls.push_back("CommandComplete " + std::to_string(commandId));
    }
    void Terminate() override { calls.push_back("Terminate"); }
    void PostDisable() override { calls.push_back("PostDisable"); }
    void PostEnable() override { calls.push_back("PostEnable"); }

    std::shared_ptr<AgentContext> context;
    std::string commandLine;
    std::vector<std::string> calls;
    std::vector<int32_t> completed;
};

} // namespace korvel::sim::test
