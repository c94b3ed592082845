#pragma once

#include "results/ResultsRecord.h"
#include "results/ResultsStore.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvel::results {

// The characteristic of an "R|feature|name|nominal|measured|lower|upper" line, evaluated:
// tolerances are signed offsets from the nominal, a value on a limit is in tolerance, a line
// without tolerances has none. seq is left 0.
CharacteristicResult ParseResultLine(const std::string &line, std::string *feature = nullptr);

// Turns the report input lines of runs into writes to a results store: the header ("!I",
// "!V MN/LN/PI/PG/UN", "!V DL i"/"!V DV i"), the start "!S", feature blocks "F|name|type",
// results "R|feature|characteristic|nominal|measured|lower|upper", the end "!T" and the abort
// "!A". A run is stored as it starts; each feature's characteristics are written when the
// feature ends (the next feature, the run's end) or at a FeatureBoundary, the moment the
// producer has nothing more for now. A run that never ends stays "running": not complete.
// Writes that fail are kept in order and tried again with the next write.
class ResultsRecorder
{
public:
    using Clock = std::function<std::string()>; // the current UTC time as UtcNow writes it

    explicit ResultsRecorder(std::shared_ptr<ResultsSink> sink, Clock clock = UtcNow);
    ~ResultsRecorder();

    // One report input line, as the report engine gets it.
    void Take(const std::string &line);
    // Writes what the open feature has gathered so far.
    void FeatureBoundary();

    bool RunOpen() const { return m_runOpen; }
    const std::string &RunUid() const { return m_header.uid; }
    // Writes not yet kept (the store refused them; they are tried again).
    size_t Unsent() const { return m_unsent.size(); }
    // Why the last write failed ("" after a write that succeeded).
    const std::string &LastError() const { return m_lastError; }

private:
    void StartRun();
    void EndRun(RunOutcome outcome);
    void OpenFeature(const std::string &name, int typeCode);
    void Send(ResultsOp op);

    std::shared_ptr<ResultsSink> m_sink;
    Clock m_clock;
    RunHeader m_header;
    bool m_runOpen = false;
    bool m_featureOpen = false;
    FeatureResult m_feature; // its characteristics not yet written
    int m_featureCount = 0;
    int m_characteristicCount = 0; // within the open feature
    std::deque<ResultsOp> m_unsent;
    std::string m_lastError;
};

} // namespace korvel::results
