#include "results/ResultsCsv.h"

#include <charconv>

namespace korvel::results {

namespace {

std::string Field(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Record(std::initializer_list<std::string> fields)
{
    std::string line;
    for (const std::string &field : fields) {
        if (!line.empty() || &field != fields.begin())
            line += ',';
        line += Field(field);
    }
    return line + "\r\n";
}

} // namespace

std::string ExactNumber(const std::optional<double> &value)
{
    if (!value)
        return {};
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string RunCsv(const RunDetail &run)
{
    const RunHeader &h = run.summary.header;
    std::string csv
        = Record({"Run", "Program", "Serial number", "Operator", "Machine", "Started", "Ended",
                  "Outcome", "Feature", "Characteristic", "Nominal", "Measured", "Deviation",
                  "Lower tolerance", "Upper tolerance", "Status"});
    const std::string id = std::to_string(run.summary.id);
    for (const FeatureResult &feature : run.features)
        for (const CharacteristicResult &c : feature.characteristics)
            csv += Record({id, h.program, h.serial, h.operatorName, h.machine, h.started,
                           run.summary.ended, OutcomeName(run.summary.outcome), feature.name,
                           c.name, ExactNumber(c.nominal), ExactNumber(c.measured),
                           ExactNumber(c.deviation), ExactNumber(c.lower), ExactNumber(c.upper),
                           StatusName(c.status)});
    return csv;
}

std::string SeriesCsv(const std::vector<SeriesPoint> &points, const SpcFigures &figures)
{
    std::string csv = Record({"Run", "Started", "Serial number", "Value", "Moving range", "Rules"});
    for (size_t i = 0; i < points.size(); ++i) {
        std::string rules;
        if (i < figures.rules.size())
            for (int rule : figures.rules[i])
                rules += (rules.empty() ? "" : " ") + std::to_string(rule);
        csv += Record({std::to_string(points[i].runId), points[i].started, points[i].serial,
                       ExactNumber(points[i].measured),
                       i == 0 ? std::string() : ExactNumber(figures.movingRanges[i - 1]), rules});
    }
    return csv;
}

std::string SpcText(const SpcFigures &f)
{
    std::string text;
    const auto line = [&](const char *name, const std::string &value) {
        text += std::string(name) + "\t" + value + "\n";
    };
    line("runs", std::to_string(f.count));
    line("mean", ExactNumber(f.count ? std::optional<double>(f.mean) : std::nullopt));
    line("moving_range_mean", ExactNumber(f.movingRangeMean));
    line("sigma_within", ExactNumber(f.sigmaWithin));
    line("sigma_overall", ExactNumber(f.sigmaOverall));
    line("upper_control", ExactNumber(f.upperControl));
    line("lower_control", ExactNumber(f.lowerControl));
    line("moving_range_upper_control", ExactNumber(f.movingRangeUpperControl));
    line("lower_spec", ExactNumber(f.lowerSpec));
    line("upper_spec", ExactNumber(f.upperSpec));
    line("cp", ExactNumber(f.cp));
    line("cpk", ExactNumber(f.cpk));
    line("pp", ExactNumber(f.pp));
    line("ppk", ExactNumber(f.ppk));
    line("rule_points", std::to_string(f.RulePoints()));
    line("runs_needed", std::to_string(f.RunsNeeded()));
    return text;
}

SpcFigures SpcOfSeries(const std::vector<SeriesPoint> &points)
{
    std::vector<double> values;
    values.reserve(points.size());
    for (const SeriesPoint &p : points)
        values.push_back(p.measured);
    std::optional<double> lower, upper;
    if (!points.empty() && points.back().nominal) {
        if (points.back().lower)
            lower = *points.back().nominal + *points.back().lower;
        if (points.back().upper)
            upper = *points.back().nominal + *points.back().upper;
    }
    return ComputeSpc(values, lower, upper);
}

} // namespace korvel::results
