/*
 * Turns report input lines into ResultsOp writes to a sink, building one run header, one open
 * feature and a queue of unsent writes as lines arrive. Take reads the leading code of each line:
 * "!" lines fill the header and open or close the run, while "F|" and "R|" lines fill the open
 * feature through ParseResultLine. OpenFeature and EndRun call FeatureBoundary first, so gathered
 * characteristics are queued before the feature or run changes. Send queues every op that carries
 * a uid and writes the queue front first, stopping at the first failure so later writes wait
 * behind it until the next Send.
 */
#include "results/ResultsRecorder.h"

#include "automation/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace korvel::results {

namespace {

// Splits on '|' and trims blanks from each field; n bars give n+1 fields, so "R|a||b" gives "R",
// "a", "", "b".
std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        fields.emplace_back(TrimBlanks(std::string_view(line).substr(
            start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

// A field past the end reads as empty, so short lines parse without a bounds check.
std::string FieldAt(const std::vector<std::string> &fields, size_t index)
{
    return index < fields.size() ? fields[index] : std::string();
}

// For example 0.0500000000000007 at 2 decimals becomes round(5.00000000000007) / 100 = 0.05.
double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

// Field 0 holds the "R" tag, so the feature is field 1 and the characteristic name field 2.
CharacteristicResult ParseResultLine(const std::string &line, std::string *feature)
{
    const std::vector<std::string> fields = Fields(line);
    if (feature)
        *feature = FieldAt(fields, 1);
    CharacteristicResult c;
    c.name = FieldAt(fields, 2);
    int nominalDecimals = 0, measuredDecimals = 0, lowerDecimals = 0, upperDecimals = 0;
    c.nominal = ParseFixedNumber(FieldAt(fields, 3), &nominalDecimals);
    c.measured = ParseFixedNumber(FieldAt(fields, 4), &measuredDecimals);
    c.lower = ParseFixedNumber(FieldAt(fields, 5), &lowerDecimals);
    c.upper = ParseFixedNumber(FieldAt(fields, 6), &upperDecimals);
    // The stored decimals follow nominal and measured only; tolerance decimals affect the
    // comparison alone.
    c.decimals = std::max(nominalDecimals, measuredDecimals);
    // Without both nominal and measured there is no deviation and the status stays None.
    if (!c.nominal || !c.measured)
        return c;
    // Compared at the precision of the texts: a value on the limit is in tolerance.
    const int precision = std::max({c.decimals, lowerDecimals, upperDecimals});
    // Rounding removes binary noise: nominal 10.00, measured 10.05, upper 0.05 gives a raw
    // difference slightly above 0.05, which rounds to 0.05 and is in tolerance.
    const double deviation = Rounded(*c.measured - *c.nominal, precision);
    c.deviation = deviation;
    // A single given limit is checked on its side only.
    if (!c.lower && !c.upper)
        return c;
    // At precision 2 the slack is 1e-11, far below one displayed unit, absorbing only what
    // rounding leaves.
    const double slack = 1e-9 * std::pow(10.0, -precision);
    const bool out
        = (c.upper && deviation > *c.upper + slack) || (c.lower && deviation < *c.lower - slack);
    c.status = out ? ToleranceStatus::Out : ToleranceStatus::In;
    return c;
}

ResultsRecorder::ResultsRecorder(std::shared_ptr<ResultsSink> sink, Clock clock)
    : m_sink(std::move(sink))
    , m_clock(std::move(clock))
{
}

ResultsRecorder::~ResultsRecorder() = default;

void ResultsRecorder::Take(const std::string &line)
{
    // Lines starting with '!' are control lines and end here; none of them is read as data.
    if (line.size() >= 2 && line[0] == '!') {
        const std::string code = UpperAscii(std::string_view(line).substr(0, 2));
        if (code == "!I") {
            // The aborted run is ended before the header is cleared, because EndRun still needs
            // its uid.
            if (m_runOpen)
                EndRun(RunOutcome::Aborted); // a run that never ended keeps its results
            m_header = {};
        } else if (code == "!V" && line.size() >= 5) {
            const std::string key = UpperAscii(std::string_view(line).substr(3, 2));
            const std::string value = line.size() > 6 ? line.substr(6) : std::string();
            if (key == "MN")
                m_header.machine = value;
            else if (key == "LN")
                m_header.library = value;
            else if (key == "PI")
                m_header.serial = value;
            else if (key == "PG")
                m_header.program = value;
            else if (key == "UN")
                m_header.operatorName = value;
            else if ((key == "DL" || key == "DV") && !value.empty() && value[0] >= '0'
                     && value[0] <= '9') {
                // Only one digit is read: "3 Part" gives index 3 and text "Part".
                const int index = value[0] - '0';
                const std::string text = value.size() > 2 ? value.substr(2) : std::string();
                RunLabel *slot = nullptr;
                for (RunLabel &label : m_header.labels)
                    if (label.index == index)
                        slot = &label;
                // A DL and a DV with the same index fill the same label, whichever arrives first.
                if (!slot) {
                    m_header.labels.push_back({index, {}, {}});
                    slot = &m_header.labels.back();
                }
                (key == "DL" ? slot->label : slot->value) = text;
            }
        } else if (code == "!S") {
            // The header is cleared only by "!I", so an "!S" after "!T" without one starts a new
            // run with the old header and a new uid.
            if (!m_runOpen)
                StartRun();
        } else if (code == "!T") {
            if (m_runOpen)
                EndRun(RunOutcome::Complete);
        } else if (code == "!A") {
            if (m_runOpen)
                EndRun(RunOutcome::Aborted);
        }
        return;
    }
    // Data lines outside a run are dropped.
    if (!m_runOpen)
        return;
    if (line.size() < 2 || line[1] != '|')
        return;
    if (line[0] == 'F') {
        const std::vector<std::string> fields = Fields(line);
        int code = -1;
        const std::string text = FieldAt(fields, 2);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
        // Any text that is not wholly an integer, such as "12x", gives type -1.
        if (error != std::errc() || end != text.data() + text.size())
            code = -1;
        OpenFeature(FieldAt(fields, 1), code);
        return;
    }
    if (line[0] != 'R')
        return;
    std::string feature;
    CharacteristicResult c = ParseResultLine(line, &feature);
    // An empty feature field keeps the open feature; a different name, or no open feature, opens
    // one with type -1.
    if (!m_featureOpen || (!feature.empty() && feature != m_feature.name))
        OpenFeature(feature, -1);
    // The counter is not reset by FeatureBoundary, so characteristics sent in later flushes of one
    // feature get new seqs.
    c.seq = m_characteristicCount++;
    m_feature.characteristics.push_back(std::move(c));
}

void ResultsRecorder::FeatureBoundary()
{
    // Even with nothing to write, waiting ops are retried, so a periodic call drains the queue
    // once the store accepts writes again.
    if (!m_runOpen || !m_featureOpen || m_feature.characteristics.empty()) {
        if (!m_unsent.empty())
            Send({}); // try again what is waiting
        return;
    }
    ResultsOp op;
    op.kind = ResultsOp::Kind::AddFeature;
    op.header.uid = m_header.uid;
    // Only the characteristics are cleared; seq and name stay, so a later flush of the same
    // feature repeats its feature row, which the store ignores.
    op.feature = m_feature;
    m_feature.characteristics.clear();
    Send(std::move(op));
}

void ResultsRecorder::StartRun()
{
    m_header.uid = NewRunUid();
    m_header.started = m_clock();
    if (m_header.program.empty())
        m_header.program = "?";
    // Labels without a value (or values without a label) are kept as they came.
    m_runOpen = true;
    m_featureOpen = false;
    m_feature = {};
    // Feature seqs start from 0 in each run.
    m_featureCount = 0;
    ResultsOp op;
    op.kind = ResultsOp::Kind::BeginRun;
    op.header = m_header;
    Send(std::move(op));
}

void ResultsRecorder::EndRun(RunOutcome outcome)
{
    // Flushing first queues the last characteristics ahead of the EndRun op.
    FeatureBoundary();
    ResultsOp op;
    op.kind = ResultsOp::Kind::EndRun;
    op.header.uid = m_header.uid;
    op.ended = m_clock();
    op.outcome = outcome;
    // The uid is kept, so RunUid still names the run that just ended.
    m_runOpen = false;
    m_featureOpen = false;
    Send(std::move(op));
}

void ResultsRecorder::OpenFeature(const std::string &name, int typeCode)
{
    // Writes the previous feature before m_feature is replaced.
    FeatureBoundary();
    m_featureOpen = true;
    m_feature = {};
    m_feature.seq = m_featureCount++;
    m_feature.name = name;
    m_feature.typeCode = typeCode;
    m_characteristicCount = 0;
}

void ResultsRecorder::Send(ResultsOp op)
{
    // An op with an empty uid is not queued, which lets Send({}) only retry.
    if (!op.header.uid.empty())
        m_unsent.push_back(std::move(op));
    // Without a sink, ops stay queued.
    if (!m_sink)
        return;
    while (!m_unsent.empty()) {
        try {
            // The front op is removed only after it is written, so a failing one blocks those
            // behind it and keeps their order.
            m_sink->Write(m_unsent.front());
        } catch (const std::exception &error) {
            m_lastError = error.what();
            return;
        }
        m_unsent.pop_front();
        m_lastError.clear();
    }
}

} // namespace korvel::results
