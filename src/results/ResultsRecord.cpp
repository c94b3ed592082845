#include "results/ResultsRecord.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace korvel::results {

const char *OutcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Complete:
        return "complete";
    case RunOutcome::Aborted:
        return "aborted";
    case RunOutcome::Running:
        break;
    }
    return "running";
}

RunOutcome OutcomeFromName(const std::string &name)
{
    if (name == "complete")
        return RunOutcome::Complete;
    if (name == "aborted")
        return RunOutcome::Aborted;
    return RunOutcome::Running;
}

const char *StatusName(ToleranceStatus status)
{
    switch (status) {
    case ToleranceStatus::In:
        return "OK";
    case ToleranceStatus::Out:
        return "OUT";
    case ToleranceStatus::None:
        break;
    }
    return "";
}

ToleranceStatus StatusFromName(const std::string &name)
{
    if (name == "OK")
        return ToleranceStatus::In;
    if (name == "OUT")
        return ToleranceStatus::Out;
    return ToleranceStatus::None;
}

namespace {

// Fields as "length:text"; a missing number as "-".
class Writer
{
public:
    void Text(const std::string &text) { m_out += std::to_string(text.size()) + ":" + text; }
    void Integer(int64_t value) { Text(std::to_string(value)); }
    void Number(const std::optional<double> &value)
    {
        if (!value) {
            Text("-");
            return;
        }
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", *value);
        Text(buffer);
    }
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

class Reader
{
public:
    explicit Reader(const std::string &in)
        : m_in(in)
    {
    }
    bool Text(std::string &text)
    {
        const size_t colon = m_in.find(':', m_at);
        if (colon == std::string::npos || colon == m_at || colon - m_at > 12)
            return false;
        size_t length = 0;
        for (size_t i = m_at; i < colon; ++i) {
            if (m_in[i] < '0' || m_in[i] > '9')
                return false;
            length = length * 10 + size_t(m_in[i] - '0');
        }
        if (length > m_in.size() - colon - 1)
            return false;
        text = m_in.substr(colon + 1, length);
        m_at = colon + 1 + length;
        return true;
    }
    bool Integer(int64_t &value)
    {
        std::string text;
        if (!Text(text) || text.empty())
            return false;
        char *end = nullptr;
        value = std::strtoll(text.c_str(), &end, 10);
        return *end == '\0';
    }
    bool Number(std::optional<double> &value)
    {
        std::string text;
        if (!Text(text) || text.empty())
            return false;
        if (text == "-") {
            value.reset();
            return true;
        }
        char *end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return *end == '\0';
    }
    bool AtEnd() const { return m_at == m_in.size(); }

private:
    const std::string &m_in;
    size_t m_at = 0;
};

} // namespace

std::string ResultsOp::Encode() const
{
    Writer w;
    w.Integer(int(kind));
    w.Text(header.uid);
    switch (kind) {
    case Kind::BeginRun:
        w.Text(header.program);
        w.Text(header.serial);
        w.Text(header.operatorName);
        w.Text(header.machine);
        w.Text(header.library);
        w.Text(header.started);
        w.Text(header.source);
        w.Integer(int64_t(header.labels.size()));
        for (const RunLabel &label : header.labels) {
            w.Integer(label.index);
            w.Text(label.label);
            w.Text(label.value);
        }
        break;
    case Kind::AddFeature:
        w.Integer(feature.seq);
        w.Text(feature.name);
        w.Integer(feature.typeCode);
        w.Integer(int64_t(feature.characteristics.size()));
        for (const CharacteristicResult &c : feature.characteristics) {
            w.Integer(c.seq);
            w.Text(c.name);
            w.Number(c.nominal);
            w.Number(c.measured);
            w.Number(c.lower);
            w.Number(c.upper);
            w.Number(c.deviation);
            w.Text(StatusName(c.status));
            w.Integer(c.decimals);
        }
        break;
    case Kind::EndRun:
        w.Text(ended);
        w.Text(OutcomeName(outcome));
        break;
    }
    return w.Take();
}

std::optional<ResultsOp> ResultsOp::Decode(const std::string &text)
{
    Reader r(text);
    ResultsOp op;
    int64_t kind = 0, count = 0, integer = 0;
    if (!r.Integer(kind) || kind < 0 || kind > 2 || !r.Text(op.header.uid))
        return std::nullopt;
    op.kind = Kind(kind);
    std::string word;
    switch (op.kind) {
    case Kind::BeginRun:
        if (!r.Text(op.header.program) || !r.Text(op.header.serial)
            || !r.Text(op.header.operatorName) || !r.Text(op.header.machine)
            || !r.Text(op.header.library) || !r.Text(op.header.started) || !r.Text(op.header.source)
            || !r.Integer(count) || count < 0 || count > 1000)
            return std::nullopt;
        for (int64_t i = 0; i < count; ++i) {
            RunLabel label;
            if (!r.Integer(integer) || !r.Text(label.label) || !r.Text(label.value))
                return std::nullopt;
            label.index = int(integer);
            op.header.labels.push_back(std::move(label));
        }
        break;
    case Kind::AddFeature:
        if (!r.Integer(integer))
            return std::nullopt;
        op.feature.seq = int(integer);
        if (!r.Text(op.feature.name) || !r.Integer(integer))
            return std::nullopt;
        op.feature.typeCode = int(integer);
        if (!r.Integer(count) || count < 0 || count > 10000000)
            return std::nullopt;
        for (int64_t i = 0; i < count; ++i) {
            CharacteristicResult c;
            if (!r.Integer(integer))
                return std::nullopt;
            c.seq = int(integer);
            if (!r.Text(c.name) || !r.Number(c.nominal) || !r.Number(c.measured)
                || !r.Number(c.lower) || !r.Number(c.upper) || !r.Number(c.deviation)
                || !r.Text(word) || !r.Integer(integer))
                return std::nullopt;
            c.status = StatusFromName(word);
            c.decimals = int(integer);
            op.feature.characteristics.push_back(std::move(c));
        }
        break;
    case Kind::EndRun:
        if (!r.Text(op.ended) || !r.Text(word))
            return std::nullopt;
        op.outcome = OutcomeFromName(word);
        break;
    }
    if (!r.AtEnd())
        return std::nullopt;
    return op;
}

std::string UtcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()
        % 1000;
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
    return buffer;
}

std::string NewRunUid()
{
    std::random_device device;
    std::mt19937_64 generator(
        (uint64_t(device()) << 32) ^ device()
        ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%016llx%016llx",
                  static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(generator()));
    return buffer;
}

} // namespace korvel::results
