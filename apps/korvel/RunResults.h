#pragma once

#include "results/ResultsRecorder.h"

#include <memory>
#include <string>

namespace korvel::cli {

// The results of one `korvel run`: its report lines go to the results store given by
// --results (or the configured one) as the teach window's would.
class RunResults
{
public:
    // location: --results (empty: the configured store; nowhere when none is configured).
    // Null (with the reason in error) when the store cannot be opened; null and no error when
    // there is none.
    static std::unique_ptr<RunResults> Start(const std::string &location,
                                             const std::string &infoFile,
                                             const std::string &programName, std::string &error);
    ~RunResults();

    // One report line of the controller (monitor event 11).
    void Line(const std::string &line);
    // A command batch has been executed: the features it reported are complete.
    void BatchDone();
    // The run ended (aborted: by a run-time error); what could not be sent is said on
    // standard error.
    void End(bool aborted);

private:
    RunResults() = default;

    std::shared_ptr<results::ResultsSink> m_sink;
    std::unique_ptr<results::ResultsRecorder> m_recorder;
    std::string m_shown;
};

} // namespace korvel::cli
