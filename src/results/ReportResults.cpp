#include "results/ReportResults.h"

#include "automation/TextUtil.h"
#include "services/Trace.h"

namespace korvel::results {

ReportResults::ReportResults() = default;
ReportResults::~ReportResults() = default;

void ReportResults::Trace(const std::string &what)
{
    // Once per distinct failure: a store that is away does not fill the log line by line.
    const std::string line = "Results: " + RedactPassword(what);
    if (line == m_lastTraced)
        return;
    m_lastTraced = line;
    WriteTrace(line);
}

void ReportResults::Reopen()
{
    const ResultsLocation location = ConfiguredLocation();
    if (m_recorder && location.kind == m_location.kind && location.target == m_location.target)
        return;
    m_recorder.reset();
    m_sink.reset();
    m_location = location;
    if (location.kind == ResultsLocation::Kind::None)
        return;
    try {
        m_sink = OpenWriter(location);
        m_recorder = std::make_unique<ResultsRecorder>(m_sink);
    } catch (const std::exception &error) {
        Trace(error.what());
    }
}

void ReportResults::Take(const std::string &line)
{
    try {
        if (line.size() >= 2 && line[0] == '!' && UpperAscii(line[1]) == 'I') {
            // A run still open ends as aborted in the store it began in.
            if (m_recorder && m_recorder->RunOpen())
                m_recorder->Take(line);
            Reopen();
        }
        if (!m_recorder)
            return;
        m_recorder->Take(line);
        if (!m_recorder->LastError().empty())
            Trace(m_recorder->LastError());
    } catch (const std::exception &error) {
        Trace(error.what());
    }
}

void ReportResults::FeatureBoundary()
{
    if (!m_recorder)
        return;
    try {
        m_recorder->FeatureBoundary();
        if (!m_recorder->LastError().empty())
            Trace(m_recorder->LastError());
    } catch (const std::exception &error) {
        Trace(error.what());
    }
}

} // namespace korvel::results
