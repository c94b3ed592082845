#pragma once

#include "results/ResultsLocation.h"
#include "results/ResultsRecorder.h"

#include <memory>
#include <string>

namespace korvel::results {

// The results of the runs a report handler sees: every report input line it sends to its
// engine comes here too. The configured store (ConfiguredLocation) is looked up at each new
// report ("!I") and opened when it changed; nothing is kept while none is configured. Never
// throws: a store that cannot be opened or written is noted in the trace log, and the report
// goes on.
class ReportResults
{
public:
    ReportResults();
    ~ReportResults();

    void Take(const std::string &line);
    // The report's deferred step: the features reported so far are complete.
    void FeatureBoundary();
    // Where results go now ("" when nowhere); without a password.
    std::string Shown() const { return m_recorder ? m_location.Shown() : std::string(); }

private:
    void Reopen();
    void Trace(const std::string &what);

    ResultsLocation m_location;
    std::shared_ptr<ResultsSink> m_sink;
    std::unique_ptr<ResultsRecorder> m_recorder;
    std::string m_lastTraced;
};

} // namespace korvel::results
